#pragma once
// One cell of a row of the play-by-play report: HTML text and its horizontal
// alignment. The text is HTML already: whatever came from the season
// database or the scorer is escaped where the cell is built.

#include <string>
#include <vector>

struct SPlixPbpCell {
    std::string text;
    std::string hAlign;  // "LEFT", "CENTER", "RIGHT" or "" for the default
};

using TPlixPbpCellRow = std::vector<SPlixPbpCell>;

// Text made safe for HTML: & < > " ' become entities.
std::string PlixHtmlEscape(const std::string& text);
