#pragma once
// The markup of report pages: table, row and cell starts and ends, rules,
// labels, links, separators and breaks, as text a report writes into its
// file. Alignments are the reports' words ("LEFT", "CENTER", "RIGHT",
// "TOP", "MIDDLE", "BOTTOM", any case); a style is a class name. Text given
// as plain text is escaped here; text given as HTML is written as it is.

#include <string>

class CKorvexStringGeneratorHTML {
public:
    // A table; width such as "95%" or "600" (anything else is left out).
    std::string TableStart(const std::string& width, int border = 0, int padding = 0, int spacing = 0,
                           int reserved = 0) const;
    std::string TableEnd() const;
    std::string RowStart(const std::string& align = "", const std::string& style = "", int reserved = 0) const;
    // A row on a background colour (0xRRGGBB).
    std::string RowStart(unsigned long color, const std::string& align, const std::string& style) const;
    std::string RowEnd() const;
    // A cell (heading 1: a heading cell) spanning span columns; nowrap 1
    // keeps its text on one line (figures such as "(3-1)").
    std::string CellStart(const std::string& align = "", const std::string& valign = "", int nowrap = 1, int span = 1,
                          int size = 2, int reserved = 1, int heading = 0, const std::string& style = "") const;
    // The same appended to out (a page writes thousands of cells).
    void AppendCellStart(std::string& out, const std::string& align, const std::string& valign, int nowrap, int span,
                         int heading, const std::string& style) const;
    std::string CellEnd(int heading = 0) const;
    // A row holding one cell across the columns with a horizontal rule.
    std::string Rule(int columns = 1) const;
    // Text: plain (isHtml 0, escaped) or HTML (1).
    std::string Text(const std::string& text, int isHtml = 0) const;
    std::string Break() const;
    std::string BlockStart(const std::string& style = "") const;
    std::string BlockEnd() const;
    // A caption in bold: plain (escaped) or HTML.
    std::string Label(const std::string& caption, int isHtml = 0) const;
    // A link to a page of the report folder; text is plain (escaped).
    std::string Link(const std::string& href, const std::string& text, const std::string& style = "") const;
    std::string Separator() const;

    // The CSS words of an alignment; empty for none or one not known.
    static std::string TextAlign(const std::string& align);
    static std::string VerticalAlign(const std::string& align);
    // Class names as they may be written: letters, digits, '-', '_' and blanks only.
    static std::string ClassName(const std::string& style);
};
