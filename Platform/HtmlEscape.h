#pragma once
// Text made safe for HTML: the one escape of the program. Text from the
// season database or the scorer is escaped where its cell is built; text that
// is HTML already (notes made HTML, a play-by-play cell) is not escaped again.

#include <string>

// & < > " ' become entities; with breakLines a line break becomes <br>.
// Control characters other than tab and line ends are dropped.
std::string HtmlEscape(const std::string& text, bool breakLines = false);
