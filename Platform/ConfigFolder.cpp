/*
 * Chooses the settings folder in order: the override set under the mutex, $PLIX_CONFIG_DIR,
 * $XDG_CONFIG_HOME/plix, then $HOME/.config/plix. An empty variable counts as unset.
 */
#include "Platform/ConfigFolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex g_overrideMutex;
std::string g_override;

}  // namespace

std::string GetPlixConfigFolder() {
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_override.empty()) return g_override;
    }
    if (const char* p = std::getenv("PLIX_CONFIG_DIR"); p && *p) return p;
    if (const char* p = std::getenv("XDG_CONFIG_HOME"); p && *p) return (fs::path(p) / "plix").string();
    const char* home = std::getenv("HOME");
    // With no HOME, this gives /tmp/.config/plix.
    return (fs::path(home && *home ? home : "/tmp") / ".config" / "plix").string();
}

void SetPlixConfigFolder(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_override = path;
}
