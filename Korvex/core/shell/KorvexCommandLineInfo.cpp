#include "Korvex/core/shell/KorvexCommandLineInfo.h"

#include "Platform/Format.h"

namespace {

bool HasExtension(const std::string& arg, const char* extension) {
    return arg.size() > 4 && EqualsNoCase(arg.substr(arg.size() - 4), extension);
}

}  // namespace

int CKorvexCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args) {
    *this = CKorvexCommandLineInfo();
    auto fail = [this](const std::string& why) {
        m_strError = why;
        return 0;
    };
    static const std::string kSeason = "--season";
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == kSeason || arg.rfind(kSeason + "=", 0) == 0) {
            std::string name;
            if (arg == kSeason) {
                if (i + 1 >= args.size()) return fail("--season needs the name of a season.");
                name = args[++i];
            } else {
                name = arg.substr(kSeason.size() + 1);
            }
            if (name.empty()) return fail("--season needs the name of a season.");
            if (!m_strSeason.empty()) return fail("Only one season can be given.");
            m_strSeason = name;
        } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
            return fail("Unknown option \"" + arg + "\". Give a match file (.plx) or --season NAME.");
        } else if (!HasExtension(arg, ".plx") && !HasExtension(arg, ".pbx")) {
            return fail("\"" + arg + "\" is not a match file (.plx) or packed match file (.pbx).");
        } else if (m_nShellCommand != FileNew) {
            return fail("Only one match file can be opened.");
        } else {
            m_nShellCommand = HasExtension(arg, ".pbx") ? FileImport : FileOpen;
            m_strFileName = arg;
        }
    }
    return 1;
}
