#pragma once
// Keeps the body of a report page validly nested whatever order its markup
// arrives in. Reports write table, row and cell starts and ends in the order
// their layout asks for; some layouts open a nested table straight in a row,
// write a break between a table and its first row, or end a row the nested
// table never opened. This filter sees every tag and writes HTML that a
// browser reads the way it was meant:
// - a missing row or cell is supplied (content, a break or a nested table
//   directly in a table or a row gets a row and a cell of its own);
// - a new row or cell closes the one still open beside it (a row also
//   closes an open cell, as a browser reads it);
// - an end tag closes what is open inside its element; an end tag with
//   nothing to close is dropped;
// - Finish closes everything still open.
// Text between tags passes unchanged (it is escaped where it was made).

#include <string>
#include <string_view>
#include <vector>

class CKorvexHtmlNesting {
public:
    // The markup to write for this piece of the body.
    std::string Feed(const std::string& markup);
    // The same, appended to out (a page writes every piece of its body
    // through here: no string is made per piece).
    void Feed(std::string_view markup, std::string& out);
    // The end tags of everything still open.
    std::string Finish();
    // Elements open now, outermost first (lower case).
    std::vector<std::string> OpenElements() const;
    // Whether a whole table (its start, rows of cells and its end) may be
    // written here as it is: outside any table, or inside a cell.
    bool TakesWholeTable() const;
    // Whether a whole cell (its start tag, content without any tag, its end
    // tag) would pass unchanged, leaving what is open as it was: a row is
    // the innermost element open. A page writes its cells by the hundred.
    bool TakesPlainCell() const { return !m_open.empty() && m_open.back().kind == EKind::Row; }
    // Whether whole rows ("<tr ...>", cells "<td ...>" or "<th ...>" of text
    // without any tag, their ends, blanks between) would pass unchanged,
    // leaving what is open as it was: a table or its section is the
    // innermost element open. A page writes its rows by the thousand.
    bool TakesWholeRows() const {
        return !m_open.empty() && (m_open.back().kind == EKind::Table || m_open.back().kind == EKind::Section);
    }

private:
    // What an element is to a table: every tag is told by its name once.
    enum class EKind : unsigned char { Other, Table, Section, Row, Cell };
    static EKind KindOf(const std::string& name);
    struct SOpen {
        std::string name;
        bool supplied;  // opened by this filter, not by the report
        EKind kind;
    };
    enum class EContext { Body, Table, Row, Cell };

    EContext Context() const;
    int InnermostTableItem() const;  // index of the innermost table, tr, td or th; -1
    void CloseTo(size_t size, std::string& out);
    void Open(const std::string& name, EKind kind, bool supplied, std::string_view tag, std::string& out);
    void EnsureCell(std::string& out);
    void StartTag(const std::string& name, EKind kind, std::string_view tag, bool selfClosing, std::string& out);
    void EndTag(const std::string& name, EKind kind, std::string& out);
    void Text(std::string_view text, std::string& out);

    std::vector<SOpen> m_open;
};
