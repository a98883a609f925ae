/*
 * Exercises the base print-out behind the volleyball reports, partly through the test kit's
 * sections report registered under 304. Plain helpers come first: single-character text and
 * set-score pairing. The database fixture then checks set scores from both sides of each match,
 * forfeit completion, and sets played. It also checks the game-filter caption, the message when
 * the base step fails, the team record blocks, the players' totals row, and markup in names as a
 * browser renders it. The last tests cover output under a decimal-comma locale and a failed export
 * leaving neither file nor index row. Teardown clears the static registry and the query-breaking
 * switch, so no test inherits either.
 */
#include "Volleyball/reports/PlixPrintOut.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/report/KorvexPOReportIndex.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/testkit/AtomicFileFault.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/testkit/PlixPOSectionsReport.h"
#include "Volleyball/reports/testkit/PlixReportSeason.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSections = 304;  // the id the framework's report is registered under here

TEST(PlixPrintOutText, SingleCharacterIsTheWholeText) {
    EXPECT_TRUE(IsSingleCharacter("h", 'h'));
    // Only the exact one-character string matches; case, emptiness, repetition and leading spaces
    // all fail.
    for (const char* text : {"H", "", "hh", "a", " h"}) EXPECT_FALSE(IsSingleCharacter(text, 'h')) << text;
}

// Scores pair set by set up to the shorter list, and a 0-0 pair is dropped without leaving a
// separator. {0,25,25} against {0,20,21} gives "25-20, 25-21", and two empty lists give "".
TEST(PlixPrintOutText, SetScoresPairUpToTheShorterListWithoutNoughtNought) {
    struct {
        TPlixGameScores own, other;
        const char* text;
    } cases[] = {
        {{25, 22, 15, 0, 0}, {20, 25, 10, 0, 0}, "25-20, 22-25, 15-10"},
        {{20, 25, 10}, {25, 22, 15}, "20-25, 25-22, 10-15"},
        {{25, 25, 25, 9}, {20, 20, 20}, "25-20, 25-20, 25-20"},  // game 4 of one side only
        {{0, 25, 25}, {0, 20, 21}, "25-20, 25-21"},              // no leading separator
        {{}, {}, ""},
    };
    // FormatSetScores is static, so no report or database is involved.
    for (const auto& c : cases) EXPECT_EQ(CPlixPrintOut::FormatSetScores(c.own, c.other), c.text);
}

class PrintOutTest : public PlixReportSeason {
protected:
    void SetUp() override {
        PlixReportSeason::SetUp();
        // Every test here can have the sections report made by id through the factory.
        PlixRegisterSectionsReport(kSections);
    }
    void TearDown() override {
        CPlixPOReportFactory::UnregisterAll();
        // FailedReportsLeaveNoFileAndNoIndexRow sets this switch; reset here so later tests'
        // exports get a working query.
        CPlixPOSectionsReport::s_breakQuery = false;
        PlixReportSeason::TearDown();
    }
    // The set scores of a match from a team's side, read raw.
    std::string RawScores(unsigned long match, unsigned long team) {
        // For each set, this team's score and then the other team's, in set order.
        CKorvexStatement st(Db(),
                            "SELECT a.SCORE, b.SCORE FROM PERIODS a JOIN PERIODS b ON b.COMPID = a.COMPID AND "
                            "b.PERIODNUM = a.PERIODNUM AND b.TMID <> a.TMID WHERE a.COMPID = ? AND a.TMID = ? "
                            "ORDER BY a.PERIODNUM");
        st.Bind(1, static_cast<int64_t>(match)).Bind(2, static_cast<int64_t>(team));
        std::string out;
        while (st.Step())
            out += (out.empty() ? "" : ", ") + Format("%lld-%lld", static_cast<long long>(st.ColumnInt(0)),
                                                      static_cast<long long>(st.ColumnInt(1)));
        return out;
    }
    // Report 304 writes one page per team, steam_<team>.html, in the output folder.
    std::string Page(unsigned long team) { return InFolder(Format("steam_%lu.html", team)); }
    int Export(unsigned long team) {
        CPlixPrintOutsModel model;
        // Exports by id through the print-outs model and returns its 1 or 0.
        return model.ExportReport(kSections, TTmID(team));
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

class CExposed : public CPlixPrintOut {
public:
    // Opens the base class under id 304. The flag decides whether the period-select filter is
    // honoured, which CaptionOfTheGameFilter varies.
    explicit CExposed(bool periods = false) : CPlixPrintOut(304), m_periods(periods) {}
    bool CanHandlePeriodSelectFilter() const override { return m_periods; }
    bool m_periods;
};

TEST_F(PrintOutTest, SetScoresOfEveryMatchFromBothSides) {
    CExposed report;
    // An export with an empty team id runs first, and the score getters are then read from the
    // same report.
    ASSERT_EQ(report.ExportFile(0, TTmID()), 1);
    for (unsigned long match : ids.matches) {
        // Forfeits are skipped because their strings are completed rather than raw; the next test
        // covers them.
        if (match == ids.forfeitUnplayed || match == ids.forfeitInProgress) continue;
        CKorvexStatement st(Db(), "SELECT H_TMID, V_TMID FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(match));
        ASSERT_TRUE(st.Step());
        for (int side = 0; side < 2; ++side) {
            TTmID team(static_cast<unsigned long>(st.ColumnInt(side)));
            TCompID comp(match);
            EXPECT_EQ(report.GetSetScoresString(team, comp), RawScores(match, team.GetValue())) << match;
        }
    }
}

// A forfeit's scores are completed for its winner, whichever side asks.
TEST_F(PrintOutTest, ForfeitScoresAreCompletedForTheWinner) {
    CExposed report;
    ASSERT_EQ(report.ExportFile(0, TTmID()), 1);
    CPlixCompRec unplayed, inProgress;
    unplayed.SetAutoNumber(ids.forfeitUnplayed);
    inProgress.SetAutoNumber(ids.forfeitInProgress);
    ASSERT_TRUE(unplayed.GetRecord() && inProgress.GetRecord());
    ASSERT_EQ(unplayed.FORFEIT, 1);  // the home team forfeited
    TCompID a(ids.forfeitUnplayed), b(ids.forfeitInProgress);
    TTmID home(unplayed.H_TMID), visitor(unplayed.V_TMID);
    EXPECT_EQ(report.GetSetScoresString(home, a), "0-25, 0-25, 0-25");
    EXPECT_EQ(report.GetSetScoresString(visitor, a), "25-0, 25-0, 25-0");
    // The visitor forfeited during game 2 (10-14): the finished game 1
    // stays, game 2 is finished for the home team and game 3 is its too,
    // for the three games a match needs.
    ASSERT_EQ(inProgress.FORFEIT, 2);
    TTmID h2(inProgress.H_TMID), v2(inProgress.V_TMID);
    const std::string first = RawScores(ids.forfeitInProgress, h2.GetValue()).substr(0, 5);
    // Game 1 stays as played, game 2 at 10-14 becomes 25-14, and game 3 is 25-0 for the home team.
    // So a first game of 25-20 gives "25-20, 25-14, 25-0".
    EXPECT_EQ(report.GetSetScoresString(h2, b), first + ", 25-14, 25-0");
    // The visitor's string swaps each pair. The offsets 0 and 3 take the two first-game scores,
    // which works only while both have two digits.
    EXPECT_EQ(report.GetSetScoresString(v2, b), first.substr(3, 2) + "-" + first.substr(0, 2) + ", 14-25, 0-25");
    // A match id naming nothing changes nothing.
    TPlixGameScores x = {3}, y = {5};
    // A numeric id that names no match and a non-numeric id both return 0 and leave the score
    // lists as given.
    EXPECT_EQ(AdjustForfeitScores("99999", x, y), 0);
    EXPECT_EQ(AdjustForfeitScores("x", x, y), 0);
    EXPECT_EQ(x, TPlixGameScores{3});
}

TEST_F(PrintOutTest, SetsPlayedAreTheTeamPlayersPlayed) {
    CExposed report;
    ASSERT_EQ(report.ExportFile(0, TTmID(ids.teams[0])), 1);
    for (unsigned long team : {ids.teams[0], ids.teams[7], ids.teams[19]}) {
        // A team's sets played are the PLAYED sum of its 'TM' row, not of its players' rows.
        const int64_t raw =
            Scalar(Format("SELECT COALESCE(SUM(s.PLAYED), 0) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID "
                          "WHERE r.TMID = %lu AND r.NUMBER = 'TM'",
                          team));
        EXPECT_GT(raw, 0);
        EXPECT_EQ(report.GetSetsPlayed(TTmID(team)), raw) << team;
    }
    // An unknown team gives 0.
    EXPECT_EQ(report.GetSetsPlayed(TTmID(9999)), 0);
    // LoadTeamSetsPlayed and the no-argument getter both give the figure for the exported team,
    // here teams[0].
    EXPECT_EQ(report.LoadTeamSetsPlayed(), report.GetSetsPlayed(TTmID(ids.teams[0])));
    EXPECT_EQ(report.GetSetsPlayed(), report.LoadTeamSetsPlayed());
}

TEST_F(PrintOutTest, CaptionOfTheGameFilter) {
    struct {
        const char* filter;
        bool honours;
        const char* caption;
    } cases[] = {{"PERIODNUM in (2,4)", true, " - Game(s) 2,4"},
                 {" ", true, " "},
                 {"", true, ""},
                 {"PERIODNUM in (2,4)", false, ""},
                 {"PERIODNUM in (1); DROP TABLE SEASON", true, ""}};
    // The caption lists the numbers of a "PERIODNUM in (...)" filter as " - Game(s) 2,4". A blank
    // filter passes through as given and an empty one gives nothing. A report that does not honour
    // the filter, or a filter with text after the list, also gives nothing.
    for (const auto& c : cases) {
        // The filter comes from the registry, so each case writes it before the report is built.
        CKvRegistry().PoSetPeriodSelect(c.filter);
        CExposed report(c.honours);
        EXPECT_EQ(report.GetPeriodFilterCaption(), c.caption) << c.filter;
    }
}

// A report that sets no prefix of its own is named by its title in the
// catalogue; only a report the catalogue does not know is unknown.
TEST_F(PrintOutTest, FailedBaseStepShowsThePrefixAndTheReason) {
    const struct {
        int id;
        const char* prefix;
    } cases[] = {
        {304, "Unable To Create Team Statistics Report:"},
        {99999, "Unknown Report Type!"},
    };
    // A season that does not exist makes the base step fail for both reports. Each then shows its
    // prefix, the generator error, and a reason naming "Selected Season".
    CKvRegistry().PoSetSelSeason("Nowhere");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Messages are cleared for each case, so the single-message check counts only this
        // report's.
        ui.messages.clear();
        CPlixPrintOut report(c.id);
        EXPECT_EQ(report.ExportFile(0, TTmID()), 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text.rfind(std::string(c.prefix) + "\nError Creating Report Generator!\n", 0), 0u)
            << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find("\"Selected Season\""), std::string::npos);
        EXPECT_EQ(ui.messages[0].type, MB_OK | MB_ICONERROR);
    }
}

// The record block counts every selected match of the team by its site and
// result; the layouts have 14, 22 and 12 cells.
TEST_F(PrintOutTest, TeamRecordBlocksCountEverySelectedMatch) {
    const unsigned long team = ids.teams[0];
    ASSERT_EQ(Export(team), 1) << (Messages().empty() ? "" : Messages()[0]);
    ASSERT_TRUE(ParsesCleanly(Page(team)));
    // The figures, counted raw: W and L by site (home, away, neutral),
    // over all matches and over conference matches.
    int wins[2][3] = {}, losses[2][3] = {};
    // Every match of the team with its set wins and losses, used to recount the records the page
    // should print.
    CKorvexStatement st(Db(),
                        "SELECT c.COMPID, c.H_TMID, c.LOCATION, c.COMPTYPEID, c.FORFEIT, "
                        "(SELECT COUNT(*) FROM PERIODS a JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = "
                        "a.PERIODNUM AND b.TMID <> a.TMID WHERE a.COMPID = c.COMPID AND a.TMID = ?1 AND a.SCORE > "
                        "b.SCORE), "
                        "(SELECT COUNT(*) FROM PERIODS a JOIN PERIODS b ON b.COMPID = a.COMPID AND b.PERIODNUM = "
                        "a.PERIODNUM AND b.TMID <> a.TMID WHERE a.COMPID = c.COMPID AND a.TMID = ?1 AND a.SCORE < "
                        "b.SCORE) FROM COMPETITIONS c WHERE c.H_TMID = ?1 OR c.V_TMID = ?1");
    st.Bind(1, static_cast<int64_t>(team));
    int matches = 0;
    while (st.Step()) {
        ++matches;
        const bool home = static_cast<unsigned long>(st.ColumnInt(1)) == team;
        const int site = st.ColumnText(2) == "N" ? 2 : (home ? 0 : 1);
        const int forfeit = static_cast<int>(st.ColumnInt(4));
        const int64_t own = st.ColumnInt(5), other = st.ColumnInt(6);
        // A forfeit decides by its code: 2, the visitor forfeiting, gives the home team the win,
        // and 1 gives the visitor the win. Otherwise more set wins decide, and an even count is
        // left out of both records.
        const int won = forfeit ? ((forfeit == 2) == home ? 1 : -1) : (own > other ? 1 : (own < other ? -1 : 0));
        if (won == 0) continue;
        // COMPTYPEID 3 adds to the conference row as well as the overall row. Site "N" counts as
        // neutral whichever side is home.
        for (int conf = 0; conf < (st.ColumnInt(3) == 3 ? 2 : 1); ++conf) (won > 0 ? wins : losses)[conf][site] += 1;
    }
    ASSERT_GT(matches, 2);
    auto fig = [](int w, int l) { return Format("(%d-%d)", w, l); };
    const std::string overall = fig(wins[0][0] + wins[0][1] + wins[0][2], losses[0][0] + losses[0][1] + losses[0][2]);
    const std::string conference =
        fig(wins[1][0] + wins[1][1] + wins[1][2], losses[1][0] + losses[1][1] + losses[1][2]);
    const std::string home = fig(wins[0][0], losses[0][0]), away = fig(wins[0][1], losses[0][1]),
                      neutral = fig(wins[0][2], losses[0][2]);

    // Tables 0 and 1 are matches and players. Layouts 1 and 2 each have an outer and an inner
    // table, so their figure rows are in tables 3 and 5.
    const auto tables = CHtmlPage::Load(Page(team)).Tables();
    // The page: matches, players, then the blocks: layout 1 (outer, inner),
    // layout 2 (outer, inner), layout 4.
    ASSERT_EQ(tables.size(), 7u);
    const auto& one = tables[3].rows;
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (std::vector<std::string>{"Overall Record", overall, "", "Conference", conference, "", "Home",
                                                home, "", "Away", away, "", "Neutral", neutral}));
    const auto& two = tables[5].rows;
    ASSERT_EQ(two.size(), 2u);
    // Layout 2 spreads its 22 cells over two rows, and its second row holds the figures between
    // spacer cells.
    EXPECT_EQ(two[0].size() + two[1].size(), 22u);
    EXPECT_EQ(two[1], (std::vector<std::string>{"", "", overall, "", conference, "", home, "", away, "", neutral}));
    const auto& four = tables[6].rows;
    // Row 0 belongs to the break before the block; rows 4 and 5 are not checked.
    ASSERT_EQ(four.size(), 7u);  // the break's row, then six
    EXPECT_EQ(four[1], (std::vector<std::string>{"Record:", "W-L"}));
    EXPECT_EQ(four[2], (std::vector<std::string>{"Overall:", overall}));
    EXPECT_EQ(four[3], (std::vector<std::string>{"Conference:", conference}));
    EXPECT_EQ(four[6], (std::vector<std::string>{"Neutral:", neutral}));
}

// The totals row of the players' table shows the team's sets played, and the
// players' sums are the raw ones.
TEST_F(PrintOutTest, PlayersTableOverTheInnerQueryTotalsTheSeason) {
    const unsigned long team = ids.teams[3];
    ASSERT_EQ(Export(team), 1);
    // Table 1 is the players' table, and its last row holds the totals.
    const auto players = CHtmlPage::Load(Page(team)).Tables().at(1).rows;
    const auto& totals = players.back();
    // Sets come from the team player's row, but kills are summed over every other player, so the
    // totals row draws on both.
    const int64_t sets = Scalar(Format(
        "SELECT SUM(s.PLAYED) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu AND r.NUMBER = 'TM'",
        team));
    const int64_t kills = Scalar(Format(
        "SELECT SUM(s.K) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = %lu AND r.NUMBER <> 'TM'",
        team));
    // The totals row has five cells, of which three are checked, while the heading row has six.
    ASSERT_EQ(totals.size(), 5u);
    EXPECT_EQ(totals[0], "Totals:");
    EXPECT_EQ(totals[1], Format("%lld", static_cast<long long>(sets)));
    EXPECT_EQ(totals[2], Format("%lld", static_cast<long long>(kills)));
    EXPECT_EQ(players[0], (std::vector<std::string>{"#", "Name", "SP", "K", "TA", "PCT"}));
}

// The team whose name is markup reads as text in the browser's DOM, without
// a script element; the pages' tables are the browser's.
TEST_F(PrintOutTest, MarkupInNamesStaysTextInChromium) {
    // Skips rather than fails where headless Chromium cannot start.
    if (!CChromium::Available())
        GTEST_SKIP()
            << "headless Chromium cannot run here (not installed by scripts/setup --test, or no network namespace)";
    ASSERT_EQ(Export(ids.markupTeam), 1);
    // A second team whose name carries a b element, beside the team whose name carries a script
    // element.
    ASSERT_EQ(Export(ids.teams[5]), 1);  // "<b>Bold</b> City"
    CKorvexPOReportIndex index;
    index.SetPOFactory(std::make_unique<CPlixPOReportFactory>());
    index.SetSeason(kSeason);
    // The index page is exported too, so its tables go through the same comparison with the
    // browser as the team pages.
    ASSERT_EQ(index.ExportOtherIndex(), 1);
    const std::vector<std::string> pages = {Page(ids.markupTeam), Page(ids.teams[5]),
                                            InFolder(CKorvexPOReportIndex::kIndexFile)};
    for (const auto& p : pages) ASSERT_TRUE(ParsesCleanly(p));
    const auto doms = CChromium::DumpBodies(pages);
    EXPECT_TRUE(SameTablesAsChromium(pages, doms));
    const CHtmlPage dom = CHtmlPage::Parse(doms[0]);
    // With no script element and no extra b element in the browser's DOM, the names were written
    // as text. The name's characters, quotes and ampersand included, appear as typed in the
    // rendered text.
    EXPECT_EQ(dom.Count("script"), 0);
    EXPECT_EQ(dom.Count("b") - CHtmlPage::Load(pages[0]).Count("b"), 0);
    EXPECT_NE(dom.Text().find("<script>alert(1)</script> & \"Co\""), std::string::npos);
}

TEST_F(PrintOutTest, PageIsTheSameUnderADecimalCommaLocale) {
    ASSERT_EQ(Export(ids.teams[1]), 1);
    const std::string c = Read(Page(ids.teams[1]));
    // setlocale returns storage that a later call may overwrite, so the current name is copied
    // into a string before switching.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // The locale is restored before asserting, so a failed export cannot leave later tests under
    // de_DE.
    const int ok = Export(ids.teams[1]);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(Read(Page(ids.teams[1])), c);
    // A percentage cell starts with a point, so under de_DE the byte-equal page shows that numbers
    // keep the point.
    EXPECT_NE(c.find("text-align:right;vertical-align:top;white-space:nowrap\">."),
              std::string::npos);  // a percentage, .NNN
}

// A report that fails on its way leaves no file and no index row.
TEST_F(PrintOutTest, FailedReportsLeaveNoFileAndNoIndexRow) {
    const unsigned long team = ids.teams[2];
    {
        // While the scope lives, atomic file writes fail, so this export fails on writing its
        // page. Its message names the page followed by the reason.
        CAtomicFileFaultScope full({2000});
        EXPECT_EQ(Export(team), 0);
    }
    // The second failure comes from the sections report's query, reported as NO_SUCH_COLUMN under
    // the report's prefix.
    CPlixPOSectionsReport::s_breakQuery = true;
    EXPECT_EQ(Export(team), 0);
    // After both failures neither the page nor any REPORTINDEX row exists, and neither raised an
    // exception to the UI.
    EXPECT_FALSE(fs::exists(Page(team)));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM REPORTINDEX"), 0);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(Page(team) + ": "), std::string::npos) << messages[0];  // the file and the reason
    EXPECT_NE(messages[1].find("NO_SUCH_COLUMN"), std::string::npos);
    EXPECT_EQ(messages[1].rfind("Unable To Create Sections Report:\nError Creating Output File", 0), 0u);
    EXPECT_TRUE(ui.exceptions.empty());
}

}  // namespace
