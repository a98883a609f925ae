/*
 * Gives the start screen and match dialogs the open season's matches, teams and tournaments as
 * rows and display text, and vets and creates a new season. Each list runs one query against the
 * season database inside KorvexGuard and returns what it read; with no database open the list is
 * empty. The text helpers turn stored codes and ids into words, reading the open season or the
 * open match. CreateSeason runs CheckNewSeasonName first, and only a name that passes reaches the
 * season switch.
 */
#include "Korvex/core/shell/KorvexSeasonCatalog.h"

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexSeasonSwitch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Platform/Utf8.h"

namespace {

// The query must return the id in its first column and the name in its second.
std::vector<std::pair<unsigned long, std::string>> IdNames(const char* sql) {
    std::vector<std::pair<unsigned long, std::string>> rows;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return rows;
    KorvexGuard([&] {
        CKorvexStatement st(*db, sql);
        while (st.Step()) rows.emplace_back(static_cast<unsigned long>(st.ColumnInt(0)), st.ColumnText(1));
        return 1;
    });
    return rows;
}

}  // namespace

std::vector<SKorvexMatchRow> CKorvexSeasonCatalog::ListMatches() {
    std::vector<SKorvexMatchRow> rows;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return rows;
    KorvexGuard([&] {
        // Left joins keep a match whose team rows are missing; its names come out empty. Each team
        // is named by its location, or its nickname when the location is empty.
        CKorvexStatement st(*db,
                            "SELECT C.COMPID, C.DATE, C.STARTTIME, C.V_TMID, C.H_TMID, "
                            "COALESCE(NULLIF(V.LOCATION, ''), V.NICKNAME, ''), "
                            "COALESCE(NULLIF(H.LOCATION, ''), H.NICKNAME, ''), C.STATUS, C.ENTRYMODE, C.NUMPERIODS "
                            "FROM COMPETITIONS C LEFT JOIN TEAMS V ON V.TMID = C.V_TMID "
                            "LEFT JOIN TEAMS H ON H.TMID = C.H_TMID "
                            "ORDER BY C.DATE, C.STARTTIME, C.COMPID");
        while (st.Step()) {
            SKorvexMatchRow r;
            r.compId = static_cast<unsigned long>(st.ColumnInt(0));
            // A longer stored date or date-time keeps only its first ten characters, the
            // "YYYY-MM-DD" part.
            r.date = st.ColumnText(1).substr(0, 10);
            r.startTime = st.ColumnText(2);
            r.visitorTeam = static_cast<unsigned long>(st.ColumnInt(3));
            r.homeTeam = static_cast<unsigned long>(st.ColumnInt(4));
            r.visitor = st.ColumnText(5);
            r.home = st.ColumnText(6);
            r.status = static_cast<int>(st.ColumnInt(7));
            r.entryMode = static_cast<int>(st.ColumnInt(8));
            r.numPeriods = static_cast<int>(st.ColumnInt(9));
            rows.push_back(std::move(r));
        }
        return 1;
    });
    return rows;
}

std::vector<std::pair<unsigned long, std::string>> CKorvexSeasonCatalog::ListTeams() {
    return IdNames(
        "SELECT TMID, COALESCE(NULLIF(LOCATION, ''), NICKNAME, '') AS N FROM TEAMS ORDER BY N COLLATE NOCASE, TMID");
}

std::vector<std::pair<unsigned long, std::string>> CKorvexSeasonCatalog::ListTournaments() {
    return IdNames("SELECT TOURNID, COALESCE(NAME, '') FROM TOURNAMENTS ORDER BY NAME COLLATE NOCASE, TOURNID");
}

std::string CKorvexSeasonCatalog::StatusText(int status) {
    switch (status) {
        case eCompFinished:
            return "Final";
        case eCompInProgress:
            return "In Progress";
        // Any other value, not only the not-played code, reads as not played.
        default:
            return "Not Played";
    }
}

std::string CKorvexSeasonCatalog::EntryModeText(int entryMode) {
    switch (entryMode) {
        case 0:
            return "Box Score by Match";
        case 1:
            return "Box Score by Game";
        // Any value other than 0 and 1 is shown as play by play.
        default:
            return "Play by Play";
    }
}

std::string CKorvexSeasonCatalog::Describe(const SKorvexMatchRow& match) {
    // Two blanks separate the date from the teams; a match with no date shows "(no date)" instead.
    return Format("%s  %s at %s", match.date.empty() ? "(no date)" : match.date.c_str(), match.visitor.c_str(),
                  match.home.c_str());
}

std::string CKorvexSeasonCatalog::NameMatch(unsigned long compId) {
    unsigned long visitor = 0, home = 0;
    try {
        // Any exception from reading the season ends the lookup, and the ids stay 0.
        CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(),
                            "SELECT V_TMID, H_TMID FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(compId));
        if (st.Step()) {
            visitor = static_cast<unsigned long>(st.ColumnInt(0));
            home = static_cast<unsigned long>(st.ColumnInt(1));
        }
    } catch (const std::exception&) {
        // The number alone says which match it was.
    }
    std::string text = Format("match %lu", compId);
    // Only when both team ids were found are the abbreviations added; a missing row or a 0 id
    // leaves "match 12" alone.
    if (visitor && home) text += ": " + TTmID(visitor).GetAbbr() + " at " + TTmID(home).GetAbbr();
    return text;
}

std::string CKorvexSeasonCatalog::DescribeOpenMatch() {
    CKorvexDBActiveComp* active = GKorvexActiveCompClient::GetActiveComp();
    if (!active) return std::string();
    const CKorvexDBCompRec& comp = active->GetComp();
    // Full team names here, where NameMatch uses abbreviations.
    std::string text = TTmID(comp.V_TMID).GetName() + " at " + TTmID(comp.H_TMID).GetName();
    if (!comp.DATE.empty()) text += ", " + comp.DATE.substr(0, 10);
    return text;
}

std::string CKorvexSeasonCatalog::CheckNewSeasonName(const std::string& name) {
    if (Trim(name).empty()) return "Please enter a name for the season.";
    // " Spring" or "Spring " is refused here, where a trimming check would have let it pass the
    // test above.
    if (name != Trim(name)) return "A season's name cannot begin or end with a blank.";
    // Counted in letters, as the box it is typed into counts them: a name of
    // accented or Turkish letters takes two bytes a letter.
    if (Utf8Length(name) > kMaxSeasonName) return Format("A season's name has at most %zu characters.", kMaxSeasonName);
    bool control = false;
    // Only bytes below 0x20 and 0x7F count as control; bytes of UTF-8 letters are all 0x80 or
    // above, so they pass.
    for (unsigned char c : name) control = control || c < 0x20 || c == 0x7F;
    if (control || !GKorvexNameGenerator::IsValidSeasonName(name) || name[0] == '.')
        return "A season's name cannot hold '/', '\\' or control characters, or begin with a dot.";
    // The message quotes the existing season as it is spelled, so "spring" against "Spring" names
    // "Spring".
    for (const std::string& s : GKorvexNameGenerator::GetSeasonNames())
        if (EqualsNoCase(s, name)) return "There is a season named \"" + s + "\" already.";
    return std::string();
}

int CKorvexSeasonCatalog::CreateSeason(const std::string& name, const std::function<void()>& beforeSwitch) {
    std::string why = CheckNewSeasonName(name);
    if (!why.empty()) {
        // The reason is shown in a message box here, and the season switch is never started.
        GetUIService().MessageBox(why, "", MB_OK | MB_ICONERROR);
        return 0;
    }
    // From here the result is the switch's own: 1 when the new season is made and open.
    return KorvexSwitchSeason(name, beforeSwitch, true);
}
