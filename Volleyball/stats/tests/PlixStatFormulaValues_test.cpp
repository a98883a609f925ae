// Every formula evaluated in a real season database, through the query
// builder as the screens and reports use it, against the values Jet gives:
// real division, guarded zero denominators, negative hitting percentages.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/stats/PlixStatFormulas.h"
#include "Volleyball/stats/testkit/PlixSeasonFixture.h"

namespace {

// One player's statistics in one game.
struct SGameLine {
    // Game number the line's stats are written under. The season queries sum all of a player's
    // games, so player 0's games 1 to 3 add up.
    int game;
    // SEASON column names mapped to their values. A column a line does not name is not written for
    // that game.
    std::map<std::string, int> stats;
};

// One expectation: the formula for key, summed over all of one player's games in the fixture
// match, must come out within 1e-9 of expected and not null.
struct SCase {
    int player;  // index into the fixture's players
    const char* key;
    double expected;
};

// Home #1: a hitter with a positive percentage, a block solo and three block
// assists, a start in game 1. Home #2: more errors than kills, block assists
// only, the setter, starts in games 2 and 3 only, a reception error unrated. Home #3: attempts without
// kills or errors, aces without service errors. Home #4: a row of zeros.
const std::vector<std::vector<SGameLine>> kPlayers = {
    {{1,
      {{"PLAYED", 1},
       {"STARTED", 1},
       {"K", 3},
       {"E", 1},
       {"OA", 4},
       {"SA", 1},
       {"SO", 5},
       {"REC", 4},
       {"RE", 1},
       {"DIG", 2},
       {"BS", 1},
       {"P3", 2},
       {"PTOT", 9},
       {"PATT", 4}}},
     {2,
      {{"PLAYED", 1},
       {"STARTED", 1},
       {"K", 4},
       {"E", 1},
       {"OA", 4},
       {"SA", 1},
       {"SE", 1},
       {"SO", 5},
       {"REC", 3},
       {"DIG", 3},
       {"BA", 1},
       {"P3", 1},
       {"PTOT", 7},
       {"PATT", 3}}},
     {3,
      {{"PLAYED", 1},
       {"K", 5},
       {"E", 1},
       {"OA", 4},
       {"SE", 2},
       {"SO", 2},
       {"REC", 2},
       {"RE", 1},
       {"DIG", 1},
       {"BA", 2},
       {"P3", 1},
       {"PTOT", 5},
       {"PATT", 3}}}},
    {{2,
      {{"PLAYED", 1},
       {"STARTED", 1},
       {"K", 1},
       {"E", 3},
       {"OA", 1},
       {"BA", 2},
       {"ASSIST", 10},
       {"EASSIST", 1},
       {"OASSIST", 9}}},
     {3,
      {{"PLAYED", 1},
       {"STARTED", 1},
       {"E", 1},
       {"OA", 1},
       {"BA", 1},
       {"ASSIST", 8},
       {"OASSIST", 12},
       {"RE", 1}}}},  // a reception error, passes not rated
    {{1, {{"PLAYED", 1}, {"OA", 5}, {"SA", 3}, {"SO", 2}}}},
    {{1, {{"PLAYED", 0}}}},
};

// Worked from kPlayers: player 0 has K 12, E 3, OA 12 over PLAYED 3. So TotAttacks is 27,
// AttacksPct is (12 - 3) / 27, and KillsPerGame is 12 / 3. Player 3's zero attempts and zero games
// make every guarded ratio expected as 0.
const SCase kSeasonCases[] = {
    // Attack
    {0, "TotAttacks", 27},
    {0, "AttacksPct", 9.0 / 27},
    {1, "AttacksPct", -3.0 / 7},
    {2, "AttacksPct", 0},
    {3, "AttacksPct", 0},
    {0, "KillsPerGame", 4},
    {1, "KillsPerGame", 0.5},
    {3, "KillsPerGame", 0},
    {0, "AttPerGame", 9},
    {1, "AttPerGame", 3.5},
    {0, "GoodAttacks", 24},
    // Set
    {1, "TotAssAtt", 40},
    {1, "AssPct", 0.45},
    {3, "AssPct", 0},
    {1, "AssPerGame", 9},
    {1, "GoodAssists", 39},
    {1, "GoodAssistPct", 97.5},
    {0, "GoodAssistPct", 0},
    // Serve
    {0, "TotServes", 17},
    {0, "TotServesPerGame", 17.0 / 3},
    {0, "AcesPerGame", 2.0 / 3},
    {0, "SerrPerGame", 1},
    {0, "AcesPerErr", 2.0 / 3},
    {2, "AcesPerErr", 0},  // aces but no errors
    {0, "ServePct", 14.0 / 17},
    {2, "ServePct", 1},
    {1, "ServePct", 0},
    {0, "GoodServes", 14},
    {0, "GoodServePct", 1400.0 / 17},
    // Reception and pass rating
    {0, "TotReceptions", 11},
    {0, "RecPct", 9.0 / 11},
    {1, "RecPct", 0},
    {0, "RecPerGame", 3},
    {0, "RecErrPerGame", 2.0 / 3},
    {0, "TotReceptCalc", 8},
    {1, "TotReceptCalc", 0},  // not -1: the unrated error adds no reception
    {0, "PassRateAvg", 2.1},
    {1, "PassRateAvg", 0},
    {0, "PefectPass", 40},
    {1, "PefectPass", 0},
    // Defense and block
    {0, "DigsPerGame", 2},
    {0, "TotBlocksInd", 4},
    {1, "TotBlocksInd", 3},
    {1, "TotBlocksTeam", 1.5},  // three block assists count as one and a half
    {0, "TotBlocksTeam", 2.5},
    {0, "BlockIndPerGame", 4.0 / 3},
    {1, "BlocksTeamPerGame", 0.75},
    {3, "BlocksTeamPerGame", 0},
    // Points and starts
    {0, "TotRallyPoints", 16.5},
    {1, "TotRallyPoints", 2.5},
    {0, "StartedGame", 1},
    {1, "StartedGame", 0},  // started games 2 and 3, not game 1
};

// Fills the fixture's match with kPlayers, then opens record sets on the open season the way
// screens and reports build them.
class FormulaValues : public PlixSeasonFixture {
protected:
    void SetUp() override {
        PlixSeasonFixture::SetUp();
        // Player i is home roster entry i, so the player indexes in kSeasonCases follow the order
        // of kPlayers.
        for (size_t i = 0; i < kPlayers.size(); ++i) {
            players.push_back(Player(ids.homeTeam, static_cast<int>(i)));
            // Each column of each game is a separate write. ASSERT_EQ returns from SetUp at the
            // first write that does not give 1.
            for (const auto& line : kPlayers[i])
                for (const auto& [column, value] : line.stats)
                    ASSERT_EQ(KorvexSetStat(ids.compId, line.game, players.back(), column, value), 1);
        }
    }
    // A fresh record set for each query, so no field, table or criterion carries over from one
    // query to the next.
    CKorvexRecordSet NewRecordSet() {
        return CKorvexRecordSet(GKorvexSeasonDBClient::GetOpenSeasonName(),
                                GKorvexNameGenerator::GetCommonKorvexAppPath());
    }
    // The formula over one player's SEASON rows of a match, read by its key.
    CKorvexVariant OverPlayer(const std::string& key, const std::string& formula, TPlrID player,
                              unsigned long compId = 0) {
        CKorvexRecordSet rs = NewRecordSet();
        rs.AddField("LASTNAME", eSQLFirst);
        rs.AddField("FIRSTNAME", eSQLFirst);
        // The formula becomes a computed column named by key, and GetFieldValue reads it back by
        // that name.
        rs.AddField(key, eSQLNone, formula);
        rs.AddTable("", "SEASON");
        // ROSTERS is joined on PLRID for the name columns. eSQLFirst takes one of them per group,
        // since every row of a player holds the same name.
        rs.AddTable("", "ROSTERS", "PLRID", "SEASON", "PLRID");
        // A compId of 0 falls back to the fixture's match.
        rs.AddWhereCriteria(Format("SEASON.COMPID=%lu", compId ? compId : ids.compId));
        rs.AddWhereCriteria(Format("SEASON.PLRID=%lu", player.GetValue()));
        // Grouping by PLRID collapses the player's per-game rows into one. The formula then sees
        // season totals, such as PLAYED 3 for player 0.
        rs.AddGroupByField("PLRID", "SEASON");
        // EXPECT rather than ASSERT because the helper returns a value. A failed open still names
        // the key in the report.
        EXPECT_EQ(rs.OpenBuildString(), 1) << key;
        EXPECT_FALSE(rs.IsEOF()) << key;
        return rs.GetFieldValue(key);
    }
    // The formula over one row of a table keyed by TMID (SUM_TEAM, CONFSTANDINGS).
    double OverTeamRow(const char* table, const std::string& key, unsigned long team) {
        CKorvexRecordSet rs = NewRecordSet();
        // Unlike OverPlayer, the formula is looked up here from the key itself.
        rs.AddField(key, eSQLNone, GetStatFormula(key));
        rs.AddTable("", table);
        // There is no COMPID criterion: SUM_TEAM and CONFSTANDINGS rows are picked by team alone.
        rs.AddWhereCriteria(Format("TMID=%lu", team));
        EXPECT_EQ(rs.OpenBuildString(), 1) << key;
        EXPECT_FALSE(rs.IsEOF()) << key;
        return rs.GetFieldValueAsDouble(key);
    }

    // Filled in SetUp, in kPlayers order.
    std::vector<TPlrID> players;
};

}  // namespace

TEST_F(FormulaValues, OverThePlayersSeasonRows) {
    for (const auto& c : kSeasonCases) {
        const std::string& formula = GetStatFormula(c.key);
        // An empty formula means GetStatFormula does not know the key. Asserting stops the loop
        // before a query is built with an empty column.
        ASSERT_FALSE(formula.empty()) << c.key;
        CKorvexVariant v = OverPlayer(c.key, formula, players[static_cast<size_t>(c.player)]);
        // The null check is separate, so a NULL result is reported on its own, apart from the
        // value comparison.
        EXPECT_FALSE(v.IsNull()) << c.key << " of player " << c.player;
        EXPECT_NEAR(v.AsDouble(), c.expected, 1e-9) << c.key << " of player " << c.player;
    }
}

TEST_F(FormulaValues, NamesJoinFirstAndLast) {
    TPlrID maya = players[0];
    // FullName and NameLastFirst are both expected in the "last, first" form. NameFirstLast puts
    // the first name first with no comma.
    EXPECT_EQ(OverPlayer("FullName", GetStatFormula(PlixStatKey::FullName), maya).AsString(), "Alvarez, Maya");
    EXPECT_EQ(OverPlayer("NameFirstLast", GetStatFormula(PlixStatKey::NameFirstLast), maya).AsString(), "Maya Alvarez");
    EXPECT_EQ(OverPlayer("NameLastFirst", GetStatFormula(PlixStatKey::NameLastFirst), maya).AsString(),
              "Alvarez, Maya");
}

// The share is the player's rally points times 100 over the team total passed in: 16.5 × 100 / 33
// = 50.
TEST_F(FormulaValues, RallyPointShareOfTheTeam) {
    // Home #1 has 16.5 rally points.
    EXPECT_NEAR(OverPlayer("PctRallyPoints", PctRallyPointsFormula(33), players[0]).AsDouble(), 50, 1e-9);
    // With a team total of 0 the share is expected as the points times 100 (16.5 × 100 = 1650),
    // not 0.
    EXPECT_NEAR(OverPlayer("PctRallyPoints", PctRallyPointsFormula(0), players[0]).AsDouble(), 1650, 1e-9);
    // Player 1 has 1 kill plus 3 block assists halved, which is 2.5 points, so the share is 2.5 ×
    // 100 / 57.5.
    EXPECT_NEAR(OverPlayer("PctRallyPoints", PctRallyPointsFormula(57.5), players[1]).AsDouble(), 250 / 57.5, 1e-9);
}

TEST_F(FormulaValues, GameTeamTotalsThroughTheirFirstColumns) {
    struct {
        int game, kills, errors, attempts;
        double total, pct;
    } games[] = {{1, 14, 5, 20, 39, 9.0 / 39}, {2, 3, 9, 10, 22, -6.0 / 22}, {3, 0, 0, 0, 0, 0}};
    for (const auto& g : games) {
        // One PERIODTOTALS record per game for the home team, keyed by match, team and game
        // number.
        CPlixDBPeriodTotRec rec(ids.compId, ids.homeTeam, g.game);
        rec.TEAM_KILLS = g.kills;
        rec.TEAM_ERRORS = g.errors;
        rec.TEAM_ATTEMPTS = g.attempts;
        ASSERT_EQ(rec.AddRecord(), 1);
    }
    for (const auto& g : games) {
        CKorvexRecordSet rs = NewRecordSet();
        // The raw columns are fetched with eSQLFirst beside the two formulas because the query
        // groups by PERIODNUM.
        rs.AddField("TEAM_KILLS", eSQLFirst);
        rs.AddField("TEAM_ERRORS", eSQLFirst);
        rs.AddField("TEAM_ATTEMPTS", eSQLFirst);
        rs.AddField(PlixStatKey::TotAtmptPeriod, eSQLNone, GetStatFormula(PlixStatKey::TotAtmptPeriod));
        rs.AddField(PlixStatKey::AtckPctPeriod, eSQLNone, GetStatFormula(PlixStatKey::AtckPctPeriod));
        rs.AddTable("", "PERIODTOTALS");
        rs.AddWhereCriteria(Format("COMPID=%lu AND TMID=%lu AND PERIODNUM=%d", ids.compId, ids.homeTeam, g.game));
        // The criteria select one game, so grouping by PERIODNUM leaves one row to read.
        rs.AddGroupByField("PERIODNUM");
        ASSERT_EQ(rs.OpenBuildString(), 1);
        EXPECT_NEAR(rs.GetFieldValueAsDouble(PlixStatKey::TotAtmptPeriod), g.total, 1e-9) << g.game;
        EXPECT_NEAR(rs.GetFieldValueAsDouble(PlixStatKey::AtckPctPeriod), g.pct, 1e-9) << g.game;
    }
}

TEST_F(FormulaValues, ConferenceTotalsOverTheTeamSums) {
    // One home SUM_TEAM row with ten games. That gives 125 + 40 + 150 = 315 attempts, (125 - 40) /
    // 315 as the percentage, and blocks of 5 + 15 / 2 = 12.5.
    ASSERT_EQ(
        GKorvexSeasonDBClient::Execute(Format(
            "INSERT INTO SUM_TEAM (TMID, PLAYED, K, E, OA, ASSIST, SA, DIG, BS, BA, OPP_K, OPP_E, OPP_OA, "
            "OPP_ASSIST, OPP_SA, OPP_DIG, OPP_BS, OPP_BA) VALUES (%lu, 10, 125, 40, 150, 100, 20, 150, 5, 15, 100, "
            "50, 130, 90, 12, 140, 3, 9)",
            ids.homeTeam)),
        1);
    // The visitor's row sets only TMID, so every formula over it is expected to come out 0.
    ASSERT_EQ(GKorvexSeasonDBClient::Execute(Format("INSERT INTO SUM_TEAM (TMID) VALUES (%lu)", ids.visitorTeam)), 1);
    const struct {
        const char* key;
        double home;
    } cases[] = {
        {"ConfTotAttacks", 315},           {"ConfKillsPerGame", 12.5},    {"ConfAttPerGame", 31.5},
        {"ConfAttacksPct", 85.0 / 315},    {"ConfAssPerGame", 10},        {"ConfAcesPerGame", 2},
        {"ConfDigsPerGame", 15},           {"ConfTotBlocksTeam", 12.5},   {"ConfBlocksTeamPerGame", 1.25},
        {"ConfOppTotAttacks", 280},        {"ConfOppKillsPerGame", 10},   {"ConfOppAttPerGame", 28},
        {"ConfOppAttacksPct", 50.0 / 280}, {"ConfOppAssPerGame", 9},      {"ConfOppAcesPerGame", 1.2},
        {"ConfOppDigsPerGame", 14},        {"ConfOppTotBlocksTeam", 7.5}, {"ConfOppBlocksTeamPerGame", 0.75},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(OverTeamRow("SUM_TEAM", c.key, ids.homeTeam), c.home, 1e-9) << c.key;
        EXPECT_NEAR(OverTeamRow("SUM_TEAM", c.key, ids.visitorTeam), 0, 1e-9) << c.key;  // no games, no attempts
    }
}

TEST_F(FormulaValues, StandingsWinningFractions) {
    // Home is 7–3 in conference and 15–5 overall. The visitor is 0–0 in both, so its fractions
    // have a zero denominator.
    ASSERT_EQ(GKorvexSeasonDBClient::Execute(
                  Format("INSERT INTO CONFSTANDINGS (TMID, CONFMWINS, CONFMLOSSES, OVERMWINS, OVERMLOSSES) VALUES "
                         "(%lu, 7, 3, 15, 5), (%lu, 0, 0, 0, 0)",
                         ids.homeTeam, ids.visitorTeam)),
              1);
    // 7 / (7 + 3) = 0.7, and overall 15 / (15 + 5) = 0.75.
    EXPECT_NEAR(OverTeamRow("CONFSTANDINGS", "ConfAvgMWins", ids.homeTeam), 0.7, 1e-9);
    EXPECT_NEAR(OverTeamRow("CONFSTANDINGS", "OverAvgMWins", ids.homeTeam), 0.75, 1e-9);
    // With no matches played both fractions are expected as 0.
    EXPECT_NEAR(OverTeamRow("CONFSTANDINGS", "ConfAvgMWins", ids.visitorTeam), 0, 1e-9);
    EXPECT_NEAR(OverTeamRow("CONFSTANDINGS", "OverAvgMWins", ids.visitorTeam), 0, 1e-9);
}

// The outer formulas run over the rows of an inner grouped query. They divide totals by totals
// across the rows, so the hitter's two matches give 22 / 25 for the serve percentage.
TEST_F(FormulaValues, OuterFormsTakeTheRatioOfTheTotals) {
    // A second match for home #1: 4 aces, 4 other serves, no errors in two games.
    CPlixCompRec second;
    // A second match between the same two teams. After AddRecord its id comes from GetAutoNumber.
    second.H_TMID = ids.homeTeam;
    second.V_TMID = ids.visitorTeam;
    ASSERT_EQ(second.AddRecord(), 1);
    for (int g = 1; g <= 2; ++g) {
        // Each of the two games adds SA 2 and SO 2. The second match therefore holds 4 aces and 4
        // other serves for player 0, in 2 games.
        ASSERT_EQ(KorvexSetStat(second.GetAutoNumber(), g, players[0], "PLAYED", 1), 1);
        ASSERT_EQ(KorvexSetStat(second.GetAutoNumber(), g, players[0], "SA", 2), 1);
        ASSERT_EQ(KorvexSetStat(second.GetAutoNumber(), g, players[0], "SO", 2), 1);
    }
    // Over both matches: SA 6, SE 3, SO 16 (25 serves), 5 games. The mean of
    // the two matches' serve percentages would be (14/17 + 1) / 2.
    const struct {
        const char* name;
        // Expected values for player 0 and player 1. The setter has no serves in either match, so
        // every ratio has a zero denominator and is expected as 0.
        double hitter, setter;
    } cases[] = {
        {"ServePctOuter", 22.0 / 25, 0},  {"AcesPerErrOuter", 2, 0},          {"AcesPerAttOuter", 6.0 / 25, 0},
        {"SerrPerAttOuter", 3.0 / 25, 0}, {"TotServesPerGameOuterSum", 5, 0}, {"TotServesPerGameOuterNo", 5, 0},
        {"AcesPerGameOuterSum", 1.2, 0},  {"AcesPerGameOuterNo", 1.2, 0},     {"SerrPerGameOuterSum", 0.6, 0},
        {"SerrPerGameOuterNo", 0.6, 0},
    };
    // who 0 is the hitter (home #1) and 1 the setter (home #2).
    for (int who : {0, 1}) {
        // Inner rows: one per game of each match, with the match's sums.
        CKorvexRecordSet inner = NewRecordSet();
        inner.AddField("COMPID", eSQLNone);
        inner.AddField("PERIODNUM", eSQLNone);
        // PLAYED is added twice: plain, as a grouping column, and summed for the outer per-game
        // formulas.
        inner.AddField("PLAYED", eSQLNone);
        inner.AddField("PLAYED", eSQLSum);
        for (const char* c : {"SA", "SE", "SO"}) inner.AddField(c, eSQLSum);
        inner.AddTable("", "SEASON");
        inner.AddWhereCriteria(Format("PLRID=%lu", players[static_cast<size_t>(who)].GetValue()));
        // Grouping by match, game and PLAYED gives one inner row per game the player has a row
        // for. For player 0 that is 3 plus 2 rows, so PLAYED sums to 5.
        inner.AddGroupByField("COMPID");
        inner.AddGroupByField("PERIODNUM");
        inner.AddGroupByField("PLAYED");
        // The inner query is never opened. Its SQL text becomes the outer query's table.
        const std::string innerSql = inner.DebugSQLString();
        ASSERT_FALSE(innerSql.empty());
        for (const auto& c : cases) {
            CKorvexRecordSet outer = NewRecordSet();
            outer.AddTableSubQuery(innerSql);
            outer.AddField(c.name, eSQLNone, GetOuterFormula(c.name));
            ASSERT_EQ(outer.OpenBuildString(), 1) << c.name;
            // For player 0: 6 aces over 3 errors is 2; 25 serves over 5 games is 5; 6 aces over 5
            // games is 1.2.
            EXPECT_NEAR(outer.GetFieldValueAsDouble(c.name), who == 0 ? c.hitter : c.setter, 1e-9) << c.name;
        }
    }
}
