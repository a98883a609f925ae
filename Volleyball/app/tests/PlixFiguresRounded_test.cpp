#include "AppFixture.h"
// AppFixture first: it brings the model headers before Qt's.

// A figure whose value ends in a half of its last printed digit, typed into
// the box score of a match and printed through File > Print Season: every
// place that prints it rounds the half up, as a scorer does by hand and as
// the NCAA's figures are published. The truth is worked out here in whole
// numbers from the counts typed.

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "Platform/Format.h"
#include "Volleyball/app/PlixGameScoreListCtrl.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace figures_rounded_test {

using TRow = std::vector<std::string>;
using figure_places::Rounded;
using figure_places::TypeAt;

// Without the leading 0 of a fraction, as the reports print it (".063").
std::string Cut(std::string t) {
    if (t.compare(0, 2, "0.") == 0) t.erase(0, 1);
    return t;
}

std::string Trimmed(const std::string& t) {
    const size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

class FiguresRounded : public AppFixture {
protected:
    static constexpr const char* kConference = "Harbor League";
    // The home team's counts, all typed for one player, and the four sets
    // of the match: 2 / 32 is a hitting percentage of .0625, and 9 kills, 17
    // digs, 1 ace and a block assist over 4 sets are 2.25, 4.25, 0.25 and
    // 0.125 a set.
    static constexpr long kK = 9, kE = 7, kOA = 16, kDig = 17, kSA = 1, kBA = 1, kSets = 4;

    std::string Short(unsigned long team) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), "SELECT TEAMSHORT FROM TEAMS WHERE TMID = ?");
        st.Bind(1, static_cast<int64_t>(team));
        return st.Step() ? st.ColumnText(0) : std::string();
    }
    // The cell under heading of the team's row in the conference report's
    // sub-report whose heading row holds heading.
    static std::string ConferenceCell(const CHtmlPage& page, const std::string& heading, const std::string& beside,
                                      const std::string& team) {
        for (const SHtmlTable& t : page.Tables()) {
            if (t.rows.empty()) continue;
            const TRow& head = t.rows.front();
            const auto at = std::find(head.begin(), head.end(), heading);
            if (at == head.end() || std::find(head.begin(), head.end(), beside) == head.end()) continue;
            if (const TRow* row = t.FindRow(team))
                if (row->size() == head.size()) return (*row)[static_cast<size_t>(at - head.begin())];
        }
        ADD_FAILURE() << "no " << heading << " beside " << beside << " of " << team << " in\n" << page.Text();
        return {};
    }
    static std::string Either(const figure_places::TFigures& f, const char* sets, const char* games) {
        if (f.count(sets)) return Trimmed(f.at(sets));
        if (f.count(games)) return Trimmed(f.at(games));
        ADD_FAILURE() << "neither " << sets << " nor " << games;
        return {};
    }
};

TEST_F(FiguresRounded, AFigureEndingInAHalfIsRoundedUpWhereverItIsPrinted) {
    CMainFrame& frame = Start();
    ASSERT_TRUE(figure_places::NewConference([this] { Menu(ID_CONFIG_CONFERENCES); }, kConference, "HL",
                                             {ids.homeTeam, ids.visitorTeam}));
    // A match made for five games, entered by box score.
    const unsigned long match = AddMatch(1, 1);
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                     "UPDATE COMPETITIONS SET NUMPERIODS = 5 WHERE COMPID = " + std::to_string(match))
        .Run();
    ASSERT_EQ(frame.OpenCompetitionById(match), 1);
    auto* view = dynamic_cast<CPlixViewBox*>(frame.GetView());
    ASSERT_NE(view, nullptr);
    frame.show();
    QApplication::setActiveWindow(&frame);
    view->TeamTabs().ShowAllLists();
    view->HomeTabs().ShowAllLists();
    CPlixViewBoxListCtrl& home = view->HomeStats();
    auto type = [&](const char* stat, long n) { TypeAt(home, 0, home.GetColFromStat(stat), std::to_string(n)); };
    type("PLAYED", 1);
    type("K", kK);
    type("E", kE);
    type("TotAttacks", kK + kE + kOA);  // the grid takes the total attempts
    type("DIG", kDig);
    type("SA", kSA);
    type("BA", kBA);
    // The screen's own hitting percentage of the player.
    EXPECT_EQ(Trimmed(home.GetItemText(0, home.GetColFromStat("AttacksPct"))), Rounded(kK - kE, kK + kE + kOA, 3));
    // Won 3-1; Match Finished leaves it the four games with a score.
    CPlixGameScoreListCtrl& line = view->LineScore();
    const char* scores[4][2] = {{"25", "20"}, {"20", "25"}, {"25", "18"}, {"25", "22"}};
    for (int game = 1; game <= kSets; ++game) {
        TypeAt(line, CKorvexLineScoreListCtrl::kHomeRow, line.PeriodToColumn(game), scores[game - 1][0]);
        TypeAt(line, CKorvexLineScoreListCtrl::kVisitorRow, line.PeriodToColumn(game), scores[game - 1][1]);
    }
    Menu(ID_GAME_MATCH_FINISHED);
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompFinished());

    const figure_places::TPages pages = figure_places::PrintSeason(
        [this] { Menu(ID_FILE_PRINT_SEASON); }, kSeason, match, {ids.homeTeam, ids.visitorTeam},
        {kReportBoxScore, kReportSeasonBoxDetailed, kReportTeamStatistics, kReportConfTeamStats}, kConference);

    const std::string pct = Cut(Rounded(kK - kE, kK + kE + kOA, 3));  // .063
    ASSERT_EQ(pct, ".063");
    // Team Statistics, the home team's column and the visitors' OPP column.
    for (const auto& [team, teamColumn] : {std::pair{ids.homeTeam, size_t{2}}, std::pair{ids.visitorTeam, size_t{3}}}) {
        SCOPED_TRACE("Team Statistics of " + Short(team));
        const size_t column = teamColumn;  // a lambda may not capture a structured binding
        const CHtmlPage page = figure_places::PageOf(pages, kReportTeamStatistics, team);
        // The first row of a caption: "Errors" of the attack before the others.
        const auto shown = [&](const char* caption) {
            for (const SHtmlTable& t : page.Tables())
                for (const TRow& r : t.rows)
                    if (r.size() == 4 && r[1] == caption) return r[column];
            return std::string("(none)");
        };
        EXPECT_EQ(shown("Attack Pct"), pct);
        EXPECT_EQ(shown("Kills/Set") + shown("Kills/Game"), Rounded(kK, kSets, 1) + "(none)");  // 2.3
        EXPECT_EQ(shown("Digs/Set") + shown("Digs/Game"), Rounded(kDig, kSets, 1) + "(none)");  // 4.3
        EXPECT_EQ(shown("Aces/Set") + shown("Aces/Game"), Rounded(kSA, kSets, 1) + "(none)");   // 0.3
    }
    // The detailed season box's totals: per team set, blocks counting an
    // assist as half (0.125 a set).
    const figure_places::TFigures box = figure_places::Under(
        figure_places::PageOf(pages, kReportSeasonBoxDetailed, ids.homeTeam).Tables(), "# Player", "TOTALS", 0);
    EXPECT_EQ(Trimmed(box.count("Pct") ? box.at("Pct") : ""), pct);
    EXPECT_EQ(Either(box, "K/SET", "K/GM"), Rounded(kK, kSets, 2));
    EXPECT_EQ(Either(box, "D/SET", "D/GM"), Rounded(kDig, kSets, 2));
    EXPECT_EQ(Either(box, "B/SET", "B/GM"), Cut(Rounded(kBA, 2 * kSets, 2)));  // .13
    // The box score's team totals (the home team's table second).
    const figure_places::TFigures totals =
        figure_places::Under(figure_places::PageOf(pages, kReportBoxScore, match).Tables(), "No", "Team Totals:", 1);
    EXPECT_EQ(Trimmed(totals.count("Pct") ? totals.at("Pct") : ""), pct);
    // Conference Team Stats: the hitting percentage and blocks a set.
    const CHtmlPage conference = figure_places::PageOf(pages, kReportConfTeamStats, 0);
    EXPECT_EQ(ConferenceCell(conference, "Pct", "Errs", Short(ids.homeTeam)), pct);
    EXPECT_EQ(ConferenceCell(conference, "Avg/S", "Asst", Short(ids.homeTeam)), Rounded(kBA, 2 * kSets, 2));
}

}  // namespace figures_rounded_test
