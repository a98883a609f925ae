/*
 * Checks the Jet SQL text that CPlixImportExportFile::BuildCareerAggregateSql writes for career
 * aggregates. It checks the exact text for each request type, and that malformed requests are
 * turned down. It then runs the built text on the open season and on a stripped copy, and compares
 * the rows with sums computed straight from the tables. SetUp gives the two teams distinct leagues
 * and adds three box-score matches, two of which are asked for. Rows, RunJet and Direct turn any
 * statement into a sorted list of "|"-joined rows, so results compare as plain string vectors
 * without an ORDER BY.
 */
#include <algorithm>
#include <filesystem>

#include "Korvex/core/db/JetSql.h"
#include "Volleyball/exchange/tests/ExchangeFixture.h"

namespace {

class PlixCareerSql : public ExchangeFixture {
protected:
    void SetUp() override {
        ExchangeFixture::SetUp();
        if (HasFatalFailure()) return;
        // Distinct leagues per team and per competition let the expected rows show which table
        // each league column was taken from.
        Run(Format("UPDATE TEAMS SET LEAGUEID = 40 WHERE TMID = %lu", ids.homeTeam));
        Run(Format("UPDATE TEAMS SET LEAGUEID = 41 WHERE TMID = %lu", ids.visitorTeam));
        totals = AddBoxScoreMatch(0, 3, 31);  // match totals: per-game attack rows stored
        byGame = AddBoxScoreMatch(1, 4, 32);  // game by game: attack totals from SEASON
        Run(Format("UPDATE COMPETITIONS SET LEAGUEID = 7 WHERE COMPID = %lu", totals));
        Run(Format("UPDATE COMPETITIONS SET LEAGUEID = 8 WHERE COMPID = %lu", byGame));
        // This third match is left out of every request list, so both the built SQL and Expected
        // must filter it away.
        AddBoxScoreMatch(1, 3, 33);  // not asked for
    }

    static std::vector<std::string> Rows(CKorvexStatement& st) {
        std::vector<std::string> rows;
        while (st.Step()) {
            std::string row;
            // Columns are joined with "|" so that a whole row compares as one string.
            for (int c = 0; c < st.ColumnCount(); ++c) row += (c ? "|" : "") + st.ColumnText(c);
            rows.push_back(row);
        }
        // Sorting makes the comparison independent of the row order Jet returns.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<std::string> RunJet(CKorvexDatabase& on, const std::string& jet) {
        CKorvexCachedStatement st = on.CachedJet(jet);
        std::vector<std::string> rows = Rows(*st);
        // Resets the cached statement before returning it, so a later RunJet with the same text
        // does not resume after the last row.
        st->Reset();
        return rows;
    }
    std::vector<std::string> Direct(const std::string& sql) {
        CKorvexStatement st(*db, sql);
        return Rows(st);
    }

    // What each type must give, computed straight from the tables.
    std::vector<std::string> Expected(int type) {
        // The two asked-for competitions, written as "(a,b)" for the IN filters below.
        const std::string list = Format("(%lu,%lu)", totals, byGame);
        const unsigned long team = ids.homeTeam;
        // Types 2 and 3 cover the requested team itself, and types 4 and 5 cover everyone not on
        // it.
        const char* in = type == 2 || type == 3 ? "IN" : "NOT IN";
        // Per-game types union the stored PERIODTOTALS rows of ENTRYMODE 0 competitions with
        // per-period SEASON sums for the other competitions. The constant 40 is the home team's
        // league, expected in the LM column.
        if (type == 2 || type == 4) {
            auto stored = Direct(Format(
                "SELECT %s, p.COMPID, p.PERIODNUM, TEAM_KILLS, TEAM_ERRORS, TEAM_ATTEMPTS, 40, t.LEAGUEID, c.LEAGUEID "
                "FROM PERIODTOTALS p JOIN TEAMS t ON t.TMID = p.TMID JOIN COMPETITIONS c ON c.COMPID = p.COMPID "
                "WHERE p.TMID %s (%lu) AND p.COMPID IN %s AND c.ENTRYMODE = 0",
                type == 2 ? "p.TMID" : "0", in, team, list.c_str()));
            auto summed = Direct(Format(
                "SELECT %s, s.COMPID, s.PERIODNUM, SUM(K), SUM(E), SUM(OA), 40, MIN(t.LEAGUEID), MIN(c.LEAGUEID) "
                "FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID JOIN TEAMS t ON t.TMID = r.TMID "
                "JOIN COMPETITIONS c ON c.COMPID = s.COMPID WHERE c.ENTRYMODE <> 0 AND r.TMID %s (%lu) "
                "AND s.COMPID IN %s GROUP BY s.COMPID, t.TMID, s.PERIODNUM",
                type == 2 ? std::to_string(team).c_str() : "0", in, team, list.c_str()));
            // The two halves are merged and re-sorted so they line up with Rows' sorted output of
            // the UNION ALL.
            stored.insert(stored.end(), summed.begin(), summed.end());
            std::sort(stored.begin(), stored.end());
            return stored;
        }
        std::string sums;
        // Sums are built in the same column order as the Jet text, with OA+K+E inserted after OA
        // as the total-attacks column.
        for (const char* c : {"PLAYED", "STARTED", "K", "E", "OA"}) sums += Format("SUM(%s), ", c);
        sums += "SUM(OA)+SUM(K)+SUM(E), ";
        for (const char* c : {"OASSIST",  "EASSIST",  "ASSIST", "SA", "SE",      "SO",      "REC", "RE",
                              "DIG",      "BS",       "BA",     "BE", "OBLOCKS", "OBLOCKA", "BHE", "USERDEF1",
                              "USERDEF2", "USERDEF3", "P1",     "P2", "P3",      "PTOT",    "PATT"})
            sums += Format("SUM(%s), ", c);
        // Per-match types give one row per competition, with period 1. Type 3 also groups by
        // player and leads with PLRID, while type 5 leads with 0.
        return Direct(
            Format("SELECT %s, s.COMPID, 1, 40, %s MIN(r.LEAGUEID), MIN(c.LEAGUEID) FROM SEASON s "
                   "JOIN ROSTERS r ON r.PLRID = s.PLRID JOIN COMPETITIONS c ON c.COMPID = s.COMPID "
                   "WHERE r.TMID %s (%lu) AND s.COMPID IN %s GROUP BY s.COMPID%s",
                   type == 3 ? "s.PLRID" : "0", sums.c_str(), in, team, list.c_str(), type == 3 ? ", s.PLRID" : ""));
    }

    unsigned long totals = 0, byGame = 0;
};

TEST_F(PlixCareerSql, GivesEachTypesTextExactly) {
    // Jet's "[; database=path]." prefix makes the SEASON, PERIODTOTALS and COMPETITIONS reads go
    // to the season file, while TEAMS and ROSTERS stay unqualified.
    const std::string at = "[; database=" + GKorvexNameGenerator::GetSeasonDBPath("Test") + "].";
    Run(Format("UPDATE TEAMS SET LEAGUEID = 4000000000 WHERE TMID = 12"));
    const std::string sums =
        " SUM(PLAYED) AS [PLAYED],  SUM(STARTED) AS [STARTED],  SUM(K) AS [K],  SUM(E) AS [E],  SUM(OA) AS [OA], "
        "SUM(OA) + SUM(K) + SUM(E) AS TOTATTACKS,  SUM(OASSIST) AS [OASSIST],  SUM(EASSIST) AS [EASSIST],  "
        "SUM(ASSIST) AS [ASSIST],  SUM(SA) AS [SA],  SUM(SE) AS [SE],  SUM(SO) AS [SO],  SUM(REC) AS [REC],  "
        "SUM(RE) AS [RE],  SUM(DIG) AS [DIG],  SUM(BS) AS [BS],  SUM(BA) AS [BA],  SUM(BE) AS [BE],  "
        "SUM(OBLOCKS) AS [OBLOCKS],  SUM(OBLOCKA) AS [OBLOCKA],  SUM(BHE) AS [BHE],  SUM(USERDEF1) AS [USERDEF1],  "
        "SUM(USERDEF2) AS [USERDEF2],  SUM(USERDEF3) AS [USERDEF3],  SUM(P1) AS [P1],  SUM(P2) AS [P2],  "
        "SUM(P3) AS [P3],  SUM(PTOT) AS [PTOT],  SUM(PATT) AS [PATT], FIRST(PLR.LEAGUEID) AS LEAGUEID, "
        "FIRST(CMP.LEAGUEID) AS CMPLEAGUEID";
    // Builds the per-game text. tmid is the first select item, op chooses "=" or "<>" against team
    // 12, and second is the leading column of the SEASON half.
    auto perGame = [&](const char* tmid, const char* op, const char* second) {
        return "SELECT " + std::string(tmid) +
               ", PERIODTOTALS.COMPID, PERIODNUM, TEAM_KILLS, TEAM_ERRORS, TEAM_ATTEMPTS, 4000000000 as LM, "
               "(TM.LEAGUEID) AS LEAGUEID, (CMP.LEAGUEID) AS CMPLEAGUEID  FROM TEAMS AS TM, " +
               at + "PERIODTOTALS, " + at +
               "COMPETITIONS AS CMP  WHERE TM.TMID=PERIODTOTALS.TMID AND CMP.COMPID=PERIODTOTALS.COMPID AND "
               "[PERIODTOTALS.TMID] " +
               op + " 12 AND [PERIODTOTALS.COMPID] in ( 5,7) AND CMP.ENTRYMODE = 0  UNION ALL SELECT " + second +
               ", s.COMPID, PERIODNUM, sum(K), sum(E), sum(OA), 4000000000 as LM, first(T.LEAGUEID), "
               "first(CMP.LEAGUEID) from SEASON as s, ROSTERS as r, TEAMS as t, COMPETITIONS as cmp where "
               "cmp.entrymode <> 0 and s.plrid = r.plrid and r.tmid = t.tmid and cmp.compid = s.compid and r.plrid "
               "in (SELECT ro.PLRID FROM ROSTERS ro where t.TMID " +
               op + " 12) AND [s.COMPID] in ( 5,7) GROUP BY s.COMPID, t.TMID, PERIODNUM ";
    };
    // Builds the per-match text. in chooses "in" or "not in" for team 12's roster, and group picks
    // the GROUP BY columns.
    auto perMatch = [&](const char* opening, const char* in, const char* group) {
        return std::string(opening) + "4000000000 as LM, " + sums + " FROM ROSTERS AS PLR, " + at + "SEASON, " + at +
               "COMPETITIONS AS CMP  WHERE PLR.PLRID=SEASON.PLRID AND CMP.COMPID=SEASON.COMPID AND SEASON.PLRID " + in +
               " (SELECT PLRID FROM ROSTERS WHERE TMID = 12) AND [SEASON.COMPID] in ( 5,7)  GROUP BY " + group;
    };
    const std::map<int, std::string> expected = {
        {2, perGame(" PERIODTOTALS.TMID AS TMID", " = ", "12")},
        {3, perMatch("SELECT SEASON.PLRID, SEASON.COMPID, 1 AS PERIODNUM, ", "in", "SEASON.COMPID, SEASON.PLRID")},
        {4, perGame(" 0 AS TMID", " <> ", "0")},
        {5, perMatch("SELECT 0 AS PLRID, SEASON.COMPID, 1 AS PERIODNUM, ", "not in", "SEASON.COMPID")},
    };
    // Team 12 does not exist: LM stays as built.
    for (const auto& [type, text] : expected) {
        SCOPED_TRACE(type);
        // A request is the team id, a space, then the competition id list. On success it is
        // overwritten with the SQL text.
        std::string request = "12 5,7";
        CPlixImportExportFile file;
        ASSERT_EQ(file.BuildCareerAggregateSql(type, request), 1);
        std::string want = text;
        size_t lm;
        while ((lm = want.find("4000000000 as LM")) != std::string::npos) want.replace(lm, 10, "0");
        EXPECT_EQ(request, want);
    }
    // A team that exists carries its league.
    Run(Format("UPDATE TEAMS SET LEAGUEID = 4000000000 WHERE TMID = %lu", ids.homeTeam));
    std::string request = std::to_string(ids.homeTeam) + " 5,7";
    CPlixImportExportFile file;
    ASSERT_EQ(file.BuildCareerAggregateSql(3, request), 1);
    // The league value 4000000000 appears in full in the text, so an unsigned value that large is
    // written unchanged.
    EXPECT_NE(request.find(", 4000000000 as LM, "), std::string::npos) << request;
}

TEST_F(PlixCareerSql, RefusesOtherTypesAndRequestsThatAreNotIds) {
    const struct {
        int type;
        const char* request;
    } cases[] = {{1, "12 5,7"}, {6, "12 5,7"},  {3, "12;DROP 5"},     {3, "12 5,7) OR (1=1"},
                 {3, "x12 5"},  {3, "12 5,,7"}, {3, "12 "},           {3, "12"},
                 {3, "-12 5"},  {3, "12 5;7"},  {3, "99999999999 5"}, {2, "12 5,7 UNION SELECT 1"},
                 {4, "12 5,a"}, {5, "12 5,7,"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        std::string text = c.request;
        CPlixImportExportFile file;
        EXPECT_EQ(file.BuildCareerAggregateSql(c.type, text), 0);
        EXPECT_EQ(text, "");
    }
    std::string blanks = "12  5 , 7 ";
    CPlixImportExportFile file;
    EXPECT_EQ(file.BuildCareerAggregateSql(3, blanks), 1);
    // Blanks are kept as written. The list " 5 , 7 " after the first space becomes "( " + " 5 , 7
    // " + ")", which is "in (  5 , 7 )".
    EXPECT_NE(blanks.find("in (  5 , 7 )"), std::string::npos) << blanks;
}

TEST_F(PlixCareerSql, RowsOnTheOpenSeasonAndOnAnotherFileEqualTheDirectSums) {
    // The other file: a copy of the season without the table that the query
    // reads from the open season, so the rows can only come from there.
    const std::string copyPath = dir.File("other.db");
    // SQLite's VACUUM INTO writes a full copy of the open database once. Each type then gets its
    // own fresh copy of it below.
    db->ExecuteRaw("VACUUM INTO " + QuoteJetText(copyPath));
    for (int type = 2; type <= 5; ++type) {
        SCOPED_TRACE(type);
        std::string text = Format("%lu %lu,%lu", ids.homeTeam, totals, byGame);
        CPlixImportExportFile file;
        ASSERT_EQ(file.BuildCareerAggregateSql(type, text), 1);
        const std::vector<std::string> expected = Expected(type);
        // A lower bound on the expected row count keeps the comparison from passing on two empty
        // results.
        EXPECT_GE(expected.size(), type == 3 ? 18u : 2u);
        EXPECT_EQ(RunJet(*db, text), expected);

        const std::string path = dir.File("other" + std::to_string(type) + ".db");
        std::filesystem::copy_file(copyPath, path);
        CKorvexDatabase other;
        other.Open(path, false, false);
        // Deleting the table this type reads through the season-file prefix means matching rows on
        // the copy prove that the prefix reaches the season file.
        other.ExecuteRaw(type == 2 || type == 4 ? "DELETE FROM PERIODTOTALS" : "DELETE FROM SEASON");
        EXPECT_EQ(RunJet(other, text), expected);
    }
}

}  // namespace
