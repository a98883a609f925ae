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
#include <filesystem>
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
#include "Volleyball/reports/PlixMatchReports.h"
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

// Each set of set scores "25-20, 18-25" (own first), in order.
std::vector<std::pair<int, int>> EachSet(const std::string& scores) {
    std::vector<std::pair<int, int>> sets;
    for (size_t from = 0; from < scores.size();) {
        size_t end = scores.find(", ", from);
        if (end == std::string::npos) end = scores.size();
        const std::string set = scores.substr(from, end - from);
        const size_t dash = set.find('-');
        sets.emplace_back(std::stoi(set.substr(0, dash)), std::stoi(set.substr(dash + 1)));
        from = end + 2;
    }
    return sets;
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
        PlixRegisterMatchReports();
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
        // A team's report by its team, a match's by its match.
        for (const REPORTINDEX& r : dlg.GetLastRun().reports)
            pages.insert_or_assign(std::pair(r.REPORTID, r.TMID ? r.TMID : r.COMPID), CHtmlPage::Load(r.FILEPATH));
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
    // The figures summed from the box scores' team totals rows, by the
    // season reports' names and the box score's headings.
    static inline const std::vector<std::pair<const char*, const char*>> kBoxCounters = {
        {"K", "K"}, {"E", "E"}, {"TA", "TA"}, {"SA", "SA"}, {"SE", "SE"}, {"DIG", "Dig"}, {"BS", "BS"}, {"BA", "BA"}};
    // Each team's sums of its box scores' team totals rows (own), and its
    // opponents' (opp); the number of box scores with figures.
    int BoxScoreSums(const TPages& pages, std::map<unsigned long, std::map<std::string, long>>& own,
                     std::map<unsigned long, std::map<std::string, long>>& opp) {
        using figure_places::TFigures;
        using figure_places::Under;
        int boxes = 0;
        for (unsigned long match : ids.matches) {
            CKorvexStatement st(Db(), "SELECT V_TMID, H_TMID FROM COMPETITIONS WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(match));
            if (!st.Step()) {
                ADD_FAILURE() << "no match " << match;
                continue;
            }
            const unsigned long sides[2] = {static_cast<unsigned long>(st.ColumnInt(0)),
                                            static_cast<unsigned long>(st.ColumnInt(1))};
            const auto tables = Page(pages, kReportBoxScore, match).Tables();
            if (Under(tables, "No", "Team Totals:", 0).empty()) {
                // A box score without team totals is that of a match with no
                // figures (not played).
                EXPECT_EQ(Scalar(Format("SELECT count(*) FROM SEASON WHERE COMPID = %lu", match)), 0) << match;
                continue;
            }
            ++boxes;
            for (size_t side = 0; side < 2; ++side) {  // the visitors' table first
                const TFigures shown = Under(tables, "No", "Team Totals:", side);
                for (const auto& [figure, heading] : kBoxCounters) {
                    const auto cell = shown.find(heading);
                    if (cell == shown.end()) {
                        ADD_FAILURE() << heading << " of match " << match;
                        continue;
                    }
                    const long n = cell->second.empty() ? 0 : std::stol(cell->second);
                    own[sides[side]][figure] += n;
                    opp[sides[1 - side]][figure] += n;
                }
            }
        }
        return boxes;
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

// The comparison's score of a match is the one Season Results shows: a
// forfeit stopped in its second set reads as its result completed for the
// forfeit's winner (3-0), not as what was played of it (1-1, the unfinished
// set given to the side ahead).
TEST_F(ReportsAgree, TheComparisonScoresEachMatchAsSeasonResultsDoes) {
    CKorvexStatement st(Db(), "SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
    st.Bind(1, static_cast<int64_t>(ids.forfeitInProgress));
    ASSERT_TRUE(st.Step());
    const unsigned long home = st.ColumnInt(0), visitor = st.ColumnInt(1);
    const TPages pages = Print({kReportSeasonResults, kReportTeamMatchByMatchComparison}, {home, visitor}, 0);
    int forfeits = 0, compared = 0;
    for (unsigned long team : {home, visitor}) {
        SCOPED_TRACE(Short(team));
        // The opponents met once, each with its Season Results row.
        std::map<std::string, std::vector<TRow>> results;
        for (const TRow& r : ResultRows(Page(pages, kReportSeasonResults, team))) results[r[4]].push_back(r);
        const std::string forfeitOpponent = Short(team == home ? visitor : home);
        ASSERT_EQ(results[forfeitOpponent].size(), 1u);
        // The comparison's rows: opponent, score, sets played, pairs.
        for (const SHtmlTable& t : Page(pages, kReportTeamMatchByMatchComparison, team).Tables())
            for (const TRow& r : t.rows) {
                if (r.size() < 17 || r[0] == "Opponent" || r[0] == "Totals") continue;
                const auto result = results.find(r[0]);
                if (result == results.end() || result->second.size() != 1) continue;
                const TRow& line = result->second[0];
                // A match with a result: won or lost.
                if (line[7].empty() && line[8].empty()) continue;
                EXPECT_EQ(r[1], line[5]) << r[0] << " " << line[9];
                forfeits += r[0] == forfeitOpponent;
                ++compared;
            }
    }
    EXPECT_EQ(forfeits, 2);
    EXPECT_GT(compared, 2);
}

// Team Statistics' tables by set count each match as Season Results shows
// it: a match won is filed under the number of sets its score counts, and
// its sets are won set by set as its set scores read. A forfeit is the
// forfeit winner's, by the sets its completed scores give (it was nobody's
// win when none of it was played, or was filed by the sets played before
// it was forfeited); a match still being played is no one's win yet.
TEST_F(ReportsAgree, TeamStatisticsTablesBySetCountTheMatchesAsSeasonResultsDoes) {
    const TPages pages = Print({kReportSeasonResults, kReportTeamStatistics}, ids.teams, 0);
    CKorvexStatement st(Db(), "SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
    st.Bind(1, static_cast<int64_t>(ids.inProgress));
    ASSERT_TRUE(st.Step());
    const unsigned long playing[2] = {static_cast<unsigned long>(st.ColumnInt(0)),
                                      static_cast<unsigned long>(st.ColumnInt(1))};
    int forfeits = 0;
    for (unsigned long team : ids.teams) {
        SCOPED_TRACE("team " + Short(team));
        // Match wins by the number of sets decided, and sets won by set
        // number (1 to 5): the team's, then its opponents'.
        int wins[2][6] = {}, sets[2][6] = {};
        for (const TRow& r : ResultRows(Page(pages, kReportSeasonResults, team))) {
            const bool won = !r[7].empty(), lost = !r[8].empty();
            if (!won && !lost) continue;  // being played, or not played
            forfeits += r[7] == "Wf" || r[8] == "Lf";
            const auto [own, other] = SetsOf(r[9]);
            EXPECT_EQ(r[5], Format("%d-%d", own, other)) << r[9];
            if (own + other >= 1 && own + other <= 5) ++wins[won ? 0 : 1][own + other];
            const std::vector<std::pair<int, int>> each = EachSet(r[9]);
            for (size_t k = 0; k < each.size() && k < 5; ++k) {
                if (each[k].first > each[k].second) ++sets[0][k + 1];
                if (each[k].second > each[k].first) ++sets[1][k + 1];
            }
        }
        const auto row = [](const int(&n)[6]) {
            TRow out;
            for (size_t k = 1; k <= 5; ++k) out.push_back(std::to_string(n[k]));
            out.push_back(std::to_string(n[1] + n[2] + n[3] + n[4] + n[5]));
            return out;
        };
        // The tables as Team Statistics prints them: the team's row, then
        // the opponents', under each heading.
        std::map<std::string, std::vector<TRow>> shown;
        std::string heading;
        for (const SHtmlTable& t : Page(pages, kReportTeamStatistics, team).Tables())
            for (const TRow& r : t.rows) {
                if (r.size() != 7) continue;
                if (r[6] == "Total")
                    heading = r[0].substr(0, r[0].find(" BY"));
                else if (!heading.empty())
                    shown[heading].push_back(TRow(r.begin() + 1, r.end()));
            }
        EXPECT_EQ(shown["MATCH WINS"], (std::vector<TRow>{row(wins[0]), row(wins[1])}));
        // The finished games of the match being played are won already.
        if (team != playing[0] && team != playing[1]) {
            EXPECT_EQ(shown["SETS WON"], (std::vector<TRow>{row(sets[0]), row(sets[1])}));
        }
    }
    EXPECT_EQ(forfeits, 4);  // two forfeits, each a win and a loss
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

// Every team's season reports against the Box Score reports of the same
// matches, all printed in one run: the season box's totals, both columns of
// Team Statistics, and the team's and its opponents' totals of Season
// Serving and Season Pass Ratings add up the team totals rows of the team's
// box scores and of its opponents', whichever way each match was entered
// (play by play, game by game, as match totals), one still being played and
// the forfeits among them.
TEST_F(ReportsAgree, TheSeasonReportsAddUpTheTeamsBoxScores) {
    using figure_places::TFigures;
    using figure_places::Under;
    const TPages pages = Print(
        {kReportBoxScore, kReportSeasonBox, kReportTeamStatistics, kReportSeasonPassRatings, kReportSeasonServing},
        ids.teams, 0);
    // The box score counts the rows of the games a player played, and this
    // season credits its team entries' reception errors in games they are
    // not marked as playing: the season reports' RE are held against each
    // other below.
    const auto& counters = kBoxCounters;
    std::map<unsigned long, std::map<std::string, long>> own, opp;
    EXPECT_GT(BoxScoreSums(pages, own, opp), 30);

    for (unsigned long team : ids.teams) {
        SCOPED_TRACE("team " + Short(team));
        auto text = [](long n) { return std::to_string(n); };
        // The season box: every counter of the team's totals.
        const TFigures box = Under(Page(pages, kReportSeasonBox, team).Tables(), "# Player", "TOTALS", 0);
        for (const auto& [figure, heading] : counters)
            EXPECT_EQ(box.count(figure) ? box.at(figure) : "(none)", text(own[team][figure]))
                << figure << " in the season box";
        // Team Statistics' team column and OPP column; Serving's and Pass
        // Ratings' team totals and opponents' totals (the page joins the
        // label's blanks into one).
        std::string re[2];
        for (size_t side = 0; side < 2; ++side) {
            auto& sums = side == 0 ? own[team] : opp[team];
            const TFigures stats = figure_places::TeamStatistics(Page(pages, kReportTeamStatistics, team), 2 + side);
            for (const auto& [figure, heading] : counters)
                EXPECT_EQ(stats.count(figure) ? stats.at(figure) : "(none)", text(sums[figure]))
                    << figure << " in column " << 2 + side << " of Team Statistics";
            const char* label = side == 0 ? "Team Totals:" : "Opp Totals:";
            const TFigures serving = Under(Page(pages, kReportSeasonServing, team).Tables(), "NO", label, 0);
            for (const char* figure : {"SA", "SE"})
                EXPECT_EQ(serving.count(figure) ? serving.at(figure) : "(none)", text(sums[figure]))
                    << figure << " of the " << label << " in Season Serving";
            const TFigures passing = Under(Page(pages, kReportSeasonPassRatings, team).Tables(), "NO", label, 0);
            re[side] = stats.count("RE") ? stats.at("RE") : "(none)";
            EXPECT_EQ(passing.count("RE") ? passing.at("RE") : "(none)", re[side])
                << "RE of the " << label << " in Season Pass Ratings";
        }
        EXPECT_EQ(box.count("RE") ? box.at("RE") : "(none)", re[0]) << "RE in the season box";
    }
}

// The same box scores against the match-by-match pages and the state
// sheet: Team and Opponent Match by Match's TOTALS, both sides of the
// Comparison's Totals, the SDHSAA sheet's Team Totals and Team Match by
// Match Serving's totals add up the team's box scores and its opponents';
// the sets played of Team Match by Match and the Comparison are the season
// box's.
TEST_F(ReportsAgree, TheMatchByMatchPagesAndTheSheetAddUpTheTeamsBoxScores) {
    using figure_places::TFigures;
    using figure_places::Under;
    const TPages pages =
        Print({kReportBoxScore, kReportTeamMatchByMatch, kReportOpponentMatchByMatch, kReportTeamMatchByMatchComparison,
               kReportStateAssociationSheet, kReportTeamMatchByMatchServing, kReportSeasonBox},
              ids.teams, 0);
    std::map<unsigned long, std::map<std::string, long>> own, opp;
    EXPECT_GT(BoxScoreSums(pages, own, opp), 30);
    const auto shown = [](const TFigures& f, const std::string& name) {
        return f.count(name) ? f.at(name) : std::string("(none)");
    };
    for (unsigned long team : ids.teams) {
        SCOPED_TRACE("team " + Short(team));
        const TFigures ownMbm = Under(Page(pages, kReportTeamMatchByMatch, team).Tables(), "Date", "TOTALS", 0);
        const TFigures oppMbm = Under(Page(pages, kReportOpponentMatchByMatch, team).Tables(), "Date", "TOTALS", 0);
        const TFigures comparison =
            Under(Page(pages, kReportTeamMatchByMatchComparison, team).Tables(), "Opponent", "Totals", 0);
        for (const auto& [figure, heading] : kBoxCounters) {
            const std::string a = std::to_string(own[team][figure]), b = std::to_string(opp[team][figure]);
            EXPECT_EQ(shown(ownMbm, figure), a) << figure << " of Team Match by Match";
            EXPECT_EQ(shown(oppMbm, figure), b) << figure << " of Opponent Match by Match";
            EXPECT_EQ(shown(comparison, figure), a + "/" + b) << figure << " of the Comparison";
        }
        // The sets played, counted from the matches' scores, are the
        // season box's (its team entry's, a match in progress by its sets
        // begun).
        const TFigures box = Under(Page(pages, kReportSeasonBox, team).Tables(), "# Player", "TOTALS", 0);
        EXPECT_EQ(shown(ownMbm, "SP"), shown(box, "SP")) << "sets played of Team Match by Match";
        EXPECT_EQ(shown(comparison, "SP"), shown(box, "SP")) << "sets played of the Comparison";
        const TFigures sheet =
            Under(Page(pages, kReportStateAssociationSheet, team).Tables(), "Athlete's Name", "Team Totals:", 0);
        for (const auto& [figure, heading] : std::vector<std::pair<const char*, const char*>>{
                 {"K", "KILLS"}, {"SA", "ACES"}, {"BS", "BLK SOLO"}, {"BA", "BLK ASST"}, {"DIG", "DIGS"}})
            EXPECT_EQ(shown(sheet, heading), std::to_string(own[team][figure])) << figure << " of the SDHSAA sheet";
        const TFigures serving =
            Under(Page(pages, kReportTeamMatchByMatchServing, team).Tables(), "Opponent", "Totals:", 0);
        for (const char* figure : {"SA", "SE"})
            EXPECT_EQ(shown(serving, figure), std::to_string(own[team][figure]))
                << figure << " of Team Match by Match Serving";
    }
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
