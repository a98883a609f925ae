// Reports printed together from the print-outs dialog, read against each
// other: a forfeited match shows one count of sets wherever it is shown
// (Season Results' score and its set scores, the one-line schedule, the
// conference standings that count it), decided for the forfeit's winner;
// and the category leaders print a hitting percentage as the season box
// prints the same player's.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"
#include "Volleyball/app/PlixDlgPrintOuts.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/conference/PlixConferenceReports.h"
#include "Volleyball/reports/season/PlixSeasonReports.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace reports_agree_test {

using TRow = std::vector<std::string>;
using figure_places::ResultRows;
using TPages = std::map<std::pair<int, unsigned long>, CHtmlPage>;

// Sets won by each side in set scores "25-20, 18-25" (own first).
std::pair<int, int> SetsOf(const std::string& scores) {
    int own = 0, other = 0;
    for (size_t from = 0; from < scores.size();) {
        size_t end = scores.find(", ", from);
        if (end == std::string::npos) end = scores.size();
        const std::string set = scores.substr(from, end - from);
        const size_t dash = set.find('-');
        const int a = std::stoi(set.substr(0, dash)), b = std::stoi(set.substr(dash + 1));
        own += a > b;
        other += b > a;
        from = end + 2;
    }
    return {own, other};
}

// "25-20, 18-25" from the other side: "20-25, 25-18".
std::string Reversed(const std::string& scores) {
    std::string out;
    for (size_t from = 0; from < scores.size();) {
        size_t end = scores.find(", ", from);
        if (end == std::string::npos) end = scores.size();
        const std::string set = scores.substr(from, end - from);
        const size_t dash = set.find('-');
        out += (out.empty() ? "" : ", ") + set.substr(dash + 1) + "-" + set.substr(0, dash);
        from = end + 2;
    }
    return out;
}

class ReportsAgree : public PlixReportSeason {
protected:
    void SetUp() override {
        QtTestApp();
        PlixReportSeason::SetUp();
        if (HasFatalFailure()) return;
        CPlixPOReportFactory::UnregisterAll();
        PlixRegisterSeasonReports();
        PlixRegisterConferenceReports();
    }
    void TearDown() override {
        CPlixPOReportFactory::UnregisterAll();
        PlixReportSeason::TearDown();
    }

    // The reports printed as a user prints them: every match and the
    // given teams ticked, the conference chosen, the reports picked, Print.
    TPages Print(const std::vector<int>& reports, const std::vector<unsigned long>& teams, unsigned long conference) {
        CPlixDlgPrintOuts dlg;
        dlg.show();
        QComboBox* seasons = dlg.GetSeasonBox();
        seasons->setCurrentIndex(seasons->findText(kSeason));
        figure_places::Tick(dlg.GetMatchList(), ids.matches);
        figure_places::Tick(dlg.GetTeamList(), teams);
        QComboBox* conferences = dlg.GetConferenceBox();
        conferences->setCurrentIndex(conferences->findData(static_cast<qulonglong>(conference)));
        for (int l = 0; l < CKorvexPrintOutsModel::eNumLists; ++l) {
            QListWidget* list = dlg.GetReportList(static_cast<CKorvexPrintOutsModel::EList>(l));
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                const QVariant id = item->data(Qt::UserRole);
                const bool want =
                    id.isValid() && std::find(reports.begin(), reports.end(), id.toInt()) != reports.end();
                if (item->isSelected() != want) figure_places::ClickItem(list, item);
            }
        }
        QTest::mouseClick(dlg.GetPrintButton(), Qt::LeftButton);
        TPages pages;
        for (const REPORTINDEX& r : dlg.GetLastRun().reports)
            pages.insert_or_assign(std::pair(r.REPORTID, r.TMID), CHtmlPage::Load(r.FILEPATH));
        EXPECT_FALSE(pages.empty()) << (Messages().empty() ? "" : Messages().back());
        return pages;
    }
    static const CHtmlPage& Page(const TPages& pages, int id, unsigned long team) {
        static const CHtmlPage none = CHtmlPage::Parse("<html><body></body></html>");
        auto it = pages.find({id, team});
        if (it != pages.end()) return it->second;
        ADD_FAILURE() << "report " << id << " of team " << team << " was not printed";
        return none;
    }
    std::string Short(unsigned long team) {
        CKorvexStatement st(Db(), "SELECT TEAMSHORT FROM TEAMS WHERE TMID = ?");
        st.Bind(1, static_cast<int64_t>(team));
        return st.Step() ? st.ColumnText(0) : std::string();
    }
    unsigned long ConferenceOf(unsigned long team) {
        CKorvexStatement st(Db(), "SELECT CONFID FROM CONFTEAMS WHERE TMID = ?");
        st.Bind(1, static_cast<int64_t>(team));
        return st.Step() ? static_cast<unsigned long>(st.ColumnInt(0)) : 0;
    }
};

TEST_F(ReportsAgree, AForfeitedMatchShowsOneCountOfSetsEverywhere) {
    const unsigned long conference =
        ConferenceOf(Scalar(Format("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = %lu", ids.forfeitInProgress)));
    ASSERT_NE(conference, 0u);
    const TPages pages = Print({kReportSeasonResults, kReportConfStandingsOneLine}, ids.teams, conference);

    // The schedule's lines by visitor and home team.
    std::map<std::pair<std::string, std::string>, TRow> lines;
    const auto schedule = Page(pages, kReportConfStandingsOneLine, 0).Tables();
    ASSERT_GE(schedule.size(), 2u);
    for (const TRow& r : schedule[1].rows)
        if (r.size() == 7 && r[0] != "Date") lines[{r[1], r[3]}] = r;

    for (unsigned long match : {ids.forfeitUnplayed, ids.forfeitInProgress}) {
        SCOPED_TRACE(Format("match %lu", match));
        CKorvexStatement st(Db(),
                            "SELECT H_TMID, V_TMID, FORFEIT, STATUS, strftime('%m/%d/%Y', DATE) "
                            "FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(match));
        ASSERT_TRUE(st.Step());
        const unsigned long home = st.ColumnInt(0), visitor = st.ColumnInt(1);
        const int forfeit = static_cast<int>(st.ColumnInt(2)), status = static_cast<int>(st.ColumnInt(3));
        const std::string date = st.ColumnText(4);
        // FORFEIT 1: the home team forfeited, the visitor wins; 2 the reverse.
        const unsigned long winner = forfeit == 1 ? visitor : home;
        std::map<unsigned long, TRow> results;
        for (unsigned long team : {home, visitor}) {
            const std::string opponent = Short(team == home ? visitor : home);
            for (const TRow& r : ResultRows(Page(pages, kReportSeasonResults, team)))
                if (r[0] == date && r[4] == opponent) results[team] = r;
            ASSERT_TRUE(results.count(team)) << "no row of the match in the Season Results of " << Short(team);
            const TRow& r = results[team];
            // Won by the forfeit's winner, marked as a forfeit.
            EXPECT_EQ(r[7], team == winner ? "Wf" : "");
            EXPECT_EQ(r[8], team == winner ? "" : "Lf");
            // The score counts the sets the set scores show.
            const auto [own, other] = SetsOf(r[9]);
            EXPECT_EQ(r[5], Format("%d-%d", own, other)) << r[9];
            EXPECT_EQ(own > other, team == winner) << r[9];
        }
        // Not played: the winner takes the sets it needs (three of five) by
        // the non-deciding game's points (25 in this season) to 0.
        if (status == 2) {
            EXPECT_EQ(results[winner][9], "25-0, 25-0, 25-0");
        }
        // Both sides tell the same match.
        EXPECT_EQ(results[home][9], Reversed(results[visitor][9]));
        // The one-line schedule: the visitor's score and sets first.
        const auto line = lines.find({Short(visitor), Short(home)});
        ASSERT_NE(line, lines.end());
        EXPECT_EQ(line->second[4], results[visitor][5]);
        EXPECT_EQ(line->second[5], results[visitor][9]);
    }

    // The standings count what Season Results shows of every match with a
    // result: each conference team's matches and sets won and lost, over
    // all the selected matches.
    const auto standings = schedule[0].rows;
    int teams = 0;
    for (unsigned long team : ids.teams) {
        if (ConferenceOf(team) != conference) continue;
        const TRow* row = schedule[0].FindRow(Short(team));
        ASSERT_NE(row, nullptr) << Short(team);
        ASSERT_GE(row->size(), 11u);
        int won = 0, lost = 0, setsWon = 0, setsLost = 0;
        for (const TRow& r : ResultRows(Page(pages, kReportSeasonResults, team))) {
            if (r[7].empty() && r[8].empty()) continue;
            won += !r[7].empty();
            lost += !r[8].empty();
            const size_t dash = r[5].find('-');
            setsWon += std::stoi(r[5].substr(0, dash));
            setsLost += std::stoi(r[5].substr(dash + 1));
        }
        // Overall: matches won, lost, sets won, lost after the spacer.
        EXPECT_EQ((TRow{(*row)[7], (*row)[8], (*row)[9], (*row)[10]}),
                  (TRow{std::to_string(won), std::to_string(lost), std::to_string(setsWon), std::to_string(setsLost)}))
            << Short(team);
        ++teams;
    }
    EXPECT_GT(teams, 0);
}

// The hitting percentage of the leaders' Attack section, player by player,
// as the season box prints it: three decimals without the leading 0.
TEST_F(ReportsAgree, TheLeadersPrintAHittingPercentageAsTheSeasonBoxDoes) {
    const unsigned long team = ids.teams.front();
    const TPages pages = Print({kReportSeasonBox, kReportCategoryLeaders}, {team}, 0);
    // The season box: each player ("16 Nora Patel") and the hitting
    // percentage under its "Pct", beside "TA".
    std::map<std::string, std::string> boxPct;
    for (const SHtmlTable& t : Page(pages, kReportSeasonBox, team).Tables()) {
        const TRow* heading = nullptr;
        for (const TRow& r : t.rows) {
            if (std::find(r.begin(), r.end(), "Pct") != r.end() && std::find(r.begin(), r.end(), "TA") != r.end())
                heading = &r;
            else if (heading && r.size() == heading->size())
                for (size_t c = 0; c < r.size(); ++c)
                    if ((*heading)[c] == "Pct") boxPct.emplace(r[0], r[c]);
        }
    }
    ASSERT_FALSE(boxPct.empty());
    // The leaders' Attack section: number, name, sets, K, K/SET, E, Att, %.
    int compared = 0, fractions = 0;
    for (const SHtmlTable& t : Page(pages, kReportCategoryLeaders, team).Tables()) {
        bool attack = false;  // the rows under the Attack heading, up to the next pair of sections
        for (const TRow& r : t.rows) {
            if (!r.empty() && (r[0] == "Attack" || r[0] == "Sets")) attack = r[0] == "Attack";
            const std::string player = attack && r.size() >= 8 ? r[0] + " " + r[1] : std::string();
            if (!boxPct.count(player)) continue;
            EXPECT_EQ(r[7], boxPct[player]) << player;
            fractions += r[7].rfind(".", 0) == 0;
            ++compared;
        }
    }
    EXPECT_GT(compared, 5);
    EXPECT_GT(fractions, 0);
}

// Points below 1 typed into the season's rules file by hand (the Rules
// dialog takes 1 to 255) are read as the key left out: the match not played
// is completed by the default 30 points, where 0 printed no set at all and
// a negative number four thousand million points.
TEST_F(ReportsAgree, PointsBelowOneInTheRulesFileCompleteAForfeitByTheDefaults) {
    const unsigned long match = ids.forfeitUnplayed;
    CKorvexStatement st(
        Db(), "SELECT H_TMID, V_TMID, FORFEIT, strftime('%m/%d/%Y', DATE) FROM COMPETITIONS WHERE COMPID = ?");
    st.Bind(1, static_cast<int64_t>(match));
    ASSERT_TRUE(st.Step());
    const unsigned long home = st.ColumnInt(0), visitor = st.ColumnInt(1);
    const unsigned long winner = st.ColumnInt(2) == 1 ? visitor : home, loser = winner == home ? visitor : home;
    const std::string date = st.ColumnText(3);
    const std::string rules = GKorvexNameGenerator::GetSeasonPath(kSeason) + "/Rules.ini";
    for (const char* points : {"-25", "0"}) {
        SCOPED_TRACE(points);
        ASSERT_TRUE(CKorvexIniFile::WriteString(rules, "Rules", "PtsInNonDecingGame", points));
        const TPages pages = Print({kReportSeasonResults}, {winner}, 0);
        std::string sets;
        for (const TRow& r : ResultRows(Page(pages, kReportSeasonResults, winner)))
            if (r[0] == date && r[4] == Short(loser)) sets = r[9];
        EXPECT_EQ(sets, "30-0, 30-0, 30-0");
    }
}

}  // namespace reports_agree_test
