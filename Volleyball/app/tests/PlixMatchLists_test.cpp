// The in-game lists and the Balance sheet on the sample season: the
// statistics list's rows and cells, the line score and its serve mark, and
// the Balance pages' numbers and tests.

// Before any Qt header: its "slots" keyword would break the fixture's code.
#include "Volleyball/model/testkit/MediatorFixture.h"

#include <QDialog>
#include <QTabWidget>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/RecordingWebCast.h"
#include "Korvex/core/testkit/SeasonRows.h"
#include "Korvex/gui/KorvexStatisticsList.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Volleyball/app/PlixDlgBalance.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/stats/PlixDBPeriodTotRec.h"

namespace {

// Runs each test on the sample season of the mediator fixture. h and v hold the home and visitor
// players, and ids holds the sample match and its teams.
class MatchListsTest : public MediatorFixture {
protected:
    void SetUp() override {
        // The Qt application is made before the fixture's own setup, so it already exists for the
        // widgets the tests build.
        QtTestApp();
        MediatorFixture::SetUp();
    }
    // Writes one player's figure for one game of the sample match. A write that does not report 1
    // stops the test at once.
    void Put(int game, TPlrID player, const char* column, int value) {
        ASSERT_EQ(KorvexSetStat(ids.compId, game, player, column, value), 1);
    }
};

// A team's statistics list with K, a computed B and DIG.
struct StatList {
    // The controllers are attached before InitializeList, which fills the rows. B has no stored
    // column and the formula "BA + BS", so its cell is computed from those two figures.
    explicit StatList(TTmID team) {
        list.SetRosterController(&roster);
        list.SetStatsController(&stats);
        CKorvexColumnArray columns;
        columns.AddColumn("K", "K", 0x2002, "Kills", 1, 29, "", 0, 0);
        columns.AddColumn("B", "", 0x8002, "Blocks", 0, 36, "BA + BS", 0, 0);
        columns.AddColumn("DIG", "DIG", 0x2002, "Digs", 1, 36, "", 0, 0);
        list.InitializeList(team, &columns, 80);
    }
    // Finds the column by its header. It returns "?" when no header matches, so a column missing
    // from the list fails the comparison instead of reading a wrong cell.
    std::string Cell(TPlrID player, const char* header) const {
        for (int c = 0; c < list.GetColumnCount(); ++c)
            if (list.GetColumnHeader(c) == header) return list.GetItemText(list.FindPlayer(player), c);
        return "?";
    }
    // The list keeps the addresses of both controllers. They are declared before it, so they are
    // destroyed after it.
    CKorvexRosterController roster;
    CKorvexStatsController stats;
    CKorvexPlayerList list;
};

// The home list, read for game 1: h[0] has K 3 and B = BA 2 + BS 1 = 3. The team row sums K over
// the home players only: the 3 of h[0], without v[0]'s 9.
TEST_F(MatchListsTest, StatisticsListShowsTheTeamsPlayersThenTheTeamRowWithTheOpenGameOrTheMatch) {
    Put(1, h[0], "K", 3);
    Put(1, h[0], "BA", 2);
    Put(1, h[0], "BS", 1);
    Put(2, h[0], "K", 4);
    Put(1, h[1], "DIG", 5);
    Put(1, v[0], "K", 9);  // the other team's
    StatList s(home);
    // Every active player once, the team player as the last row.
    ASSERT_EQ(s.list.GetItemCount(), 13);
    // Twelve active home players fill rows 0 to 11, so the team row is 12.
    EXPECT_EQ(s.list.GetTeamRow(), 12);
    EXPECT_EQ(s.list.GetItemText(12, CKorvexStatisticsList::kNameColumn), "Team");
    EXPECT_EQ(s.list.FindPlayer(v[0]), -1);
    EXPECT_EQ(s.list.GetItemText(s.list.FindPlayer(h[0]), CKorvexStatisticsList::kNameColumn), "Alvarez");

    EXPECT_EQ(s.Cell(h[0], "K"), "3");
    EXPECT_EQ(s.Cell(h[0], "B"), "3");
    EXPECT_EQ(s.Cell(h[1], "DIG"), "5");
    EXPECT_EQ(s.Cell(h[2], "K"), "0");
    EXPECT_EQ(s.list.GetItemText(12, CKorvexStatisticsList::ListColumn(0)), "3");

    // With match totals, K of h[0] is game 1's 3 plus game 2's 4, which is 7. The team row
    // follows.
    s.list.SetShowCompTotals(1);
    s.list.UpdateStats();
    EXPECT_EQ(s.Cell(h[0], "K"), "7");
    EXPECT_EQ(s.list.GetItemText(12, CKorvexStatisticsList::ListColumn(0)), "7");
}

// Both figures are written after the list was filled. The partial update rereads only the players
// the play names, here h[0]. The team row is still reread: 2 + 6 = 8.
TEST_F(MatchListsTest, StatisticsListRereadsOnlyThePlaysPlayersAndTheTeamRow) {
    StatList s(home);
    Put(1, h[0], "K", 2);
    Put(1, h[1], "K", 6);
    CPlixSegment* play = Make(home, CPlixSegment::kKill, CPlixSegment::kSubKillAssisted, {TPlrID(), h[0]});
    s.list.UpdateStats(play);
    // The test owns the play and frees it after the partial update.
    delete play;
    EXPECT_EQ(s.Cell(h[0], "K"), "2");
    EXPECT_EQ(s.Cell(h[1], "K"), "0");  // not named by the play
    EXPECT_EQ(s.list.GetItemText(s.list.GetTeamRow(), CKorvexStatisticsList::ListColumn(0)), "8");
    // A full update rereads every row, so h[1]'s 6 appears only now.
    s.list.UpdateStats();
    EXPECT_EQ(s.Cell(h[1], "K"), "6");
}

TEST_F(MatchListsTest, StatRecordKeepsEachStatisticOnce) {
    CKorvexStatRecord record;
    EXPECT_EQ(record.AddStat("BA", 1), 1);
    // "ba" is refused as the same statistic as "BA", so the record keeps one entry.
    EXPECT_EQ(record.AddStat("ba", 1), 0);
    EXPECT_EQ(record.GetStats().size(), 1u);
    // Each term of a formula is summed on its own. A stored column is summed directly.
    EXPECT_EQ(CKorvexStatRecord::SqlExpression(SKorvexStat{"B", 0, "BA + BS", 0}), "SUM(BA) + SUM(BS)");
    EXPECT_EQ(CKorvexStatRecord::SqlExpression(SKorvexStat{"K", 1, "", 0}), "SUM(K)");
}

TEST_F(MatchListsTest, LineScoreShowsTheRulesGamesInPlayByPlayAndOnlyTheMatchsInBoxScore) {
    SetRule("NumberOfPeriods", 5);
    GKorvexRulesClient::GetRules().LoadRules("Test");
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    PutGameScore(db, ids.compId, ids.homeTeam, ids.visitorTeam, 1, 25, 20);
    PutGameScore(db, ids.compId, ids.homeTeam, ids.visitorTeam, 2, 18, 25);
    // In modes 0 and 1 the list shows only the two games that have scores. In mode 2 it shows the
    // rule's 5. The extra two columns hold the team and "GW".
    CPlixGameScoreListCtrl box;
    struct {
        int mode, games;
    } cases[] = {{0, 2}, {1, 2}, {2, 5}};
    for (auto c : cases) {
        GKorvexActiveCompClient::SetEntryMode(c.mode);
        box.InitializeList(1, 0);
        EXPECT_EQ(box.GetDisplayedPeriodCount(), c.games) << c.mode;
        EXPECT_EQ(box.GetColumnCount(), c.games + 2) << c.mode;
        EXPECT_EQ(box.GetColumnHeader(c.games + 1), "GW");
    }
    EXPECT_EQ(box.GetItemText(CKorvexLineScoreListCtrl::kHomeRow, 1), "25");
    EXPECT_EQ(box.GetItemText(CKorvexLineScoreListCtrl::kVisitorRow, 1), "20");
    EXPECT_EQ(box.GetItemText(CKorvexLineScoreListCtrl::kVisitorRow, 2), "25");
    EXPECT_EQ(box.GetItemText(CKorvexLineScoreListCtrl::kHomeRow, 3), "");
    // "GW": in play by play the game being played is nobody's yet.
    struct {
        int mode, openGame;
        const char *home, *visitor;
    } won[] = {{2, 2, "1", "0"}, {2, 3, "1", "1"}, {1, 2, "1", "1"}};
    for (auto w : won) {
        GKorvexActiveCompClient::SetEntryMode(w.mode);
        GKorvexActiveCompClient::SetOpenPeriod(w.openGame);
        box.UpdateStatsList();
        const int gw = box.GetColumnCount() - 1;
        EXPECT_EQ(box.GetItemText(CKorvexLineScoreListCtrl::kHomeRow, gw), w.home) << w.mode << w.openGame;
        EXPECT_EQ(box.GetItemText(CKorvexLineScoreListCtrl::kVisitorRow, gw), w.visitor) << w.mode << w.openGame;
    }
}

// The serving team's row shows image 0 and the other row image 1. A team that is neither side
// leaves both rows at 1 and still publishes "V".
TEST_F(MatchListsTest, PbpLineScoreMarksTheServingTeamAndPublishesItAgainAfterEveryRefill) {
    CRecordingWebCast cast;
    CWebCastScope scope(cast);
    CPlixPbpLineScoreListCtrl line;
    line.InitializeList(0, 0);
    struct {
        TTmID team;
        int visitorImage, homeImage;
        const char* poss;
    } cases[] = {{home, 1, 0, "H"}, {visitor, 0, 1, "V"}, {TTmID(999999), 1, 1, "V"}};
    for (auto c : cases) {
        // Cleared for each case, so the two options counted come from this case's SetActiveTeam
        // and refill only.
        cast.options.clear();
        line.SetActiveTeam(c.team.GetValue());
        EXPECT_EQ(line.GetItemImage(CKorvexLineScoreListCtrl::kVisitorRow), c.visitorImage);
        EXPECT_EQ(line.GetItemImage(CKorvexLineScoreListCtrl::kHomeRow), c.homeImage);
        line.UpdateStatsList();
        EXPECT_EQ(line.GetItemImage(CKorvexLineScoreListCtrl::kHomeRow), c.homeImage);
        ASSERT_EQ(cast.options.size(), 2u);
        for (const auto& o : cast.options) EXPECT_EQ(o, std::make_pair(std::string("CurPoss"), std::string(c.poss)));
    }
    const QFontMetrics m(line.font());
    const int wider = std::max(m.horizontalAdvance(QString::fromStdString(home.GetAbbr())),
                               m.horizontalAdvance(QString::fromStdString(visitor.GetAbbr())));
    // The first column is as wide as the wider of the two abbreviations in the list's font, plus
    // 30.
    EXPECT_EQ(line.GetColumnWidth(0), wider + 30);
}

// ----- Balance

class BalanceTest : public MatchListsTest {
protected:
    // The numbers of a page by their control ids, each row's two sides as
    // the page labels them.
    enum : int {
        kServeAces = 1042,
        kOppReceptionErrors = 1068,
        kKills = 1070,
        kTeamBlocks = 1046,
        kTotalPlayerKills = 1128,
        kTotalGameKills = 1122,
        kTotalPlayerErrors = 1130,
        kTotalGameErrors = 1124,
        kTotalPlayerAttacks = 1132,
        kTotalGameAttacks = 1126,
    };
    // Builds one team's page without showing the dialog. Flag 1 also compares the game totals.
    CPlixDlgBalance::SResult Page(TTmID team, int flag) { return CPlixDlgBalance::Compute(team, flag); }
};

// Rows 0 to 3 compare aces with opponent reception errors, assists with kills, blocks with
// opponent errors, and attempts with opponent digs. Each case's figures decide pass or fail, as
// the pairs show.
TEST_F(BalanceTest, EachPairPassesOrFailsOnTheTeamsAndTheOpponentsSums) {
    struct {
        const char* name;
        std::vector<std::tuple<bool, const char*, int>> put;  // home?, column, value (game 1)
        int row;
        bool pass;
    } cases[] = {
        {"7 aces, 7 reception errors", {{true, "SA", 7}, {false, "RE", 7}}, 0, true},
        {"7 aces, 6 reception errors", {{true, "SA", 7}, {false, "RE", 6}}, 0, false},
        {"12 assists, 11 kills", {{true, "ASSIST", 12}, {true, "K", 11}}, 1, false},
        {"11 assists, 12 kills", {{true, "ASSIST", 11}, {true, "K", 12}}, 1, true},
        {"4.5 blocks, 5 opp. errors", {{true, "BS", 3}, {true, "BA", 3}, {false, "E", 5}}, 2, true},
        {"4.5 blocks, 4 opp. errors", {{true, "BS", 3}, {true, "BA", 3}, {false, "E", 4}}, 2, false},
        {"2 attempts, 3 opp. digs", {{true, "OA", 2}, {false, "DIG", 3}}, 3, false},
        {"3 attempts, 3 opp. digs", {{true, "OA", 3}, {false, "DIG", 3}}, 3, true},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty SEASON table, so no figures carry over from the case
        // before.
        ASSERT_EQ(KorvexWrite([&] { return GKorvexSeasonDBClient::Execute("DELETE FROM SEASON"); }), 1);
        for (const auto& [isHome, column, value] : c.put) Put(1, isHome ? h[0] : v[0], column, value);
        const CPlixDlgBalance::SResult r = Page(home, 0);
        EXPECT_EQ(r.pass[static_cast<size_t>(c.row)], c.pass) << c.name;
    }
    // Blocks sum across players as BS plus half of BA: 3 + 3 / 2 = 4.5.
    Put(1, h[1], "BS", 3);
    Put(1, h[2], "BA", 3);
    EXPECT_EQ(Page(home, 0).Text(kTeamBlocks), "4.5");
}

// The visitor page counts v[1]'s 2 aces against h[1]'s 1 reception error. They differ, so its row
// 0 fails while the home page's 4 against 4 passes.
TEST_F(BalanceTest, TheVisitorsPageSeesTheHomeTeamAsOpponent) {
    Put(1, h[0], "SA", 4);
    Put(1, v[1], "RE", 4);
    Put(1, v[1], "SA", 2);
    Put(1, h[1], "RE", 1);
    const CPlixDlgBalance::SResult home_ = Page(home, 0), visitors = Page(visitor, 0);
    EXPECT_EQ(home_.Text(kServeAces), "4");
    EXPECT_EQ(home_.Text(kOppReceptionErrors), "4");
    EXPECT_TRUE(home_.pass[0]);
    EXPECT_EQ(visitors.Text(kServeAces), "2");
    EXPECT_EQ(visitors.Text(kOppReceptionErrors), "1");
    EXPECT_FALSE(visitors.pass[0]);
}

// The game records give kills 10 + 11 + 12 = 33 and errors 2 + 1 + 1 = 4. The players give K 20 +
// 13 = 33 and E 3.
TEST_F(BalanceTest, GameTotalsAreComparedOnlyWithTheFlagAndGameByGameEntryCountsTheOpenGame) {
    ASSERT_EQ(KorvexWrite([&] {
                  return GKorvexSeasonDBClient::Execute("UPDATE COMPETITIONS SET NUMPERIODS = 3 WHERE COMPID = " +
                                                        std::to_string(ids.compId));
              }),
              1);
    ASSERT_EQ(KorvexWrite([&] {
                  int ok = 1;
                  for (int g = 1; g <= 3; ++g) {
                      CPlixDBPeriodTotRec rec(ids.compId, home.GetValue(), g);
                      rec.TEAM_KILLS = 9 + g;  // 10, 11, 12
                      rec.TEAM_ERRORS = g == 1 ? 2 : 1;
                      ok &= rec.AddRecord();
                  }
                  return ok;
              }),
              1);
    Put(1, h[0], "K", 20);
    Put(2, h[0], "K", 13);
    Put(2, h[1], "E", 3);
    GKorvexActiveCompClient::SetEntryMode(0);
    CPlixDlgBalance::SResult r = Page(home, 1);
    EXPECT_EQ(r.Text(kTotalPlayerKills), "33");
    EXPECT_EQ(r.Text(kTotalGameKills), "33");
    EXPECT_TRUE(r.pass[4]);
    EXPECT_EQ(r.Text(kTotalGameErrors), "4");
    EXPECT_FALSE(r.pass[5]);  // 3 errors by the players, 4 in the games
    EXPECT_TRUE(r.pass[6]);
    // The attack totals are kills plus errors on each side: 33 + 3 = 36 for the players and 33 + 4
    // = 37 for the games.
    EXPECT_EQ(r.Text(kTotalPlayerAttacks), "36");
    EXPECT_EQ(r.Text(kTotalGameAttacks), "37");
    EXPECT_FALSE(r.pass[7]);
    // Without the flag, rows 4 to 7 pass even though the errors and attacks differ.
    r = Page(home, 0);
    for (size_t row = 4; row < 8; ++row) EXPECT_TRUE(r.pass[row]) << row;

    // In entry mode 1 with game 2 open, the page counts game 2 only: K 13 and E 3.
    GKorvexActiveCompClient::SetEntryMode(1);
    GKorvexActiveCompClient::SetOpenPeriod(2);
    r = Page(home, 0);
    EXPECT_EQ(r.Text(kKills), "13");
    EXPECT_EQ(r.Text(kTotalPlayerErrors), "3");
}

TEST_F(BalanceTest, TheSheetShowsTheHomePageFirstWithTheTeamsAbbreviations) {
    // The sheet has two tabs, home first, each named by its team's abbreviation, and it opens on
    // the home page.
    std::unique_ptr<QDialog> sheet = PlixMakeBalanceSheet(0);
    EXPECT_EQ(sheet->windowTitle(), "Balance");
    auto* tabs = sheet->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0).toStdString(), home.GetAbbr());
    EXPECT_EQ(tabs->tabText(1).toStdString(), visitor.GetAbbr());
    EXPECT_EQ(tabs->currentIndex(), 0);
}

}  // namespace
