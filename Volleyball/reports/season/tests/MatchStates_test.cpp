// The figures of a small match counted by hand, printed by the reports a
// user exports from the print-outs dialog: once the match is finished, and
// for the same match after its first game, while it is still being played.
//
// Ridgeview (RVR) at Harbor City (HCH): RVR wins game 1 25-20, HCH games 2
// to 4 (25-22, 25-19, 25-23). HCH #1 Alvarez plays every game and has her
// passes rated; #2 Brooks plays games 1 and 2 and has a reception error in
// game 1 that was never rated.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/reports/PlixMatchReports.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOut.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/season/PlixSeasonReports.h"
#include "Volleyball/stats/testkit/PlixSeasonFixture.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

class MatchStates : public PlixSeasonFixture {
protected:
    void SetUp() override {
        PlixSeasonFixture::SetUp();
        PlixRegisterMatchReports();
        PlixRegisterSeasonReports();
        CPlixRules rules;
        rules.LoadRules("Test");
        ASSERT_EQ(rules.SetIntRule(CPlixRules::kNumberOfPeriods, 5), 1);
        ASSERT_EQ(rules.SetIntRule(CPlixRules::kPtsInNonDecidingGame, 25), 1);
        ASSERT_EQ(rules.SetIntRule(CPlixRules::kPtsInDecidingGame, 15), 1);
        ASSERT_EQ(rules.SetBoolRule(CPlixRules::kShowSets, 1), 1);
        home = ids.homeTeam;
        visitor = ids.visitorTeam;
        const std::string match = std::to_string(ids.compId);
        const std::string alvarez = std::to_string(Player(home, 0).GetValue());
        const std::string brooks = std::to_string(Player(home, 1).GetValue());
        const std::string bennett = std::to_string(Player(visitor, 0).GetValue());
        const std::string homeTeam = std::to_string(TTmID(home).GetTeamPlayer().GetValue());
        const std::string visitorTeam = std::to_string(TTmID(visitor).GetTeamPlayer().GetValue());
        std::string sql =
            "UPDATE COMPETITIONS SET STATUS = 0, NUMPERIODS = 5, ARENA = 'Field House', CITY = 'Brackton', "
            "STATE = 'QW' WHERE COMPID = " +
            match + ";";
        const int scores[4][2] = {{20, 25}, {25, 22}, {25, 19}, {25, 23}};  // HCH, RVR
        for (int g = 1; g <= 4; ++g)
            sql += Format(
                "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%s, %lu, %d, %d), (%s, %lu, "
                "%d, %d);",
                match.c_str(), home, g, scores[g - 1][0], match.c_str(), visitor, g, scores[g - 1][1]);
        // PLAYED, K, E, OA, REC, RE, P1, P2, P3, PTOT, PATT of each game.
        const char* const alvarezGames[4] = {"1, 3, 1, 2, 3, 1, 1, 1, 1, 6, 4", "1, 2, 0, 3, 2, 0, 0, 1, 1, 5, 2",
                                             "1, 4, 2, 1, 1, 1, 0, 0, 1, 3, 2", "1, 1, 0, 1, 2, 0, 1, 1, 0, 3, 2"};
        const char* const brooksGames[4] = {"1, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0", "1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0",
                                            nullptr, nullptr};
        const char* const bennettGames[4] = {"1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0", "1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0",
                                             "1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0", "1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0"};
        auto line = [&](const std::string& player, int game, const char* values) {
            if (values)
                sql +=
                    "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K, E, OA, REC, RE, P1, P2, P3, PTOT, "
                    "PATT) VALUES (" +
                    match + ", " + std::to_string(game) + ", " + player + ", " + values + ");";
        };
        for (int g = 1; g <= 4; ++g) {
            line(alvarez, g, alvarezGames[g - 1]);
            line(brooks, g, brooksGames[g - 1]);
            line(bennett, g, bennettGames[g - 1]);
        }
        // A finished match's games are carried by each team player.
        line(homeTeam, 1, "4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
        line(visitorTeam, 1, "4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0");
        db->ExecuteRaw(sql);

        CKvRegistry options;
        options.PoSetSelSeason("Test");
        options.PoSetSelCompIdArray({ids.compId});
        options.PoSetSelTeamIdArray({home, visitor});
        options.PoSetSelComp(ids.compId);
    }
    void TearDown() override {
        CPlixPOReportFactory::UnregisterAll();
        PlixSeasonFixture::TearDown();
    }

    // The match in progress with its first games only: the later games not
    // played yet, the team players not yet credited with the match's games.
    void InProgressWithGames(int games) {
        const std::string match = std::to_string(ids.compId), after = std::to_string(games);
        db->ExecuteRaw("UPDATE COMPETITIONS SET STATUS = 1 WHERE COMPID = " + match +
                       "; DELETE FROM PERIODS WHERE PERIODNUM > " + after + " AND COMPID = " + match +
                       "; DELETE FROM SEASON WHERE PERIODNUM > " + after + " AND COMPID = " + match +
                       "; DELETE FROM SEASON WHERE PLRID IN (SELECT PLRID FROM ROSTERS WHERE NUMBER = 'TM')");
    }
    // The same match after its first game.
    void AfterOneGame() { InProgressWithGames(1); }

    // The match in game 2: game 1 finished, game 2 under way at 5-4 with
    // the plays entered so far.
    void InGameTwo() {
        InProgressWithGames(2);
        db->ExecuteRaw(
            Format("UPDATE PERIODS SET SCORE = CASE TMID WHEN %lu THEN 5 ELSE 4 END WHERE COMPID = %lu "
                   "AND PERIODNUM = 2",
                   home, ids.compId));
    }

    // The match with its first game under way, 20-18: in progress, no game
    // finished yet.
    void NoGameFinished() {
        AfterOneGame();
        db->ExecuteRaw(Format("UPDATE PERIODS SET SCORE = 18 WHERE COMPID = %lu AND TMID = %lu", ids.compId, visitor));
    }

    // Exports a report for a team through the print-outs dialog's model and
    // gives its tables (the page must parse cleanly).
    std::vector<SHtmlTable> Tables(int id, unsigned long team, int second) {
        EXPECT_EQ(CPlixPrintOutsModel().ExportReport(id, TTmID(team)), 1)
            << (ui.messages.empty() ? "" : ui.messages.back().text);
        const std::string page = GKorvexNameGenerator::GetReportPath("Test") + "/" +
                                 CPlixPOReportFactory().GetReportFileName(id, second, -1, "");
        EXPECT_TRUE(ParsesCleanly(page));
        lastText = CHtmlPage::Load(page).Text();
        return CHtmlPage::Load(page).Tables();
    }
    // The rows of a table that hold more than one cell.
    static TRows Lines(const SHtmlTable& table) {
        TRows out;
        for (const auto& r : table.rows)
            if (r.size() > 1) out.push_back(r);
        return out;
    }
    // Rows as text, for a failure's message.
    static std::string Shown(const TRows& rows) {
        std::string out;
        for (const auto& r : rows) {
            for (const auto& c : r) out += "[" + c + "]";
            out += "\n";
        }
        return out;
    }
    // The row of any table that starts with first.
    static std::vector<std::string> Row(const std::vector<SHtmlTable>& tables, const std::string& first) {
        for (const auto& t : tables)
            if (const std::vector<std::string>* r = t.FindRow(first)) return *r;
        return {};
    }

    unsigned long home = 0, visitor = 0;
    std::string lastText;
};

// Match pass ratings (105): REC is never below 0, and % is the reception
// percentage of the counted receptions, as the box score prints it: Brooks'
// unrated reception error gives REC 0, not -1, beside her .750.
TEST_F(MatchStates, PassRatingsOfAFinishedMatchAndAfterOneGame) {
    const std::vector<std::string> heading = {"NO", "Player", "SP", "REC", "RE",  "%",   "P0",
                                              "P1", "P2",     "P3", "TOT", "PTS", "AVG", "P3%"};
    auto homeTable = [&] {
        const auto tables = Tables(105, home, static_cast<int>(ids.compId));
        return tables.empty() ? TRows() : Lines(tables.back());  // the home team's table comes last
    };
    EXPECT_EQ(homeTable(),
              (TRows{heading,
                     {"1", "Alvarez, Maya", "4", "8", "2", ".800", "2", "2", "3", "3", "10", "17", "1.70", "30.0"},
                     {"2", "Brooks, Jenna", "2", "0", "1", ".750", "1", "0", "0", "0", "0", "0", "0.00", "0.0"},
                     {"TM", "TEAM,", "4", "0", "0", ".000", "0", "0", "0", "0", "0", "0", "0.00", "0.0"},
                     {"Team Totals:", "4", "8", "3", ".786", "3", "2", "3", "3", "10", "17", "1.70", "30.0"}}));
    AfterOneGame();
    EXPECT_EQ(homeTable(),
              (TRows{heading,
                     {"1", "Alvarez, Maya", "1", "3", "1", ".750", "1", "1", "1", "1", "4", "6", "1.50", "25.0"},
                     {"2", "Brooks, Jenna", "1", "0", "1", ".667", "1", "0", "0", "0", "0", "0", "0.00", "0.0"},
                     {"Team Totals:", "1", "3", "2", ".714", "2", "1", "1", "1", "4", "6", "1.50", "25.0"}}));
}

// Season pass ratings (306): the same cells over the season, the team's
// totals over its sets so far.
TEST_F(MatchStates, SeasonPassRatingsOfAFinishedMatchAndAfterOneGame) {
    const int key = static_cast<int>(home);
    auto rows = [&] {
        const auto tables = Tables(306, home, key);
        return TRows{Row(tables, "2"), Row(tables, "Team Totals:")};
    };
    EXPECT_EQ(rows(), (TRows{{"2", "Brooks, Jenna", "2", "0", "1", ".750", "1", "0", "0", "0", "0", "0", "0.00", "0.0"},
                             {"Team Totals:", "4", "8", "3", ".786", "3", "2", "3", "3", "10", "17", "1.70", "30.0"}}));
    AfterOneGame();
    EXPECT_EQ(rows(), (TRows{{"2", "Brooks, Jenna", "1", "0", "1", ".667", "1", "0", "0", "0", "0", "0", "0.00", "0.0"},
                             {"Team Totals:", "1", "3", "2", ".714", "2", "1", "1", "1", "4", "6", "1.50", "25.0"}}));
}

// Team statistics (304): per-set figures divide by the sets played so far;
// the match in progress is nobody's win yet, and its finished game counts.
TEST_F(MatchStates, TeamStatisticsOfAFinishedMatchAndAfterOneGame) {
    const int key = static_cast<int>(home);
    struct SState {
        const char* name;
        std::vector<std::string> killsPerSet, errorsPerSet, wins, oppWins, sets, oppSets;
    } states[] = {{"finished",
                   {"", "Kills/Set", "2.5", "2.5"},
                   {"", "Errors/Set", "0.8", "0.0"},  // 3 reception errors in 4 sets
                   {"HCH", "0", "0", "0", "1", "0", "1"},
                   {"Opponents", "0", "0", "0", "0", "0", "0"},
                   {"HCH", "0", "1", "1", "1", "0", "3"},
                   {"Opponents", "1", "0", "0", "0", "0", "1"}},
                  {"after one game",
                   {"", "Kills/Set", "3.0", "2.0"},
                   {"", "Errors/Set", "2.0", "0.0"},
                   {"HCH", "0", "0", "0", "0", "0", "0"},
                   {"Opponents", "0", "0", "0", "0", "0", "0"},
                   {"HCH", "0", "0", "0", "0", "0", "0"},
                   {"Opponents", "1", "0", "0", "0", "0", "1"}}};
    for (const SState& s : states) {
        SCOPED_TRACE(s.name);
        if (&s != states) AfterOneGame();
        const auto tables = Tables(304, home, key);
        ASSERT_GE(tables.size(), 2u);
        const TRows stats = Lines(tables[0]);
        EXPECT_NE(std::find(stats.begin(), stats.end(), s.killsPerSet), stats.end()) << Shown(stats);
        EXPECT_NE(std::find(stats.begin(), stats.end(), s.errorsPerSet), stats.end()) << Shown(stats);
        const TRows bySet = Lines(tables[1]);
        std::vector<TRows> blocks;  // the rows under each heading row
        for (const auto& r : bySet) {
            if (r.back() == "Total")
                blocks.emplace_back();
            else if (!blocks.empty())
                blocks.back().push_back(r);
        }
        ASSERT_GE(blocks.size(), 2u);
        EXPECT_EQ(blocks[0], (TRows{s.wins, s.oppWins}));
        EXPECT_EQ(blocks[1], (TRows{s.sets, s.oppSets}));
    }
}

// Season box (300): the totals count the team's sets and matches so far;
// the record leaves the match in progress out and says so.
TEST_F(MatchStates, SeasonBoxAndRecordOfAFinishedMatchAndAfterOneGame) {
    const int key = static_cast<int>(home);
    auto totals = [&](const std::vector<SHtmlTable>& tables) {
        std::vector<std::string> row = Row(tables, "TOTALS");
        row.resize(std::min<size_t>(row.size(), 4));
        return row;
    };
    auto record = [&](const std::vector<SHtmlTable>& tables) {
        for (const auto& t : tables)
            for (size_t r = 0; r + 1 < t.rows.size(); ++r)
                if (std::find(t.rows[r].begin(), t.rows[r].end(), "Overall Record") != t.rows[r].end())
                    return t.rows[r + 1];
        return std::vector<std::string>();
    };
    auto tables = Tables(300, home, key);
    EXPECT_EQ(totals(tables), (std::vector<std::string>{"TOTALS", "4", "1", "10"}));
    EXPECT_EQ(record(tables),
              (std::vector<std::string>{"", "", "(1-0)", "", "(0-0)", "", "(1-0)", "", "(0-0)", "", "(0-0)"}));
    EXPECT_EQ(lastText.find(CPlixPrintOut::kInProgressNote), std::string::npos);

    AfterOneGame();
    tables = Tables(300, home, key);
    EXPECT_EQ(totals(tables), (std::vector<std::string>{"TOTALS", "1", "1", "3"}));
    EXPECT_EQ(record(tables),
              (std::vector<std::string>{"", "", "(0-0)", "", "(0-0)", "", "(0-0)", "", "(0-0)", "", "(0-0)"}));
    EXPECT_NE(lastText.find(CPlixPrintOut::kInProgressNote), std::string::npos);
}

// Season box (300) in game 2: the set under way is played, by the players as
// by the team's totals, and the match is in no record yet.
TEST_F(MatchStates, SeasonBoxInGameTwoCountsTheSetUnderWay) {
    const int key = static_cast<int>(home);
    InGameTwo();
    const auto tables = Tables(300, home, key);
    std::vector<std::string> alvarez, totals;
    for (const auto& t : tables)
        for (const auto& r : t.rows) {
            if (!r.empty() && r[0].find("Alvarez") != std::string::npos) alvarez = r;
            if (!r.empty() && r[0] == "TOTALS") totals = r;
        }
    ASSERT_GE(alvarez.size(), 4u);
    ASSERT_GE(totals.size(), 4u);
    EXPECT_EQ(alvarez[1], "2");  // her sets
    EXPECT_EQ(std::vector<std::string>(totals.begin(), totals.begin() + 4),
              (std::vector<std::string>{"TOTALS", "2", "1", "5"}));
    EXPECT_NE(lastText.find(CPlixPrintOut::kInProgressNote), std::string::npos);
}

// Box Score Short (102) in game 2 names no winner: the match is in
// progress, with its scores so far, and a record the match does not carry
// is left out rather than shown as "()".
TEST_F(MatchStates, ShortBoxScoreInGameTwoNamesNoWinner) {
    InGameTwo();
    Tables(102, home, static_cast<int>(ids.compId));
    EXPECT_EQ(lastText.find(" def. "), std::string::npos) << lastText;
    EXPECT_NE(lastText.find("in progress 20-25, 5-4"), std::string::npos) << lastText;
    EXPECT_EQ(lastText.find("()"), std::string::npos) << lastText;
}

// A match in progress with no game finished has played the set under way:
// the pass ratings' team totals show 1, not the sum of the players' sets
// (nor 0).
TEST_F(MatchStates, PassRatingsTeamTotalsWithNoGameFinished) {
    NoGameFinished();
    const auto tables = Tables(105, home, static_cast<int>(ids.compId));
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(Row({tables.back()}, "Team Totals:"),  // the home team's table comes last
              (std::vector<std::string>{"Team Totals:", "1", "3", "2", ".714", "2", "1", "1", "1", "4", "6", "1.50",
                                        "25.0"}));
    EXPECT_EQ(Row(Tables(306, home, static_cast<int>(home)), "Team Totals:").at(1), "1");
}

// Season serving (307) and the team's match-by-match serving (407) and pass
// ratings (408) take the team's sets as the other reports do: the games
// begun so far of a match in progress, the one under way included. Alvarez
// serves 2 aces, 1 error and 3 other serves in game 1, 1 error and 1 other
// serve in each later game.
TEST_F(MatchStates, TeamSetsOfServingAndMatchByMatchInEveryState) {
    db->ExecuteRaw(
        Format("UPDATE SEASON SET SA = CASE PERIODNUM WHEN 1 THEN 2 ELSE 0 END, SE = 1, SO = CASE "
               "PERIODNUM WHEN 1 THEN 3 ELSE 1 END WHERE PLRID = %lu",
               Player(home, 0).GetValue()));
    const int key = static_cast<int>(home);
    auto report = [&](int id) {
        TRows out;
        for (const auto& t : Tables(id, home, key)) {
            const TRows lines = Lines(t);
            out.insert(out.end(), lines.begin(), lines.end());
        }
        return out;
    };
    struct SState {
        const char* name;
        TRows serving, matchServing, matchPassing;
    };
    const SState afterOneGame = {
        "after one game",
        {{"Team Totals:", "1", "2", "1", "6", ".833", "6.00", "2.00", "1.00", "2.00", "0.33", "0.17"},
         {"Opp Totals:", "1", "0", "0", "0", ".000", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}},
        {{"RVR", "09/05/2026", "1", "2", "1", "6", ".833", "2.00", "0.33", "0.17"},
         {"Totals:", "1", "2", "1", "6", ".833", "2.00", "0.33", "0.17"},
         {"Avg/Set", "", "2.00", "1.00", "6.00", "", "", "", ""}},
        {{"09/05/2026", "RVR", "1", "3", "2", ".714", "2", "1", "1", "1", "4", "6", "1.50", "25.0"},
         {"Totals:", "1", "3", "2", ".714", "2", "1", "1", "1", "4", "6", "1.50", "25.0"}}};
    const SState states[] = {
        {"finished",
         {{"Team Totals:", "4", "2", "4", "12", ".667", "3.00", "0.50", "1.00", "0.50", "0.17", "0.33"},
          {"Opp Totals:", "4", "0", "0", "0", ".000", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}},
         {{"RVR", "09/05/2026", "4", "2", "4", "12", ".667", "0.50", "0.17", "0.33"},
          {"Totals:", "4", "2", "4", "12", ".667", "0.50", "0.17", "0.33"},
          {"Avg/Set", "", "0.50", "1.00", "3.00", "", "", "", ""}},
         {{"09/05/2026", "RVR", "4", "8", "3", ".786", "3", "2", "3", "3", "10", "17", "1.70", "30.0"},
          {"Totals:", "4", "8", "3", ".786", "3", "2", "3", "3", "10", "17", "1.70", "30.0"}}},
        afterOneGame,
        // No game finished: the set under way is played, as after one game.
        {"no game finished", afterOneGame.serving, afterOneGame.matchServing, afterOneGame.matchPassing},
    };
    for (const SState& s : states) {
        SCOPED_TRACE(s.name);
        if (&s == states + 1) AfterOneGame();
        if (&s == states + 2)
            db->ExecuteRaw(
                Format("UPDATE PERIODS SET SCORE = 18 WHERE COMPID = %lu AND TMID = %lu", ids.compId, visitor));
        const TRows serving = report(307);
        EXPECT_EQ(TRows(serving.end() - std::min<size_t>(serving.size(), 2), serving.end()), s.serving)
            << Shown(serving);
        const TRows matchServing = report(407);
        EXPECT_EQ(TRows(matchServing.begin() + std::min<size_t>(matchServing.size(), 1), matchServing.end()),
                  s.matchServing)
            << Shown(matchServing);
        const TRows passing = report(408);
        EXPECT_EQ(TRows(passing.begin() + std::min<size_t>(passing.size(), 1), passing.end()), s.matchPassing)
            << Shown(passing);
    }
}

// Season serving's "Opp Totals" (307) count the sets of a match in progress
// whose opponents have no rows yet: they played the team's sets.
TEST_F(MatchStates, OpponentsWithoutRowsPlayedTheTeamsSets) {
    InGameTwo();
    db->ExecuteRaw(Format("DELETE FROM SEASON WHERE PLRID IN (SELECT PLRID FROM ROSTERS WHERE TMID = %lu)", visitor));
    const auto tables = Tables(307, home, static_cast<int>(home));
    EXPECT_EQ(Row(tables, "Team Totals:").at(1), "2");
    EXPECT_EQ(Row(tables, "Opp Totals:").at(1), "2");
}

}  // namespace
