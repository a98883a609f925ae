// A match scored by keys at the real main window, a game of it deleted from
// the list while a later one is played, then printed from File > Print
// Season...: Season Results' score and set scores and Team Statistics'
// tables by set read what the line score shows, game by game, and the games
// the points typed give; and the word for a game follows the rules saved in
// Configure > Rules.

#include "Platform/Format.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace set_scores_at_window {

using TRow = std::vector<std::string>;

class SetScoresAtWindow : public ScorerAtWindow {
protected:
    // The line score's games as set scores from the team's side
    // ("25-0, 0-25"), and its GW cell.
    std::string LineScoreSets(TTmID team) {
        const TTmID other = team == home ? visitor : home;
        std::string out;
        for (int g = 1; g <= 5; ++g) {
            const std::string a = LineCell(team, g), b = LineCell(other, g);
            if (a.empty() || b.empty() || a == "GW" || (a == "0" && b == "0")) continue;
            out += (out.empty() ? "" : ", ") + a + "-" + b;
        }
        return out;
    }
    // Season Results and Team Statistics of the team, printed as a user
    // prints them.
    figure_places::TPages PrintTeam(TTmID team) {
        return figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, ids.compId,
                                          {team.GetValue()}, {kReportSeasonResults, kReportTeamStatistics});
    }
    // Team Statistics' tables by set: under each heading's first word
    // ("MATCH", "SETS", "POINTS"), the team's row and its opponents'.
    static std::map<std::string, std::vector<TRow>> BySet(const CHtmlPage& page) {
        std::map<std::string, std::vector<TRow>> shown;
        std::string heading;
        for (const SHtmlTable& t : page.Tables())
            for (const TRow& r : t.rows) {
                if (r.size() != 7) continue;
                if (r[6] == "Total")
                    heading = r[0];
                else if (!heading.empty())
                    shown[heading].push_back(TRow(r.begin() + 1, r.end()));
            }
        return shown;
    }
    // Home's match as the reports show it, against the games the points
    // typed give (own first).
    void ExpectPrintedAs(const std::vector<std::pair<int, int>>& games) {
        int won = 0, lost = 0;
        std::string sets;
        TRow setsWon(6, "0"), setsLost(6, "0"), points(6, "0"), pointsAgainst(6, "0");
        int p = 0, q = 0;
        for (size_t g = 0; g < games.size(); ++g) {
            const auto [a, b] = games[g];
            sets += (sets.empty() ? "" : ", ") + std::to_string(a) + "-" + std::to_string(b);
            won += a > b;
            lost += b > a;
            setsWon[g] = a > b ? "1" : "0";
            setsLost[g] = b > a ? "1" : "0";
            points[g] = std::to_string(a);
            pointsAgainst[g] = std::to_string(b);
            p += a;
            q += b;
        }
        setsWon[5] = std::to_string(won);
        setsLost[5] = std::to_string(lost);
        points[5] = std::to_string(p);
        pointsAgainst[5] = std::to_string(q);
        EXPECT_EQ(LineScoreSets(home), sets) << "the line score";
        EXPECT_EQ(LineCell(home, GamesShown() + 1), std::to_string(won)) << "GW";
        EXPECT_EQ(LineCell(visitor, GamesShown() + 1), std::to_string(lost)) << "GW";

        const figure_places::TPages pages = PrintTeam(home);
        const auto rows = figure_places::ResultRows(figure_places::PageOf(pages, kReportSeasonResults, ids.homeTeam));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][5], Format("%d-%d", won, lost));
        EXPECT_EQ(rows[0][7], won > lost ? "W" : "");
        EXPECT_EQ(rows[0][8], lost > won ? "L" : "");
        EXPECT_EQ(rows[0][9], sets);

        auto tables = BySet(figure_places::PageOf(pages, kReportTeamStatistics, ids.homeTeam));
        TRow matchWins(6, "0"), matchLosses(6, "0");
        (won > lost ? matchWins : matchLosses)[static_cast<size_t>(won + lost - 1)] = "1";
        matchWins[5] = won > lost ? "1" : "0";
        matchLosses[5] = lost > won ? "1" : "0";
        EXPECT_EQ(tables["MATCH WINS BY #SETS"], (std::vector<TRow>{matchWins, matchLosses}));
        EXPECT_EQ(tables["SETS WON BY SET"], (std::vector<TRow>{setsWon, setsLost}));
        EXPECT_EQ(tables["POINTS BY SET"], (std::vector<TRow>{points, pointsAgainst}));
        for (TTmID team : {home, visitor})
            EXPECT_EQ(
                Scalar("SELECT COALESCE(SUM(PLAYED), 0) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId) +
                       " AND PLRID = " + std::to_string(team.GetTeamPlayer().GetValue())),
                static_cast<int64_t>(games.size()))
                << "sets played of " << team.GetAbbr();
    }
    int GamesShown() { return view->GetLineScore().GetColumnCount() - 2; }
};

// Game 1 deleted from the list while game 3 is played: game 3 goes on as
// game 2, and the match is one of the games left.
TEST_F(SetScoresAtWindow, AnEarlierGameDeletedMidMatchLeavesTheGamesPlayedAfterIt) {
    ShowWindow();
    TypeLineups();
    ChooseServingTeam(true);
    PointsTo(1, home, 25);
    NextGame(false);
    PointsTo(2, visitor, 25);
    NextGame(true);
    PointsTo(3, home, 5);

    ClickInList(Game(1));
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_DELETE_GAME);
    ui.answers.clear();
    ASSERT_EQ(Score(1, visitor), 25);
    ASSERT_EQ(Score(2, home), 5);
    // The game being played is nobody's yet; the visitors' game is won.
    EXPECT_EQ(LineCell(home, GamesShown() + 1), "0");
    EXPECT_EQ(LineCell(visitor, GamesShown() + 1), "1");
    PointsTo(2, home, 25);
    NextGame(true);
    PointsTo(3, home, 25);
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    ExpectPrintedAs({{0, 25}, {25, 0}, {25, 0}});
}

// "Show 'Games' as 'Sets'" cleared in Configure > Rules, then ticked again:
// the reports printed next follow the words saved.
TEST_F(SetScoresAtWindow, TheWordForAGameFollowsTheRulesSaved) {
    ShowWindow();
    TypeLineups();
    ChooseServingTeam(true);
    PointsTo(1, home, 25);
    Menu(ID_GAME_MATCH_FINISHED);
    for (bool sets : {false, true}) {
        SCOPED_TRACE(sets ? "sets" : "games");
        SaveRules([&](CPlixDlgRulesCfg& dlg) {
            if (dlg.m_showSets->isChecked() != sets) dlg.m_showSets->click();
        });
        if (HasFatalFailure()) return;
        const figure_places::TPages pages = PrintTeam(home);
        const CHtmlPage& results = figure_places::PageOf(pages, kReportSeasonResults, ids.homeTeam);
        bool found = false;
        for (const SHtmlTable& t : results.Tables())
            for (const TRow& r : t.rows)
                for (const std::string& cell : r) found = found || cell == (sets ? "Score-by-Set" : "Score-by-Game");
        EXPECT_TRUE(found);
        auto tables = BySet(figure_places::PageOf(pages, kReportTeamStatistics, ids.homeTeam));
        std::string headings;
        for (const auto& [heading, rows] : tables) headings += heading + "|";
        EXPECT_EQ(headings, sets ? "MATCH WINS BY #SETS|POINTS BY SET|SETS WON BY SET|"
                                 : "GAMES WON BY GAME|MATCH WINS BY #GAMES|POINTS BY GAME|");
    }
}

// A match made with File > New Match and not played yet (its game rows
// all 0-0), listed in Season Results beside a match played: it has no
// score, as it has no set scores and no result, where it read "0-0" as if
// tied.
TEST_F(SetScoresAtWindow, AMatchNotPlayedYetIsListedWithoutAScore) {
    ShowWindow();
    TypeLineups();
    ChooseServingTeam(true);
    PointsTo(1, home, 25);
    Menu(ID_GAME_MATCH_FINISHED);
    bool saved = false;
    WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        dlg->m_visitor->setFocus();
        QTest::keyClicks(dlg->m_visitor, "Ridge");
        dlg->m_home->setFocus();
        QTest::keyClicks(dlg->m_home, "Harbor");
        QTest::mouseClick(dlg->m_save, Qt::LeftButton);
        saved = true;
        QTest::mouseClick(dlg->m_close, Qt::LeftButton);
    });
    Menu(ID_FILE_NEW_MATCH);
    ASSERT_TRUE(saved);
    const unsigned long added = static_cast<unsigned long>(Scalar("SELECT MAX(COMPID) FROM COMPETITIONS"));
    ASSERT_NE(added, ids.compId);
    ASSERT_GT(Scalar("SELECT count(*) FROM PERIODS WHERE COMPID = " + std::to_string(added)), 0);

    const figure_places::TPages pages =
        figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, {ids.compId, added},
                                   {home.GetValue()}, {kReportSeasonResults});
    const auto rows = figure_places::ResultRows(figure_places::PageOf(pages, kReportSeasonResults, ids.homeTeam));
    ASSERT_EQ(rows.size(), 2u);
    // The score, W, L and set scores: the match played, then the new one.
    EXPECT_EQ(TRow(rows[0].begin() + 5, rows[0].begin() + 10), (TRow{"1-0", "", "W", "", "25-0"}));
    EXPECT_EQ(TRow(rows[1].begin() + 5, rows[1].begin() + 10), (TRow{"", "", "", "", ""}));
}

}  // namespace set_scores_at_window
