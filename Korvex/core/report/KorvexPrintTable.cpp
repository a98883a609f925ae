// The report's table writer: tables, rows and cells, the heading row of a
// column list, and a record set's rows written as a table.

#include <charconv>
#include <string>
#include <string_view>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Platform/Utf8.h"

void CKorvexPrint::StartTable(const std::string& width, int border, int padding, int spacing, int reserved) {
    // The table is left open; rows follow, and EndTable closes it.
    Write(m_html.TableStart(width, border, padding, spacing, reserved));
}

void CKorvexPrint::EndTable() { Write(m_html.TableEnd()); }

void CKorvexPrint::StartRow(const std::string& align, const std::string& style, int reserved) {
    Write(m_html.RowStart(align, style, reserved));
}

void CKorvexPrint::StartShadedRow(unsigned long color, const std::string& align, const std::string& style) {
    Write(m_html.RowStart(color, align, style));
}

void CKorvexPrint::EndRow() { Write(m_html.RowEnd()); }

void CKorvexPrint::StartCell(const std::string& align, int span, const std::string& valign, const std::string& style) {
    Write(m_html.CellStart(align, valign, 0, span, 2, 1, 0, style));
}

void CKorvexPrint::EndCell() { Write(m_html.CellEnd()); }

// Keeps the markup of the last cell start together with the six arguments it was made from. A run
// of cells with the same form reuses that string instead of building it again. A difference in any
// one argument rebuilds it.
void CKorvexPrint::AppendCellStart(const std::string& align, const std::string& valign, int nowrap, int span,
                                   int heading, const std::string& style) {
    SCellForm& f = m_lastCellForm;
    if (f.nowrap != nowrap || f.span != span || f.heading != heading || f.align != align || f.valign != valign ||
        f.style != style) {
        f.start.clear();
        m_html.AppendCellStart(f.start, align, valign, nowrap, span, heading, style);
        f.align = align;
        f.valign = valign;
        f.style = style;
        f.nowrap = nowrap;
        f.span = span;
        f.heading = heading;
    }
    // Appends to m_cell, so every caller clears m_cell first.
    m_cell += f.start;
}

// The '<' test is on the content and not on the cell, because the cell always holds its own start
// and end tags.
void CKorvexPrint::WriteCell(const std::string& cell, const std::string& content) {
    // Within a row, a cell whose content holds no tag passes the nesting
    // filter unchanged: it is written as it is.
    if (m_inBody && m_file.IsOpen() && m_nesting.TakesPlainCell() && content.find('<') == std::string::npos)
        m_file.Write(cell);
    else
        Write(cell);
}

void CKorvexPrint::WritePlainCells(const std::string& cells) {
    // Each cell passes the nesting filter unchanged and leaves the row open
    // as it found it, so a run of them does too.
    if (m_inBody && m_file.IsOpen() && m_nesting.TakesPlainCell())
        m_file.Write(cells);
    else
        Write(cells);
}

// The two unnamed int parameters are accepted and ignored.
void CKorvexPrint::AddCell(const std::string& html, const std::string& align, int nowrap, int span,
                           const std::string& valign, int, int, const std::string& style) {
    // m_cell is a member reused by every cell, so its buffer survives between calls and only its
    // contents are cleared here.
    m_cell.clear();
    AppendCellStart(align, valign, nowrap, span, 0, style);
    m_cell.append(html).append(m_html.CellEnd());
    WriteCell(m_cell, html);
}

void CKorvexPrint::AddCell(const CHTMLCell& cell) {
    m_cell.clear();
    AppendCellStart(cell.hAlign, cell.vAlign, cell.nowrap ? 1 : 0, cell.span, cell.heading ? 1 : 0, cell.style);
    if (cell.bold) m_cell += "<b>";
    m_cell += cell.text;
    if (cell.bold) m_cell += "</b>";
    m_cell += m_html.CellEnd(cell.heading ? 1 : 0);
    // A bold cell passes the whole cell, which holds "<b>", as its content, so it always goes
    // through Write; a plain cell is written directly only when its text has no tag.
    WriteCell(m_cell, cell.bold ? m_cell : cell.text);
}

void CKorvexPrint::AddTextCell(const std::string& text, const std::string& align, int span) {
    // The text is escaped and the cell never wraps.
    AddCell(HtmlEscape(text), align, 1, span);
}

void CKorvexPrint::AddBoldCell(const std::string& html, const std::string& align, int nowrap, int span,
                               const std::string& valign, const std::string& style) {
    AddCell("<b>" + html + "</b>", align, nowrap, span, valign, 2, 1, style);
}

void CKorvexPrint::AddTableHeading(const std::string& html, const std::string& align, int span, int) {
    // Unlike AddCell, a heading builds its start each time and always goes through Write.
    Write(m_html.CellStart(align, "", 1, span, 2, 1, 1) + html + m_html.CellEnd(1));
}

void CKorvexPrint::AddHorizontalRule(int columns, int, int, int) { Write(m_html.Rule(columns)); }

// Form 1 gives the own value alone as a whole number, form 2 gives both values with one decimal,
// and any other form gives both as whole numbers: 12.46 and 8 with form 2 give "12.5/8.0".
void CKorvexPrint::PrintRow(double own, double opponent, int form) {
    std::string text;
    if (form == 1)
        text = KorvexFormatValue("%.0f", own);
    else if (form == 2)
        text = KorvexFormatValue("%.1f", own) + "/" + KorvexFormatValue("%.1f", opponent);
    else
        text = KorvexFormatValue("%.0f", own) + "/" + KorvexFormatValue("%.0f", opponent);
    AddCell(text, "CENTER");
}

std::string CKorvexPrint::ExtractLeadingZero(const std::string& number) {
    // "0.375" becomes ".375" and "-0.5" becomes "-.5"; "10.5" and "-1.5" are returned unchanged.
    if (number.compare(0, 2, "0.") == 0) return number.substr(1);
    if (number.compare(0, 3, "-0.") == 0) return "-" + number.substr(2);
    return number;
}

// Width counts UTF-8 characters and not bytes, and text longer than the width is neither padded
// nor cut. Justification 2 puts all the padding before, 1 puts half of it (rounded down) before,
// and anything else puts it all after: "ab" at width 7 with justification 1 gets 2 before and 3
// after.
std::string CKorvexPrint::FormatString(const std::string& text, int width, int justification) {
    const size_t length = Utf8Length(text);
    const size_t fill = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    const size_t before = justification == 2 ? fill : (justification == 1 ? fill / 2 : 0);
    std::string out;
    // Each "&nbsp;" is six bytes; escaping can still outgrow this reserve.
    out.reserve(fill * 6 + text.size() + 8);
    for (size_t i = 0; i < before; ++i) out += "&nbsp;";
    out += HtmlEscape(text);
    for (size_t i = before; i < fill; ++i) out += "&nbsp;";
    return out;
}

// Only printable columns get a heading; the table is left open after its heading row for the
// caller's rows and EndTable.
void CKorvexPrint::DrawTableStart(const CKorvexPOColumnArray& columns, int, const std::string& width, int, int) {
    StartTable(width);
    StartRow();
    for (int i = 0; i < columns.GetSize(); ++i) {
        const SKorvexPOColumn& c = columns.GetAt(i);
        if (c.printable) AddTableHeading(c.heading, columns.GetJustificationAsString(i));
    }
    EndRow();
}

std::string CKorvexPrint::FormatColumnValue(const CKorvexPOColumnArray& columns, int column,
                                            const CKorvexRecordSet& set) {
    // The column's field is looked up by name in the record set for each call.
    return FormatColumnValue(columns, column, set.GetColumnValue(set.FindColumn(columns.GetAt(column).field)));
}

std::string CKorvexPrint::FormatColumnValue(const CKorvexPOColumnArray& columns, int column, const CKorvexVariant& v) {
    const SKorvexPOColumn& c = columns.GetAt(column);
    // The field's name without its table, and without an aggregate's prefix
    // before "DATE": read in place, for every cell.
    std::string_view base = c.field;
    // "COMPETITIONS.DATE" becomes "DATE", and "sumDATE" or "fstdate" also become "DATE". A bare
    // "sum" is not treated as a date, because the name must be longer than the prefix. The prefix
    // itself must match case exactly.
    const size_t dot = base.rfind('.');
    if (dot != std::string_view::npos) base.remove_prefix(dot + 1);
    for (std::string_view prefix : {"fst", "sum", "max", "no"})
        if (base.size() > prefix.size() && base.substr(0, prefix.size()) == prefix &&
            EqualsNoCase(base.substr(prefix.size()), "DATE"))
            base = "DATE";
    // A null date prints as empty.
    if (EqualsNoCase(base, "DATE")) return v.IsNull() ? std::string() : KorvexFormatDate(v.AsString(), "%m/%d/%Y");
    if (v.IsNull()) {
        // A null in a numeric column (an aggregate of 1 or 3, a formula, or decimals) prints as
        // zero in the column's form; any other null prints as empty.
        const bool numeric = c.aggregate == 1 || c.aggregate == 3 || !c.formula.empty() || c.decimals > 0;
        return numeric ? KorvexFormatDecimals(0, c.decimals, c.flag != 0) : std::string();
    }
    if (v.IsString()) return HtmlEscape(v.AsString());
    // A count without decimals (most cells of a page): its digits, as the
    // fixed form of the same number, exact below 2^53, writes them.
    constexpr int64_t kExact = int64_t{1} << 53;
    // Integers outside plus or minus 2^53, or in a column with decimals, fall through to the
    // formatting of a double.
    if (v.IsInt() && c.decimals <= 0 && v.AsInt64() > -kExact && v.AsInt64() < kExact) {
        char digits[24];
        const auto res = std::to_chars(digits, digits + sizeof digits, v.AsInt64());
        return std::string(digits, res.ptr);
    }
    return KorvexFormatDecimals(v.AsDouble(), c.decimals, c.flag != 0);
}

int CKorvexPrint::DrawTableConference(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int recordsToShow,
                                      int, const std::string& gamesPlayedField, int, const std::string& width, int,
                                      int) {
    // A set that did not open fails the report and writes nothing.
    if (!set.IsOpen()) {
        FailReport("A table's query did not run.");
        return 0;
    }
    // The table is made whole (the markup DrawTableStart, AddCell and
    // EndTable write, each cell start made once per column) and written at
    // once: where a whole table may stand, it needs no mending.
    std::string table = m_html.TableStart(width) + m_html.RowStart();
    for (int i = 0; i < columns.GetSize(); ++i) {
        const SKorvexPOColumn& c = columns.GetAt(i);
        if (c.printable)
            table += m_html.CellStart(columns.GetJustificationAsString(i), "", 1, 1, 2, 1, 1) + c.heading +
                     m_html.CellEnd(1);
    }
    table += m_html.RowEnd();
    // A count below 1 still allows one row; the limit counts rows written, so players skipped by
    // the share do not use it up.
    const int limit = recordsToShow < 1 ? 1 : recordsToShow;
    // Without a games-played field the share is 0 and no row is skipped.
    const double share = gamesPlayedField.empty() ? 0 : ConfRepGetMinPercentPlayed();
    // Each column's cell start is built once for every row, non-printable columns included.
    std::vector<std::string> starts(static_cast<size_t>(columns.GetSize()));
    for (int i = 0; i < columns.GetSize(); ++i)
        starts[static_cast<size_t>(i)] =
            m_html.CellStart(columns.GetJustificationAsString(i), "TOP", 1, 1, 2, 1, 0, std::string());
    int rows = 0;
    for (; !set.IsEOF() && rows < limit; set.MoveNext()) {
        if (share > 0) {
            // With a share of 0.5 and a team that played 15 games, a player needs at least 7.5
            // games, so one with 7 is skipped.
            const unsigned long team = static_cast<unsigned long>(set.GetFieldValueAsInt("TMID"));
            // A player at exactly the share meets it: the share times the
            // games can come out a hair above a whole count in binary.
            if (set.GetFieldValueAsDouble(gamesPlayedField) < share * ConfRepGetGamesPlayed(team) - 1e-9) continue;
        }
        table += m_html.RowStart();
        for (int i = 0; i < columns.GetSize(); ++i)
            if (columns.GetAt(i).printable)
                table += starts[static_cast<size_t>(i)] + FormatColumnValue(columns, i, set) + m_html.CellEnd();
        table += m_html.RowEnd();
        ++rows;
    }
    table += m_html.TableEnd();
    // When the nesting filter cannot take a whole table here, the same markup goes through Write.
    if (m_inBody && m_file.IsOpen() && m_nesting.TakesWholeTable())
        m_file.Write(table);
    else
        Write(table);
    // The rows written, not the rows read.
    return rows;
}

void CKorvexPrint::ConfFormatSQLStanding(CKorvexRecordSet& set, const std::string& season,
                                         const std::string& matchIdList) {
    // Every field is added with no aggregate before the table and the match-id filter are set.
    for (const char* field : {"COMPETITIONS.COMPID", "H_TMID", "V_TMID", "FORFEIT", "STATUS", "COMPTYPEID"})
        set.AddField(field, eSQLNone);
    set.AddTable(GKorvexNameGenerator::GetSeasonDBPath(season), "COMPETITIONS");
    set.AddCompIDArrayWhere(matchIdList);
}

int CKorvexPrint::DrawTable(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int totals,
                            const std::string& label, int position) {
    // With a take that always accepts, every row up to the end of the set is written.
    return DrawTable(columns, set, totals, label, position, [](const CKorvexRecordSet&) { return true; });
}

int CKorvexPrint::DrawTable(const CKorvexPOColumnArray& columns, CKorvexRecordSet& set, int totals,
                            const std::string& label, int position,
                            const std::function<bool(const CKorvexRecordSet&)>& take) {
    if (!set.IsOpen()) {
        FailReport("A table's query did not run.");
        return 0;
    }
    // The label covers the printable columns before the one at position.
    int labelSpan = 0;
    if (!label.empty()) {
        labelSpan = 1;
        // A position of 0 or one past the columns gives the label a single cell. For position 3
        // with column 1 not printable, the span is 2.
        if (position > 0 && position < columns.GetSize()) {
            int printable = 0;
            for (int i = 0; i < position; ++i)
                if (columns.GetAt(i).printable) ++printable;
            labelSpan = printable < 1 ? 1 : printable;
        }
    }
    int rows = 0;
    // A row that take rejects ends the table without being consumed, so the set stays on it for
    // the caller.
    for (; !set.IsEOF() && take(set); set.MoveNext(), ++rows) {
        StartRow();
        int printed = 0;
        for (int i = 0; i < columns.GetSize(); ++i) {
            const SKorvexPOColumn& c = columns.GetAt(i);
            if (!c.printable) continue;
            const std::string align = columns.GetJustificationAsString(i);
            // The first printable cell writes the label across the span, and the next ones inside
            // the span are skipped, so the row keeps its column count.
            if (labelSpan > 0 && printed < labelSpan) {
                if (printed == 0) AddCell(label, "LEFT", 1, labelSpan);
                ++printed;
                continue;
            }
            ++printed;
            // On a totals row, the column at position shows m_setsPlayed with that column's
            // decimals in place of the set's value.
            if (totals && i == position && (m_setsPlayed > 0 || m_setsPlayedExact))
                AddCell(KorvexFormatDecimals(m_setsPlayed, c.decimals), align);
            else
                AddCell(FormatColumnValue(columns, i, set), align);
        }
        EndRow();
    }
    // The rows written, each one taken from the set.
    return rows;
}
