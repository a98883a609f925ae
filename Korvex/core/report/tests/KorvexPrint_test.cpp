#include "Korvex/core/report/KorvexPrint.h"

#include <gtest/gtest.h>

#include "Korvex/core/report/tests/ReportTestSeason.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/report/KorvexConference.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexReportFile.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/AtomicFileFault.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace fs = std::filesystem;

namespace {

using namespace report_test;

TEST_F(ReportTest, PageCarriesItsHeadAndEscapedCells) {
    CKvRegistry().PoSetShowReportName(1);
    CTestReport report;
    ASSERT_EQ(report.Export([](CTestReport& r) {
        r.StartTable("95%");
        r.StartRow();
        r.AddTextCell(TTmID(2).GetName());
        r.AddCell("&nbsp;&nbsp;", "CENTER");
        r.PrintRow(7, 12.6, 3);
        r.PrintRow(0.25, 1.04, 2);
        r.EndRow();
        r.EndTable();
    }),
              1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(report.GetFilePath(), Page());
    EXPECT_EQ(Files(), std::vector<std::string>{"report7.html"});  // nothing temporary left
    ASSERT_TRUE(ParsesCleanly(Page()));
    const CHtmlPage page = CHtmlPage::Load(Page());
    EXPECT_EQ(page.Title(), "Test Report");
    EXPECT_EQ(page.Meta("generator"), "Korvex Test, 1.0");
    EXPECT_EQ(page.Count("h1"), 1);
    EXPECT_EQ(page.Count("script"), 0);
    ASSERT_EQ(page.Tables().size(), 1u);
    EXPECT_EQ(page.Tables()[0].Cell(0, 0), kHostile);
    EXPECT_EQ(page.Tables()[0].Cell(0, 2), "7/13");     // a pair of the team's and its opponents' values
    EXPECT_EQ(page.Tables()[0].Cell(0, 3), "0.3/1.0");  // a half rounded up
    EXPECT_NE(Read(Page()).find("<meta charset=\"utf-8\">"), std::string::npos);

    CKvRegistry().PoSetShowReportName(0);
    CTestReport again;
    ASSERT_EQ(again.Export([](CTestReport&) {}), 1);
    EXPECT_EQ(CHtmlPage::Load(Page()).Count("h1"), 0);
}

// Cells come out as the nesting filter makes them wherever they stand: in
// a row as written, each with its own form; with markup inside, closed with
// the cell; outside a row, in a row supplied for them.
TEST_F(ReportTest, CellsAreNestedWhereverTheyStand) {
    CKvRegistry().PoSetShowReportName(0);
    CTestReport report;
    ASSERT_EQ(report.Export([](CTestReport& r) {
        r.Write("<p>cells</p>");
        r.StartTable("");
        r.StartRow();
        r.AddCell("7", "RIGHT");
        r.AddCell("8", "RIGHT");
        r.AddCell("9", "LEFT", 0, 2);
        CHTMLCell head("No");
        head.heading = true;
        r.AddCell(head);
        r.AddCell("<b>Ana", "LEFT");
        r.AddCell("1 &lt; 2", "LEFT");
        r.EndRow();
        r.AddCell("loose", "CENTER");
        r.EndTable();
        r.AddCell("after", "RIGHT");
        r.Write("<p>end</p>");
    }),
              1);
    const std::string page = Read(Page());
    const size_t from = page.find("<p>cells</p>"), to = page.find("<p>end</p>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(page.substr(from, to - from),
              "<p>cells</p><table>\n<tr>"
              "<td style=\"text-align:right;vertical-align:top;white-space:nowrap\">7</td>"
              "<td style=\"text-align:right;vertical-align:top;white-space:nowrap\">8</td>"
              "<td style=\"text-align:left;vertical-align:top\" colspan=\"2\">9</td>"
              "<th>No</th>"
              "<td style=\"text-align:left;vertical-align:top;white-space:nowrap\"><b>Ana</b></td>"
              "<td style=\"text-align:left;vertical-align:top;white-space:nowrap\">1 &lt; 2</td></tr>\n"
              "<tr><td style=\"text-align:center;vertical-align:top;white-space:nowrap\">loose</td></tr></table>\n"
              "<table><tr><td style=\"text-align:right;vertical-align:top;white-space:nowrap\">after</td><td>");
}

TEST_F(ReportTest, DrawTableWritesRowsAndATotalsRowUnderItsLabel) {
    CTestReport report;
    ASSERT_EQ(report.Export([](CTestReport& r) {
        const CKorvexPOColumnArray columns = PlayerColumns();
        CKorvexRecordSet rows(r.GetSelectedSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
        PlayerQuery(rows, columns, r.GetCompIDString());
        rows.AddWhereCriteria("ROSTERS.NUMBER <> 'TM'", 1);
        CKorvexRecordSet totals = rows;
        rows.AddGroupByField("PLRID", "ROSTERS");
        rows.AddOrderByField("NUMBER", 1);
        ASSERT_EQ(rows.OpenBuildString(), 1);
        ASSERT_EQ(totals.OpenBuildString(), 1);
        r.DrawTableStart(columns, 0, "95%", 0, 0);
        EXPECT_EQ(r.DrawTable(columns, rows, 0, "", -1), 2);
        r.AddHorizontalRule(columns.GetPrintableColumns());
        r.SetSetsPlayed(3);  // the team's sets, not the players' sum
        r.DrawTable(columns, totals, 1, "<b>Totals:</b>", columns.GetColumnIndexFromString("PLAYED", 0));
        r.EndTable();
    }),
              1);
    const auto tables = CHtmlPage::Load(Page()).Tables();
    ASSERT_EQ(tables.size(), 1u);
    const auto& t = tables[0].rows;
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], (std::vector<std::string>{"#", "Name", "SP", "K", "PCT"}));
    // "12" sorts before "7": jersey numbers are text.
    EXPECT_EQ(t[1], (std::vector<std::string>{"12", "Jones", "2", "4", ".222"}));
    EXPECT_EQ(t[2], (std::vector<std::string>{"7", "Smith", "3", "8", ".700"}));
    EXPECT_EQ(t[4], (std::vector<std::string>{"Totals:", "3", "12", ".474"}));
}

// A two-level query: an inner row per match, an outer query over them. The
// outer columns are read under the inner result names; an inner-only column
// never reaches the outer query.
TEST_F(ReportTest, OuterColumnsReadUnderTheInnerNames) {
    CKorvexPOColumnArray inner;
    inner.AddColumn("SEASON.COMPID", kKorvexInnerOnly, eSQLNone, "", 0, 0, 1, 0, -100, "");
    inner.AddColumnSubQry(eSQLSum, "", "K", "K", eSQLSum, "", ePOJustifyRight, 0, 1, 0, -100, "");
    inner.AddColumnSubQry(eSQLSum, "", "TotAttacks", "TA", eSQLNone, "SUM(OA) + SUM(K) + SUM(E)", 2, 0, 1, 0, -100, "");
    inner.AddColumnSubQry(eSQLNone, "IIf((sum(noTotAttacks))=0,0,((sum(sumK))/(sum(noTotAttacks))))", "KPerAtt", "K/TA",
                          eSQLNone, "1", 2, 3, 1, 0, -100, "");
    inner.AddColumn("E", "E", eSQLSum, "", 2, 0, 1, 0, -100, "");  // totalled by default
    CKorvexPOColumnArray outer;
    CKorvexImportExportFile::AddPoColumnsToOuter(outer, inner);
    ASSERT_EQ(outer.GetSize(), 4);
    EXPECT_EQ(outer.GetAt(0).field, "sumK");
    EXPECT_EQ(outer.GetAt(1).field, "noTotAttacks");
    EXPECT_EQ(outer.GetAt(3).aggregate, eSQLSum);
    EXPECT_EQ(outer.GetColumnIndexFromString("COMPID", 0), -1);

    CKorvexRecordSet in("Test", GKorvexNameGenerator::GetCommonKorvexAppPath());
    inner.FormatSQLBasic(in, 1);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath("Test");
    in.AddTable(db, "ROSTERS");
    in.AddTable(db, "SEASON", "PLRID", "ROSTERS", "PLRID");
    in.AddWhereCriteria("ROSTERS.TMID", "=", 1, 1, 0);
    in.AddGroupByField("SEASON.COMPID");
    CKorvexRecordSet out("Test", GKorvexNameGenerator::GetCommonKorvexAppPath());
    outer.FormatSQLBasic(out, 1);
    ASSERT_EQ(out.AddTableSubQuery(in.DebugSQLString(0)), 1);
    ASSERT_EQ(out.OpenBuildString(), 1) << (ui.exceptions.empty() ? "" : ui.exceptions[0]);
    EXPECT_EQ(out.GetFieldValueAsInt("sumK"), 12);
    EXPECT_EQ(out.GetFieldValueAsInt("noTotAttacks"), 19);  // 12 K, 3 E, 4 OA
    EXPECT_EQ(out.GetFieldValueAsInt("sumE"), 3);
    EXPECT_NEAR(out.GetFieldValueAsDouble("noKPerAtt"), 12.0 / 19.0, 1e-9);
    EXPECT_TRUE(CKorvexImportExportFile::ContainsValue({"sumSA", "noTotServes"}, "NOTOTSERVES"));
    EXPECT_FALSE(CKorvexImportExportFile::ContainsValue({"sumSA"}, "sumSE"));
}

// Each failure on the way leaves no file (an older one stays as it was), no
// temporary file, result 0 and one message: the prefix, the line of the
// output file and the reason.
struct SFailure {
    const char* what;
    std::function<void(CTestReport&)> body;
    const char* reason;           // a text of the reason ("" for the file's path: a system error
                                  // is named in the user's language)
    SAtomicFileFault fault = {};  // what the file system does meanwhile
};
// A case is named by what it shows, not by its bytes.
void PrintTo(const SFailure& f, std::ostream* os) { *os << f.what; }

class ReportFailure : public ReportTest, public ::testing::WithParamInterface<SFailure> {};

// Numbered cells until the page holds about `bytes`.
void LongBody(CTestReport& r, size_t bytes) {
    r.StartTable("95%");
    for (int i = 0; i < static_cast<int>(bytes / 40); ++i) {
        if (i % 8 == 0) r.StartRow();
        r.AddCell("cell " + std::to_string(i));
        if (i % 8 == 7) r.EndRow();
    }
    r.EndTable();
}

TEST_P(ReportFailure, LeavesNoFileAndOneMessage) {
    CTestReport first;
    ASSERT_EQ(first.Export([](CTestReport& r) { r.Write("old page"); }), 1);
    const std::string before = Read(Page());
    ui.messages.clear();

    CTestReport report;
    {
        CAtomicFileFaultScope fault(GetParam().fault);
        EXPECT_EQ(report.Export(GetParam().body), 0) << GetParam().what;
    }
    EXPECT_EQ(Read(Page()), before) << GetParam().what;
    EXPECT_EQ(Files(), std::vector<std::string>{"report7.html"});
    ASSERT_EQ(ui.messages.size(), 1u) << GetParam().what;
    EXPECT_TRUE(ui.exceptions.empty());
    const std::string& text = ui.messages[0].text;
    EXPECT_EQ(text.rfind("Unable To Create Test Report:\nError Creating Output File\n", 0), 0u) << text;
    const std::string reason = *GetParam().reason ? std::string(GetParam().reason) : Page() + ": ";
    EXPECT_NE(text.find(reason), std::string::npos) << text;
    EXPECT_EQ(ui.messages[0].type, MB_OK | MB_ICONERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, ReportFailure,
    ::testing::Values(
        SFailure{"a disk that fills up after 300 bytes",
                 [](CTestReport& r) {
                     for (int i = 0; i < 50; ++i) r.AddCell("filler text of the page");
                 },
                 "",
                 {300}},
        SFailure{"a disk that fails to sync the file", [](CTestReport& r) { r.AddCell("text"); }, "", {-1, true}},
        SFailure{"a query that fails in the middle of the report",
                 [](CTestReport& r) {
                     r.StartTable("95%");
                     CKorvexRecordSet rs(r.GetSelectedSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
                     CKorvexPOColumnArray columns;
                     columns.AddColumn("NOSUCHCOLUMN", "X", eSQLSum, "", 0, 0, 1, 0, -100, "");
                     columns.FormatSQLBasic(rs, 1);
                     rs.AddTable("", "SEASON");
                     rs.OpenBuildString();
                     r.DrawTable(columns, rs, 0, "", -1);
                     r.EndTable();
                 },
                 "NOSUCHCOLUMN"},
        SFailure{"an exception out of the body",
                 [](CTestReport& r) {
                     r.AddCell("x");
                     throw std::runtime_error("the roster could not be read");
                 },
                 "the roster could not be read"},
        // A page larger than what is kept in memory goes on into its file
        // as it is written: a failure after that leaves no more than before.
        SFailure{"a disk that fills up once a long page went on into its file",
                 [](CTestReport& r) { LongBody(r, 3 * CKorvexReportFile::kKeptInMemory); },
                 "",
                 {static_cast<long long>(CKorvexReportFile::kKeptInMemory) + 1000}},
        SFailure{"an exception at the end of a long page",
                 [](CTestReport& r) {
                     LongBody(r, 3 * CKorvexReportFile::kKeptInMemory);
                     throw std::runtime_error("the last match could not be read");
                 },
                 "the last match could not be read"},
        SFailure{"a disk that fails to sync a long page",
                 [](CTestReport& r) { LongBody(r, 3 * CKorvexReportFile::kKeptInMemory); },
                 "",
                 {-1, true}}));

// A page far larger than what is kept in memory, in small cells and in one
// whole table, is the page a report kept whole in memory writes, byte for
// byte.
TEST_F(ReportTest, ALongPageIsThePageWrittenWhole) {
    auto body = [](CTestReport& r) {
        LongBody(r, 3 * CKorvexReportFile::kKeptInMemory);
        std::string table = "<table>";
        for (int i = 0; table.size() < 2 * CKorvexReportFile::kKeptInMemory; ++i)
            table += "<tr><td>row " + std::to_string(i) + "</td></tr>";
        r.Write(table + "</table>");
        r.AddCell("last");
    };
    CTestReport streamed;
    ASSERT_EQ(streamed.Export(body), 1);
    CTestReport whole;
    ASSERT_EQ(whole.ExportFile(0, TTmID()), 1);
    ASSERT_EQ(whole.WritePages(
                  {"whole.html"}, [&](size_t) { body(whole); }, "none"),
              1);
    const std::string page = Read(Page());
    EXPECT_GT(page.size(), 5 * CKorvexReportFile::kKeptInMemory);
    EXPECT_TRUE(page == Read((fs::path(ReportFolder()) / "whole.html").string()));
    EXPECT_NE(page.find("row 1000"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"report7.html", "whole.html"}));
}

// A report of several pages lands whole: every page, or on any failure
// none of the new ones (older pages stay) and one message.
TEST_F(ReportTest, PagesOfOneReportAreWrittenTogetherOrNotAtAll) {
    const std::vector<std::string> names = {"page1.html", "page2.html", "page3.html"};
    auto page = [&](size_t i) { return (fs::path(ReportFolder()) / names[i]).string(); };
    CTestReport first;
    ASSERT_EQ(first.ExportFile(0, TTmID()), 1);
    ASSERT_EQ(first.WritePages(
                  names, [&](size_t i) { first.AddTextCell("old " + std::to_string(i)); }, "none"),
              1);
    EXPECT_EQ(first.GetFilePath(), page(0));
    EXPECT_EQ(Files(), names);  // nothing staged is left
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(ParsesCleanly(page(i)));
        EXPECT_NE(Read(page(i)).find("old " + std::to_string(i)), std::string::npos);
    }
    const std::string before[] = {Read(page(0)), Read(page(1)), Read(page(2))};

    struct SCase {
        const char* what;
        std::vector<std::string> names;
        std::function<void(CTestReport&, size_t)> body;
        SAtomicFileFault fault;
        const char* reason;
    } cases[] = {
        {"an exception on the last page",
         names,
         [](CTestReport& r, size_t i) {
             r.AddTextCell("new");
             if (i == 2) throw std::runtime_error("the game could not be read");
         },
         {},
         "the game could not be read"},
        {"a disk that fills up while the last page is put down",
         names,
         [](CTestReport& r, size_t i) {
             r.AddTextCell("new");
             for (int k = 0; i == 2 && k < 800; ++k) r.AddCell("filler text of a long page");
         },
         {8000, false, false},
         "page3.html"},
        {"no page at all", {}, [](CTestReport&, size_t) {}, {}, "The match has no game."},
    };
    for (const SCase& c : cases) {
        ui.messages.clear();
        CTestReport report;
        ASSERT_EQ(report.ExportFile(0, TTmID()), 1);
        {
            CAtomicFileFaultScope fault(c.fault);
            EXPECT_EQ(report.WritePages(
                          c.names, [&](size_t i) { c.body(report, i); }, "The match has no game."),
                      0)
                << c.what;
        }
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Read(page(i)), before[i]) << c.what;
        EXPECT_EQ(Files(), names) << c.what;
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.messages[0].text.rfind("Unable To Create Test Report:\nError Creating Output File\n", 0), 0u);
        EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
    }
}

TEST_F(ReportTest, OutputThatCannotBeMadeIsReported) {
    CTestReport report;
    ASSERT_EQ(report.ExportFile(0, TTmID()), 1);
    fs::remove_all(ReportFolder());
    EXPECT_EQ(report.WriteReport("report7.html", [] {}), 0);
    EXPECT_FALSE(fs::exists(Page()));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(Page()), std::string::npos) << ui.messages[0].text;
    // A name that is not a plain file name never leaves the report folder.
    CTestReport other;
    ASSERT_EQ(other.ExportFile(0, TTmID()), 1);
    EXPECT_EQ(other.GetDirectoryPath("../escape.html"), "");
    EXPECT_EQ(other.WriteReport("../escape.html", [] {}), 0);
    EXPECT_FALSE(fs::exists(fs::path(ReportFolder()).parent_path() / "escape.html"));
}

// A selection that names nothing is refused before anything is written, and
// the reason names the report option.
TEST_F(ReportTest, ExportRefusesASelectionThatNamesNothing) {
    struct SRefusal {
        const char* what;
        std::function<void()> set;
        TTmID team;
        const char* reason;
    };
    const SRefusal cases[] = {
        {"no season selected", [] { CKvRegistry().PoSetSelSeason(""); }, TTmID(), "\"Selected Season\""},
        {"a season without a database", [] { CKvRegistry().PoSetSelSeason("Nowhere"); }, TTmID(),
         "\"Selected Season\" names \"Nowhere\""},
        {"a season name that is a path", [] { CKvRegistry().PoSetSelSeason("../Test"); }, TTmID(), "not a valid"},
        {"a match that is not in the season",
         [] {
             CKvRegistry().PoSetSelCompIdArray({1, 99});
         },
         TTmID(), "\"Selected Matches\" names match 99"},
        {"a selected match that is not in the season", [] { CKvRegistry().PoSetSelComp(42); }, TTmID(),
         "\"Selected Match\" names match 42"},
        {"a team that is not in the season", [] {}, TTmID(77), "team 77"},
        {"a report folder that cannot be made",
         [] {
             fs::create_directories(fs::path(ReportFolder()).parent_path());
             std::ofstream(ReportFolder()) << "a file where the folder goes";
         },
         TTmID(), "cannot be made"},
    };
    for (const auto& c : cases) {
        CKvRegistry options;
        options.PoSetSelSeason("Test");
        options.PoSetSelCompIdArray({1, 2});
        options.PoSetSelComp(0);
        c.set();
        CTestReport report;
        EXPECT_EQ(report.ExportFile(0, c.team), 0) << c.what;
        EXPECT_NE(report.GetExportError().find(c.reason), std::string::npos)
            << c.what << ": " << report.GetExportError();
        std::error_code ec;
        fs::remove(ReportFolder(), ec);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A selection found whole is not asked of the season again for each report;
// a match or team taken out of the season since, through this program or by
// another one, is found all the same.
TEST_F(ReportTest, ASelectionFoundWholeIsCheckedAgainOnceTheSeasonChanged) {
    CKorvexDatabase& own = *GKorvexSeasonDBClient::GetDatabase();
    CKorvexDatabase other;
    other.Open(own.GetPath(), false);
    CKvRegistry().PoSetSelComp(1);
    const struct {
        const char* what;
        CKorvexDatabase& writer;
        const char* table;
        const char* key;
        unsigned long id;
        TTmID team;
        const char* reason;
    } cases[] = {
        {"a selected match, by this program", own, "COMPETITIONS", "COMPID", 2, TTmID(1),
         "\"Selected Matches\" names match 2"},
        {"a selected match, by another program", other, "COMPETITIONS", "COMPID", 2, TTmID(1),
         "\"Selected Matches\" names match 2"},
        {"the team, by this program", own, "TEAMS", "TMID", 2, TTmID(2), "team 2"},
        {"the team, by another program", other, "TEAMS", "TMID", 2, TTmID(2), "team 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTestReport().ExportFile(0, c.team), 1) << c.what;
        EXPECT_EQ(CTestReport().ExportFile(0, c.team), 1) << c.what;
        auto renumber = [&](unsigned long from, unsigned long to) {
            c.writer.ExecuteRaw(Format("UPDATE %s SET %s = %lu WHERE %s = %lu", c.table, c.key, to, c.key, from));
        };
        renumber(c.id, 50);
        CTestReport report;
        EXPECT_EQ(report.ExportFile(0, c.team), 0) << c.what;
        EXPECT_NE(report.GetExportError().find(c.reason), std::string::npos)
            << c.what << ": " << report.GetExportError();
        renumber(50, c.id);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// The report reads the season selected for reports, even while another
// season is open; the open season is back afterwards.
TEST_F(ReportTest, ReportReadsTheSelectedSeasonWhileAnotherIsOpen) {
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Other"), 1);
    Fill(*GKorvexSeasonDBClient::GetDatabase(), "Other Home");
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Test"), 1);
    CKvRegistry().PoSetSelSeason("Other");
    {
        CTestReport report;
        ASSERT_EQ(report.Export([](CTestReport& r) {
            r.AddTextCell(TTmID(1).GetName());
            EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Other");
        }),
                  1);
        EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Other");  // bound until the report goes
    }
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Test");
    EXPECT_EQ(TTmID(1).GetName(), "Home U");
    const std::string page = (fs::path(ReportFolder("Other")) / "report7.html").string();
    EXPECT_EQ(CHtmlPage::Load(page).Tables().at(0).Cell(0, 0), "Other Home");
    EXPECT_FALSE(fs::exists(Page()));
}

TEST_F(ReportTest, InGameSelectionIsTheOpenMatch) {
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(2), 1);
    CKvRegistry().PoSetSelSeason("Nowhere");  // not used in game
    CTestReport report;
    report.InitializeFromInGame(1);
    ASSERT_EQ(report.ExportFile(0, TTmID()), 1) << report.GetExportError();
    EXPECT_EQ(report.GetSelectedSeason(), "Test");
    EXPECT_EQ(report.GetCompID().GetValue(), 2u);
    EXPECT_EQ(report.GetCompIDString(), "2");
    GKorvexActiveCompClient::CloseComp();
}

// Numbers are written in the C locale whatever the user's is: the page is
// the same byte for byte.
TEST_F(ReportTest, PageIsTheSameUnderADecimalCommaLocale) {
    auto write = [&] {
        CTestReport report;
        EXPECT_EQ(report.Export([](CTestReport& r) {
            const CKorvexPOColumnArray columns = PlayerColumns();
            CKorvexRecordSet rows(r.GetSelectedSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
            PlayerQuery(rows, columns, r.GetCompIDString());
            rows.AddGroupByField("PLRID", "ROSTERS");
            rows.OpenBuildString();
            r.DrawTableStart(columns, 0, "95%", 0, 0);
            r.DrawTable(columns, rows, 0, "", -1);
            r.EndTable();
            r.AddCell(KorvexFormatValue("%.2f", 2.5));
        }),
                  1);
        return Read(Page());
    };
    const std::string c = write();
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (scripts/setup --test makes it)";
    const std::string de = write();
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(de, c);
    EXPECT_NE(c.find(".700"), std::string::npos);
    EXPECT_NE(c.find("2.50"), std::string::npos);
}

}  // namespace

namespace {

using namespace report_test;

class CConferenceReport : public CTestReport {
public:
    int ConfRepGetGamesPlayed(unsigned long team) override { return team == 1 ? games : 0; }
    double ConfRepGetMinPercentPlayed() override { return share; }
    double share = 1;
    int games = 3;
};

// The conference classes of the core: members, the standings' match query
// and a sub-report table that keeps its rows to a number and to players
// with enough of their team's games.
TEST_F(ReportTest, ConferenceMembersMatchesAndSubReportTable) {
    GKorvexSeasonDBClient::GetDatabase()->ExecuteRaw(
        "INSERT INTO CONFERENCES (CONFID, NAME) VALUES (4, 'North & East');"
        "INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (4, 1)");
    CKorvexConference conf(4, "Test");
    EXPECT_EQ(conf.GetName(), "North & East");
    EXPECT_EQ(conf.GetTeamIdArrayAsString(), "1");
    EXPECT_EQ(conf.IsConferenceTeam(1), 1);
    EXPECT_EQ(conf.IsConferenceTeam(2), 0);
    EXPECT_EQ(conf.Set(9, "Test"), 0);
    EXPECT_EQ(conf.GetTeamIdArrayAsString(), "0");

    CKorvexRecordSet matches("Test", GKorvexNameGenerator::GetCommonKorvexAppPath());
    CKorvexPrint::ConfFormatSQLStanding(matches, "Test", "2,1");
    ASSERT_EQ(matches.OpenBuildString(), 1);
    EXPECT_EQ(matches.GetRecordCount(), 2);
    EXPECT_EQ(matches.GetFieldValueAsInt("H_TMID") + matches.GetFieldValueAsInt("V_TMID"), 3);
    EXPECT_EQ(matches.GetFieldValueAsInt("STATUS"), 2);

    // Players in jersey order (as text): Bea (2 of the team's 3 games), Ana
    // (3), the team player (3).
    struct SCase {
        int rows;
        const char* gamesField;
        double share;
        std::vector<std::string> names;
    };
    const SCase cases[] = {
        {5, "PLAYED", 1, {"Smith", "TEAM"}},             // Bea below the share
        {1, "PLAYED", 1, {"Smith"}},                     // skipped rows do not count
        {5, "PLAYED", 0.5, {"Jones", "Smith", "TEAM"}},  // 2 of 3 is enough
        {0, "", 1, {"Jones"}},                           // below one row: one
    };
    CConferenceReport report;
    ASSERT_EQ(report.Export([&](CTestReport& r) {
        CKorvexPOColumnArray columns = PlayerColumns();
        columns.AddColumn("ROSTERS.TMID", "", eSQLFirst, "", 0, 0, 0, 0, -100, "");
        for (const SCase& c : cases) {
            report.share = c.share;
            CKorvexRecordSet rs(r.GetSelectedSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
            PlayerQuery(rs, columns, r.GetCompIDString());
            rs.AddGroupByField("PLRID", "ROSTERS");
            rs.AddOrderByField("NUMBER", 1);
            rs.OpenBuildString();
            EXPECT_EQ(r.DrawTableConference(columns, rs, c.rows, 1, c.gamesField, 0, "100%"),
                      static_cast<int>(c.names.size()));
        }
    }),
              1);
    const auto tables = CHtmlPage::Load(Page()).Tables();
    ASSERT_EQ(tables.size(), std::size(cases));
    for (size_t t = 0; t < tables.size(); ++t) {
        std::vector<std::string> names;
        for (size_t row = 1; row < tables[t].rows.size(); ++row) names.push_back(tables[t].rows[row][1]);
        EXPECT_EQ(names, cases[t].names) << t;
    }
}

// A player who played exactly the share of the team's games meets it,
// though the share times the games comes out a hair above the count in
// binary (0.28 of 25 games is 7.000000000000001).
TEST_F(ReportTest, APlayerAtExactlyTheShareOfTheTeamsGamesIsListed) {
    GKorvexSeasonDBClient::GetDatabase()->ExecuteRaw(
        "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED) VALUES (1, 3, 2, 5)");  // Bea: 7 sets
    CConferenceReport report;
    report.share = 0.28;
    report.games = 25;
    std::vector<std::string> names;
    ASSERT_EQ(report.Export([&](CTestReport& r) {
        CKorvexPOColumnArray columns = PlayerColumns();
        columns.AddColumn("ROSTERS.TMID", "", eSQLFirst, "", 0, 0, 0, 0, -100, "");
        CKorvexRecordSet rs(r.GetSelectedSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
        PlayerQuery(rs, columns, r.GetCompIDString());
        rs.AddGroupByField("PLRID", "ROSTERS");
        rs.OpenBuildString();
        EXPECT_EQ(r.DrawTableConference(columns, rs, 5, 1, "PLAYED", 0, "100%"), 1);
    }),
              1);
    const auto tables = CHtmlPage::Load(Page()).Tables();
    ASSERT_EQ(tables.size(), 1u);
    for (size_t row = 1; row < tables[0].rows.size(); ++row) names.push_back(tables[0].rows[row][1]);
    EXPECT_EQ(names, std::vector<std::string>{"Jones"});
}

}  // namespace

namespace print_snapshot_test {

using namespace report_test;

int64_t AnasKills(CKorvexDatabase& db) {
    CKorvexStatement st(db, "SELECT SUM(K) FROM SEASON WHERE PLRID = 1");
    return st.Step() ? st.ColumnInt(0) : -1;
}

// The reads of an export share one snapshot; a write made while it lives
// lands (the write path ends the snapshot first), and the connection is out
// of any transaction once the export is over, so the next write begins as
// usual.
TEST_F(ReportTest, AWriteMadeWhileAnExportReadsItsSnapshotLands) {
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    CKorvexDatabase other;
    other.Open(db.GetPath(), false);
    int64_t seen = 0, afterOther = 0, afterOwn = 0;
    CTestReport report;
    ASSERT_EQ(report.Export([&](CTestReport&) {
        CKorvexPrint::CReadSnapshot reads;
        seen = AnasKills(db);
        other.ExecuteRaw("UPDATE SEASON SET K = K + 10 WHERE PLRID = 1");
        afterOther = AnasKills(db);  // still the snapshot's
        EXPECT_EQ(KorvexWrite([&] {
                      db.ExecuteRaw("UPDATE SEASON SET K = K + 100 WHERE PLRID = 1");
                      return 1;
                  }),
                  1);
        afterOwn = AnasKills(db);
    }),
              1);
    EXPECT_EQ(seen, 8);
    EXPECT_EQ(afterOther, 8);
    EXPECT_EQ(afterOwn, 8 + 3 * 10 + 3 * 100);  // three rows: the other program's change and its own
    EXPECT_TRUE(sqlite3_get_autocommit(db.Handle()));
    EXPECT_EQ(KorvexWrite([&] {
                  db.ExecuteRaw("UPDATE SEASON SET K = K + 1000 WHERE PLRID = 1");
                  return 1;
              }),
              1);
    EXPECT_EQ(AnasKills(other), 338 + 3 * 1000);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace print_snapshot_test

namespace print_cell_text_test {

// A cell's text from its value: counts as printf's "%.0f" writes them (the
// double form past 2^53), numbers with the column's decimals, text escaped.
TEST(KorvexPrintCells, CellTextIsTheValueInTheColumnsForm) {
    struct SCase {
        CKorvexVariant value;
        int decimals;
        int aggregate;
        const char* text;
    };
    const int64_t past = (int64_t{1} << 53) + 1;
    const SCase cases[] = {
        {CKorvexVariant(0), 0, eSQLSum, "0"},
        {CKorvexVariant(-7), 0, eSQLSum, "-7"},
        {CKorvexVariant(static_cast<long long>(123456789012LL)), 0, eSQLSum, "123456789012"},
        {CKorvexVariant(static_cast<long long>(past)), 0, eSQLSum, "9007199254740992"},
        {CKorvexVariant(5), 2, eSQLSum, "5.00"},
        {CKorvexVariant(0), 3, eSQLSum, ".000"},
        {CKorvexVariant(2.5), 0, eSQLSum, "3"},  // a half rounded up
        {CKorvexVariant(-0.0001), 1, eSQLSum, "0.0"},
        {CKorvexVariant("a<b"), 0, eSQLNone, "a&lt;b"},
        {CKorvexVariant(), 2, eSQLSum, "0.00"},
        {CKorvexVariant(), 0, eSQLNone, ""},
    };
    for (const SCase& c : cases) {
        CKorvexPOColumnArray columns;
        columns.AddColumn("K", "K", c.aggregate, "", ePOJustifyRight, c.decimals, 1, 0, -100, "");
        EXPECT_EQ(CKorvexPrint::FormatColumnValue(columns, 0, c.value), c.text) << c.text;
    }
    EXPECT_EQ(Format("%.0f", static_cast<double>(past)), "9007199254740992");
}

}  // namespace print_cell_text_test
