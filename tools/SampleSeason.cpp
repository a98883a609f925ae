/*
 * Opens or creates a season and, only when it holds no teams yet, fills it with two teams and one
 * match between them, all inside one KorvexWrite call. AddTeam adds a team record, then its team
 * player (number "TM"), then the twelve players of a fixed array, each tied to the new team's id.
 * SampleSeasonRoster reads a team's players back from the open season's ROSTERS table, leaving out
 * that "TM" row. SetCollegeRules writes its rules only when the season has no rules file yet.
 */
#include "tools/SampleSeason.h"

#include <filesystem>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/settings/KorvexRules.h"

namespace {

struct SPlayer {
    const char* number;
    const char* first;
    const char* last;
    const char* year;
};

// Returns the new team's id, or 0 as soon as any record fails to add; the zero makes the caller's
// write lambda report failure.
unsigned long AddTeam(const char* location, const char* nickname, const char* abbrev, const SPlayer (&players)[12]) {
    CKorvexDBTeamRec team;
    team.LOCATION = location;
    team.NICKNAME = nickname;
    team.ABBREV = abbrev;
    team.TEAMSHORT = abbrev;
    if (!team.AddRecord()) return 0;
    // The id of the team just added; every roster row below takes it as its TMID.
    unsigned long tmid = team.GetAutoNumber();

    CKorvexDBPlayerRec teamPlayer;
    teamPlayer.TMID = tmid;
    // The "TM" number is what SampleSeasonRoster filters on to leave the team player out.
    teamPlayer.NUMBER = "TM";
    teamPlayer.LASTNAME = "TEAM";
    teamPlayer.FIRSTNAME = "";
    if (!teamPlayer.AddRecord()) return 0;
    for (const auto& p : players) {
        CKorvexDBPlayerRec rec;
        rec.TMID = tmid;
        rec.NUMBER = p.number;
        rec.FIRSTNAME = p.first;
        rec.LASTNAME = p.last;
        rec.YEAR = p.year;
        if (!rec.AddRecord()) return 0;
    }
    return tmid;
}

const SPlayer kHarbor[12] = {
    {"1", "Maya", "Alvarez", "Sr"},    {"2", "Jenna", "Brooks", "Jr"},    {"3", "Chloe", "Nguyen", "So"},
    {"4", "Avery", "Patel", "Fr"},     {"5", "Riley", "Okafor", "Sr"},    {"7", "Nora", "Lindqvist", "Jr"},
    {"8", "Sofia", "Marchetti", "So"}, {"9", "Hannah", "Kowalski", "Fr"}, {"10", "Leah", "Dubois", "Jr"},
    {"11", "Grace", "Thompson", "Sr"}, {"12", "Ella", "Yamamoto", "So"},  {"14", "Zoe", "Fischer", "Fr"},
};

const SPlayer kRidge[12] = {
    {"2", "Isla", "Bennett", "Sr"},  {"3", "Mia", "Castillo", "Jr"},    {"4", "Ava", "Sorensen", "So"},
    {"5", "Lily", "Mbeki", "Fr"},    {"6", "Emma", "Rossi", "Sr"},      {"8", "Aria", "Novak", "Jr"},
    {"9", "Ruby", "Haddad", "So"},   {"11", "Ivy", "Park", "Fr"},       {"13", "Clara", "O'Neill", "Jr"},
    {"15", "Stella", "Varga", "Sr"}, {"17", "Naomi", "Ferreira", "So"}, {"21", "Julia", "Andersen", "Fr"},
};

}  // namespace

SSampleSeason CreateSampleSeason(const std::string& season) {
    SSampleSeason ids;
    // On failure the ids stay all zero, which callers test through homeTeam == 0.
    if (!GKorvexSeasonDBClient::CreateSeason(season)) return ids;
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    {
        // The lowest team id becomes the home team and the next one the visitor; a season with a
        // single team leaves visitorTeam at 0, and a season found with teams keeps made false.
        CKorvexStatement st(db, "SELECT TMID FROM TEAMS ORDER BY TMID LIMIT 2");
        if (st.Step()) {
            ids.homeTeam = static_cast<unsigned long>(st.ColumnInt(0));
            if (st.Step()) ids.visitorTeam = static_cast<unsigned long>(st.ColumnInt(0));
        }
    }
    // Only a season without any team is filled; one that has teams is never changed here.
    if (ids.homeTeam == 0) {
        // Nonzero only when both teams got ids and the match was added.
        const int filled = KorvexWrite([&] {
            ids.homeTeam = AddTeam("Harbor City", "Herons", "HCH", kHarbor);
            ids.visitorTeam = AddTeam("Ridgeview", "Rams", "RVR", kRidge);
            CKorvexDBCompRec comp;
            comp.H_TMID = ids.homeTeam;
            comp.V_TMID = ids.visitorTeam;
            comp.DATE = "2026-09-05";
            comp.STARTTIME = "19:00:00";
            comp.STATUS = 2;
            comp.ENTRYMODE = 2;
            return ids.homeTeam != 0 && ids.visitorTeam != 0 && comp.AddRecord();
        });
        // A fresh result is returned so that ids AddTeam may already have set are not handed back
        // after a failed write.
        if (!filled) return SSampleSeason();
        ids.made = true;
    }
    // In a freshly filled season this is the one match just added; in an existing season it is
    // whichever match has the lowest id.
    CKorvexStatement st(db, "SELECT MIN(COMPID) FROM COMPETITIONS");
    if (st.Step()) ids.compId = static_cast<unsigned long>(st.ColumnInt(0));
    return ids;
}

std::vector<unsigned long> SampleSeasonRoster(unsigned long team) {
    std::vector<unsigned long> players;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    // No open season gives an empty roster.
    if (!db) return players;
    CKorvexStatement st(*db, "SELECT PLRID FROM ROSTERS WHERE TMID = ? AND NUMBER <> 'TM' ORDER BY PLRID");
    st.Bind(1, static_cast<int64_t>(team));
    while (st.Step()) players.push_back(static_cast<unsigned long>(st.ColumnInt(0)));
    return players;
}

int SetCollegeRules(const std::string& season) {
    const std::string path = CKorvexRules::GetRulesFilePath(season);
    std::error_code ec;
    // exists() is given an error_code so it does not throw; when it reports an error it returns
    // false, and the rules are then written.
    if (path.empty()) return 0;
    // Returns 1 without touching the file, so rules set earlier are kept.
    if (std::filesystem::exists(path, ec)) return 1;  // the season's own rules stay
    CKorvexRules rules;
    if (!rules.LoadRules(season)) return 0;
    std::vector<std::pair<std::string, std::string>> college = {
        {"NumberOfPeriods", CKorvexRules::IntRuleText(5)},
        {"PtsInNonDecingGame", CKorvexRules::IntRuleText(25)},
        {"PtsInDecidingGame", CKorvexRules::IntRuleText(15)},
    };
    // Turns on rally scoring in each of games 1 to 5, one key per game.
    for (int game = 1; game <= 5; ++game)
        college.emplace_back("StartInRallyModeGame" + std::to_string(game), CKorvexRules::BoolRuleText(1));
    return rules.SetRules(college);
}
