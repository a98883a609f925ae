/*
 * Lists each season's rules file and decides whether a path can be written: from the file's write
 * bits and this user's access when it exists, else from whether its folder takes new files.
 */
#include "Korvex/core/shell/KorvexFileManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KorvexRules.h"

namespace fs = std::filesystem;

int CKorvexFileManager::FindRulesFiles(std::vector<CKorvexRulesFileStruc>& entries, int flags) {
    (void)flags;
    entries.clear();
    for (const std::string& season : GKorvexNameGenerator::GetSeasonNames())
        entries.emplace_back(season, CKorvexRules::GetRulesFilePath(season));
    return static_cast<int>(entries.size());
}

int CKorvexFileManager::IsFileReadOnly(const std::string& path) {
    // With no path there is nothing that could be written, so it counts as read-only.
    if (path.empty()) return 1;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // A file nobody may write is read-only, as the settings files treat it, even for root.
        if ((st.st_mode & 0222) == 0) return 1;
        return ::access(path.c_str(), W_OK) == 0 ? 0 : 1;
    }
    fs::path folder = fs::path(path).parent_path();
    // A bare file name such as "Rules.ini" has no parent, so the current folder is the one
    // checked.
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK) == 0 ? 0 : 1;
}
