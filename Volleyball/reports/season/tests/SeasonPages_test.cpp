// The season reports' pages as a browser and a user's locale see them.

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>

#include "Volleyball/reports/season/tests/SeasonReportTest.h"

namespace {

const int kReports[] = {300, 301, 302, 303, 304, 306, 307};

class SeasonPagesTest : public SeasonReportTest {
protected:
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Every page of the markup team and of another team, in one Chromium start:
// the tables Chromium builds are the ones the page was checked with, the
// names with markup stay text, and the numbers are there.
TEST_F(SeasonPagesTest, PagesOpenInChromiumWithTheirNumbersAndEscapedNames) {
    if (!CChromium::Available())
        GTEST_SKIP() << "headless Chromium cannot run here (not installed by scripts/setup, or no network namespace)";
    std::vector<std::string> pages;
    for (unsigned long team : {ids.markupTeam, ids.teams[11]})
        for (int id : kReports) {
            ASSERT_EQ(Export(id, team), 1) << id;
            pages.push_back(Page(id, team));
            ASSERT_TRUE(ParsesCleanly(pages.back()));
        }
    const auto doms = CChromium::DumpBodies(pages);
    ASSERT_EQ(doms.size(), pages.size());
    EXPECT_TRUE(SameTablesAsChromium(pages, doms));
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i]);
        const CHtmlPage dom = CHtmlPage::Parse(doms[i]);
        EXPECT_EQ(dom.Count("script"), 0);
        EXPECT_EQ(dom.Count("i") + dom.Count("u"), 0);  // "<i>Ivy</i>", "<u>Under</u>" are names
    }
    // The markup team's season box: its kills total, and a player named with markup.
    const std::string t = std::to_string(ids.markupTeam);
    const std::string kills =
        std::to_string(Scalar("SELECT SUM(s.K) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE r.TMID = " + t));
    const auto box = CHtmlPage::Parse(doms[0]).Tables();
    ASSERT_FALSE(box.empty());
    ASSERT_NE(box[0].FindRow("TOTALS"), nullptr);
    EXPECT_EQ(box[0].FindRow("TOTALS")->at(3), kills);
    EXPECT_NE(CHtmlPage::Parse(doms[0]).Text().find("<i>Ivy</i>"), std::string::npos);
    // The team statistics name the team by its abbreviation, "T&C".
    const auto stats = CHtmlPage::Parse(doms[4]).Tables();
    ASSERT_FALSE(stats.empty());
    ASSERT_NE(stats[0].FindRow("TEAM STATISTICS"), nullptr);
    EXPECT_EQ(stats[0].FindRow("TEAM STATISTICS")->at(1), "T&C");
}

// A team that has played nothing yet gets every report, with zeros.
TEST_F(SeasonPagesTest, TeamWithoutMatchesGetsEveryReportWithZeros) {
    Db().ExecuteRaw(
        "INSERT INTO TEAMS (LEAGUEID, LOCATION, NICKNAME, ABBREV, TEAMSHORT) VALUES "
        "(1, 'New & Co', 'Newts', 'N&C', 'N&C')");
    const unsigned long team = static_cast<unsigned long>(Db().LastInsertRowId());
    Db().ExecuteRaw("INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME, LEAGUEID) VALUES (" +
                    std::to_string(team) + ", 'TM', '', 'TEAM', 1)");
    for (int id : kReports) {
        SCOPED_TRACE(id);
        const auto tables = Tables(id, team);
        ASSERT_FALSE(tables.empty());
        const std::string text = CHtmlPage::Load(Page(id, team)).Text();
        if (id == 300 || id == 301) {
            const auto totals = tables[id == 301 ? 1 : 0].FindRow("TOTALS");
            ASSERT_NE(totals, nullptr);
            EXPECT_EQ(totals->at(1), "0");
            EXPECT_EQ(totals->at(3), "0");
        }
        if (id == 304) {
            EXPECT_EQ(Lines(tables[0])[4], (std::vector<std::string>{"", "Attack Pct", "0.0", "0.0"}));
        }
        if (id == 306 || id == 307) {
            ASSERT_NE(tables[0].FindRow("Team Totals:"), nullptr);
            EXPECT_EQ(tables[0].FindRow("Team Totals:")->at(2), "0");
        }
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
}

TEST_F(SeasonPagesTest, PagesAreTheSameUnderADecimalCommaLocale) {
    std::vector<std::string> c;
    for (int id : kReports) {
        ASSERT_EQ(Export(id, ids.teams[1]), 1);
        c.push_back(Read(Page(id, ids.teams[1])));
    }
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    for (size_t i = 0; i < std::size(kReports); ++i) {
        EXPECT_EQ(Export(kReports[i], ids.teams[1]), 1);
        EXPECT_EQ(Read(Page(kReports[i], ids.teams[1])), c[i]) << kReports[i];
    }
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
