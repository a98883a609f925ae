#pragma once
// One cell of a report table: its text as HTML and how it sits. The text is
// HTML already: whatever came from the season database or the scorer was
// escaped where the cell was built (FromText), so a writer never escapes it
// again.

#include <string>
#include <vector>

#include "Platform/HtmlEscape.h"

class CHTMLCell {
public:
    CHTMLCell() = default;
    explicit CHTMLCell(std::string html, std::string horizontal = "", std::string vertical = "")
        : text(std::move(html)), hAlign(std::move(horizontal)), vAlign(std::move(vertical)) {}

    // A cell of plain text (a name, a number): escaped here.
    static CHTMLCell FromText(const std::string& plain, std::string horizontal = "", std::string vertical = "") {
        return CHTMLCell(HtmlEscape(plain), std::move(horizontal), std::move(vertical));
    }

    std::string text;    // HTML
    std::string hAlign;  // "LEFT", "CENTER", "RIGHT" or "" for the default
    std::string vAlign;  // "TOP", "MIDDLE", "BOTTOM" or "" for the default
    int span = 1;        // columns the cell covers
    bool bold = false;
    bool heading = false;  // a heading cell (th)
    bool nowrap = false;   // the text stays on one line
    std::string style;     // class name of the cell, or ""
};

using THTMLCellRow = std::vector<CHTMLCell>;
