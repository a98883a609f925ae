/*
 * Checks that the HTML generator turns the reports' alignment words, no-wrap flag, column span,
 * heading flag and class into a cell start tag, and that the appending form gives the same markup.
 * The cases show unknown alignments dropped, a span of 5000 cut to 1000, spans of 0 or 1 giving no
 * colspan, and quotes and angle brackets removed from the class.
 */
#include "Korvex/core/report/KorvexStringGeneratorHTML.h"

#include <gtest/gtest.h>

namespace string_generator_html_test {

// A cell start from the reports' words: alignments in any case and with
// blanks, the class before the style, a span over one column, a heading.
TEST(KorvexStringGeneratorHTML, CellStartsFromTheReportsWords) {
    struct {
        const char* align;
        const char* valign;
        int nowrap, span, heading;
        const char* style;
        const char* markup;
    } cases[] = {
        {"", "", 0, 1, 0, "", "<td>"},
        {"LEFT", "TOP", 1, 1, 0, "", "<td style=\"text-align:left;vertical-align:top;white-space:nowrap\">"},
        {" Centre ", "bottom ", 0, 3, 1, "", "<th style=\"text-align:center;vertical-align:bottom\" colspan=\"3\">"},
        {"justify", "baseline", 1, 1, 0, "", "<td style=\"white-space:nowrap\">"},
        {"right", "", 0, 5000, 0, "odd row\"><x",
         "<td class=\"odd rowx\" style=\"text-align:right\" colspan=\"1000\">"},
        {"", "MIDDLE", 0, 0, 0, "<>", "<td style=\"vertical-align:middle\">"},
    };
    const CKorvexStringGeneratorHTML html;
    for (const auto& c : cases) {
        EXPECT_EQ(html.CellStart(c.align, c.valign, c.nowrap, c.span, 2, 1, c.heading, c.style), c.markup) << c.markup;
        // Starting from "x" shows that AppendCellStart adds to the text already held rather than
        // replacing it.
        std::string out = "x";
        html.AppendCellStart(out, c.align, c.valign, c.nowrap, c.span, c.heading, c.style);
        EXPECT_EQ(out, std::string("x") + c.markup);
    }
    EXPECT_EQ(CKorvexStringGeneratorHTML::TextAlign(" cEnTrE"), "center");
    EXPECT_EQ(CKorvexStringGeneratorHTML::VerticalAlign("Top\t"), "top");
}

}  // namespace string_generator_html_test
