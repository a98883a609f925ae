#include "Korvex/core/report/KorvexPrintOutsModel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Korvex/core/report/KorvexPOReportIndex.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/report/tests/ReportTestSeason.h"
#include "Platform/Format.h"
#include "Platform/testkit/AtomicFileFault.h"

namespace {

using namespace report_test;

// A catalogue of seven reports: 7 a team report of group 1, 8 a report read
// once that needs the team sums, 101 and 102 match reports, 200 the
// play-by-play pages (of the open match, here of the selected one); 9 a
// team report whose rows cannot be read (its failure names the team), 10
// one that waits for another program's lock on the season as it writes.
class CTestCatalogue : public CKorvexPOReportFactory {
public:
    std::string GetReportTitleName(int id) override {
        switch (id) {
            case 7:
                return "Team Sheet";
            case 8:
                return "League Sheet";
            case 101:
                return "Match Box";
            case 102:
                return "Match Short";
            case 200:
                return "Match Pages";
            case 9:
                return "Broken Sheet";
            case 10:
                return "Waiting Sheet";
            default:
                return CKorvexPOReportFactory::GetReportTitleName(id);
        }
    }
    std::unique_ptr<CKorvexPrint> CreateNewReport(int id) override;
    bool IsInGameReport(int id) override { return id >= 100 && id <= 105; }
    bool IsPlayByPlayReport(int id) override { return id == 200; }
    int GetReportFilterMin(int group) override {
        return group == 1 ? 1 : CKorvexPOReportFactory::GetReportFilterMin(group);
    }
    int GetReportFilterMax(int group) override {
        return group == 1 ? 10 : CKorvexPOReportFactory::GetReportFilterMax(group);
    }
    std::string GetReportFilterName(int group) override {
        return group == 1 ? "Team Reports" : CKorvexPOReportFactory::GetReportFilterName(group);
    }
    std::string GetIndexBoxScoreLinks(const SKorvexIndexMatch& entry, int, int) override {
        std::string cell = "<td>";
        for (int k = 0; k < 6; ++k)
            if (entry.flags & (1u << k))
                cell += Format("<a href=\"%s\">%d</a> ",
                               GetReportFileName(100 + k, static_cast<int>(entry.compId), -1, "").c_str(), 100 + k);
        return cell + "</td>";
    }
};

// Each report writes its title, its team's name and its match.
class CCatalogueReport : public CTestReport {
public:
    explicit CCatalogueReport(int id) : CTestReport(id) {}
    std::string GetReportTitle() override { return CTestCatalogue().GetReportTitleName(GetReportID()); }
    int ExportFile(int mode, TTmID team) override {
        if (!CKorvexPrint::ExportFile(mode, team)) return 0;
        const int second =
            GetReportID() > 100 ? static_cast<int>(GetCompID().GetValue()) : static_cast<int>(team.GetValue());
        return WriteReport(CTestCatalogue().GetReportFileName(GetReportID(), second, -1, ""), [&] {
            if (GetReportID() == 9) throw std::runtime_error("No rows for the team \"" + team.GetName() + "\".");
            if (GetReportID() == 10) {
                GetUIService().ShowWaiting("Waiting for the season database: another program is writing to it.");
                GetUIService().ShowWaiting("");
            }
            StartTable("95%");
            StartRow();
            AddTextCell(GetReportTitle());
            AddTextCell(team.IsValid() ? team.GetName() : std::string("-"));
            AddTextCell(Format("%lu", GetCompID().GetValue()));
            EndRow();
            EndTable();
        });
    }
};

std::unique_ptr<CKorvexPrint> CTestCatalogue::CreateNewReport(int id) {
    if (id == 7 || id == 8 || id == 9 || id == 10 || id == 101 || id == 102 || id == 200)
        return std::make_unique<CCatalogueReport>(id);
    return nullptr;
}

class CScriptedModel : public CKorvexPrintOutsModel {
public:
    bool ReadsTeamSums(int id) override { return id == 8; }
    int BuildSumTeamTable() override {
        events.push_back("sums");
        return sumsResult;
    }
    int ExportJob(const SKorvexPrintJob& job, CKorvexPageBatch& pages) override {
        events.push_back(Format("%d/%lu", job.id, job.team));
        struct stat st {};
        optionsFiles.push_back(::stat(CKvRegistry::GetSettingsFilePath("").c_str(), &st) == 0 ? st.st_ino : 0);
        return CKorvexPrintOutsModel::ExportJob(job, pages);
    }
    int sumsResult = 1;
    std::vector<std::string> events;
    // The options file each report met (an atomic rewrite makes a new one).
    std::vector<ino_t> optionsFiles;
};

class PrintOutsTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        model.GetReportIndex().SetPOFactory(std::make_unique<CTestCatalogue>());
        Add(CKorvexPrintOutsModel::eInGame, 101);
        Add(CKorvexPrintOutsModel::eInGame, 102);
        Add(CKorvexPrintOutsModel::eCumulative, 7);
        Add(CKorvexPrintOutsModel::eConference, 8);
        CKorvexPrintOutsModel::SSelection s;
        s.season = "Test";
        s.matches = {1, 2};
        s.teams = {1, 2};
        s.conference = 3;
        ASSERT_EQ(model.StoreSelection(s), 1);
    }
    void Add(CKorvexPrintOutsModel::EList list, int id) {
        IKorvexReportList* l = model.GetList(list);
        l->SetItemData(l->AddString(CTestCatalogue().GetReportTitleName(id)), id);
    }
    static int IndexRows() {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), "SELECT COUNT(*) FROM REPORTINDEX");
        return st.Step() ? static_cast<int>(st.ColumnInt(0)) : -1;
    }
    static std::string InFolder(const std::string& name) { return (fs::path(ReportFolder()) / name).string(); }

    CScriptedModel model;
};

// Match reports once per selected match, team reports once per chosen team,
// the rest once, the team sums rebuilt before the first report that reads
// them; then the index pages.
TEST_F(PrintOutsTest, RunExportsEachReportForItsSelectionThenTheIndex) {
    const auto result = model.Run({101, 7, 8});
    EXPECT_EQ(model.events, (std::vector<std::string>{"sums", "101/0", "101/0", "7/1", "7/2", "8/0"}));
    EXPECT_EQ(result.written, 5);
    EXPECT_EQ(result.failed, 0);
    EXPECT_FALSE(result.cancelled);
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_FALSE(ui.progress[0].open);
    EXPECT_EQ(ui.progress[0].total, 7);
    EXPECT_EQ(ui.progress[0].texts.back(), "Writing the report index");
    EXPECT_EQ(ui.progress[0].texts[3], "Writing Team Sheet: Home U");
    EXPECT_EQ(IndexRows(), 5);
    ASSERT_EQ(result.reports.size(), 5u);
    EXPECT_EQ(result.reports[0].FILEPATH, InFolder("report101_1.html"));
    EXPECT_EQ(result.reports[0].COMPID, 1u);
    EXPECT_EQ(result.reports[1].COMPID, 2u);
    EXPECT_EQ(result.reports[3].TMID, 2u);
    EXPECT_EQ(result.reports[3].TITLE, "Team Sheet");
    // The selected match is as it was before the run.
    unsigned long match = 99;
    CKvRegistry().PoGetSelComp(&match);
    EXPECT_EQ(match, 0u);

    // The index links every report by its name in the folder, and the match
    // page gives each match its match reports.
    const std::string index = InFolder(CKorvexPOReportIndex::kIndexFile);
    const std::string matches = InFolder(CKorvexPOReportIndex::kMatchFile);
    ASSERT_TRUE(ParsesCleanly(index));
    ASSERT_TRUE(ParsesCleanly(matches));
    const CHtmlPage page = CHtmlPage::Load(index);
    auto links = page.Attributes("a", "href");
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links,
              (std::vector<std::string>{"index_matches.html", "report7_1.html", "report7_2.html", "report8.html"}));
    EXPECT_NE(page.Text().find("Team Sheet"), std::string::npos);
    EXPECT_NE(page.Text().find("<script>alert(1)</script> & \"Co\""), std::string::npos);
    EXPECT_EQ(page.Count("script"), 0);
    const auto rows = CHtmlPage::Load(matches).Tables().at(0).rows;
    ASSERT_EQ(rows.size(), 4u);  // two heading rows, two matches
    EXPECT_EQ(rows[2][0], "09/14/2024");
    EXPECT_EQ(rows[2].back(), "101");
    EXPECT_EQ(CHtmlPage::Load(matches).Attributes("link", "href"),
              std::vector<std::string>{CKorvexPOReportIndex::kStylesheet});
    EXPECT_TRUE(fs::exists(InFolder(CKorvexPOReportIndex::kStylesheet)));
    for (const auto& l : CHtmlPage::Load(matches).Attributes("a", "href")) EXPECT_TRUE(fs::exists(InFolder(l))) << l;
}

// The match page gives each side the games it won, as counted raw over the
// games' scores: a level game counts for neither side, a game after the
// match's last is not counted, a game where one side has no score row is
// the other's when its score is higher. A report whose file is gone is
// not linked when the index is written again.
TEST_F(PrintOutsTest, MatchPageGamesWonAreTheScoresCountedRaw) {
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    // Match 1: visitor 2, home 1, two games; match 2: visitor 1, home 2, one game.
    db.ExecuteRaw(
        "UPDATE COMPETITIONS SET STATUS = 0;"
        "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES"
        " (1, 1, 1, 25), (1, 2, 1, 20), (1, 1, 2, 25), (1, 2, 2, 25), (1, 2, 3, 25), (1, 1, 3, 10),"
        " (2, 1, 1, 15);");
    ASSERT_EQ(model.Run({101, 7}).written, 4);
    const std::string raw =
        "SELECT (SELECT COUNT(*) FROM (SELECT SUM(CASE WHEN p.TMID = c.H_TMID THEN p.SCORE ELSE 0 END) AS h, "
        "SUM(CASE WHEN p.TMID = c.V_TMID THEN p.SCORE ELSE 0 END) AS v FROM PERIODS p WHERE p.COMPID = c.COMPID "
        "AND p.PERIODNUM BETWEEN 1 AND c.NUMPERIODS GROUP BY p.PERIODNUM) WHERE %s) FROM COMPETITIONS c "
        "ORDER BY c.DATE";
    auto column = [&](const char* won) {
        std::vector<std::string> out;
        CKorvexStatement st(db, Format(raw.c_str(), won));
        while (st.Step()) out.push_back(st.ColumnText(0));
        return out;
    };
    const auto rows = CHtmlPage::Load(InFolder(CKorvexPOReportIndex::kMatchFile)).Tables().at(0).rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{rows[2][3], rows[3][3]}), column("v > h"));  // the visitors' games
    EXPECT_EQ((std::vector<std::string>{rows[2][5], rows[3][5]}), column("h > v"));  // the home teams' games
    EXPECT_EQ((std::vector<std::string>{rows[2][3], rows[2][5], rows[3][3], rows[3][5]}),
              (std::vector<std::string>{"0", "1", "1", "0"}));
    EXPECT_EQ((std::vector<std::string>{rows[2][2], rows[2][4]}),
              (std::vector<std::string>{"<script>alert(1)</script> & \"Co\"", "Home U"}));

    fs::remove(InFolder("report7_2.html"));
    CKorvexPOReportIndex index;
    index.SetPOFactory(std::make_unique<CTestCatalogue>());
    index.SetSeason("Test");
    ASSERT_EQ(index.ExportOtherIndex(), 1);
    auto links = CHtmlPage::Load(InFolder(CKorvexPOReportIndex::kIndexFile)).Attributes("a", "href");
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"index_matches.html", "report7_1.html"}));
}

// Each match report reads its own match as the selected one, while the
// options file on disk is left alone until the run sets the user's
// selection back: a 400-match run rewrote it, with its syncs, per match.
TEST_F(PrintOutsTest, MatchReportsFindTheirMatchWithoutTheOptionsFileRewritten) {
    ASSERT_EQ(CKvRegistry().PoSetSelComp(2), 1);
    struct stat before {};
    ASSERT_EQ(::stat(CKvRegistry::GetSettingsFilePath("").c_str(), &before), 0);
    const auto result = model.Run({101, 102});
    ASSERT_EQ(result.written, 4);
    std::vector<unsigned long> matches;
    for (const auto& r : result.reports) matches.push_back(r.COMPID);
    EXPECT_EQ(matches, (std::vector<unsigned long>{1, 2, 1, 2}));
    EXPECT_EQ(CHtmlPage::Load(InFolder("report102_1.html")).Tables().at(0).rows.at(0).back(), "1");
    EXPECT_EQ(model.optionsFiles, std::vector<ino_t>(4, before.st_ino));
    unsigned long match = 0;
    EXPECT_EQ(CKvRegistry().PoGetSelComp(&match), 1);
    EXPECT_EQ(match, 2u);
}

// The play-by-play pages are the open match's whichever matches are
// selected: a run writes them once, beside its match reports per match.
TEST_F(PrintOutsTest, PlayByPlayPagesAreWrittenOnceWhateverMatchesAreSelected) {
    Add(CKorvexPrintOutsModel::eInGame, 200);
    const auto result = model.Run({200, 101});
    EXPECT_EQ(model.events, (std::vector<std::string>{"200/0", "101/0", "101/0"}));
    EXPECT_EQ(result.written, 3);
    ASSERT_EQ(result.reports.size(), 3u);
    EXPECT_EQ(result.reports[0].REPORTID, 200);
}

TEST_F(PrintOutsTest, FailedTeamSumsSkipTheReportsThatReadThem) {
    model.sumsResult = 0;
    const auto result = model.Run({8, 7});
    EXPECT_TRUE(result.sumsFailed);
    EXPECT_EQ(model.events, (std::vector<std::string>{"sums", "7/1", "7/2"}));
    EXPECT_FALSE(fs::exists(InFolder("report8.html")));
}

TEST_F(PrintOutsTest, StoppingEndsTheRunAfterTheReportsWritten) {
    ui.cancelProgressAt = 2;  // Cancel once two reports are written
    const auto result = model.Run({101, 7});
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(model.events, (std::vector<std::string>{"101/0", "101/0"}));
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(IndexRows(), 2);
}

// A report written again keeps one index row; a failed one adds none.
TEST_F(PrintOutsTest, EachFileHasOneIndexRowAndFailuresNone) {
    model.Run({7});
    model.Run({7});
    EXPECT_EQ(IndexRows(), 2);
    {
        CAtomicFileFaultScope full({100});
        const auto result = model.Run({8});
        EXPECT_EQ(result.failed, 1);
    }
    EXPECT_EQ(IndexRows(), 2);
    EXPECT_FALSE(fs::exists(InFolder("report8.html")));
    EXPECT_EQ(ui.messages.size(), 1u);
}

// The run's pages go into place together: while the run goes, a page
// written is not yet in its file; after it every page is, with its index
// row. A disk that fails to sync them leaves every older page as it was,
// counts their reports failed, indexes none of them and says so once.
TEST_F(PrintOutsTest, ARunsPagesGoIntoPlaceTogetherOrNotAtAll) {
    ASSERT_EQ(model.Run({7}).written, 2);
    const std::string before = CHtmlPage::Load(InFolder("report7_1.html")).Text();
    class CWatchingModel : public CScriptedModel {
    public:
        int ExportJob(const SKorvexPrintJob& job, CKorvexPageBatch& pages) override {
            const int ok = CScriptedModel::ExportJob(job, pages);
            inPlace.push_back(fs::exists(InFolder(Format("report%d_1.html", job.id))));
            return ok;
        }
        std::vector<bool> inPlace;
    } watching;
    watching.GetReportIndex().SetPOFactory(std::make_unique<CTestCatalogue>());
    IKorvexReportList* matches = watching.GetList(CKorvexPrintOutsModel::eInGame);
    matches->SetItemData(matches->AddString("Match Box"), 101);
    IKorvexReportList* teams = watching.GetList(CKorvexPrintOutsModel::eCumulative);
    teams->SetItemData(teams->AddString("Team Sheet"), 7);
    {
        CAtomicFileFaultScope broken({-1, true, false});
        const auto result = watching.Run({101, 7});
        EXPECT_EQ(result.written, 0);
        EXPECT_EQ(result.failed, 4);
        EXPECT_TRUE(result.reports.empty());
    }
    EXPECT_EQ(watching.inPlace, std::vector<bool>({false, false, true, true}));  // report 7's pages of the first run
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(std::strerror(EIO)), std::string::npos) << ui.messages[0].text;
    EXPECT_FALSE(fs::exists(InFolder("report101_1.html")));
    EXPECT_EQ(CHtmlPage::Load(InFolder("report7_1.html")).Text(), before);
    EXPECT_EQ(IndexRows(), 2);

    const auto result = watching.Run({101, 7});
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(result.reports.size(), 4u);
    EXPECT_EQ(IndexRows(), 4);
    EXPECT_TRUE(fs::exists(InFolder("report101_2.html")));
}

// The run hands each report its match: a report that is not one match's
// has none, so a "Selected Match" option left naming a match the season no
// longer has (the user's last in-game print) fails no team report.
TEST_F(PrintOutsTest, TeamReportsOfARunDoNotReadTheSelectedMatch) {
    ASSERT_EQ(CKvRegistry().PoSetSelComp(99), 1);
    EXPECT_EQ(model.Run({7}).written, 2);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    const auto result = model.Run({101, 7});
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(result.failed, 0);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    ASSERT_EQ(result.reports.size(), 4u);
    EXPECT_EQ(result.reports[0].COMPID, 1u);
    EXPECT_EQ(result.reports[2].COMPID, 0u);  // a team sheet: no match
    EXPECT_EQ(result.reports[2].TMID, 1u);
    unsigned long match = 0;
    CKvRegistry().PoGetSelComp(&match);
    EXPECT_EQ(match, 99u);  // the user's option, untouched
}

// A full disk fails every report after the first: the run stops there and
// says so once. A failure of one report goes on to the next, even when its
// text happens to hold the system's words for a full disk (here in the
// name of a team): the run tells the two apart by the failure's kind.
TEST_F(PrintOutsTest, AFullDiskStopsTheRunAndAFailedReportDoesNot) {
    Add(CKorvexPrintOutsModel::eCumulative, 9);
    CKorvexStatement rename(*GKorvexSeasonDBClient::GetDatabase(), "UPDATE TEAMS SET LOCATION = ? WHERE TMID = 1");
    // As many of the system's words for storage that fails as a team's name
    // holds (50 characters; the locale decides how long they are).
    std::string words;
    const auto characters = [](const std::string& text) {
        return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; });
    };
    for (int reason : {ENOSPC, EACCES, EROFS, EDQUOT}) {
        const std::string more = (words.empty() ? "" : " ") + std::string(std::strerror(reason));
        if (characters(words + more) <= 50) words += more;
    }
    ASSERT_FALSE(words.empty());
    rename.Bind(1, words);
    rename.Run();
    auto result = model.Run({9, 7});
    EXPECT_EQ(model.events, (std::vector<std::string>{"9/1", "9/2", "7/1", "7/2"}));
    EXPECT_EQ(result.failed, 2);
    EXPECT_EQ(result.written, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.find("stopped"), std::string::npos) << ui.messages[0].text;

    model.events.clear();
    ui.messages.clear();
    {
        CAtomicFileFaultScope full({0});
        result = model.Run({7, 8});
    }
    EXPECT_EQ(model.events, (std::vector<std::string>{"sums", "7/1"}));
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(result.written, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("3 of the 3 reports were not written. The run stopped at the first failure"),
              std::string::npos)
        << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find(std::strerror(ENOSPC)), std::string::npos) << ui.messages[0].text;
}

// What a report tells the user while it writes, other than its own
// failures, reaches the screen: here the wait for another program's lock
// on the season, which the busy indicator shows and then takes back.
TEST_F(PrintOutsTest, AWaitInsideAReportIsShown) {
    Add(CKorvexPrintOutsModel::eConference, 10);
    EXPECT_EQ(model.Run({10}).written, 1);
    EXPECT_EQ(ui.waits,
              (std::vector<std::string>{"Waiting for the season database: another program is writing to it.", ""}));
}

TEST_F(PrintOutsTest, CombinedPageHoldsTheRunsReportsWithPageBreaks) {
    CKvRegistry options;
    options.PoSetCombinedFileOption(1);
    options.PoSetCombinedPageBreakOption(1);
    model.Run({7, 8});
    const std::string path = InFolder(CKorvexPOReportIndex::kCombinedFile);
    ASSERT_TRUE(ParsesCleanly(path));
    const CHtmlPage page = CHtmlPage::Load(path);
    const auto tables = page.Tables();
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].Cell(0, 0), "Team Sheet");
    EXPECT_EQ(tables[2].Cell(0, 0), "League Sheet");
    EXPECT_EQ(page.Attributes("div", "class"),
              (std::vector<std::string>{"report", "report page-break", "report page-break"}));
    EXPECT_FALSE(fs::exists(InFolder(CKorvexPOReportIndex::kIndexFile)));
}

TEST_F(PrintOutsTest, SelectionIsKeptInTheReportOptions) {
    const auto s = model.LoadSelection();
    EXPECT_EQ(s.season, "Test");
    EXPECT_EQ(s.matches, (std::vector<unsigned long>{1, 2}));
    EXPECT_EQ(s.teams, (std::vector<unsigned long>{1, 2}));
    EXPECT_EQ(s.conference, 3u);
    CKvRegistry().PoSetSelSeason("Nowhere");
    const auto result = model.Run({7});
    EXPECT_EQ(result.written, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Nowhere"), std::string::npos);
}

}  // namespace
