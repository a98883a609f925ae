/*
 * Tests the volleyball print-outs model: which registered report families fill each report list,
 * how a list that refuses entries is reported, how conference report settings are parsed, saved
 * and reloaded, and how the SUM_TEAM table is rebuilt. Each rebuild runs under a season binding.
 * Its rows are checked against an independent SQL aggregation over SEASON, ROSTERS and
 * COMPETITIONS. Both sides go through the same row-to-text helper, so rows compare as plain
 * strings. The fixture unregisters every report family after each test so registrations do not
 * carry over.
 */
#include "Volleyball/reports/PlixPrintOutsModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Korvex/core/db/KorvexSeasonBinding.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Volleyball/reports/testkit/PlixPOSectionsReport.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace {

// Own-sum columns of SUM_TEAM in column order; only the first 18 have an OPP_ counterpart and the
// three user-defined ones do not, hence the literal 18 below.
const char* const kSums[] = {"K",  "E",       "OA",      "OASSIST", "EASSIST",  "ASSIST",   "SA",
                             "SE", "SO",      "REC",     "RE",      "DIG",      "BS",       "BA",
                             "BE", "OBLOCKS", "OBLOCKA", "BHE",     "USERDEF1", "USERDEF2", "USERDEF3"};

// A list that refuses what the test says.
class CRefusingList : public IKorvexReportList {
public:
    // Every title is recorded even when refused, so the test can count attempts. A refusal returns
    // -1, which the following SetItemData call rejects as a negative index, so one entry yields
    // both problems.
    int AddString(const std::string& title) override {
        titles.push_back(title);
        return refuseAdd ? -1 : static_cast<int>(titles.size()) - 1;
    }
    // Fails on a negative index or when told to refuse data; only accepted ids are stored.
    int SetItemData(int index, int id) override {
        if (index < 0 || refuseData) return -1;
        ids.push_back(id);
        return 0;
    }
    // Counts stored ids rather than titles, so a list whose data was refused reads as empty.
    int GetCount() const override { return static_cast<int>(ids.size()); }
    int GetItemData(int index) const override { return ids.at(static_cast<size_t>(index)); }
    bool refuseAdd = false, refuseData = false;
    std::vector<std::string> titles;
    std::vector<int> ids;
};

class PrintOutsModelTest : public PlixReportSeason {
protected:
    // Unregisters every report family before the base teardown, so families registered by one test
    // are not offered in the next.
    void TearDown() override {
        CPlixPOReportFactory::UnregisterAll();
        PlixReportSeason::TearDown();
    }
    // Renders each entry as "<id> <title>"; it assumes the list is a CKorvexReportList, as the
    // model's lists are in these tests.
    static std::vector<std::string> Titles(IKorvexReportList* list) {
        std::vector<std::string> out;
        for (const auto& i : static_cast<CKorvexReportList*>(list)->items) out.push_back(Format("%d ", i.id) + i.title);
        return out;
    }
    // SUM_TEAM as rows of text, and the same sums counted raw, for the
    // matches given.
    std::vector<std::string> Table() {
        std::string columns = "TMID, PLAYED";
        for (const char* c : kSums) columns += std::string(", ") + c;
        // Only the first 18 sums get OPP_ columns.
        for (int i = 0; i < 18; ++i) columns += std::string(", OPP_") + kSums[i];
        return Rows("SELECT " + columns + " FROM SUM_TEAM ORDER BY TMID");
    }
    // Expected rows built without the model. PLAYED sums the team's 'TM' roster row over the
    // matches, and each own sum adds all the team's player rows. Each opponent sum adds rows from
    // matches where the team was visitor or home but the row belongs to another team. Grouping by
    // TMID means a team with no SEASON rows in the matches has no row, and a team with no opponent
    // rows gets NULL from the subquery.
    std::vector<std::string> Raw(const std::string& matches) {
        const std::string in = "s.COMPID IN (" + matches + ")";
        std::string sql =
            "SELECT r.TMID, (SELECT SUM(s2.PLAYED) FROM SEASON s2 JOIN ROSTERS r2 ON r2.PLRID = s2.PLRID "
            "WHERE r2.TMID = r.TMID AND r2.NUMBER = 'TM' AND s2.COMPID IN (" +
            matches + "))";
        for (const char* c : kSums) sql += std::string(", SUM(s.") + c + ")";
        for (int i = 0; i < 18; ++i)
            sql += std::string(", (SELECT SUM(o.") + kSums[i] +
                   ") FROM SEASON o JOIN ROSTERS ro ON ro.PLRID = o.PLRID JOIN COMPETITIONS c ON c.COMPID = o.COMPID "
                   "WHERE o.COMPID IN (" +
                   matches + ") AND (c.V_TMID = r.TMID OR c.H_TMID = r.TMID) AND ro.TMID <> r.TMID)";
        sql += " FROM ROSTERS r JOIN SEASON s ON s.PLRID = r.PLRID WHERE " + in + " GROUP BY r.TMID ORDER BY r.TMID";
        return Rows(sql);
    }
    // Each cell is followed by one space and NULL is written "null"; e.g. cells 3 and NULL give "3
    // null ".
    std::vector<std::string> Rows(const std::string& sql) {
        std::vector<std::string> out;
        CKorvexStatement st(Db(), sql);
        while (st.Step()) {
            std::string row;
            for (int c = 0; c < st.ColumnCount(); ++c) row += (st.ColumnIsNull(c) ? "null" : st.ColumnText(c)) + " ";
            out.push_back(row);
        }
        return out;
    }
    // The binding selects kSeason for the scope of the build; in these tests the result is 1 on
    // success and 0 on failure.
    int Rebuild() {
        CKorvexSeasonBinding run(kSeason);
        return model.BuildSumTeamTable();
    }

    CPlixPrintOutsModel model;
};

// The lists offer exactly the reports whose family is registered, by title.
TEST_F(PrintOutsModelTest, ListsOfferTheRegisteredReports) {
    // Registered out of id order and across five id ranges. Each list shows only its own range,
    // sorted by id, so 100 comes before 102.
    for (int id : {102, 100, 300, 308, 405, 501, 1000, 1008}) PlixRegisterSectionsReport(id);
    model.FillInAllReports();
    EXPECT_EQ(Titles(model.GetInGameListBoxPointer()),
              (std::vector<std::string>{"100 Box Score", "102 Box Score Short"}));
    EXPECT_EQ(Titles(model.GetCumulativeListBoxPointer()),
              (std::vector<std::string>{"300 Season Box", "308 SDHSAA Season Stats Sheet"}));
    EXPECT_EQ(Titles(model.GetCbyCListBoxPointer()),
              (std::vector<std::string>{"405 Player Match by Match Pass Ratings"}));
    EXPECT_EQ(Titles(model.GetSuperlativeListBoxPointer()), (std::vector<std::string>{"501 Player High"}));
    EXPECT_EQ(Titles(model.GetConferenceListBoxPointer()),
              (std::vector<std::string>{"1000 Team Stats", "1008 Individual Low"}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PrintOutsModelTest, ListThatRefusesAnEntryIsToldAndTheFillingGoesOn) {
    for (int id : {300, 301}) PlixRegisterSectionsReport(id);
    // One list refuses every AddString, the other only SetItemData.
    CRefusingList adds, data;
    adds.refuseAdd = true;
    data.refuseData = true;
    model.SetList(CKorvexPrintOutsModel::eCumulative, &adds);
    model.FillCumulativeReports();
    // Both reports were still tried after the first refusal.
    EXPECT_EQ(adds.titles.size(), 2u);
    // With AddString refused, the -1 index also fails SetItemData, so each of the two reports
    // produces two messages.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Problem ADDING string", "Problem setting DATA",
                                                    "Problem ADDING string", "Problem setting DATA"}));
    ui.messages.clear();
    model.SetList(CKorvexPrintOutsModel::eCumulative, &data);
    model.FillCumulativeReports();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Problem setting DATA", "Problem setting DATA"}));
    EXPECT_EQ(ui.messages[0].type, MB_OK);
    // Without a list the filler does nothing; the conference filler still
    // builds the settings.
    model.SetList(CKorvexPrintOutsModel::eConference, nullptr);
    model.FillConferenceReports();
    EXPECT_EQ(model.GetConfMainReports().size(), 7u);
}

TEST_F(PrintOutsModelTest, ConferenceSettingsInOrderHeldAsNumbers) {
    {
        CKvRegistry settings;
        settings.SetIniString("Conference Report 1001", "Ind Points Min Average", "abc");
        settings.SetIniString("Conference Report 1001", "Ind Kills Min Average", "2.5");
        settings.SetIniString("Conference Report 1001", "Ind Kills Rows", "0; DELETE");
        settings.SetIniString("Conference Report 1001", "Ind Assists Min Percent", "-4");
        settings.SetIniString("Conference Report 1001", "Min Percent Played", "0.5");
    }
    model.FillConferenceReports();
    const auto& mains = model.GetConfMainReports();
    std::vector<int> order;
    for (const auto& m : mains) order.push_back(m.GetReportId());
    EXPECT_EQ(order, (std::vector<int>{1000, 1001, 1002, 1005, 1006, 1007, 1008}));
    EXPECT_EQ(mains[0].GetNumSubReports(), 6);
    EXPECT_EQ(mains[0].GetKey(0), "Tm Hitting Percentage");
    EXPECT_EQ(mains[0].IsPercentField(0), 1);
    EXPECT_EQ(mains[2].GetSubReportDescription(5), "Digs by Opponents");
    EXPECT_EQ(mains[3].GetNumSubReports(), 8);
    EXPECT_EQ(mains[3].IsPercentField(2), 1);
    EXPECT_EQ(mains[6].GetKey(7), "TmHi Blocks");
    const CKorvexPOConfMainReport& ind = mains[1];
    EXPECT_EQ(ind.IsPercentField(1), 1);
    EXPECT_EQ(ind.GetMinAvgValue(0), 0.0);  // not a number: none
    EXPECT_EQ(ind.GetMinAvgValueAsString(0), "");
    EXPECT_EQ(ind.GetMinAvgValue(2), 2.5);
    EXPECT_EQ(ind.GetMinAvgValueAsString(2), "2.5");
    // "0; DELETE" is not a row count, so the default count is used.
    EXPECT_EQ(ind.GetNumRecordsToShow(2), CKorvexPOConfMainReport::kDefaultRows);
    // A negative percent reads back as 0.
    EXPECT_EQ(ind.GetMinPercent(3), 0.0);
    EXPECT_EQ(ind.GetMinPercentPlayed(), 0.5);
    EXPECT_EQ(ind.GetIncludeInOverallReport(0), 1);
    // A change saved reads back.
    CKorvexPOConfMainReport changed = ind;
    changed.SetNumRecordsToShow(0, 25);
    changed.SetMinPercent(1, 0.25);
    changed.SetIncludeInOverallReport(4, 0);
    ASSERT_EQ(changed.SaveSettings(), 1);
    // The fresh report gets the same sub-reports in the same order before LoadSettings, so the
    // per-index values read back line up.
    CKorvexPOConfMainReport again(1001);
    for (int i = 0; i < ind.GetNumSubReports(); ++i)
        again.AddSubReport(ind.GetKey(i), ind.IsPercentField(i), ind.GetSubReportDescription(i));
    again.LoadSettings();
    EXPECT_EQ(again.GetNumRecordsToShow(0), 25);
    EXPECT_EQ(again.GetMinPercent(1), 0.25);
    EXPECT_EQ(again.GetIncludeInOverallReport(4), 0);
    EXPECT_EQ(again.GetMinAvgValue(2), 2.5);
}

TEST_F(PrintOutsModelTest, ReportIdTests) {
    EXPECT_TRUE(model.IsInGameReportId(105));
    EXPECT_FALSE(model.IsInGameReportId(200));
    EXPECT_TRUE(model.IsPlayByPlayReportId(200));
    EXPECT_TRUE(model.IsConfTeamStatsReportId(1000));
    EXPECT_FALSE(model.IsConfTeamStatsReportId(1002));
    EXPECT_TRUE(model.ReadsTeamSums(1002));
    // None of these in-game, conference or zero ids counts as an extra report.
    for (int id : {0, 100, 1000, 1002}) EXPECT_FALSE(model.IsExtraReportId(id));
    EXPECT_EQ(model.ExportReport(1000, TTmID()), 0);  // no conference family: no report, nothing shown
    EXPECT_TRUE(ui.messages.empty());
}

// The team sums equal the same sums counted raw, for all matches and for a
// part of them; with no match selected the table is empty.
TEST_F(PrintOutsModelTest, TeamSumsEqualRawSql) {
    ASSERT_EQ(Rebuild(), 1);
    // With no saved selection every match is summed, and the 20 teams each give a row.
    const std::string all = BuildCompIdArrayString(ids.matches);
    const auto table = Table();
    EXPECT_EQ(table.size(), 20u);
    EXPECT_EQ(table, Raw(all));
    // The first seven matches only.
    const std::vector<unsigned long> some(ids.matches.begin(), ids.matches.begin() + 7);
    CKvRegistry().PoSetSelCompIdArray(some);
    ASSERT_EQ(Rebuild(), 1);
    EXPECT_EQ(Table(), Raw(BuildCompIdArrayString(some)));
    // An empty selection must leave the table empty rather than keep the previous rows.
    CKvRegistry().PoSetSelCompIdArray({});
    ASSERT_EQ(Rebuild(), 1);
    EXPECT_TRUE(Table().empty());
}

// A team none of whose matches has opponent rows keeps NULL opponent sums.
TEST_F(PrintOutsModelTest, TeamWithoutOpponentRowsHasNullOpponentSums) {
    const unsigned long match = ids.matches[10];
    // Removes the visitors' SEASON rows for one match, so the home team has no opponent rows and
    // its OPP_ sums stay NULL.
    Db().ExecuteRaw(
        Format("DELETE FROM SEASON WHERE COMPID = %lu AND PLRID IN (SELECT PLRID FROM ROSTERS WHERE TMID = "
               "(SELECT V_TMID FROM COMPETITIONS WHERE COMPID = %lu))",
               match, match));
    CKvRegistry().PoSetSelCompIdArray({match});
    ASSERT_EQ(Rebuild(), 1);
    const auto table = Table();
    const auto home = Raw(Format("%lu", match));
    ASSERT_EQ(home.size(), 1u);
    EXPECT_NE(home[0].find("null null null"), std::string::npos) << home[0];
    // The visitors, with no figures of their own (0), have their
    // opponents' over the sets the home team's entry played.
    const std::string visitor = Rows(Format(
        "SELECT V_TMID, (SELECT SUM(s.PLAYED) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE s.COMPID = %lu "
        "AND r.TMID = H_TMID AND r.NUMBER = 'TM') FROM COMPETITIONS WHERE COMPID = %lu",
        match, match))[0];
    std::vector<std::string> homeCells;
    // Splits on the space after each cell, giving 2 + 21 + 18 = 41 cells.
    for (size_t from = 0, end; (end = home[0].find(' ', from)) != std::string::npos; from = end + 1)
        homeCells.push_back(home[0].substr(from, end - from));
    ASSERT_EQ(homeCells.size(), 2 + std::size(kSums) + 18);
    std::string expected = visitor;
    for (size_t i = 0; i < std::size(kSums); ++i) expected += "0 ";
    // The home team's first 18 own sums, which follow TMID and PLAYED, become the visitors'
    // opponent sums.
    for (size_t i = 0; i < 18; ++i) expected += homeCells[2 + i] + " ";
    std::vector<std::string> want = {home[0], expected};
    // Table rows are ordered by TMID, so the visitors come first when their id is lower.
    if (Scalar(Format("SELECT V_TMID < H_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)) == 1)
        std::swap(want[0], want[1]);
    EXPECT_EQ(table, want);
}

// A value that is not a whole number (a file another program wrote) is
// summed by SQLite as before, and the sums still equal the raw ones.
TEST_F(PrintOutsModelTest, TeamSumsOfAFractionalValueEqualRawSql) {
    const unsigned long match = ids.matches[3];
    // Only period 1 rows of one match get fractional values.
    Db().ExecuteRaw(Format("UPDATE SEASON SET K = 1.5, DIG = 2.25 WHERE COMPID = %lu AND PERIODNUM = 1", match));
    ASSERT_EQ(Rebuild(), 1);
    const auto table = Table();
    // The table's whole-number columns keep a whole sum as an integer.
    auto raw = Raw(BuildCompIdArrayString(ids.matches));
    for (std::string& row : raw)
        for (size_t at; (at = row.find(".0 ")) != std::string::npos;) row.erase(at, 2);
    EXPECT_EQ(table, raw);
    // At least one sum keeps its fraction, proving fractional values were not truncated.
    EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                            [](const std::string& row) { return row.find(".5 ") != std::string::npos; }));
}

// A write that fails on the way leaves the table as it was, and the reports
// that read it do not run.
TEST_F(PrintOutsModelTest, FailedRebuildRollsBackAndSkipsTheReportsThatReadIt) {
    ASSERT_EQ(Rebuild(), 1);
    const auto before = Table();
    // The temporary trigger aborts any update of team 15's SUM_TEAM row, making the rebuild fail
    // partway.
    Db().ExecuteRaw(
        "CREATE TEMP TRIGGER fail_sums AFTER UPDATE ON SUM_TEAM WHEN NEW.TMID = 15 "
        "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    CKvRegistry().PoSetSelCompIdArray({ids.matches[0], ids.matches[1], ids.matches[14]});
    // The rebuild returns 0, keeps the earlier rows and reports the error text once.
    EXPECT_EQ(Rebuild(), 0);
    EXPECT_EQ(Table(), before);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("the disk is full"), std::string::npos);

    for (int id : {1000, 1002, 1003}) PlixRegisterSectionsReport(id);
    model.FillInAllReports();
    // After the failed rebuild only 1003 runs; the other two, which read the team sums, are
    // skipped and the result is flagged.
    const auto result = model.Run({1000, 1002, 1003});
    EXPECT_TRUE(result.sumsFailed);
    ASSERT_EQ(result.reports.size(), 1u);
    EXPECT_EQ(result.reports[0].REPORTID, 1003);
}

}  // namespace
