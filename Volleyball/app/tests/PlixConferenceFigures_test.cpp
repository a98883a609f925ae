#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

// The conference reports beside the team's own pages, printed through File >
// Print Season from figures typed into the box score: a team figure shows
// the same value in both.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace conference_figures_test {

using TRow = std::vector<std::string>;
using figure_places::TypeAt;

class ConferenceFigures : public AppFixture {
protected:
    static constexpr const char* kConference = "Harbor League";
    static constexpr const char* kBlocks = "2.5";
    const TRow kBlockHeading = {"Team", "Set", "Solo", "Asst", "Total", "Avg/S"};

    // minShare: Individual Stats printed too, with that share of the team's
    // sets typed as its minimum.
    figure_places::TPages TypeHomeBlocksAndPrint(bool firstGameUnderWay = false, const std::string& minShare = "");

    void Type(CPlixViewBoxListCtrl& grid, int row, const char* stat, const std::string& text) {
        TypeAt(grid, row, grid.GetColFromStat(stat), text);
    }
    std::string Short(unsigned long team) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), "SELECT TEAMSHORT FROM TEAMS WHERE TMID = ?");
        st.Bind(1, static_cast<int64_t>(team));
        return st.Step() ? st.ColumnText(0) : std::string();
    }
    // A conference report's row of a team in its sub-report headed heading.
    static TRow ConferenceRow(const CHtmlPage& page, const TRow& heading, const std::string& team) {
        for (const SHtmlTable& t : page.Tables())
            if (!t.rows.empty() && t.rows.front() == heading)
                if (const TRow* row = t.FindRow(team)) return *row;
        ADD_FAILURE() << "no row of " << team << " in\n" << page.Text();
        return {};
    }
    // Team Statistics: a caption's value for the team and for its opponents.
    static std::pair<std::string, std::string> TeamStatistic(const CHtmlPage& page, const std::string& caption) {
        for (const SHtmlTable& t : page.Tables())
            for (const TRow& r : t.rows)
                if (r.size() == 4 && r[1] == caption) return {r[2], r[3]};
        ADD_FAILURE() << "no " << caption;
        return {};
    }
};

// A box score of a new match in the conference, with the home team's
// blocks typed (one solo, and a block of three players: an assist each)
// and nothing of the visitors, printed.
figure_places::TPages ConferenceFigures::TypeHomeBlocksAndPrint(bool firstGameUnderWay, const std::string& minShare) {
    CMainFrame& frame = Start();
    EXPECT_TRUE(figure_places::NewConference([this] { Menu(ID_CONFIG_CONFERENCES); }, kConference, "HL",
                                             {ids.homeTeam, ids.visitorTeam}));
    const unsigned long match = AddMatch(1, 1);
    EXPECT_EQ(frame.OpenCompetitionById(match), 1);
    auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
    if (!view) {
        ADD_FAILURE() << "no box score";
        return {};
    }
    frame.show();
    view->TeamTabs().ShowAllLists();
    view->HomeTabs().ShowAllLists();
    CPlixViewBoxListCtrl& home = view->HomeStats();
    Type(home, 0, "PLAYED", "1");
    Type(home, 0, "BS", "1");
    for (int row : {1, 2, 3}) Type(home, row, "BA", "1");
    if (firstGameUnderWay) {
        CPlixGameScoreListCtrl& line = view->LineScore();
        TypeAt(line, CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(1), "10");
        TypeAt(line, CKorvexLineScoreListCtrl::kVisitorRow, line.PeriodToColumn(1), "8");
    }
    std::vector<int> reports = {kReportTeamStatistics, kReportConfTeamStats, kReportConfTeamStatsVsOpponents};
    if (!minShare.empty()) reports.push_back(kReportConfIndividualStats);
    return figure_places::PrintSeason([this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, match,
                                      {ids.homeTeam, ids.visitorTeam}, reports, kConference, minShare);
}

// A team's blocks count each assist as half, so a total can end in a half:
// one solo and three assists are 2.5 blocks in Conference Team Stats, as
// Team Statistics prints them.
TEST_F(ConferenceFigures, ATeamsBlocksWithAHalfAreTheTeamStatisticsFigure) {
    const figure_places::TPages pages = TypeHomeBlocksAndPrint();
    ASSERT_EQ(kBlocks, figure_places::FiguresOf({{"BS", 1}, {"BA", 3}}).at("Blocks"));
    EXPECT_EQ(TeamStatistic(figure_places::PageOf(pages, kReportTeamStatistics, ids.homeTeam), "Total Blocks"),
              std::pair(std::string(kBlocks), std::string("0.0")));
    const TRow own =
        ConferenceRow(figure_places::PageOf(pages, kReportConfTeamStats, 0), kBlockHeading, Short(ids.homeTeam));
    ASSERT_EQ(own.size(), kBlockHeading.size());
    EXPECT_EQ((TRow{own[2], own[3], own[4]}), (TRow{"1", "3", kBlocks}));
}

// The visitors have no figures of their own in the match (the box score
// was typed for the home side alone, as the remote-stats station sends
// it): Team Stats Vs Opponents still ranks them by what their opponents
// did, as the visitors' Team Statistics shows it, over the sets the home
// team played against them.
TEST_F(ConferenceFigures, ATeamWithoutFiguresOfItsOwnIsRankedByItsOpponents) {
    const figure_places::TPages pages = TypeHomeBlocksAndPrint();
    EXPECT_EQ(TeamStatistic(figure_places::PageOf(pages, kReportTeamStatistics, ids.visitorTeam), "Total Blocks"),
              std::pair(std::string("0.0"), std::string(kBlocks)));
    const TRow own =
        ConferenceRow(figure_places::PageOf(pages, kReportConfTeamStats, 0), kBlockHeading, Short(ids.homeTeam));
    const TRow against = ConferenceRow(figure_places::PageOf(pages, kReportConfTeamStatsVsOpponents, 0), kBlockHeading,
                                       Short(ids.visitorTeam));
    ASSERT_EQ(own.size(), kBlockHeading.size());
    ASSERT_EQ(against.size(), kBlockHeading.size());
    EXPECT_EQ((TRow{against[2], against[3], against[4]}), (TRow{"1", "3", kBlocks}));
    EXPECT_EQ(against[1], own[1]);  // the sets of the match, on both sides
    EXPECT_EQ(against[5], own[5]);  // and so the same blocks per set
}

// A match being played counts the set under way among the sets played, in
// Team Statistics and in the conference team reports alike, and so they
// give one figure per set.
TEST_F(ConferenceFigures, AMatchInProgressCountsTheSetUnderWayInTheConferenceReports) {
    const figure_places::TPages pages = TypeHomeBlocksAndPrint(true);
    EXPECT_EQ(TeamStatistic(figure_places::PageOf(pages, kReportTeamStatistics, ids.homeTeam), "Blocks Per Set"),
              std::pair(std::string(kBlocks), std::string("0.0")));
    const TRow own =
        ConferenceRow(figure_places::PageOf(pages, kReportConfTeamStats, 0), kBlockHeading, Short(ids.homeTeam));
    ASSERT_EQ(own.size(), kBlockHeading.size());
    EXPECT_EQ((TRow{own[1], own[4], own[5]}), (TRow{"1", kBlocks, "2.50"}));
    const TRow against = ConferenceRow(figure_places::PageOf(pages, kReportConfTeamStatsVsOpponents, 0), kBlockHeading,
                                       Short(ids.visitorTeam));
    ASSERT_EQ(against.size(), kBlockHeading.size());
    EXPECT_EQ((TRow{against[1], against[4], against[5]}), (TRow{"1", kBlocks, "2.50"}));
}

// Individual Stats' minimum share of the team's sets counts the set under
// way of a match in progress among the team's sets, as Team Statistics
// does: at a share of 1, only the player with a set played is listed, not
// the three whose block assists came without one.
TEST_F(ConferenceFigures, AMatchInProgressCountsTheSetUnderWayForTheMinimumShare) {
    const figure_places::TPages pages = TypeHomeBlocksAndPrint(true, "1");
    const CHtmlPage page = figure_places::PageOf(pages, kReportConfIndividualStats, 0);
    const TRow heading = {"Player", "Team", "Set", "Solo", "Asst", "Total", "Avg/S"};
    const std::vector<SHtmlTable> tables = page.Tables();
    const SHtmlTable* blocks = nullptr;
    for (const SHtmlTable& t : tables)
        if (!t.rows.empty() && t.rows.front() == heading) blocks = &t;
    ASSERT_NE(blocks, nullptr) << page.Text();
    ASSERT_EQ(blocks->rows.size(), 2u) << page.Text();  // the heading and one player
    const TRow& listed = blocks->rows[1];
    EXPECT_EQ((TRow{listed[1], listed[2], listed[3], listed[4]}), (TRow{Short(ids.homeTeam), "1", "1", "0"}));
}

}  // namespace conference_figures_test
