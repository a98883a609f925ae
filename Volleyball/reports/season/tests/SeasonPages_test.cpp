// The season reports' pages as a browser and a user's locale see them.

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <sstream>

#include "Volleyball/reports/season/tests/SeasonReportTest.h"
#include "Volleyball/reports/testkit/PlixOtherProgramWrites.h"

namespace {

const int kReports[] = {300, 301, 302, 303, 304, 305, 306, 307, 308, 400, 401,
                        402, 403, 404, 405, 406, 407, 408, 500, 501, 502};

class SeasonPagesTest : public SeasonReportTest {
protected:
    // The one-player reports (403, 502) take the team's first player when
    // it has one.
    int ExportFor(int id, unsigned long team) {
        const auto player =
            Rows("SELECT PLRID FROM ROSTERS WHERE TMID = " + std::to_string(team) + " AND NUMBER <> 'TM' LIMIT 1");
        CKvRegistry().PoSetSelPlayer(player.empty() ? 0 : static_cast<unsigned long>(player[0][0].AsInt64()));
        m_player = player.empty() ? 0 : static_cast<unsigned long>(player[0][0].AsInt64());
        return Export(id, team);
    }
    std::string PageFor(int id, unsigned long team) { return Page(id, id == 403 ? m_player : team); }
    unsigned long m_player = 0;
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
        GTEST_SKIP()
            << "headless Chromium cannot run here (not installed by scripts/setup --test, or no network namespace)";
    std::vector<std::string> pages;
    for (unsigned long team : {ids.markupTeam, ids.teams[11]})
        for (int id : kReports) {
            ASSERT_EQ(ExportFor(id, team), 1) << id;
            pages.push_back(PageFor(id, team));
            ASSERT_TRUE(ParsesCleanly(pages.back()));
        }
    const auto doms = CChromium::DumpBodies(pages);
    ASSERT_EQ(doms.size(), pages.size());
    EXPECT_TRUE(SameTablesAsChromium(pages, doms));
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i]);
        const CHtmlPage dom = CHtmlPage::Parse(doms[i]);
        EXPECT_EQ(dom.Count("script"), 0);
        // "<i>Ivy</i>", "<u>Under</u>" are names; the state sheet underlines its six answers.
        EXPECT_EQ(dom.Count("i") + dom.Count("u"), kReports[i % std::size(kReports)] == 308 ? 6 : 0);
    }
    auto dom = [&](int id) {
        return CHtmlPage::Parse(
            doms[static_cast<size_t>(std::find(std::begin(kReports), std::end(kReports), id) - std::begin(kReports))]);
    };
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
    // Its match by match: the same kills; its players' highs and its sheet
    // name the players and the school as they are.
    const auto mbm = dom(400).Tables();
    ASSERT_GE(mbm.size(), 2u);
    ASSERT_NE(mbm[1].FindRow("TOTALS"), nullptr);
    EXPECT_EQ(mbm[1].FindRow("TOTALS")->at(3), kills);
    EXPECT_NE(dom(501).Text().find(",<i>Ivy</i> "), std::string::npos);
    EXPECT_NE(dom(308).Text().find("School <script>alert(1)</script> & \"Co\""), std::string::npos);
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
        if (id == 403 || id == 502) {  // no player to report on: said, and no page
            EXPECT_EQ(ExportFor(id, team), 0);
            EXPECT_FALSE(std::filesystem::exists(Page(id, team)));
            continue;
        }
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
        if (id == 400 || id == 401) {
            ASSERT_NE(tables[1].FindRow("TOTALS"), nullptr);
            EXPECT_EQ(tables[1].FindRow("TOTALS")->at(2), "0");
            EXPECT_EQ(tables[1].FindRow("TOTALS")->at(6), ".000");
        }
        if (id == 407 || id == 408) {
            ASSERT_NE(tables[1].FindRow("Totals:"), nullptr);
            EXPECT_EQ(tables[1].FindRow("Totals:")->at(1), "0");
        }
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
}

// Names holding control characters (a scorer's paste), quotes, markup and
// right-to-left text: every page stays valid, the control characters are
// dropped where the cells are built, the rest stays text, and no script
// runs in Chromium.
TEST_F(SeasonPagesTest, NamesWithControlCharactersKeepEveryPageValid) {
    const std::string t = std::to_string(ids.markupTeam);
    // char(133) is the C1 control NEL; 1488... are Hebrew letters.
    Db().ExecuteRaw(
        "UPDATE TEAMS SET ABBREV = 'T' || char(7) || '&C', TEAMSHORT = 'T' || char(27) || 'C' WHERE TMID = " + t +
        "; UPDATE ROSTERS SET FIRSTNAME = char(1488, 1493, 1506, 1492), LASTNAME = 'O' || char(1) || "
        "'''Bri\"en' || char(31) || char(127) || char(133) WHERE PLRID = (SELECT MIN(PLRID) FROM ROSTERS "
        "WHERE TMID = " +
        t + " AND NUMBER <> 'TM');");
    const std::string name = "\u05D0\u05D5\u05E2\u05D4 O'Bri\"en";
    std::vector<std::string> pages;
    for (int id : kReports) {
        SCOPED_TRACE(id);
        ASSERT_EQ(ExportFor(id, ids.markupTeam), 1);
        pages.push_back(PageFor(id, ids.markupTeam));
        EXPECT_TRUE(ParsesCleanly(pages.back()));
        const std::string bytes = Read(pages.back());
        for (unsigned char c : bytes)
            ASSERT_FALSE((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) << +c;
        EXPECT_EQ(bytes.find("\xC2\x85"), std::string::npos);
    }
    // The season box names the player with the control characters left out.
    EXPECT_NE(CHtmlPage::Load(pages[0]).Text().find(name), std::string::npos) << CHtmlPage::Load(pages[0]).Text();
    if (!CChromium::Available()) return;  // the browser's half needs Chromium
    const auto doms = CChromium::DumpBodies(pages);
    ASSERT_EQ(doms.size(), pages.size());
    EXPECT_TRUE(SameTablesAsChromium(pages, doms));
    for (size_t i = 0; i < doms.size(); ++i) EXPECT_EQ(CHtmlPage::Parse(doms[i]).Count("script"), 0) << pages[i];
    EXPECT_NE(CHtmlPage::Parse(doms[0]).Text().find(name), std::string::npos);
}

TEST_F(SeasonPagesTest, PagesAreTheSameUnderADecimalCommaLocale) {
    std::vector<std::string> c;
    for (int id : kReports) {
        ASSERT_EQ(ExportFor(id, ids.teams[1]), 1);
        c.push_back(Read(PageFor(id, ids.teams[1])));
    }
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    for (size_t i = 0; i < std::size(kReports); ++i) {
        EXPECT_EQ(ExportFor(kReports[i], ids.teams[1]), 1);
        EXPECT_EQ(Read(PageFor(kReports[i], ids.teams[1])), c[i]) << kReports[i];
    }
    std::setlocale(LC_ALL, saved.c_str());
}

// The reports over every match of the season but one read the rows of the
// selected matches only; once that match is gone from the season (its
// players' rows left behind, as no match holds them), the same selection
// is the whole season, which the reports read by each row's match instead
// of the list: the same pages, byte for byte. With the match selected the
// pages differ, so they do show its rows.
TEST_F(SeasonPagesTest, AllButOneMatchAndTheWholeSeasonWithoutItGiveTheSamePages) {
    const unsigned long team = ids.teams[3];
    const std::string t = std::to_string(team);
    const auto last = Rows("SELECT MAX(COMPID) FROM COMPETITIONS WHERE H_TMID = " + t + " OR V_TMID = " + t);
    ASSERT_EQ(last.size(), 1u);
    const auto gone = static_cast<unsigned long>(last[0][0].AsInt64());
    std::vector<unsigned long> rest;
    for (unsigned long m : ids.matches)
        if (m != gone) rest.push_back(m);
    rest.push_back(rest.front());  // a match named twice is one match
    const int reports[] = {300, 301, 305, 308, 405, 406, 407, 408, 500, 501, 502};
    std::map<int, std::string> all, without;
    for (int id : reports) {
        ASSERT_EQ(ExportFor(id, team), 1) << id;
        all[id] = Read(PageFor(id, team));
    }
    SelectMatches(rest);
    for (int id : reports) {
        ASSERT_EQ(ExportFor(id, team), 1) << id;
        without[id] = Read(PageFor(id, team));
        EXPECT_NE(without[id], all[id]) << id;
    }
    Db().ExecuteRaw("DELETE FROM PERIODS WHERE COMPID = " + std::to_string(gone));
    Db().ExecuteRaw("DELETE FROM COMPETITIONS WHERE COMPID = " + std::to_string(gone));
    ASSERT_FALSE(Rows("SELECT 1 FROM SEASON WHERE COMPID = " + std::to_string(gone)).empty());
    for (int id : reports) {
        ASSERT_EQ(ExportFor(id, team), 1) << id;
        EXPECT_EQ(Read(PageFor(id, team)), without[id]) << id;
    }
}

// A page written while another program changes the season shows the season
// as it stood at one moment: the page another program's change meets at the
// report's last read is the page of the season before the change, or the
// one after it, never the one of a season half changed.
TEST_F(SeasonPagesTest, APageWrittenWhileAnotherProgramWritesShowsOneMoment) {
    const unsigned long team = ids.teams[3];
    int changed = 0;
    for (int id : kReports) {
        SCOPED_TRACE(id);
        ASSERT_EQ(ExportFor(id, team), 1);
        int reads = 0;
        {
            CPlixOtherProgramWrites count(Db().Handle(), Db().GetPath(), kPlixSeasonWideChange, 0);
            ASSERT_EQ(ExportFor(id, team), 1);
            reads = count.Reads();
        }
        const std::string before = Read(PageFor(id, team));
        ASSERT_GE(reads, 2);
        {
            CPlixOtherProgramWrites other(Db().Handle(), Db().GetPath(), kPlixSeasonWideChange, reads);
            ASSERT_EQ(ExportFor(id, team), 1);
            ASSERT_TRUE(other.Wrote());
        }
        const std::string during = Read(PageFor(id, team));
        ASSERT_EQ(ExportFor(id, team), 1);
        const std::string after = Read(PageFor(id, team));
        changed += before != after;
        EXPECT_TRUE(during == before || during == after);
    }
    // The change shows on the pages (the last read of each meets it).
    EXPECT_GE(changed, static_cast<int>(std::size(kReports)) - 2);
}

}  // namespace
