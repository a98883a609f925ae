/*
 * Works out where the program's files live. The data root comes from a test override or the
 * environment, and season, database, settings, match and report paths are built under its
 * "seasons" folder. The settings root is handed to the platform's config folder. Every season path
 * checks the name first, so an invalid name yields an empty path.
 */
#include "Korvex/core/settings/KorvexNameGenerator.h"

#include "Platform/AtomicFile.h"
#include "Platform/ConfigFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::string g_dataRoot;

// The program's own variable wins, then the XDG one with "plix" added. Otherwise HOME is used, or
// /tmp when HOME is unset or empty, joined with the fallback and "plix"; HOME=/home/a gives
// /home/a/.local/share/plix.
std::string FromEnvironment(const char* own, const char* xdg, const char* fallback) {
    if (const char* p = std::getenv(own); p && *p) return p;
    if (const char* p = std::getenv(xdg); p && *p) return (fs::path(p) / "plix").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / fallback / "plix").string();
}

// folder / name as std::filesystem::path joins them (name relative, not
// empty), without parsing both into paths: reports ask for their season's
// paths again and again.
std::string Join(std::string folder, std::string_view name) {
    // A slash is added only when one is missing, so "root" and "root/" both give "root/seasons".
    // An empty folder gives the name alone.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += name;
    return folder;
}

// The files the program writes into a season's folder (match files, lock
// files, report pages, the season's XML and settings) replace a link found
// at their path: a link planted in a shared folder never leads a write to
// the file it names.
[[maybe_unused]] const bool g_seasonLinksReplaced = [] {
    SetLinkReplacingFolders([](const std::string& folder) {
        std::error_code ec;
        const std::string seasons =
            (fs::absolute(GKorvexNameGenerator::GetDataRoot(), ec).lexically_normal() / "seasons").string() + "/";
        return !ec && folder.compare(0, seasons.size(), seasons) == 0;
    });
    return true;
}();

}  // namespace

GKorvexNameGenerator::SNames& GKorvexNameGenerator::Names() {
    static SNames names;
    return names;
}

std::string GKorvexNameGenerator::GetDataRoot() {
    return g_dataRoot.empty() ? FromEnvironment("PLIX_DATA_DIR", "XDG_DATA_HOME", ".local/share") : g_dataRoot;
}

std::string GKorvexNameGenerator::GetConfigRoot() { return GetPlixConfigFolder(); }

void GKorvexNameGenerator::SetDataRoot(const std::string& path) { g_dataRoot = path; }
void GKorvexNameGenerator::SetConfigRoot(const std::string& path) { SetPlixConfigFolder(path); }

bool GKorvexNameGenerator::IsValidSeasonName(const std::string& season) {
    // The search set is built with length 3, so the NUL is part of it.
    if (season.empty() || season == "." || season == ".." || season.size() > 200) return false;
    return season.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string GKorvexNameGenerator::GetSeasonPath(const std::string& season) {
    if (!IsValidSeasonName(season)) return std::string();
    return Join(Join(GetDataRoot(), "seasons"), season);
}

std::string GKorvexNameGenerator::GetSeasonDBPath(const std::string& season) {
    std::string folder = GetSeasonPath(season);
    return folder.empty() ? folder : Join(std::move(folder), "season.sqlite");
}

std::string GKorvexNameGenerator::GetConfigIniSeasonPath(const std::string& season) {
    std::string folder = GetSeasonPath(season);
    return folder.empty() ? folder : (fs::path(folder) / "Season.ini").string();
}

std::string GKorvexNameGenerator::GetPbpFilePath(const std::string& season, unsigned long compId) {
    std::string folder = GetSeasonPath(season);
    if (folder.empty()) return folder;
    return (fs::path(folder) / "pbp" / (std::to_string(compId) + ".plx")).string();
}

std::string GKorvexNameGenerator::GetCommonKorvexAppPath() { return Join(GetDataRoot(), "common"); }

std::string GKorvexNameGenerator::GetReportPath(const std::string& season) {
    std::string folder = GetSeasonPath(season);
    return folder.empty() ? folder : Join(std::move(folder), "reports");
}

std::vector<std::string> GKorvexNameGenerator::GetSeasonNames() {
    std::vector<std::string> names;
    std::error_code ec;
    fs::path seasons = fs::path(GetDataRoot()) / "seasons";
    // Only folders holding season.sqlite count. A missing seasons folder sets ec and gives an
    // empty list.
    for (const auto& e : fs::directory_iterator(seasons, ec)) {
        if (e.is_directory(ec) && fs::exists(e.path() / "season.sqlite", ec))
            names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
