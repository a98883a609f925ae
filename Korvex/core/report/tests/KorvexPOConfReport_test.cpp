#include "Korvex/core/report/KorvexPOConfReport.h"

#include "Korvex/core/report/tests/ReportTestSeason.h"

namespace {

using namespace report_test;

// A conference statistics report's second base with two sub-reports: a
// count and a percentage.
class CTestConfReport : public CKorvexPOConfReport {
public:
    CTestConfReport() : CKorvexPOConfReport(1001) {
        m_mainReport.AddSubReport("Ind Kills", 0, "Kills");
        m_mainReport.AddSubReport("Ind Hitting Percentage", 1, "Hitting Percentage");
    }
    std::string GetCompIDString() const override { return "1,2"; }
    int IsLowerBetter(int) override { return lower; }
    int lower = 0;
};

class ConfReportTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        GKorvexSeasonDBClient::GetDatabase()->ExecuteRaw(
            "INSERT INTO CONFERENCES (CONFID, NAME) VALUES (4, 'North & East');"
            "INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (4, 1)");
    }
    CTestConfReport report;
};

// Without a conference chosen, or with one the season does not have, the
// report is told why and its criteria select nothing.
TEST_F(ConfReportTest, LoadsTheChosenConferenceOrSaysWhyNot) {
    std::string reason;
    EXPECT_EQ(report.LoadConferenceInfo("Test", &reason), 0);
    EXPECT_NE(reason.find("\"Selected Conference\""), std::string::npos) << reason;
    EXPECT_EQ(report.GetTeamCriterion(), " (TEAMS.TMID in (0)) ");

    CKvRegistry().PoSetSelConf(9);
    EXPECT_EQ(report.LoadConferenceInfo("Test", &reason), 0);
    EXPECT_NE(reason.find("conference 9"), std::string::npos) << reason;

    CKvRegistry().PoSetSelConf(4);
    EXPECT_EQ(report.LoadConferenceInfo("Test", &reason), 1);
    EXPECT_EQ(reason, "");
    EXPECT_EQ(report.GetConference().GetName(), "North & East");
    EXPECT_EQ(report.GetTeamCriterion(), " (TEAMS.TMID in (1)) ");
    EXPECT_EQ(report.GetMatchCriterion(), " (SEASON.COMPID in (1,2)) ");
}

// A team's games are its team player's sets over the selected matches.
TEST_F(ConfReportTest, TeamGamesFromTheTeamPlayer) {
    ASSERT_EQ(report.GetTotalGamesRecordSet("Test"), 1);
    EXPECT_EQ(report.GetGamesPlayed(1), 3);
    EXPECT_EQ(report.GetGamesPlayed(2), 0);  // no team player
}

TEST_F(ConfReportTest, MinimumsCaption) {
    CKorvexPOConfMainReport& main = report.GetMainReport();
    struct SCase {
        int sub;
        double average, percent;
        int lower;
        const char* caption;
    };
    const SCase cases[] = {
        {0, 0, 0, 0, ""},
        {0, 2.5, 0, 0, "&nbsp;(Min 2.5)"},
        {0, 0, 0.3, 0, ""},  // a count has no percentage minimum
        {1, 10, 0.25, 0, "&nbsp;(Min .25 and 10)"},
        {1, 0, 0.25, 1, "&nbsp;(Max .25)"},
    };
    for (const SCase& c : cases) {
        main.SetMinAvgValue(c.sub, c.average);
        main.SetMinPercent(c.sub, c.percent);
        report.lower = c.lower;
        std::string text = "old";
        EXPECT_EQ(report.PrintSubReportMinimums(c.sub, text, 1), *c.caption ? 1 : 0) << c.caption;
        EXPECT_EQ(text, c.caption);
    }
}

// What the settings file holds is read as numbers: rows below one show one
// (the first row and its ties), a share or a percentage above the whole counts
// as none.
TEST(ConfMainReport, RowsAndShareFromTheSettingsText) {
    const std::pair<const char*, int> rows[] = {{"5", 5}, {"0", 1}, {"-3", 1}, {"5000", 10}, {"x", 10}, {"2.5", 10}};
    for (const auto& [text, expected] : rows) EXPECT_EQ(CKorvexPOConfMainReport::ParseRows(text, 10), expected) << text;
    CKorvexPOConfMainReport main(1001);
    for (const auto& [share, expected] : {std::pair{0.333, 0.333}, {1.0, 1.0}, {50.0, 0.0}, {-1.0, 0.0}}) {
        main.SetMinPercentPlayed(share);
        EXPECT_EQ(main.GetMinPercentPlayed(), expected) << share;
    }
    main.AddSubReport("Ind Hitting Percentage", 1, "Hitting Percentage");
    main.SetMinPercent(0, 25);  // a percentage is a fraction
    EXPECT_EQ(main.GetMinPercent(0), 0.0);
}

}  // namespace
