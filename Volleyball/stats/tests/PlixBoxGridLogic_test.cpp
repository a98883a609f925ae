/*
 * Drives CPlixBoxGridLogic against CFakeGrid, an in-memory IPlixBoxGridCells, using a statistics
 * grid and a pass grid that are linked as siblings over the same two home players. Put stores
 * SEASON values of the open game, and Show copies them into the player cells the way the list
 * would. Each test then edits or steps a cell and checks the stored values, the derived cells, the
 * team row and the game rows. Rows are indexed as the tests use them: players 0 and 1, the team
 * row 2, then one row per game from 3.
 */
#include "Volleyball/stats/PlixBoxGridLogic.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/FailingWrites.h"
#include "Korvex/core/testkit/SeasonHash.h"
#include "Platform/Ascii.h"
#include "Volleyball/stats/testkit/PlixSeasonFixture.h"

namespace {

// One grid column. The header is matched exactly, padding spaces included, and the field is the
// stored statistic, matched without regard to case.
struct SCol {
    std::string header, field;
};
// Columns 0 and 1 are the number and the name, and PCT is the one column here with no stored
// value. Each entry's index is its column number in the grid.
const std::vector<SCol> kStatsCols = {
    {" # ", "NUMBER"},       {"Player", "LASTNAME"}, {" K ", "K"},       {" E ", "E"},         {"TA ", "TotAttacks"},
    {" PCT ", "AttacksPct"}, {" A ", "ASSIST"},      {"AE ", "EASSIST"}, {"TAA", "TotAssAtt"}, {"SA ", "SA"},
    {"SE ", "SE"},           {"TSA", "TotServes"},   {"REC", "REC"},     {"RE ", "RE"},
};
// The pass grid keeps reception errors under the PO header, so that rating lands in RE, the same
// field as the statistics grid's RE column.
const std::vector<SCol> kPassCols = {
    {" # ", "NUMBER"}, {"Player", "LASTNAME"}, {"PO ", "RE"},    {"P1 ", "P1"},          {"P2 ", "P2"},
    {"P3 ", "P3"},     {"TA ", "PATT"},        {"Pts ", "PTOT"}, {"Avg", "PassRateAvg"},
};

// A grid in memory: player rows, the team row and the game rows.
class CFakeGrid : public IPlixBoxGridCells {
public:
    CFakeGrid(std::vector<SCol> cols, std::vector<TPlrID> players, TTmID team, int games)
        : m_cols(std::move(cols)), m_players(std::move(players)), m_team(team), m_games(games) {}
    // The player count fixes the layout the logic writes into: the team row follows the last
    // player row, and the game rows follow the team row.
    int GetPlayerRowCount() const override { return static_cast<int>(m_players.size()); }
    int GetGameCount() const override { return m_games; }
    TPlrID GetRowPlayer(int row) const override { return m_players.at(static_cast<size_t>(row)); }
    TTmID GetGridTeam() const override { return m_team; }
    // This is read live, so switching the open period in a test changes which game the grid shows
    // without rebuilding it.
    int GetShownGame() const override { return GKorvexActiveCompClient::GetOpenPeriod(); }
    // Returns the first column whose field matches ignoring case, or -1. The pass grid has no PCT
    // field, and the statistics grid has no PassRateAvg.
    int GetColFromStat(const std::string& field) const override {
        for (size_t i = 0; i < m_cols.size(); ++i)
            if (EqualsNoCase(m_cols[i].field, field)) return static_cast<int>(i);
        return -1;
    }
    // The match is exact, so a lookup without the padding, such as "K" for " K ", returns -1.
    int GetColFromHeader(const std::string& header) const override {
        for (size_t i = 0; i < m_cols.size(); ++i)
            if (m_cols[i].header == header) return static_cast<int>(i);
        return -1;
    }
    // at() throws std::out_of_range for an index outside the columns, including a -1 from a failed
    // lookup.
    std::string GetColumnField(int col) const override { return m_cols.at(static_cast<size_t>(col)).field; }
    std::string GetColumnHeader(int col) const override { return m_cols.at(static_cast<size_t>(col)).header; }
    int GetColumnCount() const override { return static_cast<int>(m_cols.size()); }
    // A cell that was never written reads as the empty string, which the pass grid's game rows
    // show.
    std::string GetCellText(int row, int col) const override {
        const auto it = cells.find({row, col});
        return it == cells.end() ? "" : it->second;
    }
    void SetCellText(int row, int col, const std::string& text) override { cells[{row, col}] = text; }
    // Mirrors a value into the same row of the other grid. Both grids list the same players in the
    // same order, so the row indexes line up. Nothing happens without a sibling or when the
    // sibling lacks the field.
    void SyncSiblingCell(int row, const std::string& field, const std::string& text) override {
        if (!sibling) return;
        const int col = sibling->GetColFromStat(field);
        if (col >= 0) sibling->SetCellText(row, col, text);
    }
    // A cell by header.
    std::string At(int row, const std::string& header) const { return GetCellText(row, GetColFromHeader(header)); }
    int Col(const std::string& header) const { return GetColFromHeader(header); }

    // Public so tests can snapshot and compare the whole grid, keyed by (row, column).
    std::map<std::pair<int, int>, std::string> cells;
    // Not owned: the fixture owns both grids and links them.
    CFakeGrid* sibling = nullptr;

private:
    std::vector<SCol> m_cols;
    std::vector<TPlrID> m_players;
    TTmID m_team;
    int m_games;
};

class PlixBoxGridLogicTest : public PlixOpenMatchFixture {
protected:
    void SetUp() override {
        PlixOpenMatchFixture::SetUp();
        const std::vector<TPlrID> players = {Player(ids.homeTeam, 0), Player(ids.homeTeam, 1)};
        // Three games give game rows 3, 4 and 5, after the two players and the team row.
        stats = std::make_unique<CFakeGrid>(kStatsCols, players, TTmID(ids.homeTeam), 3);
        pass = std::make_unique<CFakeGrid>(kPassCols, players, TTmID(ids.homeTeam), 3);
        // Linked both ways, so a change in either grid can reach the other.
        stats->sibling = pass.get();
        pass->sibling = stats.get();
        p0 = players[0];
    }
    // Puts SEASON values of the open game and shows them as the list would.
    void Put(TPlrID p, const std::map<std::string, int>& values) {
        // Writes into whatever game is open at the moment of the call, so a test that wants game 2
        // sets the open period first.
        for (const auto& [column, value] : values)
            ASSERT_EQ(1, KorvexSetStat(ids.compId, GKorvexActiveCompClient::GetOpenPeriod(), p, column, value));
        Show();
    }
    // Fills only player rows, starting from column 2 so the number and name stay empty; the team
    // and game rows are left for the logic to fill.
    void Show() {
        for (CFakeGrid* grid : {stats.get(), pass.get()}) {
            CPlixBoxGridLogic logic(*grid);
            for (int r = 0; r < grid->GetPlayerRowCount(); ++r)
                for (int c = 2; c < 20; ++c) {
                    // Derived percentages are skipped because they have no stored value. On the
                    // statistics grid PassRateAvg is not found, and its -1 never equals a column.
                    if (grid->GetColFromHeader(" PCT ") == c || grid->GetColFromStat("PassRateAvg") == c) continue;
                    // The loop bound of 20 runs past both column lists (14 and 9 columns), so this
                    // guard keeps each grid to its own columns.
                    if (c < static_cast<int>(grid == stats.get() ? kStatsCols.size() : kPassCols.size()))
                        grid->SetCellText(
                            r, c, std::to_string(logic.StoredValue(grid->GetRowPlayer(r), grid->GetColumnField(c))));
                }
        }
    }
    // Reads p0's value in a game, game 1 by default; the value stays -1 when the read fails.
    int64_t Stored(const char* column, int game = 1) {
        int64_t v = -1;
        EXPECT_EQ(1, KorvexGetStat(ids.compId, game, p0, column, v));
        return v;
    }
    void PutPeriodTotals(int game, int k, int e, int o) {
        // INSERT OR REPLACE makes a second call for the same team and game overwrite the row. The
        // last value goes into TEAM_ATTEMPTS, which holds the attempts beyond kills and errors.
        CKorvexStatement st(*db,
                            "INSERT OR REPLACE INTO PERIODTOTALS (COMPID, TMID, PERIODNUM, TEAM_KILLS, TEAM_ERRORS, "
                            "TEAM_ATTEMPTS) VALUES (?, ?, ?, ?, ?, ?)");
        st.Bind(1, static_cast<int64_t>(ids.compId)).Bind(2, static_cast<int64_t>(ids.homeTeam)).Bind(3, game);
        st.Bind(4, k).Bind(5, e).Bind(6, o).Run();
    }

    std::unique_ptr<CFakeGrid> stats, pass;
    TPlrID p0;
};

// Each total is its parts plus one free part: TA is K+E+OA, TSA is SA+SE+SO, and TAA is
// ASSIST+EASSIST+OASSIST. With K 5 and E 2 the TA bound is 7, so typing 6 returns 0 and shows 7,
// while typing 9 returns 1 and stores OA 2. For TAA the bound is 4, and typing 4 still returns 1
// with OASSIST 0.
TEST_F(PlixBoxGridLogicTest, ComputedTotalsKeepTheirPartsAsTheLowerBound) {
    Put(p0, {{"K", 5}, {"E", 2}, {"SA", 1}, {"SE", 1}, {"ASSIST", 4}, {"EASSIST", 0}});
    CPlixBoxGridLogic logic(*stats);
    struct SCase {
        const char* header;
        const char* freePart;
        int below, bound, above;
    };
    for (const SCase& c :
         {SCase{"TA ", "OA", 6, 7, 9}, SCase{"TSA", "SO", 1, 2, 5}, SCase{"TAA", "OASSIST", 3, 4, 4}}) {
        const int col = stats->Col(c.header);
        EXPECT_EQ(0, logic.CommitEdit(0, col, std::to_string(c.below))) << c.header;
        EXPECT_EQ(std::to_string(c.bound), stats->At(0, c.header)) << c.header;
        EXPECT_EQ(0, Stored(c.freePart)) << c.header;
        EXPECT_EQ(0, logic.Step(0, col, -1)) << c.header;  // at the bound "-" does nothing
        EXPECT_EQ(1, logic.CommitEdit(0, col, std::to_string(c.above))) << c.header;
        EXPECT_EQ(c.above - c.bound, Stored(c.freePart)) << c.header;
        EXPECT_EQ(std::to_string(c.above), stats->At(0, c.header)) << c.header;
    }
}

TEST_F(PlixBoxGridLogicTest, TypedTextsThatAreNotDigitsStoreNothingAndShowTheStoredValue) {
    Put(p0, {{"K", 3}});
    CPlixBoxGridLogic logic(*stats);
    // The empty string, letters, a sign, a decimal point, a leading space and a ten-digit number
    // are each refused.
    for (const char* text : {"", "x", "-1", "1.5", " 4", "1234567890"}) {
        // Placing the editor's text first means that seeing "3" afterwards proves the logic
        // rewrote the cell from the stored value.
        stats->SetCellText(0, stats->Col(" K "), text);  // what the editor left there
        EXPECT_EQ(0, logic.CommitEdit(0, stats->Col(" K "), text)) << text;
        EXPECT_EQ("3", stats->At(0, " K ")) << text;
        EXPECT_EQ(3, Stored("K")) << text;
    }
    // The name and the percentage are not stored cells.
    EXPECT_EQ(0, logic.Step(0, stats->Col("Player"), 1));
    EXPECT_EQ(0, logic.Step(0, stats->Col(" PCT "), 1));
}

TEST_F(PlixBoxGridLogicTest, HittingPercentageTeamRowAndGameRowFollowEveryStep) {
    CPlixBoxGridLogic logic(*stats);
    struct SCase {
        int k, e, oa;
        const char* pct;
    };
    // PCT is (K - E) / TA, shown with three decimals. 3, 1, 4 gives TA 8 and 2/8 = 0.250; 1, 2, 7
    // gives TA 10 and -1/10 = -0.100. With no attempts the cell shows 0.000.
    for (const SCase& c : {SCase{3, 1, 4, "0.250"}, SCase{1, 2, 7, "-0.100"}, SCase{0, 0, 0, "0.000"}}) {
        // Put sets rather than adds, so each case replaces the previous case's values.
        Put(p0, {{"K", c.k}, {"E", c.e}, {"OA", c.oa}});
        // A step up and back down: both run the updates.
        ASSERT_EQ(1, logic.Step(0, stats->Col(" K "), 1));
        ASSERT_EQ(1, logic.Step(0, stats->Col(" K "), -1));
        // Show never fills PCT, so this text was written by the steps.
        EXPECT_EQ(c.pct, stats->At(0, " PCT ")) << c.k << c.e << c.oa;
        EXPECT_EQ(c.pct, stats->At(2, " PCT "));                           // the other player has none
        EXPECT_EQ(std::to_string(c.k + c.e + c.oa), stats->At(3, "TA "));  // game 1 row
    }
    // The second player gets K 4, E 0, OA 3 while p0 holds the last case's zeros. The team
    // therefore sums to TA 7, and (4 - 0) / 7 = 0.571.
    Put(Player(ids.homeTeam, 1), {{"K", 4}, {"E", 0}, {"OA", 3}});
    // Committing the value already stored still returns 1 and refreshes the derived cells.
    ASSERT_EQ(1, logic.CommitEdit(1, stats->Col(" K "), "4"));
    EXPECT_EQ("7", stats->At(1, "TA "));   // the player's total follows the kills
    EXPECT_EQ(" 7", stats->At(2, "TA "));  // team row "%2d"
    EXPECT_EQ("0.571", stats->At(2, " PCT "));
    EXPECT_EQ("4", stats->At(2, " K "));
    EXPECT_EQ("7", stats->At(3, "TA "));
    EXPECT_EQ("0.571", stats->At(3, " PCT "));
}

// Game 2 holds p0's K 2, E 1, OA 3 and the second player's K -4, E 1. The negative kill count is
// left out, so the game 2 row shows K 2, E 2, TA 2 + 2 + 3 = 7 and (2 - 2) / 7 = 0.000. Game 1 has
// nothing.
TEST_F(PlixBoxGridLogicTest, GameRowsGameByGameSumTheirGameAndLeaveTheOpenGame) {
    GKorvexActiveCompClient::SetOpenPeriod(2);
    Put(p0, {{"K", 2}, {"E", 1}, {"OA", 3}});
    Put(Player(ids.homeTeam, 1), {{"K", -4}, {"E", 1}});  // a broken value is not counted
    GKorvexActiveCompClient::SetOpenPeriod(1);
    CPlixBoxGridLogic logic(*stats);
    logic.FillGameRows();
    EXPECT_EQ(1, GKorvexActiveCompClient::GetOpenPeriod());
    // Game rows carry a + in the number column and a Game N label in the name column.
    EXPECT_EQ("+", stats->At(4, " # "));
    EXPECT_EQ("Game 2", stats->At(4, "Player"));
    EXPECT_EQ("2", stats->At(4, " K "));
    EXPECT_EQ("2", stats->At(4, " E "));
    EXPECT_EQ("7", stats->At(4, "TA "));
    EXPECT_EQ("0.000", stats->At(4, " PCT "));
    EXPECT_EQ("0", stats->At(3, "TA "));
    EXPECT_EQ("Game 3", stats->At(5, "Player"));
    // Pass grids have none of the attack columns: labels only.
    CPlixBoxGridLogic(*pass).FillGameRows();
    EXPECT_EQ("Game 1", pass->At(3, "Player"));
    EXPECT_EQ("", pass->At(3, "TA "));
    // Game rows store nothing game by game.
    EXPECT_EQ(0, logic.CommitGameRowEdit(4, stats->Col(" K "), "9"));
    EXPECT_EQ("2", stats->At(4, " K "));
    EXPECT_EQ(0, logic.StepGameRow(4, stats->Col(" K "), 1));
}

// Entry mode 0 is match totals. Game 2's totals row starts at kills 5, errors 3, others 0. Typing
// TA 12 stores others 12 - 5 - 3 = 4, and the row shows (5 - 3) / 12 = 0.167. Game 3 gets no
// totals row.
TEST_F(PlixBoxGridLogicTest, GameRowsInMatchTotalsEditPeriodTotals) {
    GKorvexActiveCompClient::SetEntryMode(0);
    PutPeriodTotals(2, 5, 3, 0);
    PutPeriodTotals(1, 1, 0, 0);
    CPlixBoxGridLogic logic(*stats);
    logic.FillGameRows();
    // Row indexes of the three game rows.
    const int game1 = 3, game2 = 4, game3 = 5;
    auto totals = [&](int game) {
        CPlixDBPeriodTotRec rec(ids.compId, ids.homeTeam, game);
        rec.GetRecord();
        return std::vector<int64_t>{rec.TEAM_KILLS, rec.TEAM_ERRORS, rec.TEAM_ATTEMPTS};
    };
    EXPECT_EQ(1, logic.CommitGameRowEdit(game2, stats->Col("TA "), "12"));
    EXPECT_EQ((std::vector<int64_t>{5, 3, 4}), totals(2));
    EXPECT_EQ("12", stats->At(game2, "TA "));
    EXPECT_EQ("0.167", stats->At(game2, " PCT "));

    struct SRefused {
        int row;
        const char* header;
        const char* text;
    };
    for (const SRefused& r : {SRefused{game2, "TA ", "7"},     // below kills + errors
                              SRefused{game2, " K ", "x"},     // not digits
                              SRefused{game2, " K ", ""},      //
                              SRefused{game2, "SA ", "3"},     // no game total there
                              SRefused{game3, " K ", "4"}}) {  // no PERIODTOTALS row
        // The typed text is placed first, as the editor would leave it, so the check below shows
        // each refusal rewrote the cell.
        stats->SetCellText(r.row, stats->Col(r.header), r.text);
        EXPECT_EQ(0, logic.CommitGameRowEdit(r.row, stats->Col(r.header), r.text)) << r.header << r.text;
        EXPECT_NE(r.text, stats->At(r.row, r.header)) << r.header << r.text;
    }
    // The refusals kept the earlier edit and game 3's empty total, and they created no game 3 row.
    EXPECT_EQ("12", stats->At(game2, "TA "));
    EXPECT_EQ("0", stats->At(game3, " K "));
    EXPECT_EQ((std::vector<int64_t>{5, 3, 4}), totals(2));
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM PERIODTOTALS WHERE PERIODNUM = 3"));

    EXPECT_EQ(0, logic.StepGameRow(game1, stats->Col(" K "), -2));  // would go below 0
    EXPECT_EQ((std::vector<int64_t>{1, 0, 0}), totals(1));
    // Kills go from 1 down to 0; TA then steps from 0 to 2, all of it stored as other attempts.
    EXPECT_EQ(1, logic.StepGameRow(game1, stats->Col(" K "), -1));
    EXPECT_EQ(1, logic.StepGameRow(game1, stats->Col("TA "), 2));
    EXPECT_EQ((std::vector<int64_t>{0, 0, 2}), totals(1));
    EXPECT_EQ("2", stats->At(game1, "TA "));
    // Stepping a game with no totals row is refused, just as typing was.
    EXPECT_EQ(0, logic.StepGameRow(game3, stats->Col(" K "), 1));
}

// Counts 1, 2, 3, 4 under PO, P1, P2, P3 give PATT 1 + 2 + 3 + 4 = 10 and PTOT 0*1 + 1*2 + 2*3 +
// 3*4 = 20. REC is PATT - RE = 10 - 1 = 9, and it also shows in the statistics grid.
TEST_F(PlixBoxGridLogicTest, PassRatingsKeepTheirTotalsInStep) {
    CPlixBoxGridLogic logic(*pass);
    const std::vector<std::pair<const char*, const char*>> ratings = {
        {"PO ", "1"}, {"P1 ", "2"}, {"P2 ", "3"}, {"P3 ", "4"}};
    for (const auto& [header, value] : ratings) ASSERT_EQ(1, logic.CommitEdit(0, pass->Col(header), value)) << header;
    EXPECT_EQ(10, Stored("PATT"));
    EXPECT_EQ(20, Stored("PTOT"));
    EXPECT_EQ(9, Stored("REC"));
    EXPECT_EQ("10", pass->At(0, "TA "));
    EXPECT_EQ("20", pass->At(0, "Pts "));
    EXPECT_EQ("9", stats->At(0, "REC"));
    EXPECT_EQ("1", stats->At(0, "RE "));  // the sibling's reception errors
    EXPECT_EQ("10", pass->At(2, "TA "));  // the team row follows every total
    EXPECT_EQ("20", pass->At(2, "Pts "));
    EXPECT_EQ("4", pass->At(2, "P3 "));

    // A larger typed attempt count stays; receptions follow it.
    ASSERT_EQ(1, logic.CommitEdit(0, pass->Col("TA "), "12"));
    // 12 is above the ratings' 10, so it stays, and REC becomes 12 - 1 = 11.
    EXPECT_EQ(12, Stored("PATT"));
    EXPECT_EQ(11, Stored("REC"));
    EXPECT_EQ("11", stats->At(0, "REC"));
    // A smaller one is raised to what the ratings hold.
    ASSERT_EQ(1, logic.CommitEdit(0, pass->Col("TA "), "8"));
    EXPECT_EQ(10, Stored("PATT"));
    EXPECT_EQ("10", pass->At(0, "TA "));

    // No attempts: no rating points.
    Put(Player(ids.homeTeam, 1), {{"PTOT", 4}});
    ASSERT_EQ(1, logic.CommitEdit(1, pass->Col("TA "), "0"));
    int64_t ptot = -1;
    ASSERT_EQ(1, KorvexGetStat(ids.compId, 1, Player(ids.homeTeam, 1), "PTOT", ptot));
    EXPECT_EQ(0, ptot);
    EXPECT_EQ("0", pass->At(1, "Pts "));
}

// With RE 2, typing REC 5 raises PATT from 4 to 5 + 2 = 7, and the pass grid shows the new value.
TEST_F(PlixBoxGridLogicTest, ReceptionsTypedInTheStatisticsGridRaiseTheAttempts) {
    Put(p0, {{"RE", 2}, {"P1", 1}, {"P2", 1}, {"PATT", 4}});
    CPlixBoxGridLogic logic(*stats);
    ASSERT_EQ(1, logic.CommitEdit(0, stats->Col("REC"), "5"));
    EXPECT_EQ(7, Stored("PATT"));
    EXPECT_EQ("7", pass->At(0, "TA "));
    // Fewer receptions than rated passes leave the attempts alone.
    ASSERT_EQ(1, logic.CommitEdit(0, stats->Col("REC"), "1"));
    EXPECT_EQ(7, Stored("PATT"));
}

// Every failing write must leave both grids and the season tables as they were, and must tell the
// user through the UI service.
TEST_F(PlixBoxGridLogicTest, AFailingWriteLeavesEveryCellAndRowAsItWas) {
    Put(p0, {{"K", 3}, {"E", 1}, {"OA", 4}});
    CPlixBoxGridLogic logic(*stats);
    // A step of 0 changes no value but fills the derived cells, so the snapshot below includes
    // them.
    ASSERT_EQ(1, logic.Step(0, stats->Col(" K "), 0));
    const auto cellsBefore = stats->cells;
    const auto passBefore = pass->cells;
    const auto seasonBefore = SeasonTablesText(*db);
    {
        // Each CFailingWrites lasts only for its block; this one fails updates of the K column in
        // SEASON.
        CFailingWrites fail(*db, "SEASON", CFailingWrites::kUpdate, "K");
        EXPECT_EQ(0, logic.Step(0, stats->Col(" K "), 1));
        EXPECT_EQ(0, logic.CommitEdit(0, stats->Col(" K "), "9"));
    }
    {
        // The pass ratings fail half way: the rating itself is rolled back.
        CFailingWrites fail(*db, "SEASON", CFailingWrites::kUpdate, "PTOT");
        EXPECT_EQ(0, CPlixBoxGridLogic(*pass).CommitEdit(0, pass->Col("P2 "), "3"));
    }
    {
        // A game score, typed or stepped, stores nothing when its write fails.
        CFailingWrites fail(*db, "PERIODS");
        EXPECT_EQ(0, PlixSetGameScore(TTmID(ids.homeTeam), 1, "25"));
        EXPECT_EQ(0, PlixStepGameScore(TTmID(ids.homeTeam), 1, 1));
    }
    EXPECT_EQ(cellsBefore, stats->cells);
    EXPECT_EQ(passBefore, pass->cells);
    EXPECT_EQ(seasonBefore, SeasonTablesText(*db));
    // At least one message or exception reached the fixture's UI service.
    EXPECT_FALSE(ui.messages.empty() && ui.exceptions.empty());
}

}  // namespace
