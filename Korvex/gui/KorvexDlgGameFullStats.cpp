// What saving a match does to its statistics when its teams or its entry
// mode change: worked out and asked before the save, carried out inside it.

#include <filesystem>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/gui/KorvexDlgGameFull.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace fs = std::filesystem;

namespace {

// Returns true only for Yes; No is the default button, so pressing Enter declines.
bool Ask(const std::string& text) {
    return GetUIService().MessageBox(text, "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// What a team has in a match: players with statistics, games with a score
// and games with attack totals.
struct STeamStats {
    int players = 0;
    int scoredGames = 0;
    int totals = 0;
    // True when any of the three counts is positive; PlanStatistics deletes a leaving team with no
    // counts without asking.
    bool Any() const { return players + scoredGames + totals > 0; }
};

// Runs a query that takes the match as ?1 and a second value as ?2, and returns the first column
// of the first row. The result stays 0 when there is no row or the guarded call fails.
int64_t Count(const std::string& sql, unsigned long compId, unsigned long team) {
    int64_t n = 0;
    KorvexGuard([&] {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), sql);
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, static_cast<int64_t>(team));
        if (st.Step()) n = st.ColumnInt(0);
        return 1;
    });
    return n;
}

STeamStats TeamStats(unsigned long compId, unsigned long team) {
    STeamStats s;
    // Counts players through their roster on the team, so a player counts once however many of the
    // match's rows they have.
    s.players =
        static_cast<int>(Count("SELECT COUNT(DISTINCT s.PLRID) FROM SEASON s JOIN ROSTERS r ON r.PLRID = "
                               "s.PLRID WHERE s.COMPID = ?1 AND r.TMID = ?2",
                               compId, team));
    // Only periods with a score above 0 count, so rows holding a 0 score do not make the team look
    // as if it has statistics.
    s.scoredGames = static_cast<int>(
        Count("SELECT COUNT(*) FROM PERIODS WHERE COMPID = ?1 AND TMID = ?2 AND SCORE > 0", compId, team));
    // A season without the per-game totals has none to count.
    bool hasTotals = false;
    // Looks the table up in sqlite_master before querying it; when the season lacks the table,
    // totals stays 0.
    KorvexGuard([&] {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'PERIODTOTALS'");
        hasTotals = st.Step();
        return 1;
    });
    // A totals row counts when any one of kills, errors or attempts is nonzero.
    if (hasTotals)
        s.totals =
            static_cast<int>(Count("SELECT COUNT(*) FROM PERIODTOTALS WHERE COMPID = ?1 AND TMID = ?2 AND "
                                   "(TEAM_KILLS <> 0 OR TEAM_ERRORS <> 0 OR TEAM_ATTEMPTS <> 0)",
                                   compId, team));
    return s;
}

// The numbers of the players of team a with statistics in the match whom
// no player of team b matches by number.
std::vector<std::string> Unmatched(unsigned long compId, unsigned long a, unsigned long b) {
    std::vector<std::string> numbers;
    KorvexGuard([&] {
        // Trims both numbers so " 7" on one roster matches "7" on the other. DISTINCT and ORDER BY
        // give each number once, in order, for the question text.
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT DISTINCT TRIM(ra.NUMBER) FROM SEASON s JOIN ROSTERS ra ON ra.PLRID = s.PLRID "
                            "WHERE s.COMPID = ?1 AND ra.TMID = ?2 AND NOT EXISTS (SELECT 1 FROM ROSTERS rb WHERE "
                            "rb.TMID = ?3 AND TRIM(rb.NUMBER) = TRIM(ra.NUMBER)) ORDER BY 1");
        st.Bind(1, static_cast<int64_t>(compId)).Bind(2, static_cast<int64_t>(a)).Bind(3, static_cast<int64_t>(b));
        while (st.Step()) numbers.push_back(st.ColumnText(0));
        return 1;
    });
    return numbers;
}

// Plural(1, "player", "players") gives "1 player"; Plural(3, ...) gives "3 players".
std::string Plural(int n, const char* one, const char* many) { return Format("%d %s", n, n == 1 ? one : many); }

std::string Describe(const STeamStats& s) {
    std::string parts;
    // Puts ", " between parts. For example, 2 players and 1 scored game give "2 players with
    // statistics, 1 game score".
    auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
    if (s.players) add(Plural(s.players, "player with statistics", "players with statistics"));
    if (s.scoredGames) add(Plural(s.scoredGames, "game score", "game scores"));
    if (s.totals) add(Plural(s.totals, "game of attack totals", "games of attack totals"));
    return parts;
}

// Whether the match's file holds plays (which name the players of its
// teams). A file that cannot be read counts as holding them.
bool HasPlays(const std::string& season, unsigned long compId) {
    // A readable file with no periods also returns 0, so it counts as having no plays.
    return CKorvexDlgGameFull::GamesInMatchFile(season, compId) != 0;
}

int64_t RowsBeyondFirstPeriod(unsigned long compId) {
    // Reuses Count's two-parameter form: the 1 bound to ?2 is the period, so this counts rows of
    // periods 2 and later.
    return Count("SELECT COUNT(*) FROM SEASON WHERE COMPID = ?1 AND PERIODNUM > ?2", compId, 1);
}

}  // namespace

int CKorvexDlgGameFull::GamesInMatchFile(const std::string& season, unsigned long compId) {
    const std::string path = GKorvexNameGenerator::GetPbpFilePath(season, compId);
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be checked counts as having no
    // file.
    if (!fs::exists(path, ec)) return 0;
    CKorvexPbpDoc probe;
    if (!probe.OpenDocument(path) || !probe.GetCompetition()) return -1;
    // The count of games is the number of periods of the competition read from the file.
    return probe.GetCompetition()->NumberOfPeriods();
}

int CKorvexDlgGameFull::PlanStatistics(const CKorvexDBCompRec& stored, const CKorvexDBCompRec& edited,
                                       SStatsPlan& plan) {
    const unsigned long compId = stored.GetAutoNumber();
    const unsigned long oldTeams[2] = {stored.V_TMID, stored.H_TMID};
    const unsigned long newTeams[2] = {edited.V_TMID, edited.H_TMID};
    const bool teamsMoved = oldTeams[0] != newTeams[0] || oldTeams[1] != newTeams[1];
    const bool toTotals = edited.ENTRYMODE == 0 && stored.ENTRYMODE != 0;
    const bool fromTotals = edited.ENTRYMODE != 0 && stored.ENTRYMODE == 0;
    // With the same teams and no move into or out of match totals (mode 0), the save goes on with
    // an empty plan.
    if (!teamsMoved && !toTotals && !fromTotals) return 1;
    if (compId == GKorvexActiveCompClient::GetOpenCompIDValue()) {
        ShowError("This match is open. Close it before changing its teams or its entry mode.");
        return 0;
    }

    // The teams that leave the match, each paired with one that comes in
    // (side by side when both change); teams that only swap sides keep
    // their statistics.
    auto in = [](unsigned long team, const unsigned long(&teams)[2]) { return team == teams[0] || team == teams[1]; };
    // If the teams go from V 3 / H 5 to V 5 / H 3, both lists stay empty: the teams only swap
    // sides. If they go from 3 / 5 to 3 / 8, leaving holds 5 and joining holds 8.
    std::vector<unsigned long> leaving, joining;
    for (unsigned long t : oldTeams)
        if (!in(t, newTeams)) leaving.push_back(t);
    for (unsigned long t : newTeams)
        if (!in(t, oldTeams)) joining.push_back(t);
    // The refusal names only the first leaving team, even when both leave.
    if (!leaving.empty() && HasPlays(m_seasonName, compId)) {
        ShowError("The plays of this match name the players of " + TTmID(leaving.front()).GetName() +
                  ". The teams of a match entered play by play can be changed only before its first play is entered.");
        return 0;
    }
    // Pairs teams by position and stops at the shorter list.
    for (size_t i = 0; i < leaving.size() && i < joining.size(); ++i) {
        const unsigned long a = leaving[i], b = joining[i];
        const STeamStats s = TeamStats(compId, a);
        // Nothing but empty rows: they go without a question.
        if (!s.Any()) {
            plan.deletes.push_back(a);
            continue;
        }
        const std::string from = TTmID(a).GetName(), to = TTmID(b).GetName();
        const std::vector<std::string> unmatched = Unmatched(compId, a, b);
        std::string lost;
        if (!unmatched.empty()) {
            std::string numbers;
            // Builds "#4, #12" from the numbers "4" and "12".
            for (const std::string& n : unmatched) numbers += (numbers.empty() ? "#" : ", #") + n;
            lost = " The statistics of " + Plural(static_cast<int>(unmatched.size()), "player", "players") + " of " +
                   from + " whose number no " + to + " player wears (" + numbers + ") are deleted.";
        }
        // Cancel is the default button, so pressing Enter changes nothing and ends the save.
        const int answer = GetUIService().MessageBox(
            "The match has statistics of " + from + " (" + Describe(s) + "), who will no longer play in it.\n\n" +
                "Yes: move them to " + to + ": each player's statistics go to the " + to +
                " player who wears the same number, and the game scores and attack totals go with the team." + lost +
                "\nNo: delete them.\nCancel: change nothing.",
            "", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        if (answer == IDYES) {
            plan.moves.push_back({a, b});
            // The move runs first, so this delete removes only what stayed under the leaving team:
            // the players whose number found no match.
            plan.deletes.push_back(a);  // what found no player stays no longer
        } else if (answer == IDNO) {
            plan.deletes.push_back(a);
        } else {
            return 0;
        }
    }

    CKorvexDBCompRec match(compId);
    // Reads the match's stored statistic rows by its id. Pending moves also count, so a fold or
    // unfold is planned even when the check finds no stored rows.
    const bool anyStats = match.GetNumStatRecords() > 0 || !plan.moves.empty();
    if (toTotals && anyStats) {
        // Asks only when rows beyond the first period exist; with first-period rows alone, the
        // fold is planned without a question.
        if (RowsBeyondFirstPeriod(compId) > 0 &&
            !Ask("Box Score by Match keeps one total per player for the whole match: the statistics of every "
                 "game are added into the first game and can no longer be told apart game by game. The attacks of "
                 "each game stay in the team's attack totals. Change the entry mode?"))
            return 0;
        plan.foldPeriods = true;
    }
    if (fromTotals && anyStats) {
        // Leaving match totals always asks when there are statistics, since the per-game attack
        // totals are deleted.
        if (!Ask("The statistics entered as match totals stay in the first game, and each player with statistics "
                 "counts as having played it; the team attack totals typed for each game are deleted. Change the "
                 "entry mode?"))
            return 0;
        plan.unfoldPeriods = true;
    }
    return 1;
}

int CKorvexDlgGameFull::CarryOutStatistics(CKorvexDBCompRec& record, const SStatsPlan& plan) {
    // Moves, then deletes, then fold or unfold, in that order. The period changes then act on the
    // teams' final statistics. Returning 0 at the first failure skips the remaining steps.
    for (const auto& [a, b] : plan.moves)
        if (!record.OneTeamsStatsMove(a, b)) return 0;
    for (unsigned long team : plan.deletes)
        if (!record.OneTeamsStatsDelete(team)) return 0;
    // Skips the fold when the deletes have left no statistic rows.
    if (plan.foldPeriods && record.GetNumStatRecords() > 0 && !record.MoveStatsToFirstPeriod()) return 0;
    // Updates the played statistic before the period totals are deleted; if the update fails, the
    // totals are kept.
    if (plan.unfoldPeriods && (!record.UpdatePlayedStat() || !record.DeletePeriodTotalRecs())) return 0;
    return 1;
}
