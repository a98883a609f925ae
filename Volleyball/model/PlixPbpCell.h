#pragma once
// The cells of a row of the play-by-play report: the report writer's cells,
// whose text is HTML already (escaped where the cell is built).

#include <vector>

#include "Korvex/core/report/HTMLCell.h"

using TPlixPbpCellRow = std::vector<CHTMLCell>;

// A blank that HTML keeps: an empty cell's text, or a gap within a line.
inline constexpr char kPlixNbsp[] = "&nbsp;";
