// The match reports' pages as a browser builds them: every page of every
// report written once, one Chromium start for all of them, then one test per
// report that looks at its pages there.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/testkit/PlixMatchReportSeason.h"

namespace fs = std::filesystem;

namespace {

// What one export of every report left: the pages (copied out of the
// test's season) and their DOMs, and the raw figures the tests look for.
struct SBatch {
    // Set only as the last step of Make, so a batch is never marked made before every page has its
    // DOM.
    bool made = false;
    // The copies live in a folder owned by the static batch, so they outlast the test whose season
    // wrote them and stay readable by later tests.
    std::unique_ptr<TempFolder> folder;
    std::map<int, std::vector<std::string>> pages;  // by report id
    std::map<std::string, std::string> doms;        // by page
    // Zero until Make picks its matches; Make asserts the box score match is not zero before
    // exporting anything.
    unsigned long match = 0, pbpMatch = 0;
    std::map<std::string, std::string> raw;  // figures by name
    std::vector<std::string> markupNames;    // names with markup among the players shown
};

// A function-local static: all tests of the program share one batch, built by whichever test
// reaches SetUp first.
SBatch& Batch() {
    static SBatch batch;
    return batch;
}

class MatchReportsInChromium : public PlixMatchReportSeason {
protected:
    void SetUp() override {
        PlixMatchReportSeason::SetUp();
        // Skipping comes before Make, so no report is exported where Chromium cannot read the
        // pages.
        if (!CChromium::Available())
            GTEST_SKIP()
                << "headless Chromium cannot run here (not installed by scripts/setup --test, or no network namespace)";
        if (!Batch().made) Make();
    }
    void TearDown() override {
        // Make points the global mediator at a local object and opens a competition; clearing both
        // here keeps neither alive past the test that built the batch.
        GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
        GKorvexActiveCompClient::CloseComp();
        PlixMatchReportSeason::TearDown();
    }

    void Make() {
        SBatch& b = Batch();
        b.folder = std::make_unique<TempFolder>();
        // Each kept page must parse cleanly, is copied by file name into the batch folder, and is
        // listed under its report id in export order.
        auto keep = [&](int id, const std::string& path) {
            ASSERT_TRUE(ParsesCleanly(path)) << path;
            const std::string copy = b.folder->File(fs::path(path).filename().string());
            fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
            b.pages[id].push_back(copy);
        };
        // A match of the team named with markup.
        for (unsigned long m : ids.matches)
            if (HomeOf(m) == ids.markupTeam &&
                Scalar(Format("SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = %lu", m)) == 1)
                b.match = m;
        ASSERT_NE(b.match, 0u);
        SelectMatch(b.match);
        // The six box score reports are exported for the one selected match; a failed export shows
        // the first message box shown.
        for (int id : {100, 101, 102, 103, 104, 105}) {
            const std::string path = Export(id);
            ASSERT_FALSE(path.empty()) << id << (Messages().empty() ? "" : Messages()[0]);
            keep(id, path);
        }
        // The shared FROM and WHERE tail for the home team's rows; each figure puts its own SELECT
        // in front and may add conditions after it.
        const std::string played = Format(
            " FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE s.COMPID = %lu "
            "AND r.TMID = %lu",
            b.match, HomeOf(b.match));
        b.raw["K"] = Rows("SELECT SUM(s.K)" + played + " AND s.PLAYED > 0")[0][0];
        b.raw["PATT"] = Rows("SELECT SUM(s.PATT)" + played)[0][0];
        // The short figure leaves out the team player and prints blocks as solo blocks plus half
        // the assists, e.g. 3 solo and 4 assists give 5.0, so kills 12 and aces 2 read "12-2-5.0".
        b.raw["short"] = Rows(
            "SELECT SUM(s.K) || '-' || SUM(s.SA) || '-' || printf('%.1f', SUM(s.BS) + SUM(s.BA) / "
            "2.0)" +
            played + " AND r.NUMBER <> 'TM'")[0][0];
        // In Format, %% becomes %, so LIKE matches any name holding a "<"; only players who played
        // the match are kept.
        for (auto& r : Rows(Format("SELECT DISTINCT r.LASTNAME || ', ' || r.FIRSTNAME FROM SEASON s JOIN ROSTERS r ON "
                                   "r.PLRID = s.PLRID WHERE s.COMPID = %lu AND s.PLAYED > 0 AND (r.LASTNAME LIKE "
                                   "'%%<%%' OR r.FIRSTNAME LIKE '%%<%%')",
                                   b.match)))
            b.markupNames.push_back(r[0]);

        // The play-by-play pages of the open match.
        b.pbpMatch = ids.playByPlay[0];
        // The competition is opened and the match's play-by-play document is loaded before the
        // mediator is made global, because reports 200 and 201 read the match through it.
        CKorvexPbpDoc doc;
        ASSERT_EQ(GKorvexActiveCompClient::OpenComp(b.pbpMatch), 1);
        ASSERT_EQ(doc.OpenDocument(GKorvexNameGenerator::GetPbpFilePath(kSeason, b.pbpMatch)), 1);
        CPlixPbpMediator mediator;
        mediator.SetDocument(&doc);
        GKorvexPlaybyPlayMediatorClient::SetMediator(&mediator);
        for (int id : {200, 201}) {
            std::unique_ptr<CKorvexPrint> report = CPlixPOReportFactory().CreateNewReport(id);
            ASSERT_TRUE(report && report->ExportFile(0, TTmID()));
            // Pages are numbered by game from 1, and collection stops at the first game without a
            // file.
            for (int game = 1;; ++game) {
                const std::string page =
                    InFolder(Format("%s%d_%lu.html", id == 200 ? "pbp" : "pbpfull", game, b.pbpMatch));
                if (!fs::exists(page)) break;
                keep(id, page);
            }
        }
        GKorvexPlaybyPlayMediatorClient::SetMediator(nullptr);
        // Game 1's score as home-visitor, the text both play-by-play tests look for on the first
        // page.
        b.raw["game1"] =
            Rows(Format("SELECT h.SCORE || '-' || v.SCORE FROM COMPETITIONS c JOIN PERIODS h ON h.COMPID "
                        "= c.COMPID AND h.TMID = c.H_TMID AND h.PERIODNUM = 1 JOIN PERIODS v ON v.COMPID "
                        "= c.COMPID AND v.TMID = c.V_TMID AND v.PERIODNUM = 1 WHERE c.COMPID = %lu",
                        b.pbpMatch))[0][0];

        // The pages are flattened in report id order, since the map is sorted. A single DumpBodies
        // call is the one Chromium start, and it returns the DOMs in that order, so index i pairs
        // each page with its DOM.
        std::vector<std::string> all;
        for (const auto& [id, list] : b.pages) all.insert(all.end(), list.begin(), list.end());
        const auto doms = CChromium::DumpBodies(all);
        for (size_t i = 0; i < all.size(); ++i) b.doms[all[i]] = doms[i];
        b.made = true;
    }

    // The report's pages equal Chromium's tables, show no element made of
    // a name, and hold the names with markup as text. The first page's DOM.
    CHtmlPage Check(int id) {
        const SBatch& b = Batch();
        EXPECT_TRUE(b.made);
        std::vector<std::string> doms;
        // at throws for a report id the batch never kept, failing the test instead of reading an
        // empty list.
        for (const std::string& page : b.pages.at(id)) doms.push_back(b.doms.at(page));
        EXPECT_TRUE(SameTablesAsChromium(b.pages.at(id), doms));
        for (size_t i = 0; i < doms.size(); ++i) {
            const CHtmlPage dom = CHtmlPage::Parse(doms[i]), page = CHtmlPage::Load(b.pages.at(id)[i]);
            // Names and the team's location hold markup, so any script, u or i element would mean
            // text was parsed as HTML. Bold may appear only where the written file has it.
            for (const char* element : {"script", "u", "i"}) EXPECT_EQ(dom.Count(element), 0) << element;
            EXPECT_EQ(dom.Count("b"), page.Count("b"));
        }
        // Only the first page's DOM is returned; later pages are checked above and nowhere else.
        return CHtmlPage::Parse(doms.at(0));
    }
    // The row of a table whose cell at column reads text.
    static std::vector<std::vector<std::string>> RowsWith(const SHtmlTable& t, size_t column, const std::string& text) {
        std::vector<std::vector<std::string>> out;
        // Rows too short for the column are passed over rather than indexed.
        for (const auto& r : t.rows)
            if (r.size() > column && r[column] == text) out.push_back(r);
        return out;
    }
    void ExpectMarkupNamesAsText(const CHtmlPage& dom) {
        ASSERT_FALSE(Batch().markupNames.empty()) << "no player named with markup played the match";
        for (const std::string& name : Batch().markupNames) EXPECT_NE(dom.Text().find(name), std::string::npos) << name;
    }
    void CheckBox(int id) {
        const CHtmlPage dom = Check(id);
        // The first table holds both teams' Team Totals rows, visitor first, so the second one is
        // the home team's, and its fourth cell holds the kills.
        const auto totals = RowsWith(dom.Tables().at(0), 1, "Team Totals:");
        ASSERT_EQ(totals.size(), 2u);
        EXPECT_EQ(totals[1].at(3), Batch().raw.at("K"));  // the home team's kills
        // The browser's text shows the short name with its entity decoded, so this reads the name
        // as plain text.
        EXPECT_NE(dom.Text().find("Team: T&C"), std::string::npos);
        ExpectMarkupNamesAsText(dom);
    }
};

TEST_F(MatchReportsInChromium, BoxScore) { CheckBox(100); }
TEST_F(MatchReportsInChromium, BoxScoreDetailed) { CheckBox(101); }
TEST_F(MatchReportsInChromium, BoxScorePoints) { CheckBox(103); }
TEST_F(MatchReportsInChromium, BoxScoreDetailedPoints) { CheckBox(104); }

TEST_F(MatchReportsInChromium, BoxScoreShort) {
    const CHtmlPage dom = Check(102);
    // The markup location must show as literal text, with its tags escaped rather than built into
    // elements.
    EXPECT_NE(dom.Text().find("<script>alert(1)</script> & \"Co\""), std::string::npos);
    EXPECT_NE(dom.Text().find(". Totals " + Batch().raw.at("short")), std::string::npos) << dom.Text();
}

TEST_F(MatchReportsInChromium, PassRatings) {
    const CHtmlPage dom = Check(105);
    const auto tables = dom.Tables();
    ASSERT_EQ(tables.size(), 3u);
    const auto totals = RowsWith(tables[2], 0, "Team Totals:");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].at(9), Batch().raw.at("PATT"));  // TOT, after the label over NO and Player
    ExpectMarkupNamesAsText(dom);
}

TEST_F(MatchReportsInChromium, PlayByPlay) {
    const CHtmlPage dom = Check(200);
    // One page per game, so at least three pages means at least three games were written.
    EXPECT_GE(Batch().pages.at(200).size(), 3u);
    EXPECT_NE(dom.Text().find(Batch().raw.at("game1")), std::string::npos);
}

TEST_F(MatchReportsInChromium, PlayByPlayFull) {
    const CHtmlPage dom = Check(201);
    // The full play-by-play writes the same games as the short one, so the page counts must match.
    EXPECT_EQ(Batch().pages.at(201).size(), Batch().pages.at(200).size());
    EXPECT_NE(dom.Text().find(Batch().raw.at("game1")), std::string::npos);
    EXPECT_NE(dom.Text().find("Starters:"), std::string::npos);
}

}  // namespace
