#include "Korvex/core/db/KorvexRecordSet.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <filesystem>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/KorvexTableRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace {

const char kFullName[] = "fstLASTNAME & \", \" & fstFIRSTNAME";
const char kStartedGame[] = "SUM(IIf(STARTED>0 AND SEASON.PERIODNUM=1,1,0))";
const char kAttacksPct[] = "IIf((SUM(OA) + SUM(K) + SUM(E))=0,0,((SUM(K) - SUM(E))/(SUM(OA) + SUM(K) + SUM(E))))";
const char kTotBlocksTeam[] = "SUM(BS) + SUM(BA) / 2";
const char kServePctOuter[] =
    "IIf((sum(sumSA) + sum(sumSE) + sum(sumSO))=0,0,((sum(sumSA) + sum(sumSO))/(sum(sumSA) + sum(sumSE) + "
    "sum(sumSO))))";

// Team 1 (Home): Ana Smith #7, Bea Jones #12 and the team player TM; team 2
// (Visit): Cy Park #3, Dee O'Brien #9. Match 1 (2 games) team 2 at team 1,
// match 2 (1 game) team 1 at team 2.
//   Ana: PLAYED 3, K 8, E 1, OA 1, SA 1, SE 3, SO 5, BS 1, BA 1, started game 1 of both matches
//   Bea: PLAYED 2, K 4, E 2, OA 3, SA 2, SE 1, SO 1, BA 2, started game 2 only
//   Cy:  PLAYED 2, K 4, E 2, OA 1, SA 1, SO 4
class RecordSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1);
        db().ExecuteRaw(
            "INSERT INTO TEAMS (TMID, LOCATION, TEAMSHORT) VALUES (1, 'Home U', 'Home'), (2, 'Visit U', 'Visit');"
            "INSERT INTO ROSTERS (PLRID, TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES"
            " (1, 1, '7', 'Ana', 'Smith'), (2, 1, '12', 'Bea', 'Jones'), (3, 1, 'TM', '', 'TEAM'),"
            " (4, 2, '3', 'Cy', 'Park'), (5, 2, '9', 'Dee', 'O''Brien');"
            "INSERT INTO COMPETITIONS (COMPID, V_TMID, H_TMID, DATE, NUMPERIODS) VALUES"
            " (1, 2, 1, '2024-09-14 00:00:00', 2), (2, 1, 2, '2024-09-20 00:00:00', 1);"
            "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, STARTED, K, E, OA, SA, SE, SO, BS, BA) VALUES"
            " (1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 0, 1), (1, 2, 1, 1, 0, 1, 0, 0, 0, 0, 3, 1, 0),"
            " (2, 1, 1, 1, 1, 5, 0, 0, 0, 2, 0, 0, 0),"
            " (1, 1, 2, 1, 0, 4, 0, 2, 0, 1, 1, 0, 1), (1, 2, 2, 1, 1, 0, 2, 1, 2, 0, 0, 0, 1),"
            " (1, 1, 4, 1, 1, 3, 1, 0, 1, 0, 0, 0, 0), (2, 1, 4, 1, 0, 1, 1, 1, 0, 0, 4, 0, 0),"
            " (1, 2, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0),"
            " (1, 1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0), (1, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);");
    }
    void TearDown() override {
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
    }

    static CKorvexDatabase& db() { return *GKorvexSeasonDBClient::GetDatabase(); }
    static std::string Path(const char* season = "Test") { return GKorvexNameGenerator::GetSeasonDBPath(season); }
    static CKorvexRecordSet Set(const char* season = "Test") {
        return CKorvexRecordSet(season, GKorvexNameGenerator::GetCommonKorvexAppPath());
    }

    // SEASON joined to ROSTERS, team 1's players without the team player.
    static void PlayersOfTeam1(CKorvexRecordSet& rs) {
        rs.AddTable(Path(), "SEASON");
        rs.AddTable(Path(), "ROSTERS", "PLRID", "SEASON", "PLRID");
        rs.AddWhereCriteria("TMID", "=", 1, 1, 0);
        rs.AddWhereCriteria("ROSTERS.NUMBER <> 'TM'", 1);
    }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
};

TEST_F(RecordSetTest, GroupedQueryReadsEveryFieldByEitherName) {
    CKorvexRecordSet rs = Set();
    rs.AddField("NUMBER", eSQLFirst, "", "%s");
    rs.AddField("LASTNAME", eSQLFirst);
    rs.AddField("FIRSTNAME", eSQLFirst);
    rs.AddField("FullName", eSQLNone, kFullName, "%s");
    rs.AddField("PLAYED", eSQLSum, "", "%.0f");
    rs.AddField("StartedGame", eSQLNone, kStartedGame);
    rs.AddField("K", eSQLSum);
    rs.AddField("TotBlocksTeam", eSQLNone, kTotBlocksTeam, "%.1f");
    rs.AddField("AttacksPct", eSQLNone, kAttacksPct, "%.3f");
    PlayersOfTeam1(rs);
    rs.AddGroupByField("PLRID", "ROSTERS");
    rs.AddOrderByField("StartedGame", 0);
    rs.AddOrderByField("NUMBER", 1);
    ASSERT_EQ(rs.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);

    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldValueAsString("FullName"), "Smith, Ana");  // FIRST aliases expanded inside a formula
    EXPECT_EQ(rs.GetFieldValueAsInt("K"), 8);
    EXPECT_EQ(rs.GetFieldValueAsInt("sumK"), 8);
    EXPECT_EQ(rs.GetFieldValueAsInt("sumk"), 8);
    EXPECT_EQ(rs.GetFieldValueAsString("fstNUMBER"), "7");
    EXPECT_EQ(rs.GetFieldValueAsInt("StartedGame"), 2);
    EXPECT_DOUBLE_EQ(rs.GetFieldValueAsDouble("TotBlocksTeam"), 1.5);  // BS + BA / 2 in real numbers
    EXPECT_EQ(rs.Format("TotBlocksTeam", 0), "1.5");
    EXPECT_EQ(rs.Format("AttacksPct", 0), "0.700");
    EXPECT_EQ(rs.Format("PLAYED", 0), "3");
    EXPECT_EQ(rs.GetFieldValueAsString("AttacksPct", 2), "0.70");
    EXPECT_EQ(rs.Format("AttacksPct", 0, "%.3d"), "001");  // an integer form reads the value as an integer
    EXPECT_EQ(rs.Format("AttacksPct", 0, "Pct %5.2f%%"), "Pct  0.70%");
    EXPECT_EQ(rs.Format("AttacksPct", 0, "(%d)"), "(1)");
    EXPECT_EQ(rs.Format("FullName", 0, "%s!"), "Smith, Ana!");
    EXPECT_EQ(rs.MoveNext(), 1);
    EXPECT_EQ(rs.Format("AttacksPct", 0, "%.4f"), "0.2222");
    EXPECT_EQ(rs.Format("AttacksPct", 0, "%.0f%%"), "0%");
    EXPECT_EQ(rs.GetFieldValueAsString("FULLNAME"), "Jones, Bea");
    EXPECT_NEAR(rs.GetFieldValueAsDouble("AttacksPct"), 2.0 / 9.0, 1e-12);
    EXPECT_EQ(rs.Format("TotBlocksTeam", 0), "1.0");
    EXPECT_EQ(rs.MoveNext(), 0);
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldValueAsInt("K"), 0);  // off the rows
    EXPECT_TRUE(ui.exceptions.empty());
}

TEST_F(RecordSetTest, AggregatesOverNoRowsReadAsZero) {
    CKorvexRecordSet totals = Set();
    totals.AddField("K", eSQLSum);
    totals.AddField("TotBlocksTeam", eSQLNone, kTotBlocksTeam);
    totals.AddField("LASTNAME", eSQLFirst);
    totals.AddTable(Path(), "SEASON");
    totals.AddTable(Path(), "ROSTERS", "PLRID", "SEASON", "PLRID");
    totals.AddWhereCriteria("COMPID", "=", 99);
    ASSERT_EQ(totals.OpenBuildString(), 1);
    ASSERT_FALSE(totals.IsEOF());  // one row of totals, all missing
    EXPECT_EQ(totals.GetFieldValueAsInt("K"), 0);
    EXPECT_EQ(totals.GetFieldValueAsDouble("TotBlocksTeam"), 0.0);
    EXPECT_EQ(totals.GetFieldValueAsString("K"), "");
    EXPECT_EQ(totals.GetFieldValueAsString("LASTNAME"), "");

    CKorvexRecordSet grouped = totals;
    grouped.AddGroupByField("PLRID", "ROSTERS");
    ASSERT_EQ(grouped.OpenBuildString(), 1);
    EXPECT_TRUE(grouped.IsEOF());
    EXPECT_TRUE(grouped.IsBOF());
    EXPECT_EQ(grouped.MoveNext(), 0);
}

// A query run again (reports do, per team and match) is prepared once, and
// still sees the rows and tables as they are now.
TEST_F(RecordSetTest, AQueryRunAgainSeesTheSeasonAsItIsNow) {
    auto kills = [&] {
        CKorvexRecordSet rs = Set();
        rs.AddField("K", eSQLSum);
        rs.AddTable(Path(), "SEASON");
        rs.AddWhereCriteria("COMPID", "=", 1);
        EXPECT_EQ(rs.OpenBuildString(), 1);
        return rs.IsEOF() ? -1 : rs.GetFieldValueAsInt("K");
    };
    const long before = kills();
    db().ExecuteRaw("UPDATE SEASON SET K = K + 10 WHERE COMPID = 1 AND PLRID = 1 AND PERIODNUM = 1");
    EXPECT_EQ(kills(), before + 10);
    // A scratch table dropped and made again changes the schema under the
    // prepared query.
    db().ExecuteRaw("CREATE TABLE SCRATCH (X INTEGER); DROP TABLE SCRATCH;");
    EXPECT_EQ(kills(), before + 10);
}

TEST_F(RecordSetTest, HavingAndOrderByMeanTheGroupsSums) {
    // PLAYED and SO are columns as well as fields: a bare name would compare
    // one row of each group, where every PLAYED is 1.
    CKorvexRecordSet rs = Set();
    rs.AddField("ROSTERS.PLRID", eSQLNone);
    rs.AddField("PLAYED", eSQLSum);
    rs.AddField("SO", eSQLSum);
    rs.AddTable(Path(), "ROSTERS");
    rs.AddTable(Path(), "SEASON", "PLRID", "ROSTERS", "PLRID");
    rs.AddGroupByField("PLRID", "ROSTERS");
    CKorvexRecordSet ordered = rs;

    rs.AddHavingCriteria("PLAYED", ">", 2, 1);
    rs.AddHavingCriteria("E", ">=", "1");  // not a field: its sum
    ASSERT_EQ(rs.OpenBuildString(), 1);
    ASSERT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(rs.GetFieldValueAsInt("PLRID"), 1);

    ordered.AddOrderByField("SO", 1);
    ordered.AddOrderByField("ROSTERS.PLRID", 1);
    ASSERT_EQ(ordered.OpenBuildString(), 1);
    std::vector<int> ids;
    for (; !ordered.IsEOF(); ordered.MoveNext()) ids.push_back(ordered.GetFieldValueAsInt("ROSTERS.PLRID"));
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 2, 4, 1}));  // SO sums 0, 0, 1, 4, 5
}

TEST_F(RecordSetTest, TextValuesCannotChangeTheQuery) {
    CKorvexRecordSet rs = Set();
    rs.AddField("LASTNAME", eSQLFirst);
    rs.AddTable(Path(), "ROSTERS");
    rs.AddGroupByField("PLRID", "ROSTERS");
    CKorvexRecordSet hostile = rs;
    rs.AddHavingCriteria("LASTNAME", "=", "O'Brien");
    ASSERT_EQ(rs.OpenBuildString(), 1);
    ASSERT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(rs.GetFieldValueAsString("LASTNAME"), "O'Brien");

    hostile.AddHavingCriteria("LASTNAME", "=", "x' OR 'a'='a");
    ASSERT_EQ(hostile.OpenBuildString(), 1);
    EXPECT_TRUE(hostile.IsEOF());

    CKorvexRecordSet list = Set();
    list.AddField("COMPID", eSQLNone);
    list.AddTable(Path(), "COMPETITIONS");
    list.AddCompIDArrayWhere("1) OR (1=1");
    EXPECT_EQ(list.OpenBuildString(), 0);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("not a match number"), std::string::npos);
}

TEST_F(RecordSetTest, CopiesTakeThePartsAndFieldsCanBeReplaced) {
    CKorvexRecordSet players = Set();
    players.AddField("PLAYED", eSQLSum);
    players.AddField("K", eSQLSum);
    PlayersOfTeam1(players);
    CKorvexRecordSet totals;
    totals = players;
    EXPECT_EQ(totals.GetSeason(), "Test");
    players.AddGroupByField("PLRID", "ROSTERS");
    totals.RemoveField("PLAYED", "");
    totals.AddField("PLAYED", eSQLMax);
    totals.AddGroupByField("TMID", "");
    ASSERT_EQ(totals.OpenBuildString(), 1);
    ASSERT_EQ(totals.GetRecordCount(), 1);
    EXPECT_EQ(totals.GetFieldValueAsInt("PLAYED"), 1);
    EXPECT_EQ(totals.GetFieldValueAsInt("maxPLAYED"), 1);
    EXPECT_EQ(totals.GetFieldValueAsInt("K"), 12);
    ASSERT_EQ(players.OpenBuildString(), 1);
    EXPECT_EQ(players.GetRecordCount(), 2);
    int played = 0;
    for (; !players.IsEOF(); players.MoveNext()) played += players.GetFieldValueAsInt("sumPLAYED");
    EXPECT_EQ(played, 5);  // still summed in the set that was copied
    ASSERT_EQ(players.MoveFirst(), 1);
    EXPECT_EQ(players.Format("K"), "8");

    // Emptied and built again, as one record set serves several lists: the
    // new fields' display forms.
    players.ResetAll();
    EXPECT_TRUE(players.IsEOF());
    EXPECT_EQ(players.GetFieldCount(), 0);
    players.AddField("K", eSQLSum, "", "%.1f");
    players.AddTable(Path(), "SEASON");
    players.AddWhereCriteria("PLRID", "=", 2);
    ASSERT_EQ(players.OpenBuildString(), 1);
    EXPECT_EQ(players.GetRecordCount(), 1);
    EXPECT_EQ(players.GetFieldValueAsInt("K"), 4);
    EXPECT_EQ(players.Format("K"), "4.0");
    players.RemoveField("K");
    players.AddField("K", eSQLSum, "", "%.2f");
    EXPECT_EQ(players.Format("K"), "4.00");
}

TEST_F(RecordSetTest, FindFirstSearchesTheRowsByResultNames) {
    CKorvexRecordSet rs = Set();
    rs.AddField("K", eSQLSum);
    rs.AddField("E", eSQLSum);
    rs.AddField("OA", eSQLSum);
    rs.AddField("TMID", eSQLFirst);
    rs.AddField("PERIODNUM", eSQLNone);
    rs.AddTable(Path(), "SEASON");
    rs.AddTable(Path(), "ROSTERS", "PLRID", "SEASON", "PLRID");
    rs.AddWhereCriteria("COMPID = 1", 1);
    rs.AddWhereCriteria(Format("%s IN ( %d, %d ) ", "TMID", 1, 2), 1);
    rs.AddGroupByField("PERIODNUM");
    rs.AddGroupByField("TMID");
    ASSERT_EQ(rs.OpenBuildString(), 1);
    ASSERT_FALSE(rs.IsBOF());

    const std::string team1 =
        Format("[%s]=%d AND [%s]=", rs.GetAggrName("TMID").c_str(), 1, rs.GetAggrName("PERIODNUM").c_str());
    EXPECT_EQ(team1, "[fstTMID]=1 AND [noPERIODNUM]=");
    rs.MoveFirst();
    ASSERT_EQ(rs.FindFirst(team1 + "2"), 1);
    EXPECT_EQ(rs.GetFieldValueAsInt("K"), 1);
    EXPECT_EQ(rs.GetFieldValueAsInt("PERIODNUM"), 2);
    ASSERT_EQ(rs.FindFirst("[fstTMID]=1 AND [PERIODNUM]=1"), 1);  // the plain name works too
    EXPECT_EQ(rs.GetFieldValueAsInt("K"), 6);
    EXPECT_EQ(rs.FindFirst(team1 + "3"), 0);
    EXPECT_EQ(rs.GetFieldValueAsInt("K"), 6);  // the position stays
    EXPECT_TRUE(ui.exceptions.empty());
    EXPECT_EQ(rs.FindFirst("[NoSuchName]=1"), 0);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("NoSuchName"), std::string::npos);

    CKorvexRecordSet numbers = Set();
    numbers.AddField("NUMBER", eSQLFirst);
    numbers.AddTable(Path(), "ROSTERS");
    numbers.AddGroupByField("PLRID", "ROSTERS");
    ASSERT_EQ(numbers.OpenBuildString(), 1);
    ASSERT_EQ(numbers.FindFirst(CKorvexRecordSet::BuildAggrName("NUMBER", eSQLFirst, "") + " = \"tm\""), 1);
    EXPECT_EQ(numbers.GetFieldValueAsString("NUMBER"), "TM");
}

// Inner: one row per player and match, from the SEASON rows or from the
// kept per-match sums; outer: the player's season. Both give the same
// figures, and the kept sums follow a change to the SEASON rows.
TEST_F(RecordSetTest, TwoLevelQuerySumsTheInnerSums) {
    const std::string open = GKorvexNameGenerator::GetSeasonDBPath(GKorvexSeasonDBClient::GetOpenSeasonName());
    auto outerOf = [&](bool keptSums) {
        CKorvexRecordSet inner;
        inner.AddField("SEASON.COMPID", eSQLNone);
        inner.AddField("NUMBER", eSQLFirst);
        inner.AddField("ROSTERS.PLRID", eSQLFirst);
        inner.AddField("PLAYED", eSQLSum);
        inner.AddField("SO", eSQLSum);
        inner.AddField("SA", eSQLSum);
        inner.AddField("SE", eSQLSum);
        inner.AddTable(open, "ROSTERS");
        if (keptSums)
            inner.AddTableMatchSums(open, "PLRID", "ROSTERS", "PLRID");
        else
            inner.AddTable(open, "SEASON", "PLRID", "ROSTERS", "PLRID");
        inner.AddWhereCriteria("TMID", "=", 1, 1, 0);
        inner.AddWhereCriteria("NUMBER <> 'TM'", 1);
        inner.AddGroupByField("PLRID", "ROSTERS");
        inner.AddGroupByField("COMPID", "");

        CKorvexRecordSet outer = Set();
        outer.AddField("fstNUMBER", eSQLFirst);
        outer.AddField("sumPLAYED", eSQLSum);
        outer.AddField("sumSA", eSQLSum);
        outer.AddField("noCOMPID", eSQLSum);
        outer.AddField("ServePct", eSQLNone, kServePctOuter, "%.3f");
        if (keptSums)
            outer.AddTableSubQuery(inner);
        else
            outer.AddTableSubQuery(inner.DebugSQLString(0));
        outer.AddOrderByField(CKorvexRecordSet::BuildAggrName("NUMBER", eSQLFirst, ""), 1);
        outer.AddGroupByField(CKorvexRecordSet::BuildAggrName("ROSTERS.PLRID", eSQLFirst, ""), "");
        return outer;
    };
    auto kept = [] {
        CKorvexStatement st(db(), "SELECT count(*) FROM MATCHSUMS");
        return st.Step() ? st.ColumnInt(0) : -1;
    };
    for (bool keptSums : {false, true}) {
        SCOPED_TRACE(keptSums ? "kept sums" : "SEASON rows");
        CKorvexRecordSet outer = outerOf(keptSums);
        ASSERT_EQ(outer.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
        EXPECT_EQ(kept(), keptSums ? 7 : 0);  // read, the kept sums are made first

        ASSERT_EQ(outer.GetRecordCount(), 2);
        EXPECT_EQ(outer.GetFieldValueAsString("fstNUMBER"), "12");  // text order
        EXPECT_EQ(outer.GetFieldValueAsInt("sumPLAYED"), 2);
        EXPECT_EQ(outer.GetFieldValueAsInt("sumSA"), 2);
        EXPECT_EQ(outer.GetFieldValueAsInt("noCOMPID"), 1);  // the match ids summed: match 1 only
        EXPECT_EQ(outer.Format("ServePct"), "0.750");
        outer.MoveNext();
        EXPECT_EQ(outer.GetFieldValueAsString("fstNUMBER"), "7");
        EXPECT_EQ(outer.GetFieldValueAsInt("sumPLAYED"), 3);
        EXPECT_EQ(outer.GetFieldValueAsInt("noCOMPID"), 3);                      // matches 1 and 2
        EXPECT_NEAR(outer.GetFieldValueAsDouble("ServePct"), 6.0 / 9.0, 1e-12);  // ratio of the totals
    }

    // An ace credited after the sums were kept: the next opening reads it.
    db().ExecuteRaw("UPDATE SEASON SET SA = SA + 1 WHERE COMPID = 1 AND PERIODNUM = 1 AND PLRID = 2");
    CKorvexRecordSet outer = outerOf(true);
    ASSERT_EQ(outer.OpenBuildString(), 1);
    EXPECT_EQ(outer.GetFieldValueAsInt("sumSA"), 3);

    // The season read while another is open: nothing kept is written, the
    // inner query sums the SEASON rows itself.
    db().ExecuteRaw("UPDATE SEASON SET SA = SA + 1 WHERE COMPID = 1 AND PERIODNUM = 1 AND PLRID = 2");
    GKorvexSeasonDBClient::CloseSeason();
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Other"), 1);
    outer = outerOf(true);
    ASSERT_EQ(outer.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
    EXPECT_EQ(outer.GetFieldValueAsInt("sumSA"), 4);
}

TEST_F(RecordSetTest, MatchesPlayedAndOpponents) {
    CKorvexRecordSet rs = Set();
    rs.AddField("ROSTERS.PLRID", eSQLNone);
    rs.AddField("PLAYED", eSQLSum);
    rs.AddField("COMPPLAYED", eSQLSum);
    rs.AddTable(Path(), "ROSTERS");
    rs.AddTable(Path(), "SEASON", "PLRID", "ROSTERS", "PLRID");
    rs.AddTableSeasonPlayed();
    rs.AddWhereCriteria("ROSTERS.TMID = 1", 1);
    rs.AddGroupByField("PLRID", "SEASON");
    rs.AddOrderByField("ROSTERS.PLRID");
    CKorvexRecordSet firstMatch = rs;
    ASSERT_EQ(rs.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
    ASSERT_EQ(rs.GetRecordCount(), 3);
    EXPECT_EQ(rs.GetFieldValueAsInt("PLAYED"), 3);  // Ana: three games in two matches
    EXPECT_EQ(rs.GetFieldValueAsInt("COMPPLAYED"), 2);
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldValueAsInt("PLAYED"), 2);  // Bea: two games of one match
    EXPECT_EQ(rs.GetFieldValueAsInt("COMPPLAYED"), 1);
    firstMatch.AddWhereCriteria("SEASON.COMPID in (1)", 1);
    ASSERT_EQ(firstMatch.OpenBuildString(), 1);
    EXPECT_EQ(firstMatch.GetFieldValueAsInt("COMPPLAYED"), 1);

    CKorvexRecordSet byMatch = Set();
    byMatch.AddField("SEASON.COMPID", eSQLFirst);
    byMatch.AddField("DATE", eSQLFirst);
    byMatch.AddField("K", eSQLSum);
    byMatch.AddTable(Path(), "ROSTERS");
    byMatch.AddTable(Path(), "SEASON", "PLRID", "ROSTERS", "PLRID");
    byMatch.AddTableOpponents(2);
    byMatch.AddWhereCriteria("ROSTERS.TMID ", "=", 2, 1, 0);
    byMatch.AddGroupByField("SEASON.COMPID");
    byMatch.AddOrderByField("DATE", 0);
    ASSERT_EQ(byMatch.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
    ASSERT_EQ(byMatch.GetRecordCount(), 2);
    EXPECT_EQ(byMatch.GetFieldValueAsString("DATE", 0, kKorvexShortDate), "09/20/2024");
    EXPECT_EQ(byMatch.GetFieldValueAsString("OPPTEAMSHORT", 0, 0x80000000), "Home");
    EXPECT_EQ(byMatch.GetFieldValueAsString("noOPPTEAMSHORT"), "Home");
    EXPECT_EQ(byMatch.GetFieldValueAsInt("K"), 1);
    byMatch.MoveNext();
    EXPECT_EQ(byMatch.GetFieldValueAsString("DATE", 0, 2), "09/14/2024");
    EXPECT_EQ(byMatch.GetFieldValueAsInt("SEASON.COMPID"), 1);
    EXPECT_EQ(byMatch.GetFieldValueAsInt("K"), 3);
}

// The per-match sums give a season report the figures the SEASON rows
// give: kept in the open season and summed again after a change, summed in
// the query where the season is read without writing.
TEST_F(RecordSetTest, MatchSumsGiveTheSeasonRowsFiguresKeptOrNot) {
    auto query = [](const char* season) {
        CKorvexRecordSet rs = Set(season);
        rs.AddField("ROSTERS.PLRID", eSQLNone);
        rs.AddField("PLAYED", eSQLSum);
        rs.AddField("COMPPLAYED", eSQLSum);
        rs.AddField("Pct", eSQLNone, kAttacksPct);
        rs.AddField("Blocks", eSQLNone, kTotBlocksTeam);
        rs.AddTable(Path(season), "ROSTERS");
        rs.AddTableMatchSums(Path(season), "PLRID", "ROSTERS", "PLRID");
        rs.AddTableComp();
        rs.AddWhereCriteria("+SEASON.COMPID in (1, 2)", 1);
        rs.AddWhereCriteria("COMPETITIONS.H_TMID = 1 OR COMPETITIONS.V_TMID = 1", 1);
        rs.AddGroupByField("PLRID", "SEASON");
        rs.AddOrderByField("ROSTERS.PLRID");
        return rs;
    };
    auto rows = [&](const char* season) {
        CKorvexRecordSet rs = query(season);
        EXPECT_EQ(rs.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions.back());
        std::vector<std::string> out;
        for (; !rs.IsEOF(); rs.MoveNext())
            out.push_back(Format("%lld: %lld %lld %.4f %.1f", static_cast<long long>(rs.GetFieldValueAsInt("PLRID")),
                                 static_cast<long long>(rs.GetFieldValueAsInt("PLAYED")),
                                 static_cast<long long>(rs.GetFieldValueAsInt("COMPPLAYED")),
                                 rs.GetFieldValueAsDouble("Pct"), rs.GetFieldValueAsDouble("Blocks")));
        return out;
    };
    auto kept = [] {
        CKorvexStatement st(db(), "SELECT count(*) FROM MATCHSUMS");
        return st.Step() ? st.ColumnInt(0) : -1;
    };
    // Ana (1): 3 games in 2 matches, (8 - 1) / 10 attacks, BS 1 + BA 1 / 2.
    // Bea (2): 2 games of match 1, (4 - 2) / 9, BA 2 / 2. The team player
    // (3): 2 games of match 1. Cy (4): (4 - 2) / 7 in 2 matches. Dee (5): 1.
    const std::vector<std::string> expected = {"1: 3 2 0.7000 1.5", "2: 2 1 0.2222 1.0", "3: 2 1 0.0000 0.0",
                                               "4: 2 2 0.2857 0.0", "5: 1 1 0.0000 0.0"};
    EXPECT_EQ(kept(), 0);
    EXPECT_EQ(rows("Test"), expected);
    EXPECT_EQ(kept(), 7);  // one row a player's match

    // A play credited after the sums were kept, and a game taken back: Bea
    // (4 - 0) / 6 with one block assist.
    db().ExecuteRaw(
        "UPDATE SEASON SET K = K + 2 WHERE COMPID = 2 AND PLRID = 1; "
        "DELETE FROM SEASON WHERE COMPID = 1 AND PERIODNUM = 2 AND PLRID = 2");
    const std::vector<std::string> changed = {"1: 3 2 0.7500 1.5", "2: 1 1 0.6667 0.5", "3: 2 1 0.0000 0.0",
                                              "4: 2 2 0.2857 0.0", "5: 1 1 0.0000 0.0"};
    EXPECT_EQ(rows("Test"), changed);

    // The same season read while it is not the open one: nothing kept is
    // written, its rows are summed in the query.
    db().ExecuteRaw("UPDATE SEASON SET K = K + 1 WHERE COMPID = 1 AND PERIODNUM = 1 AND PLRID = 2");
    GKorvexSeasonDBClient::CloseSeason();
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Other"), 1);
    std::vector<std::string> read = changed;
    read[1] = "2: 1 1 0.7143 0.5";  // (5 - 0) / 7
    EXPECT_EQ(rows("Test"), read);
    GKorvexSeasonDBClient::CloseSeason();
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1);
    CKorvexStatement stale(db(), "SELECT group_concat(COMPID) FROM MATCHSUMS_STALE");
    ASSERT_TRUE(stale.Step());
    EXPECT_EQ(stale.ColumnText(0), "1");
    EXPECT_EQ(rows("Test"), read);
}

TEST_F(RecordSetTest, ReadsOtherSeasonFiles) {
    // A second season whose name needs quoting in SQL; its rows differ.
    GKorvexSeasonDBClient::CloseSeason();
    const char* other = "O'Neil Cup";
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(other), 1);
    db().ExecuteRaw(
        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K) VALUES (9, 1, 1, 1, 10), (9, 2, 1, 1, 20);");
    GKorvexSeasonDBClient::CloseSeason();
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1);

    // Open season's roster beside the other file's statistics.
    CKorvexRecordSet cross = Set();
    cross.AddField("LASTNAME", eSQLFirst);
    cross.AddField("K", eSQLSum);
    cross.AddTable(Path(), "ROSTERS");
    cross.AddTable(Path(other), "SEASON", "PLRID", "ROSTERS", "PLRID");
    cross.AddGroupByField("PLRID", "ROSTERS");
    EXPECT_NE(cross.DebugSQLString(0).find("[; database="), std::string::npos);
    ASSERT_EQ(cross.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
    ASSERT_EQ(cross.GetRecordCount(), 1);
    EXPECT_EQ(cross.GetFieldValueAsString("LASTNAME"), "Smith");
    EXPECT_EQ(cross.GetFieldValueAsInt("K"), 30);

    // A season that is not open is read from its own file, without writing.
    CKorvexRecordSet closed = Set(other);
    closed.AddField("K", eSQLSum);
    closed.AddTable(Path(other), "SEASON");
    ASSERT_EQ(closed.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
    EXPECT_EQ(closed.GetFieldValueAsInt("K"), 30);
    ASSERT_EQ(closed.Open("SELECT * FROM SEASON"), 1);
    CKorvexTableRecordSet* rows = closed.GetRecordSet();
    ASSERT_NE(rows, nullptr);
    rows->AddNew();
    rows->SetFieldValue("COMPID", 10);
    try {
        rows->Update();
        ADD_FAILURE() << "wrote to a season that is not open";
    } catch (const CKorvexSqlError& e) {
        EXPECT_NE(std::string(e.what()).find("readonly"), std::string::npos) << e.what();
    }

    // ... and may read the open season's file in turn.
    CKorvexRecordSet inner;
    inner.AddField("K", eSQLSum);
    inner.AddTable(Path(), "SEASON");
    CKorvexRecordSet outer = Set(other);
    outer.AddField("sumK", eSQLSum);
    outer.AddTableSubQuery(inner.DebugSQLString(0));
    ASSERT_EQ(outer.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
    EXPECT_EQ(outer.GetFieldValueAsInt("sumK"), 16);

    // A season without a file is not created by reading it.
    CKorvexRecordSet missing = Set("Nowhere");
    missing.AddField("K", eSQLSum);
    missing.AddTable("", "SEASON");
    EXPECT_EQ(missing.OpenBuildString(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("Nowhere")));
}

TEST_F(RecordSetTest, ErrorsAreShownWithTheirSqlAndLeaveNoRows) {
    CKorvexRecordSet rs = Set();
    rs.AddField("Bad", eSQLNone, "SUM(NOSUCHCOLUMN)");
    rs.AddTable(Path(), "SEASON");
    EXPECT_EQ(rs.OpenBuildString(), 0);
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_TRUE(rs.IsBOF());
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("NOSUCHCOLUMN"), std::string::npos);
    EXPECT_NE(ui.exceptions[0].find("SELECT"), std::string::npos);

    EXPECT_EQ(rs.Open("SELECT \"unterminated FROM SEASON"), 0);
    ASSERT_EQ(ui.exceptions.size(), 2u);
    EXPECT_NE(ui.exceptions[1].find("SELECT \"unterminated FROM SEASON"), std::string::npos);

    CKorvexRecordSet unbound;  // never bound to a season
    unbound.AddField("K", eSQLSum);
    unbound.AddTable(Path(), "SEASON");
    EXPECT_EQ(unbound.OpenBuildString(), 0);
    EXPECT_EQ(unbound.AddField("K", 2), 0);
    EXPECT_EQ(ui.exceptions.size(), 4u);
}

// Read forward only, a list gives the rows a snapshot gives, in order, while
// it holds only the row it is on: its statement stays the connection's even
// when the caller asks for hundreds of other queries between rows (the
// statement cache goes over its limit), and a write that begins mid-read
// ends the rows with a shown failure instead of starting them over.
TEST_F(RecordSetTest, ForwardOnlyReadsGiveTheSnapshotsRowsOneAtATime) {
    auto build = [](CKorvexRecordSet& rs) {
        rs.AddField("SEASON.PLRID", eSQLNone);
        rs.AddField("SEASON.COMPID", eSQLNone);
        rs.AddField("K", eSQLSum);
        rs.AddTable(Path(), "SEASON");
        rs.AddWhereCriteria("PLAYED", ">", 0);
        rs.AddGroupByField("PLRID", "SEASON");
        rs.AddGroupByField("COMPID", "SEASON");
        rs.AddOrderByField("K", 0);
        rs.AddOrderByField("SEASON.PLRID", 1);
        rs.AddOrderByField("SEASON.COMPID", 1);
    };
    auto row = [](const CKorvexRecordSet& rs) {
        return Format("%lld/%lld:%lld", static_cast<long long>(rs.GetFieldValueAsInt("PLRID")),
                      static_cast<long long>(rs.GetFieldValueAsInt("COMPID")),
                      static_cast<long long>(rs.GetFieldValueAsInt("K")));
    };
    CKorvexRecordSet snapshot = Set();
    build(snapshot);
    ASSERT_EQ(snapshot.OpenBuildString(), 1);
    std::vector<std::string> expected;
    for (; !snapshot.IsEOF(); snapshot.MoveNext()) expected.push_back(row(snapshot));
    ASSERT_EQ(expected.size(), 7u);

    CKorvexRecordSet forward = Set();
    build(forward);
    ASSERT_EQ(forward.OpenBuildString(EKorvexRead::ForwardOnly), 1);
    std::vector<std::string> got;
    for (int i = 0; !forward.IsEOF(); forward.MoveNext(), ++i) {
        got.push_back(row(forward));
        EXPECT_EQ(forward.GetRecordCount(), i + 1);
        // Other lists between two rows, each a statement of its own.
        for (int k = 0; i == 0 && k < 300; ++k) {
            CKorvexRecordSet other = Set();
            other.Open(Format("SELECT COUNT(*) + %d AS N FROM SEASON", k));
            ASSERT_EQ(other.GetFieldValueAsInt("N"), 10 + k);
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(ui.exceptions.empty());
    EXPECT_EQ(forward.MoveFirst(), 0) << "it cannot go back";
    EXPECT_EQ(forward.FindFirst("[sumK] > 0"), 0);
    EXPECT_EQ(ui.exceptions.size(), 1u);

    ASSERT_EQ(forward.OpenBuildString(EKorvexRead::ForwardOnly), 1);
    ASSERT_EQ(forward.MoveNext(), 1);
    EXPECT_EQ(forward.MoveFirst(), 0);
    EXPECT_EQ(row(forward), expected[1]);
    {
        CKorvexTransaction tx(db());
        db().ExecuteRaw("UPDATE SEASON SET K = K + 1 WHERE PLRID = 4");
        tx.Commit();
    }
    EXPECT_EQ(forward.MoveNext(), 0);
    EXPECT_TRUE(forward.IsEOF());
    ASSERT_EQ(ui.exceptions.size(), 2u);
    EXPECT_NE(ui.exceptions[1].find("given up"), std::string::npos) << ui.exceptions[1];

    // A write after the last row, or after closing, goes through untouched.
    ASSERT_EQ(forward.OpenBuildString(EKorvexRead::ForwardOnly), 1);
    while (forward.MoveNext()) {
    }
    CKorvexTransaction tx(db());
    db().ExecuteRaw("UPDATE SEASON SET K = K - 1 WHERE PLRID = 4");
    tx.Commit();
    EXPECT_EQ(ui.exceptions.size(), 2u);
}

TEST_F(RecordSetTest, PlainRecordSetAppendsAndEditsRows) {
    ASSERT_EQ(GKorvexSeasonDBClient::Execute(Format("DELETE * FROM %s;", "SUM_TEAM")), 1);
    CKorvexRecordSet rs = Set();
    ASSERT_EQ(rs.Open(Format("SELECT * FROM %s", "SUM_TEAM")), 1);
    EXPECT_TRUE(rs.IsEOF());
    CKorvexTableRecordSet* t = rs.GetRecordSet();
    ASSERT_NE(t, nullptr);
    for (int team : {1, 2}) {
        t->AddNew();
        t->SetFieldValue("TMID", team);
        t->Update();
    }
    EXPECT_EQ(t->GetRecordCount(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(t->FindFirst(Format("%s = %lu", "TMID", 2ul)), 1);
        t->Edit();
        t->SetFieldValue("K", t->GetFieldValue("K").AsInt() + 5);
        t->Update();
    }
    EXPECT_THROW(t->SetFieldValue("NOPE", 1), CKorvexSqlError);
    CKorvexStatement st(db(), "SELECT group_concat(TMID || ':' || K, ' ') FROM SUM_TEAM");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0), "1:0 2:10");

    CKorvexRecordSet built = Set();
    built.AddField("K", eSQLSum);
    built.AddTable(Path(), "SEASON");
    ASSERT_EQ(built.OpenBuildString(), 1);
    EXPECT_EQ(built.GetRecordSet(), nullptr);  // a summary cannot be edited
    EXPECT_EQ(ui.exceptions.size(), 1u);
}

// Queries of the same parts for other numbers (the same query for match
// after match) read their own rows, and their text is their own: a plain
// table query opened for another player edits that player's rows.
TEST_F(RecordSetTest, QueriesOfTheSamePartsReadTheirOwnNumbers) {
    auto kills = [&](double match, double player) {
        CKorvexRecordSet rs = Set();
        rs.AddField("K", eSQLSum);
        rs.AddTable(Path(), "SEASON");
        rs.AddWhereCriteria("COMPID", "=", match, 1, 0);
        rs.AddWhereCriteria("PLRID", "=", player, 1, 0);
        EXPECT_EQ(rs.OpenBuildString(EKorvexRead::ForwardOnly), 1);
        return rs.GetFieldValueAsInt("K");
    };
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(kills(1, 1), 3);
        EXPECT_EQ(kills(2, 1), 5);
        EXPECT_EQ(kills(1, 2), 4);
        EXPECT_EQ(kills(1.5, 1), 0);
    }
    for (int player : {4, 5, 4}) {
        CKorvexRecordSet rs = Set();
        rs.AddTable(Path(), "SEASON");
        rs.AddWhereCriteria("PLRID", "=", player, 1, 0);
        ASSERT_EQ(rs.OpenBuildString(), 1);
        CKorvexTableRecordSet* t = rs.GetRecordSet();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetRecordCount(), player == 4 ? 2 : 1) << player;
        for (int on = t->MoveFirst(); on; on = t->MoveNext()) EXPECT_EQ(t->GetFieldValue("PLRID").AsInt(), player);
    }
    EXPECT_TRUE(ui.exceptions.empty());
}

TEST_F(RecordSetTest, NumbersUseTheCLocaleWhateverTheUsersLocale) {
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(0));
    if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    locale_t before = uselocale(german);
    ASSERT_STREQ(localeconv()->decimal_point, ",");

    CKorvexRecordSet rs = Set();
    rs.AddField("AttacksPct", eSQLNone, kAttacksPct, "%.3f");
    rs.AddField("TotBlocksTeam", eSQLNone, kTotBlocksTeam, "%.1f");
    PlayersOfTeam1(rs);
    rs.AddWhereCriteria("BA", ">=", 0.5);
    rs.AddGroupByField("PLRID", "ROSTERS");
    rs.AddHavingCriteria("TotBlocksTeam", ">=", 0.75);
    const int opened = rs.OpenBuildString();
    const std::string sql = rs.DebugSQLString(0);
    const std::string pct = rs.GetFieldValueAsString("AttacksPct", 3);
    const std::string blocks = rs.Format("TotBlocksTeam");
    const std::string shortest = rs.GetFieldValueAsString("TotBlocksTeam");
    uselocale(before);
    freelocale(german);

    ASSERT_EQ(opened, 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
    EXPECT_NE(sql.find(">= 0.5"), std::string::npos);
    EXPECT_NE(sql.find(">= 0.75"), std::string::npos);
    EXPECT_EQ(rs.GetRecordCount(), 1);  // Bea: 2 / 2 blocks; Ana's 1 / 2 is left out
    EXPECT_EQ(pct, "0.222");
    EXPECT_EQ(blocks, "1.0");
    EXPECT_EQ(shortest, "1");
}

}  // namespace
