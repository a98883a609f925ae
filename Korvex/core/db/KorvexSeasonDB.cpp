#include "Korvex/core/db/KorvexSeasonDB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonSwitch.h"
#include "Korvex/core/db/KorvexSeasonUpgradeCopy.h"
#include "Korvex/core/db/KorvexSqlError.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KorvexRules.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

std::unique_ptr<CKorvexDatabase> g_db;
std::string g_season;

// A table name that reaches SQL must be one of ours, with the column asked for.
std::string CheckedTable(const std::string& table, const char* column) {
    const SKorvexTableDef* t = FindSeasonTable(table);
    if (!t || !FindSeasonColumn(t->name, column))
        throw CKorvexSqlError("Unknown table for this operation: " + table, "");
    return "\"" + t->name + "\"";
}

// Why the file at path cannot be a season file ("" when it can, or when
// nothing is there yet: a new season starts there). Looked at without
// following a link's last step into a pipe and without waiting on one.
std::string WhyNoSeasonFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::string() : std::string("it cannot be read (") + std::strerror(errno) + ")";
    struct stat st {};
    char head[16] = {};
    const bool isFile = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t got = isFile && st.st_size > 0 ? ::pread(fd, head, sizeof head, 0) : 0;
    ::close(fd);
    if (!isFile) return "it is not a regular file";
    if (st.st_size == 0) return "it is empty (0 bytes)";
    if (got != static_cast<ssize_t>(sizeof head) || std::memcmp(head, "SQLite format 3", sizeof head) != 0)
        return "it is not an SQLite database";
    return std::string();
}

// The season files this program has opened since it started.
std::set<std::string>& SeasonFilesOpened() {
    static std::set<std::string> opened;
    return opened;
}

// Whether a season whose file is missing was there before: its folder
// still holds something (match files, rules, reports, the file's journal),
// or this program had the file open. Such a season is not made again empty
// in its place unasked.
bool SeasonWasThere(const std::string& path) {
    if (SeasonFilesOpened().count(path)) return true;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return std::filesystem::is_directory(folder, ec) && !std::filesystem::is_empty(folder, ec);
}

// The season's database opened and brought to this program's version, its
// path in path; nullptr after telling the user why it cannot be.
std::unique_ptr<CKorvexDatabase> OpenSeasonFile(const std::string& season, bool asked, std::string& path) {
    path = GKorvexNameGenerator::GetSeasonDBPath(season);
    if (path.empty()) {
        GetUIService().MessageBox("\"" + season + "\" is not a valid season name.", "", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    // A file that is there but no season is never taken for a new season.
    if (const std::string why = WhyNoSeasonFile(path); !why.empty()) {
        GetUIService().MessageBox("The season file " + path + " cannot be opened: " + why +
                                      ". It is not a season this program can open; it was left as it is.",
                                  "", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    std::error_code ec;
    if (!asked && !std::filesystem::exists(path, ec) && SeasonWasThere(path)) {
        GetUIService().MessageBox("The season file " + path +
                                      " is missing: it was deleted or moved away. The season was not made again, "
                                      "empty, in its place. Put the file back and open the season again, or make "
                                      "a new season with New Season.",
                                  "", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    try {
        auto db = std::make_unique<CKorvexDatabase>();
        db->Open(path, true);
        db->SetShowWaits(true);
        // Brings the tables to this version; its transaction is also the
        // write that proves the file takes writes.
        std::vector<std::string> removed;
        // A file of an earlier version is copied as it is first: the
        // earlier program cannot open it once it is upgraded.
        CKorvexSeasonUpgradeCopy kept(*db);
        UpgradeSeasonSchema(*db, &removed);
        kept.Landed();
        if (!removed.empty()) {
            std::string names;
            for (const std::string& r : removed) names += (names.empty() ? "" : ", ") + r;
            GetUIService().MessageBox("The season file " + path +
                                          " held triggers or views this program does not make, which would change "
                                          "or show its rows in ways nobody here chose. They were removed: " +
                                          names + ".",
                                      "", MB_OK | MB_ICONWARNING);
        }
        return db;
    } catch (const CKorvexSqlError& e) {
        if (e.Sql().empty())
            GetUIService().ShowExceptionMessage(e.what());  // names the file and what to do already
        else if ((e.Code() & 0xff) == SQLITE_READONLY)
            GetUIService().ShowExceptionMessage(
                KorvexReadOnlyMessage("The season file " + path + " refused a write (" + e.what() + ")."));
        else
            GetUIService().ShowExceptionMessage("The season file " + path + " could not be opened: " + e.Describe());
        return nullptr;
    } catch (const std::exception& e) {
        GetUIService().ShowExceptionMessage("The season file " + path + " could not be opened: " + e.what());
        return nullptr;
    }
}

// Makes the database opened the open season's.
void TakeSeason(const std::string& season, const std::string& path, std::unique_ptr<CKorvexDatabase> db) {
    g_db = std::move(db);
    g_season = season;
    SeasonFilesOpened().insert(path);
    GKorvexRulesClient::SetOpenSeason(season);
}

}  // namespace

int GKorvexSeasonDBClient::OpenSeason(const std::string& season) { return Open(season, false); }

int GKorvexSeasonDBClient::CreateSeason(const std::string& season) { return Open(season, true); }

int GKorvexSeasonDBClient::Open(const std::string& season, bool asked) {
    CloseSeason();
    std::string path;
    std::unique_ptr<CKorvexDatabase> db = OpenSeasonFile(season, asked, path);
    if (!db) return 0;
    TakeSeason(season, path, std::move(db));
    return 1;
}

int KorvexSwitchSeason(const std::string& season, const std::function<void()>& beforeSwitch, bool create) {
    std::string path;
    std::unique_ptr<CKorvexDatabase> db = OpenSeasonFile(season, create, path);
    if (!db) return 0;
    if (beforeSwitch) beforeSwitch();
    GKorvexSeasonDBClient::CloseSeason();
    TakeSeason(season, path, std::move(db));
    return 1;
}

void GKorvexSeasonDBClient::CloseSeason() {
    g_db.reset();
    g_season.clear();
    GKorvexRulesClient::SetOpenSeason("");
}

// A season bound for a run (a report run) stands in for the open one.
bool GKorvexSeasonDBClient::IsSeasonOpen() { return GetDatabase() != nullptr; }

const std::string& GKorvexSeasonDBClient::GetOpenSeasonName() {
    const std::string* bound = CKorvexSeasonBinding::CurrentSeason();
    return bound ? *bound : g_season;
}

CKorvexDatabase* GKorvexSeasonDBClient::GetDatabase() {
    if (CKorvexSeasonBinding::CurrentSeason()) return CKorvexSeasonBinding::CurrentDatabase();
    return g_db.get();
}

CKorvexDatabase& GKorvexSeasonDBClient::RequireDatabase() {
    CKorvexDatabase* db = GetDatabase();
    if (!db) throw CKorvexNoSeasonError();
    return *db;
}

const char* const kKorvexNoSeasonOpen = "No season is open. Open a season first.";

void GKorvexSeasonDBClient::ReportNoSeason() {
    GetUIService().MessageBox(kKorvexNoSeasonOpen, "", MB_OK | MB_ICONERROR);
}

void KorvexAfterCommit(std::function<void()> notice) {
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase())
        db->AfterCommit(std::move(notice));
    else
        notice();
}

void GKorvexSeasonDBClient::ReportError(const std::exception& e) {
    if (dynamic_cast<const CKorvexNoSeasonError*>(&e))
        ReportNoSeason();
    else if (auto sql = dynamic_cast<const CKorvexSqlError*>(&e))
        GetUIService().ShowExceptionMessage(sql->Describe());
    else
        GetUIService().ShowExceptionMessage(e.what());
}

void GKorvexSeasonDBClient::ReportUnreported(CKorvexDatabase& db) {
    for (const auto& failure : db.TakeUnreportedFailures()) GetUIService().ShowExceptionMessage(failure);
}

int GKorvexSeasonDBClient::Execute(const std::string& jetSql) {
    return KorvexWrite([&] {
        RequireDatabase().Execute(jetSql);
        return 1;
    });
}

int GKorvexSeasonDBClient::DeleteStats(unsigned long compId, const std::string& table, int afterGame) {
    return KorvexWrite([&] {
        std::string name = CheckedTable(table, "PERIODNUM");
        CKorvexStatement st(RequireDatabase(), "DELETE FROM " + name + " WHERE COMPID = ? AND PERIODNUM > ?");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, afterGame);
        st.Run();
        return 1;
    });
}

int GKorvexSeasonDBClient::DeleteTeamStats(unsigned long compId, unsigned long teamId, const std::string& table) {
    return KorvexWrite([&] {
        std::string name = CheckedTable(table, "TMID");
        CKorvexStatement st(RequireDatabase(), "DELETE FROM " + name + " WHERE COMPID = ? AND TMID = ?");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, static_cast<int64_t>(teamId));
        st.Run();
        return 1;
    });
}

int GKorvexSeasonDBClient::UpdateTeamStats(unsigned long compId, unsigned long toTeam, unsigned long fromTeam,
                                           const std::string& table) {
    return KorvexWrite([&] {
        std::string name = CheckedTable(table, "TMID");
        CKorvexStatement st(RequireDatabase(), "UPDATE " + name + " SET TMID = ? WHERE COMPID = ? AND TMID = ?");
        st.Bind(1, static_cast<int64_t>(toTeam))
            .Bind(2, static_cast<int64_t>(compId))
            .Bind(3, static_cast<int64_t>(fromTeam));
        st.Run();
        return 1;
    });
}

int GKorvexSeasonDBClient::CheckTableHasStatsBeyond(unsigned long compId, const std::string& table, int game) {
    return KorvexGuard([&] {
        CKorvexDatabase& db = RequireDatabase();
        std::string name = CheckedTable(table, "PERIODNUM");
        CKorvexStatement st(db, "SELECT 1 FROM " + name + " WHERE COMPID = ? AND PERIODNUM > ? LIMIT 1");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, game);
        return st.Step() ? 1 : 0;
    });
}

int GKorvexSeasonDBClient::CheckTableHasFiguresBeyond(unsigned long compId, const std::string& table, int game) {
    return KorvexGuard([&] {
        CKorvexDatabase& db = RequireDatabase();
        const std::string name = CheckedTable(table, "PERIODNUM");
        std::string figures;
        for (const SKorvexColumnDef& c : FindSeasonTable(table)->columns) {
            if (c.name == "COMPID" || c.name == "PERIODNUM" || c.name == "TMID" || c.name == "PLRID") continue;
            if (c.type == EKorvexColumnType::Text || c.type == EKorvexColumnType::DateTime ||
                c.type == EKorvexColumnType::Key)
                continue;
            figures += (figures.empty() ? "" : " OR ") + ("COALESCE(\"" + c.name + "\", 0) <> 0");
        }
        if (figures.empty()) return CheckTableHasStatsBeyond(compId, table, game);
        CKorvexStatement st(
            db, "SELECT 1 FROM " + name + " WHERE COMPID = ? AND PERIODNUM > ? AND (" + figures + ") LIMIT 1");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, game);
        return st.Step() ? 1 : 0;
    });
}
