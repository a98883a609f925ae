/*
 * Tests CKorvexHtmlNesting, a filter that takes markup in pieces through Feed and, through Finish,
 * closes what is still open. It rewrites the markup so that rows and cells nest the way a browser
 * reads them. Parameterized cases compare its exact output and check that libxml2 reports nothing
 * about it. Other tests check the record block's layouts and check that TakesPlainRow is true only
 * where a whole plain row comes out unchanged and leaves the open elements as they were. One test
 * has headless Chromium confirm that the filtered layout is read as written while the raw one is
 * not.
 */
#include "Korvex/core/report/KorvexHtmlNesting.h"

#include <gtest/gtest.h>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Platform/TempFolder.h"

#include <fstream>

namespace {

// One filter takes all the pieces, so open elements carry over from piece to piece. Finish closes
// whatever is still open at the end.
std::string Nest(const std::vector<std::string>& pieces) {
    CKorvexHtmlNesting n;
    std::string out;
    for (const auto& p : pieces) out += n.Feed(p);
    return out + n.Finish();
}

struct SCase {
    const char* what;
    std::vector<std::string> in;
    const char* out;
};
// A case is named by what it shows, not by its bytes.
void PrintTo(const SCase& c, std::ostream* os) { *os << c.what; }

class NestingCase : public ::testing::TestWithParam<SCase> {};

TEST_P(NestingCase, WritesValidNesting) {
    const SCase& c = GetParam();
    const std::string out = Nest(c.in);
    EXPECT_EQ(out, c.out) << c.what;
    // The result reads without a parser complaint.
    const CHtmlPage page =
        CHtmlPage::Parse("<!DOCTYPE html><html><head><title>t</title></head><body>" + out + "</body></html>");
    EXPECT_TRUE(page.Errors().empty()) << c.what << ": " << (page.Errors().empty() ? "" : page.Errors()[0]);
}

// The expected outputs fix details a change must keep. Start tags keep their case, while end tags
// the filter writes are lower case. A cell opened inside an open cell closes that cell and its
// row. A tag that never ends, as in the last piece of the case-names case, is dropped, and Finish
// then closes only the table and row.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NestingCase,
    ::testing::Values(
        SCase{"well-formed markup passes unchanged",
              {"<table style=\"width:95%\">", "<tr>", "<td>a &amp; b</td>", "</tr>", "</table>"},
              "<table style=\"width:95%\"><tr><td>a &amp; b</td></tr></table>"},
        SCase{"a break straight in a table gets a row and cell; the next row closes them",
              {"<table>", "<br>\n", "<tr>", "<td>x</td>", "</tr>", "</table>"},
              "<table><tr><td><br>\n</td></tr><tr><td>x</td></tr></table>"},
        SCase{"a nested table straight in a row gets a cell, its cells a row; the ends close what is open",
              {"<table>", "<tr>", "<table>", "<td>a</td>", "<td>b</td>", "</tr>", "</table>", "</tr>", "</table>"},
              "<table><tr><td><table><tr><td>a</td><td>b</td></tr></table></td></tr></table>"},
        SCase{"stray ends are dropped",
              {"</td>", "</tr>", "<table>", "</td>", "</table>", "</table>", "</b>"},
              "<table></table>"},
        SCase{"a cell outside any table gets a table and a row", {"<td>x</td>"}, "<table><tr><td>x</td></tr></table>"},
        SCase{"text in a row gets a cell of its own; blanks between cells stay as they are",
              {"<table><tr>x<td>y</td>\n</tr></table>"},
              "<table><tr><td>x</td><td>y</td>\n</tr></table>"},
        SCase{"a new row or cell closes the one open beside it",
              {"<table><tr><td>a<td>b<tr><td>c</table>"},
              "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"},
        SCase{"a row inside an open cell ends the cell and its row, as a browser reads it",
              {"<table><tr><td>", "<tr><td>a</td></tr>", "</td>", "after", "</tr></table>"},
              "<table><tr><td></td></tr><tr><td>a</td></tr><tr><td>after</td></tr></table>"},
        SCase{"an element left open inside a cell closes with the cell",
              {"<table><tr><td><b>bold", "</td><td>x</td></tr></table>"},
              "<table><tr><td><b>bold</b></td><td>x</td></tr></table>"},
        SCase{"nothing stays open at the end",
              {"<div><table><tr><td><b>x"},
              "<div><table><tr><td><b>x</b></td></tr></table></div>"},
        SCase{"comments and entities pass; a lone < becomes text",
              {"<!-- note <td> -->a < b &nbsp;"},
              "<!-- note <td> -->a &lt; b &nbsp;"},
        SCase{"names in any case; a '>' in a quoted value is the value's; void elements stay unclosed",
              {"<TABLE><TBODY><TR><TH title=\"a>b\" class='c>d'>h</TH></TR></TBODY></TABLE><BR><img alt=\"x>y\">z",
               "<table><tr><td title=\"never closed>"},
              "<TABLE><TBODY><TR><TH title=\"a>b\" class='c>d'>h</th></tr></tbody></table><BR><img alt=\"x>y\">z"
              "<table><tr></tr></table>"},
        SCase{"a comment or a tag that does not end is not written",
              {"<table><tr><td>a<!-- open", "b<td", "c</td></tr></table>"},
              "<table><tr><td>abc</td></tr></table>"}));

// The team record block's three layouts, in the order they write their
// markup: each comes out as tables a browser reads the same way.
TEST(KorvexHtmlNesting, RecordLayoutsKeepEveryCellInARow) {
    const std::string cell = "<td>c</td>";
    std::string nested;
    // Fourteen cells sit straight inside the nested table. The filter must gather them into one
    // row of that table.
    for (int i = 0; i < 14; ++i) nested += cell;
    // One line: a row, a nested table straight in it, cells without rows.
    const std::string one = Nest({"<table style=\"width:95%\">", "<br>\n", "<tr>", "<table style=\"width:45%\">",
                                  nested, "</tr>\n", "</table>\n", "</tr>\n", "</table>\n", "<p>after</p>"});
    // Two tables are expected, the outer one and the nested one, and the nested one must hold all
    // 14 cells in its single row.
    const CHtmlPage page = CHtmlPage::Parse("<html><head><title>t</title></head><body>" + one + "</body></html>");
    ASSERT_TRUE(page.Errors().empty());
    const auto tables = page.Tables();
    ASSERT_EQ(tables.size(), 2u);
    ASSERT_EQ(tables[1].rows.size(), 1u);
    EXPECT_EQ(tables[1].rows[0].size(), 14u);
    // The text after the block is outside every table.
    EXPECT_NE(one.rfind("</table>\n<p>after</p>"), std::string::npos) << one;
}

// A whole row of plain cells may pass the filter unread only where the
// filter would write it unchanged and leave what is open as it was.
TEST(KorvexHtmlNesting, TakesAPlainRowOnlyWhereItWouldPassUnchanged) {
    // A plain row with an attribute and an entity, written exactly as the filter would write it.
    const std::string row = "<tr><td style=\"text-align:right\">12</td><td>a &amp; b</td></tr>\n";
    struct SAt {
        const char* what;
        const char* before;
        bool takes;
    };
    // Where takes is true, a row placed straight in a table or its section passes unchanged.
    // Anywhere else, wrapping or closing elements would change the output.
    const SAt cases[] = {
        {"in a table", "<table>", true},
        {"in a table's section", "<table><tbody>", true},
        {"in a table after its rows", "<table><tr><td>h</td></tr>", true},
        {"in a table in a cell", "<table><tr><td><table>", true},
        {"outside any table", "", false},
        {"in an element outside any table", "<div>", false},
        {"in a row", "<table><tr>", false},
        {"in a cell", "<table><tr><td>", false},
        {"in an element in a table", "<table><b>", false},
    };
    for (const SAt& c : cases) {
        CKorvexHtmlNesting n;
        n.Feed(c.before);
        // The open elements are recorded before the row is fed, for comparison afterwards.
        const std::vector<std::string> open = n.OpenElements();
        EXPECT_EQ(n.TakesPlainRow(), c.takes) << c.what;
        const std::string out = n.Feed(row);
        // The row must come out unchanged and leave the open elements as they were exactly when
        // TakesPlainRow said so, never in the other cases.
        EXPECT_EQ(out == row && n.OpenElements() == open, c.takes) << c.what << ": " << out;
    }
}

}  // namespace

namespace {

// The test support sees what a browser does to a page: the layout of the
// record block written as it comes is rearranged by Chromium, the filtered
// one is read as written.
TEST(KorvexHtmlNesting, ChromiumReadsTheFilteredLayoutAsWritten) {
    if (!CChromium::Available())
        GTEST_SKIP()
            << "headless Chromium cannot run here (not installed by scripts/setup --test, or no network namespace)";
    // The stray break, the cells without a row and the text between rows are what a browser
    // rearranges when the markup is left unfiltered.
    const std::vector<std::string> layout = {"<table>", "<br>",  "<tr>",     "<table>", "<td>a</td><td>b</td>",
                                             "text",    "</tr>", "</table>", "</tr>",   "</table>"};
    std::string raw;
    for (const auto& p : layout) raw += p;
    TempFolder dir;
    const std::string filtered = dir.File("filtered.html"), unfiltered = dir.File("raw.html");
    const std::string head = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>";
    std::ofstream(filtered) << head << Nest(layout) << "</body></html>";
    std::ofstream(unfiltered) << head << raw << "</body></html>";
    // One Chromium start serves both pages, with the filtered page at index 0.
    const auto doms = CChromium::DumpBodies({filtered, unfiltered});
    EXPECT_TRUE(SameTablesAsChromium({filtered}, {doms[0]}));
    // The raw layout must differ from Chromium's reading, which shows that the comparison does
    // catch a page a browser rearranges.
    EXPECT_FALSE(SameTablesAsChromium({unfiltered}, {doms[1]}));
}

}  // namespace

namespace nesting_rows {

// Where whole rows are said to pass unchanged, the filter does pass them
// unchanged and leaves what is open as it was.
struct SRowsCase {
    const char* what;
    std::vector<std::string> open;  // fed before
    bool takes;
};

void PrintTo(const SRowsCase& c, std::ostream* os) { *os << c.what; }

class NestingRows : public ::testing::TestWithParam<SRowsCase> {};

TEST_P(NestingRows, WholeRowsPassUnchangedWhereTaken) {
    const SRowsCase& c = GetParam();
    // Two rows: a date cell, a quoted '>' in an attribute, an entity, an empty cell and a heading
    // cell with colspan.
    const std::string rows =
        "<tr><td style=\"text-align:left\">09/01/2026</td><td title=\"a>b\">A&amp;B</td><td></td></tr>\n"
        "<tr><th colspan=\"2\">x</th></tr>\n";
    CKorvexHtmlNesting n;
    for (const auto& p : c.open) n.Feed(p);
    const std::vector<std::string> before = n.OpenElements();
    EXPECT_EQ(n.TakesPlainRow(), c.takes) << c.what;
    const std::string out = n.Feed(rows);
    if (c.takes) {
        EXPECT_EQ(out, rows) << c.what;
        EXPECT_EQ(n.OpenElements(), before) << c.what;
    } else {
        // Where the row is not taken, wrappers or closing tags are added, so the output with
        // Finish's closing tags cannot equal the input.
        EXPECT_NE(out + n.Finish(), rows) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NestingRows,
    ::testing::Values(SRowsCase{"in a table", {"<table width=\"100%\">"}, true},
                      SRowsCase{"in a table's section", {"<table>", "<tbody>"}, true},
                      SRowsCase{"in a table in a cell", {"<table>", "<tr>", "<td>", "<table>"}, true},
                      SRowsCase{"no table open", {}, false}, SRowsCase{"inside a row", {"<table>", "<tr>"}, false},
                      SRowsCase{"inside a cell", {"<table>", "<tr>", "<td>"}, false},
                      SRowsCase{"inside other markup in a table", {"<table>", "<b>"}, false}));

}  // namespace nesting_rows
