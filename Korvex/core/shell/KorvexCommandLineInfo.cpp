/*
 * Turns the program's arguments into at most one match file and at most one season name, stopping
 * at the first problem with a message in m_strError. FindQuery scans the same arguments on its own
 * for a help or version request, and Usage builds the help text.
 */
#include "Korvex/core/shell/KorvexCommandLineInfo.h"

#include "Platform/Format.h"

namespace {

// Compares the last four characters in any case and needs at least one character before them:
// "game.PLX" matches, while ".plx" alone does not.
bool HasExtension(const std::string& arg, const char* extension) {
    return arg.size() > 4 && EqualsNoCase(arg.substr(arg.size() - 4), extension);
}

}  // namespace

int CKorvexCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args) {
    *this = CKorvexCommandLineInfo();
    // Records why parsing stopped and gives the 0 that each error path returns.
    auto fail = [this](const std::string& why) {
        m_strError = why;
        return 0;
    };
    static const std::string kSeason = "--season";
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Accepts both "--season NAME" and "--season=NAME"; rfind at position 0 tests for a
        // prefix.
        if (arg == kSeason || arg.rfind(kSeason + "=", 0) == 0) {
            std::string name;
            if (arg == kSeason) {
                if (i + 1 >= args.size()) return fail("--season needs the name of a season.");
                // The next argument is taken as the name even when it begins with '-'.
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
            // A ".pbx" file is imported; a ".plx" file is opened.
            m_nShellCommand = HasExtension(arg, ".pbx") ? FileImport : FileOpen;
            m_strFileName = arg;
        }
    }
    return 1;
}

CKorvexCommandLineInfo::EQuery CKorvexCommandLineInfo::FindQuery(const std::vector<std::string>& args) {
    // Anywhere, even after --season: an option's name is never a season's.
    for (const std::string& arg : args) {
        // The first request in the list wins: "--version --help" gives Version.
        if (arg == "--help" || arg == "-h") return Help;
        if (arg == "--version") return Version;
    }
    return NoQuery;
}

std::string CKorvexCommandLineInfo::Usage(const std::string& program) {
    return "Usage: " + program + " [MATCH.plx | PACKED.pbx] [--season NAME]\n" +
           "Volleyball statistics: enter a match rally by rally or as a box score, keep the season's\n"
           "statistics, print its reports and feed a live webcast.\n"
           "\n"
           "  MATCH.plx       open the match of that match file (in a season's pbp folder)\n"
           "  PACKED.pbx      import a packed match file into the season that opens\n"
           "  --season NAME   open the season NAME (also --season=NAME); without it, the\n"
           "                  season last used\n"
           "  -h, --help      print this help and exit\n"
           "  --version       print the version and exit\n"
           "\n"
           "Seasons are kept in $PLIX_DATA_DIR, else $XDG_DATA_HOME/plix (~/.local/share/plix),\n"
           "settings in $PLIX_CONFIG_DIR, else $XDG_CONFIG_HOME/plix (~/.config/plix).\n"
           "Qt's own options (-platform NAME, ...) are taken as well.\n";
}
