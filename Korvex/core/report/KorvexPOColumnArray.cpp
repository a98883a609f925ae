/*
 * Holds the column list of a report table and turns it into query fields, column lookups and outer
 * formulas. AddColumn and AddColumnSubQry check and clamp each column before storing it, and
 * FormatSQLBasic hands the stored fields to a record set. The lookups find a column by its field,
 * first by the whole name and then by the part after its last dot. ReplaceStatFieldInFormula uses
 * the same lookup to rewrite an outer expression in terms of the inner query's result name.
 */
#include "Korvex/core/report/KorvexPOColumnArray.h"

#include <cctype>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Platform/Format.h"

const char* const kKorvexInnerOnly = "INNER_ONLY";

namespace {

// Only these five codes are accepted. AddColumn and AddColumnSubQry refuse any other, so a stored
// column never carries an unknown aggregate.
bool KnownAggregate(int code) {
    return code == eSQLNone || code == eSQLSum || code == eSQLMax || code == eSQLFirst || code == eSQLConstant;
}

// Keeps what follows the last dot after trimming: "TEAMS.TMID" gives "TMID", and a name without a
// dot comes back trimmed.
std::string WithoutTable(const std::string& name) {
    const std::string t = Trim(name);
    const size_t dot = t.rfind('.');
    return dot == std::string::npos ? t : t.substr(dot + 1);
}

}  // namespace

bool SKorvexPOColumn::IsInnerOnly() const { return heading == kKorvexInnerOnly; }

int CKorvexPOColumnArray::AddColumn(const std::string& field, const std::string& heading, int aggregate,
                                    const std::string& formula, int justification, int decimals, int printable,
                                    int flag, int width, const std::string& style) {
    // An unknown aggregate adds nothing and returns 0, leaving the list as it was.
    if (!KnownAggregate(aggregate)) return 0;
    SKorvexPOColumn c;
    c.field = Trim(field);
    c.heading = heading;
    c.aggregate = aggregate;
    c.formula = formula;
    // A justification outside left..right falls back to 0 (left). Decimals are clamped to 0..9, so
    // 12 becomes 9 and -1 becomes 0.
    c.justification = justification >= ePOJustifyLeft && justification <= ePOJustifyRight ? justification : 0;
    c.decimals = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
    // An INNER_ONLY column is never drawn, whatever printable asks for.
    c.printable = c.IsInnerOnly() ? 0 : printable;
    c.flag = flag;
    c.width = width;
    c.style = style;
    m_columns.push_back(std::move(c));
    return 1;
}

int CKorvexPOColumnArray::AddColumnSubQry(int outerAggregate, const std::string& outerFormula, const std::string& field,
                                          const std::string& heading, int innerAggregate,
                                          const std::string& innerFormula, int justification, int decimals,
                                          int printable, int flag, int width, const std::string& style) {
    // The outer code is checked before the inner column is added, so a bad outer code leaves no
    // half-made column behind.
    if (!KnownAggregate(outerAggregate)) return 0;
    if (!AddColumn(field, heading, innerAggregate, innerFormula, justification, decimals, printable, flag, width,
                   style))
        return 0;
    // back() is the column AddColumn has just pushed, since it returned 1.
    SKorvexPOColumn& c = m_columns.back();
    c.hasOuter = true;
    c.outerAggregate = outerAggregate;
    c.outerFormula = outerFormula;
    return 1;
}

void CKorvexPOColumnArray::FormatSQLBasic(CKorvexRecordSet& set, int all) const {
    for (const auto& c : m_columns) {
        // With all 0, a column whose field the set already has (any case) is skipped, so lists
        // that share one query add each field once.
        if (!all) {
            bool present = false;
            for (int i = 0; i < set.GetFieldCount() && !present; ++i)
                present = EqualsNoCase(set.GetFieldName(i), c.field);
            if (present) continue;
        }
        // Two decimals give the format "%.2f". A column with 0 decimals passes an empty format.
        set.AddField(c.field, c.aggregate, c.formula, c.decimals > 0 ? Format("%%.%df", c.decimals) : std::string());
    }
}

int CKorvexPOColumnArray::GetPrintableColumns() const {
    int n = 0;
    for (const auto& c : m_columns)
        if (c.printable) ++n;
    return n;
}

// A whole-name match wins over a match without the table. With "A.X" and "B.X" in the list, "B.X"
// finds the second column, while "X" finds the first.
int CKorvexPOColumnArray::FindColumn(const std::string& name) const {
    const std::string n = Trim(name);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (EqualsNoCase(m_columns[i].field, n)) return static_cast<int>(i);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (EqualsNoCase(WithoutTable(m_columns[i].field), WithoutTable(n))) return static_cast<int>(i);
    return -1;
}

int CKorvexPOColumnArray::GetColumnIndexFromString(const std::string& name, int printableOnly) const {
    const int i = FindColumn(name);
    if (i < 0 || !printableOnly) return i;
    if (!m_columns[static_cast<size_t>(i)].printable) return -1;
    // Counting the drawn columns before i gives its place among drawn ones: for drawn, hidden,
    // drawn, the third column is at position 1.
    int position = 0;
    for (int k = 0; k < i; ++k)
        if (m_columns[static_cast<size_t>(k)].printable) ++position;
    return position;
}

int CKorvexPOColumnArray::GetSQLType(const std::string& field) const {
    const int i = FindColumn(field);
    return i < 0 ? 0 : m_columns[static_cast<size_t>(i)].aggregate;
}

std::string CKorvexPOColumnArray::JustificationText(int justification) {
    switch (justification) {
        case ePOJustifyCenter:
            return "CENTER";
        case ePOJustifyRight:
            return "RIGHT";
        default:
            return "LEFT";
    }
}

std::string CKorvexPOColumnArray::GetJustificationAsString(int i) const {
    if (i < 0 || i >= GetSize()) return "LEFT";
    return JustificationText(m_columns[static_cast<size_t>(i)].justification);
}

std::string CKorvexPOColumnArray::ReplaceStatFieldInFormula(const std::string& formula, const std::string& field,
                                                            int) const {
    const int i = FindColumn(field);
    if (i < 0) return formula;
    const SKorvexPOColumn& c = m_columns[static_cast<size_t>(i)];
    // inner is the result name the inner query gives the column. The outer aggregate below is the
    // one given to AddColumnSubQry; without one, a sum or a formula column is summed, a max stays
    // max, and anything else becomes FIRST.
    const std::string inner = CKorvexRecordSet::BuildAggrName(c.field, c.aggregate);
    // The outer aggregate that totals the inner column.
    const int outer = c.hasOuter                                                                  ? c.outerAggregate
                      : c.aggregate == eSQLSum || (c.aggregate == eSQLNone && !c.formula.empty()) ? eSQLSum
                      : c.aggregate == eSQLMax                                                    ? eSQLMax
                                                                                                  : eSQLFirst;
    const char* name = outer == eSQLSum ? "SUM" : outer == eSQLMax ? "MAX" : "FIRST";
    const std::string replacement = std::string(name) + "(" + inner + ")";
    // Only the bare field name inside the parentheses matches. "SUM( K )" is rewritten, while
    // "SUM(T.K)" is not, since its trimmed argument keeps the table.
    const std::string wanted = WithoutTable(Trim(field));
    std::string out;
    size_t pos = 0;
    while (pos < formula.size()) {
        // A SUM counts only at the start of a word, so "XSUM(K)" and "_SUM(K)" are copied
        // unchanged.
        const bool start =
            pos == 0 || !(std::isalnum(static_cast<unsigned char>(formula[pos - 1])) || formula[pos - 1] == '_');
        // At least one character must follow "SUM"; blanks between SUM and "(" are skipped. With K
        // summed, "sum(K)+SUM( K )" becomes "SUM(sumK)+SUM(sumK)".
        if (start && formula.size() - pos >= 4 && EqualsNoCase(formula.substr(pos, 3), "SUM")) {
            size_t p = pos + 3;
            while (p < formula.size() && formula[p] == ' ') ++p;
            if (p < formula.size() && formula[p] == '(') {
                // The first ')' after '(' ends the argument. If the argument is some other field,
                // scanning goes on from the S, copying one character at a time.
                const size_t close = formula.find(')', p);
                if (close != std::string::npos && EqualsNoCase(Trim(formula.substr(p + 1, close - p - 1)), wanted)) {
                    out += replacement;
                    pos = close + 1;
                    continue;
                }
            }
        }
        // Every other character is copied. pos always advances, so the loop ends.
        out += formula[pos++];
    }
    return out;
}
