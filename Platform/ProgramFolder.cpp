/*
 * Returns the override from SetProgramFolder when it is not empty, else the folder of the
 * /proc/self/exe target; the library and data folders sit beside it. The mutex guards only the
 * override.
 */
#include "Platform/ProgramFolder.h"

#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex g_folderMutex;
std::string g_folder;

}  // namespace

std::string GetProgramFolder() {
    {
        std::lock_guard<std::mutex> lock(g_folderMutex);
        if (!g_folder.empty()) return g_folder;
    }
    std::error_code ec;
    // When the link cannot be read, ec is set and the result is empty, so the derived folders come
    // out relative, as "lib/plix".
    return fs::read_symlink("/proc/self/exe", ec).parent_path().string();
}

std::string GetProgramLibraryFolder() { return (fs::path(GetProgramFolder()).parent_path() / "lib" / "plix").string(); }

std::string GetProgramDataFolder() { return (fs::path(GetProgramFolder()).parent_path() / "share" / "plix").string(); }

void SetProgramFolder(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_folder = path;
}
