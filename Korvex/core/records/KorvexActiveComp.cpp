/*
 * Holds the process-wide state of the open match in file-scope globals: its record, season name,
 * open game, match lock, read-only reason and lock warning, plus the home, visitor and active
 * teams. OpenComp first closes any open match, then reads the record, sets the teams, takes the
 * lock and snapshots the season's change count; CloseComp clears each of these. The lock's answer
 * decides whether the open match is read-only, and the same path-based lock questions answer for
 * any other match of a season. SetStatusAndSaveRecord writes only STATUS, keeps the in-memory
 * record in step on rollback and tells the finished listener after commit.
 */
#include "Korvex/core/records/KorvexActiveComp.h"

#include <filesystem>
#include <set>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexMatchLock.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/UIService.h"

namespace {

GKorvexActiveCompClient::CompRecFactory g_factory;
std::unique_ptr<CKorvexDBActiveComp> g_active;
std::string g_season;
int g_openPeriod = 0;
CKorvexMatchLock g_lock;
std::string g_readOnly;
// Not empty only while the open match's folder cannot lock; shown for the open match and cleared
// by CloseComp.
std::string g_lockWarning;
// The folders whose file system cannot lock that the user was told of.
std::set<std::string> g_warnedFolders;
// Season change count taken at OpenComp or ResetChanges; ChangedSinceOpen compares against it.
int64_t g_changesAtOpen = 0;
std::function<void(unsigned long)> g_finished;

int64_t SeasonChanges() {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    // 0 with no season database, the same value an open with no database would have stored.
    return db ? db->TotalChanges() : 0;
}

TTmID g_home, g_visitor, g_activeTeam;

const char kReadOnlyTail[] =
    ". It is open read-only here: you can view and print it, but not enter or change anything.";

std::string HeldElsewhere(const SKorvexMatchHolder& holder) {
    return "This match is being entered by another program (" + CKorvexMatchLock::Describe(holder) + ")";
}

// Why another program's hold keeps the match from changing; "" when none.
std::string WhyHeld(CKorvexMatchLock::EResult result, const SKorvexMatchHolder& holder, const std::string& why) {
    // kHeld, kFree and kCannotLock fall to default and give "", meaning the match may change.
    switch (result) {
        case CKorvexMatchLock::kTakenByOther:
            return HeldElsewhere(holder) + ". It cannot be changed or deleted here until that program closes it.";
        case CKorvexMatchLock::kFailed:
            return "This match cannot be reserved for a change: " + why + ". It was not changed.";
        default:
            return std::string();
    }
}

}  // namespace

void GKorvexActiveCompClient::SetCompRecFactory(CompRecFactory factory) { g_factory = std::move(factory); }

std::unique_ptr<CKorvexDBCompRec> GKorvexActiveCompClient::CreateCompRec() {
    // An empty factory falls back to the core's own record.
    if (g_factory) return g_factory();
    return std::make_unique<CKorvexDBCompRec>();
}

int GKorvexActiveCompClient::OpenComp(unsigned long compId) {
    // Closing first means a failed open below leaves no match open and the previous match's lock
    // released.
    CloseComp();
    if (!GKorvexSeasonDBClient::IsSeasonOpen()) {
        GKorvexSeasonDBClient::ReportNoSeason();
        return 0;
    }
    auto rec = CreateCompRec();
    rec->SetAutoNumber(compId);
    // Id 0 is refused without reading; GetRecord false means no such row in the open season.
    if (compId == 0 || !rec->GetRecord()) {
        GetUIService().MessageBox("The match could not be found in the open season.", "", MB_OK | MB_ICONERROR);
        return 0;
    }
    // Set before g_active exists; SetTeams makes home the active team.
    GActiveTeam::SetTeams(TTmID(rec->H_TMID), TTmID(rec->V_TMID));
    g_active = std::make_unique<CKorvexDBActiveComp>(std::move(rec));
    g_season = GKorvexSeasonDBClient::GetOpenSeasonName();
    g_openPeriod = 1;
    // Runs after g_season is set because TakeLock builds the match file path from it; a lock
    // failure never fails the open, it only fills g_readOnly.
    TakeLock(compId);
    // Snapshot taken last, so the open itself does not count as a change.
    g_changesAtOpen = SeasonChanges();
    return 1;
}

void GKorvexActiveCompClient::TakeLock(unsigned long compId) {
    const std::string file = GKorvexNameGenerator::GetPbpFilePath(g_season, compId);
    // Without a file path there is no lock to take; the match opens for entry with no warning.
    if (file.empty()) return;
    SKorvexMatchHolder holder;
    std::string why;
    switch (g_lock.Take(file, &holder, &why)) {
        case CKorvexMatchLock::kHeld:
        case CKorvexMatchLock::kFree:
            return;
        case CKorvexMatchLock::kCannotLock: {
            g_lockWarning =
                "This folder's file system cannot tell whether another program has the match open; enter this "
                "match on one computer only.";
            const std::string folder = std::filesystem::path(file).parent_path().string();
            // The message box appears once per folder until ForgetLockWarnings, but g_lockWarning
            // is set on every open in such a folder.
            if (g_warnedFolders.insert(folder).second)
                GetUIService().MessageBox(g_lockWarning + " (" + why + ".)", "", MB_OK | MB_ICONWARNING);
            return;
        }
        case CKorvexMatchLock::kTakenByOther:
            g_readOnly = HeldElsewhere(holder) + kReadOnlyTail + " Open it again once the other program has closed it.";
            break;
        case CKorvexMatchLock::kFailed:
            g_readOnly = "This match cannot be reserved for entry: " + why + kReadOnlyTail;
            break;
    }
    // Reached only for kTakenByOther and kFailed; every other case returned above.
    GetUIService().MessageBox(g_readOnly, "", MB_OK | MB_ICONINFORMATION);
}

void GKorvexActiveCompClient::CloseComp() {
    // Released before the state is cleared, so no lock outlives the open match.
    g_lock.Release();
    g_readOnly.clear();
    g_lockWarning.clear();
    g_active.reset();
    g_season.clear();
    g_openPeriod = 0;
    GActiveTeam::SetTeams(TTmID(), TTmID());
}

bool GKorvexActiveCompClient::IsCompOpen() { return g_active != nullptr; }

bool GKorvexActiveCompClient::IsCompFinished() { return g_active && g_active->IsCompFinished(); }

// g_readOnly is cleared by CloseComp, and g_active is checked as well.
bool GKorvexActiveCompClient::IsCompReadOnly() { return g_active && !g_readOnly.empty(); }

const std::string& GKorvexActiveCompClient::GetReadOnlyReason() { return g_readOnly; }

const std::string& GKorvexActiveCompClient::GetLockWarning() { return g_lockWarning; }

void GKorvexActiveCompClient::ForgetLockWarnings() { g_warnedFolders.clear(); }

namespace {

// Asks the lock of a match of the season (`ask` probes or takes it) and
// says why the match must not change; the open match answers for itself.
std::string AskMatchLock(
    const std::string& season, unsigned long compId,
    const std::function<CKorvexMatchLock::EResult(const std::string&, SKorvexMatchHolder*, std::string*)>& ask) {
    // Id 0 names no match, so "" is returned without looking at any lock.
    if (compId == 0) return std::string();
    // The open match of the same season answers with its own read-only reason without calling ask,
    // so HoldMatchForChange takes no second hold on the lock this program already has.
    if (g_active && compId == g_active->GetComp().GetAutoNumber() && season == g_season) return g_readOnly;
    const std::string file = GKorvexNameGenerator::GetPbpFilePath(season, compId);
    if (file.empty()) return std::string();
    SKorvexMatchHolder holder;
    std::string why;
    const CKorvexMatchLock::EResult result = ask(file, &holder, &why);
    return WhyHeld(result, holder, why);
}

}  // namespace

std::string GKorvexActiveCompClient::WhyMatchCannotChange(const std::string& season, unsigned long compId) {
    return AskMatchLock(season, compId, &CKorvexMatchLock::Probe);
}

std::string GKorvexActiveCompClient::HoldMatchForChange(const std::string& season, unsigned long compId,
                                                        CKorvexMatchLock& hold) {
    // hold is captured by reference, so whatever Take acquires stays in the caller's hold after
    // this returns.
    return AskMatchLock(season, compId, [&hold](const std::string& file, SKorvexMatchHolder* holder, std::string* why) {
        return hold.Take(file, holder, why);
    });
}

unsigned long GKorvexActiveCompClient::GetOpenCompIDValue() {
    return g_active ? g_active->GetComp().GetAutoNumber() : 0;
}

CKorvexDBActiveComp* GKorvexActiveCompClient::GetActiveComp() { return g_active.get(); }

const std::string& GKorvexActiveCompClient::GetOpenSeason() { return g_season; }

int GKorvexActiveCompClient::GetEntryMode() { return g_active ? g_active->GetComp().ENTRYMODE : 0; }

void GKorvexActiveCompClient::SetEntryMode(int mode) {
    if (g_active) g_active->GetComp().ENTRYMODE = mode;
}

int GKorvexActiveCompClient::GetOpenPeriod() { return g_openPeriod; }

void GKorvexActiveCompClient::SetOpenPeriod(int game) { g_openPeriod = game; }

int GKorvexActiveCompClient::SetStatusAndSaveRecord(EKorvexCompStatus status) {
    // Returns 0 with no open match or no season database, writing nothing.
    if (!g_active) return 0;
    CKorvexDBCompRec& rec = g_active->GetComp();
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return 0;
    // Only the status: the rest of the row stays as stored (a whole-record
    // save would write the record's in-memory forms of empty and missing
    // values over the row's own).
    const int previous = rec.STATUS;
    const int64_t compId = static_cast<int64_t>(rec.GetAutoNumber());
    // Zero changed rows, as for a COMPID not in the table, counts as failure, and the in-memory
    // STATUS is then left as it was.
    if (!KorvexWriteOn(db, [&] {
            CKorvexStatement st(*db, "UPDATE COMPETITIONS SET STATUS = ? WHERE COMPID = ?");
            st.Bind(1, status).Bind(2, compId).Run();
            return db->Changes() > 0 ? 1 : 0;
        }))
        return 0;
    // Set only after the row was written, so memory and row agree.
    rec.STATUS = status;
    // The record in memory follows the row when the action rolls back.
    db->OnRollback([previous] {
        if (g_active) g_active->GetComp().STATUS = previous;
    });
    // Only a move into finished notifies: in progress to finished queues the call, finished to
    // finished does nothing. g_finished is checked again at commit because it may have been
    // cleared by then.
    if (rec.IsFinished() && !CKorvexDBCompRec::IsFinished(previous) && g_finished)
        KorvexAfterCommit([compId = rec.GetAutoNumber()] {
            if (g_finished) g_finished(compId);
        });
    return 1;
}

void GKorvexActiveCompClient::SetFinishedListener(std::function<void(unsigned long compId)> listener) {
    g_finished = std::move(listener);
}

// Always false with no open match.
bool GKorvexActiveCompClient::ChangedSinceOpen() { return g_active && SeasonChanges() != g_changesAtOpen; }

void GKorvexActiveCompClient::ResetChanges() { g_changesAtOpen = SeasonChanges(); }

void GActiveTeam::SetTeams(TTmID home, TTmID visitor) {
    g_home = home;
    g_visitor = visitor;
    g_activeTeam = home;
}

TTmID GActiveTeam::GetHomeTMID() { return g_home; }
TTmID GActiveTeam::GetVisitorTMID() { return g_visitor; }
TTmID GActiveTeam::GetActiveTMID() { return g_activeTeam; }

void GActiveTeam::SetActiveTeam(TTmID team) {
    // A team not in the match is ignored, so the active team stays one of the two given to
    // SetTeams.
    if (team == g_home || team == g_visitor) g_activeTeam = team;
}

// From any team other than home, the visitor included, the toggle goes to home.
void GActiveTeam::ToggleActiveTeam() { g_activeTeam = (g_activeTeam == g_home) ? g_visitor : g_home; }

TTmID GActiveTeam::GetCompetitor(TTmID team) {
    if (team == g_home) return g_visitor;
    if (team == g_visitor) return g_home;
    // A team that is neither home nor visitor gives a default TTmID.
    return TTmID();
}
