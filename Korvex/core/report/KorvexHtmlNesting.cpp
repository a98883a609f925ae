/*
 * Streams report HTML through a stack of open elements (m_open) and rewrites the table markup so
 * that it nests as a browser would read it. Rows, cells and sections that stand outside their
 * parent get a supplied table, tr or td opened around them. Content inside a table but outside a
 * cell is moved into a supplied cell. End tags either close the elements above their match or are
 * dropped as strays. Supplied elements are marked, so end tags can close through them and a
 * table's end tag prefers the report's own table. The stack lasts across Feed calls, and Finish
 * closes what is still open.
 */
#include "Korvex/core/report/KorvexHtmlNesting.h"
#include "Platform/Ascii.h"

#include <cctype>

namespace {

// Told by length first: every tag of a page is looked up here.
bool IsVoid(std::string_view name) {
    switch (name.size()) {
        case 2:
            return name == "br" || name == "hr";
        case 3:
            return name == "img" || name == "col" || name == "wbr";
        case 4:
            return name == "meta" || name == "link" || name == "area" || name == "base";
        case 5:
            return name == "input";
        default:
            return false;
    }
}

// Lowercases ASCII only. Bytes outside A to Z, UTF-8 included, are left as they are.
void LowerInPlace(std::string& s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Whitespace-only text may sit between table items without forcing a cell.
bool IsBlank(std::string_view text) {
    for (char c : text)
        if (!IsAsciiSpace(c)) return false;
    return true;
}

}  // namespace

// Expects a name already lowercased, since "TD" would be Other. Examples: "th" gives Cell, "thead"
// gives Section, "div" gives Other.
CKorvexHtmlNesting::EKind CKorvexHtmlNesting::KindOf(const std::string& name) {
    if (name.size() == 2 && name[0] == 't') {
        if (name[1] == 'd' || name[1] == 'h') return EKind::Cell;
        if (name[1] == 'r') return EKind::Row;
    } else if (name.size() == 5) {
        if (name == "table") return EKind::Table;
        // Sections of a table that may stand between a table and its rows.
        if (name == "tbody" || name == "thead" || name == "tfoot") return EKind::Section;
    }
    return EKind::Other;
}

// Index of the innermost open table, section, row or cell, skipping ordinary elements such as a
// span opened inside it. -1 when no table item is open.
int CKorvexHtmlNesting::InnermostTableItem() const {
    for (size_t i = m_open.size(); i-- > 0;)
        if (m_open[i].kind != EKind::Other) return static_cast<int>(i);
    return -1;
}

// The context comes from that item alone, and a section counts as table context.
CKorvexHtmlNesting::EContext CKorvexHtmlNesting::Context() const {
    const int i = InnermostTableItem();
    if (i < 0) return EContext::Body;
    switch (m_open[static_cast<size_t>(i)].kind) {
        case EKind::Row:
            return EContext::Row;
        case EKind::Cell:
            return EContext::Cell;
        default:
            return EContext::Table;
    }
}

// A new table may start at body level or inside a cell. Anywhere else StartTag first supplies a
// cell.
bool CKorvexHtmlNesting::TakesWholeTable() const {
    const EContext c = Context();
    return c == EContext::Body || c == EContext::Cell;
}

// Closes from the top of the stack until size elements remain, writing an end tag for each one,
// supplied ones included.
void CKorvexHtmlNesting::CloseTo(size_t size, std::string& out) {
    while (m_open.size() > size) {
        out += "</";
        out += m_open.back().name;
        out += '>';
        m_open.pop_back();
    }
}

// An empty tag means the filter writes a bare "<name>". Otherwise the report's own tag text is
// copied verbatim, attributes included.
void CKorvexHtmlNesting::Open(const std::string& name, EKind kind, bool supplied, std::string_view tag,
                              std::string& out) {
    if (tag.empty()) {
        out += '<';
        out += name;
        out += '>';
    } else {
        out += tag;
    }
    m_open.push_back({name, supplied, kind});
}

// Content needs a cell: anything open inside a table or a row outside a cell
// is closed, and a row and a cell are supplied as needed.
void CKorvexHtmlNesting::EnsureCell(std::string& out) {
    const int i = InnermostTableItem();
    if (i < 0) return;
    const EKind n = m_open[static_cast<size_t>(i)].kind;
    if (n == EKind::Cell) return;
    // Elements above the table item close first. Example: open table, tr, span gives
    // "</span><td>".
    CloseTo(static_cast<size_t>(i) + 1, out);
    if (n != EKind::Row) Open("tr", EKind::Row, true, "", out);
    Open("td", EKind::Cell, true, "", out);
}

void CKorvexHtmlNesting::StartTag(const std::string& name, EKind kind, std::string_view tag, bool selfClosing,
                                  std::string& out) {
    const int i = InnermostTableItem();
    const EKind item = i < 0 ? EKind::Other : m_open[static_cast<size_t>(i)].kind;
    if (kind == EKind::Table) {
        // A table inside a row or table but outside a cell first gets a cell to hold it.
        if (i >= 0 && item != EKind::Cell) EnsureCell(out);
        Open(name, kind, false, tag, out);
    } else if (kind == EKind::Section) {
        // A section outside any table, or directly in a cell, gets a supplied table.
        if (i < 0 || item == EKind::Cell)
            Open("table", EKind::Table, true, "", out);
        else if (item == EKind::Row || item == EKind::Section) {
            // Walks down to the nearest table and closes the row or section above it, so the new
            // section sits directly in the table.
            size_t to = static_cast<size_t>(i);
            while (to > 0 && m_open[to].kind != EKind::Table) --to;
            CloseTo(to + 1, out);
        }
        Open(name, kind, false, tag, out);
    } else if (kind == EKind::Row) {
        if (i < 0) {
            Open("table", EKind::Table, true, "", out);
        } else if (item == EKind::Cell) {
            // As a browser reads it: the open cell and its row end here.
            const size_t cell = static_cast<size_t>(i);
            // Closes the cell and, when its parent is a row, that row too. Example: with table, tr
            // and td open, a tr writes "</td></tr>" and opens the new row in the table.
            CloseTo(cell > 0 && m_open[cell - 1].kind == EKind::Row ? cell - 1 : cell, out);
        } else if (item == EKind::Row) {
            // A row met inside a row ends the earlier row.
            CloseTo(static_cast<size_t>(i), out);
        } else {
            // In table or section context, whatever is open above the item closes, and the row
            // goes directly in.
            CloseTo(static_cast<size_t>(i) + 1, out);
        }
        Open(name, kind, false, tag, out);
    } else if (kind == EKind::Cell) {
        if (i < 0) {
            Open("table", EKind::Table, true, "", out);
            Open("tr", EKind::Row, true, "", out);
        } else if (item == EKind::Cell) {
            // A cell inside a cell ends the earlier one.
            CloseTo(static_cast<size_t>(i), out);
        } else if (item == EKind::Row) {
            CloseTo(static_cast<size_t>(i) + 1, out);
        } else {
            CloseTo(static_cast<size_t>(i) + 1, out);
            // A cell directly in a table or section gets a supplied row.
            Open("tr", EKind::Row, true, "", out);
        }
        Open(name, kind, false, tag, out);
    } else {
        // Any other element is content, so inside table structure it needs a cell.
        EnsureCell(out);
        // Void and self-closed tags are written but never pushed, so nothing waits for their end.
        if (IsVoid(name) || selfClosing)
            out += tag;
        else
            Open(name, kind, false, tag, out);
    }
}

void CKorvexHtmlNesting::EndTag(const std::string& name, EKind kind, std::string& out) {
    // Dropped: void elements are never on the stack.
    if (kind == EKind::Other && IsVoid(name)) return;
    if (kind == EKind::Table) {
        // The innermost table the report opened, else one this filter opened.
        int found = -1;
        // Two passes: the report's own tables first, then the supplied ones.
        for (size_t k = m_open.size(); k-- > 0 && found < 0;)
            if (m_open[k].kind == EKind::Table && !m_open[k].supplied) found = static_cast<int>(k);
        for (size_t k = m_open.size(); k-- > 0 && found < 0;)
            if (m_open[k].kind == EKind::Table) found = static_cast<int>(k);
        // With no table open, a stray </table> writes nothing.
        if (found >= 0) CloseTo(static_cast<size_t>(found), out);
        return;
    }
    // The innermost element the end tag names (either cell for a cell's end).
    // What this filter opened above it and elements inside it close with it;
    // a table item the report opened that the end tag cannot end makes it a
    // stray, dropped.
    for (size_t k = m_open.size(); k-- > 0;) {
        const SOpen& e = m_open[k];
        // A cell's end tag closes either a td or a th.
        if (kind == EKind::Cell ? e.kind == EKind::Cell : e.name == name) {
            CloseTo(k, out);
            return;
        }
        // Ordinary and supplied elements above the match are passed over, and they close along
        // with it.
        if (e.kind == EKind::Other || e.supplied) continue;
        // A row's end may pass a cell the report opened, and a section's end may pass rows and
        // cells. Any other report-opened table item ends the search, and the end tag is dropped.
        // Example: with table, tr and td open, a stray </tbody> passes the td and the tr, stops at
        // the table and writes nothing.
        if (kind == EKind::Row && e.kind == EKind::Cell) continue;
        if (kind == EKind::Section && (e.kind == EKind::Row || e.kind == EKind::Cell)) continue;
        return;
    }
}

void CKorvexHtmlNesting::Text(std::string_view text, std::string& out) {
    if (text.empty()) return;
    // Blank text is written where it stands. Other text in table or row context gets a cell first.
    if (!IsBlank(text)) {
        const EContext c = Context();
        if (c == EContext::Table || c == EContext::Row) EnsureCell(out);
    }
    out += text;
}

std::string CKorvexHtmlNesting::Feed(const std::string& input) {
    std::string out;
    // A little extra room is reserved for supplied tags.
    out.reserve(input.size() + 16);
    Feed(input, out);
    return out;
}

void CKorvexHtmlNesting::Feed(std::string_view markup, std::string& out) {
    size_t pos = 0;
    std::string name;
    while (pos < markup.size()) {
        const size_t lt = markup.find('<', pos);
        if (lt == std::string_view::npos) {
            Text(markup.substr(pos), out);
            break;
        }
        // Comments pass as they are; one that does not end is not written
        // (it would hide the rest of the page).
        if (lt + 3 < markup.size() && markup[lt + 1] == '!' && markup[lt + 2] == '-' && markup[lt + 3] == '-') {
            Text(markup.substr(pos, lt - pos), out);
            const size_t end = markup.find("-->", lt + 4);
            if (end == std::string_view::npos) break;
            out += markup.substr(lt, end + 3 - lt);
            pos = end + 3;
            continue;
        }
        const bool isEnd = lt + 1 < markup.size() && markup[lt + 1] == '/';
        const size_t nameAt = lt + (isEnd ? 2 : 1);
        // Covers a '<' or "</" followed by a non-letter, and a '<' at the very end of the input.
        if (nameAt >= markup.size() || !IsAsciiAlpha(markup[nameAt])) {
            // Not a tag: a lone '<' is made text.
            Text(std::string(markup.substr(pos, lt - pos)) + "&lt;", out);
            pos = lt + 1;
            continue;
        }
        Text(markup.substr(pos, lt - pos), out);
        size_t k = nameAt;
        while (k < markup.size() && (IsAsciiAlnum(markup[k]))) ++k;
        name.assign(markup.substr(nameAt, k - nameAt));
        LowerInPlace(name);
        // The end of the tag, past quoted attribute values.
        while (k < markup.size()) {
            const char c = markup[k];
            if (c == '>') break;
            if (c == '"' || c == '\'') {
                const size_t closing = markup.find(c, k + 1);
                // A quote that never closes runs to the end of the input, which makes the tag
                // unfinished.
                k = closing == std::string_view::npos ? markup.size() : closing + 1;
            } else {
                ++k;
            }
        }
        if (k >= markup.size()) {
            // An unfinished tag is not written.
            break;
        }
        const std::string_view tag = markup.substr(lt, k + 1 - lt);
        // A '/' just before '>' marks the tag self-closing. This matters only for ordinary
        // elements, which are then written without being pushed.
        const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
        if (isEnd)
            EndTag(name, KindOf(name), out);
        else
            StartTag(name, KindOf(name), tag, selfClosing, out);
        pos = k + 1;
    }
}

// Writes end tags for everything still open, innermost first, leaving the stack empty.
std::string CKorvexHtmlNesting::Finish() {
    std::string out;
    CloseTo(0, out);
    return out;
}

// Names run from the outermost open element to the innermost.
std::vector<std::string> CKorvexHtmlNesting::OpenElements() const {
    std::vector<std::string> out;
    for (const auto& o : m_open) out.push_back(o.name);
    return out;
}
