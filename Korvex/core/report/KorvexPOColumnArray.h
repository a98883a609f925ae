#pragma once
// The columns of a report table: what each column selects (a field, its
// aggregate and an optional formula), its heading, justification, decimals
// and whether it is printed. One list gives both the query's fields
// (FormatSQLBasic) and the drawn table (CKorvexPrint::DrawTable).
//
// Two-level queries: an inner query per match (or per player and match) and
// an outer one over its rows. The inner list names each column by its field;
// the outer list (CKorvexImportExportFile::AddPoColumnsToOuter) names it by
// the inner query's result name ("sumSA", "noTotServes", "fstDATE"), so a
// value is read under that name from either level. An outer expression uses
// those names ("sum(sumSA)"). Columns headed "INNER_ONLY" stay in the inner
// query.

#include <string>
#include <vector>

class CKorvexRecordSet;

// How a column's cells sit.
enum ePrintOutJustification { ePOJustifyLeft = 0, ePOJustifyCenter = 1, ePOJustifyRight = 2 };

// The heading of a column that exists only in the inner query.
extern const char* const kKorvexInnerOnly;

struct SKorvexPOColumn {
    std::string field;    // the column, or the name a formula is selected under
    std::string heading;  // the printed heading
    int aggregate = 0;    // eSQLAggregate code
    std::string formula;  // "" for the column itself
    int justification = ePOJustifyLeft;
    int decimals = 0;   // digits after the point of a number
    int printable = 1;  // 0: selected but not drawn
    int flag = 0;       // 1: a percentage (drawn without its leading 0)
    int width = -100;   // the column's width in percent; below 0 none
    std::string style;  // class name of its cells
    // A column of a two-level query: the outer aggregate and expression.
    bool hasOuter = false;
    int outerAggregate = 0;
    std::string outerFormula;

    bool IsInnerOnly() const;
};

class CKorvexPOColumnArray {
public:
    // 1, or 0 for an unknown aggregate code (the column is not added).
    int AddColumn(const std::string& field, const std::string& heading, int aggregate, const std::string& formula,
                  int justification, int decimals, int printable, int flag, int width, const std::string& style);
    // A column of a two-level query: outer aggregate and expression first,
    // then the inner column as AddColumn takes it.
    int AddColumnSubQry(int outerAggregate, const std::string& outerFormula, const std::string& field,
                        const std::string& heading, int innerAggregate, const std::string& innerFormula,
                        int justification, int decimals, int printable, int flag, int width, const std::string& style);
    void RemoveAll() { m_columns.clear(); }

    int GetSize() const { return static_cast<int>(m_columns.size()); }
    const SKorvexPOColumn& GetAt(int i) const { return m_columns[static_cast<size_t>(i)]; }

    // Adds the columns as the query's fields: every one with all 1; with 0
    // only those whose field the query does not have yet (so that several
    // lists can share one query).
    void FormatSQLBasic(CKorvexRecordSet& set, int all) const;

    // Columns that are drawn.
    int GetPrintableColumns() const;
    // The index of the column of that field (or of its name without a
    // table, any case): among all columns (printableOnly 0) or among the
    // drawn ones (1); -1 when there is none.
    int GetColumnIndexFromString(const std::string& name, int printableOnly) const;
    // The aggregate of the column of that field; 0 when there is none.
    int GetSQLType(const std::string& field) const;
    // Rewrites every "SUM(field)" of the formula (any case, blanks inside
    // the parentheses allowed) into the outer aggregate of that field as
    // this inner list defines it: "SUM(K)" becomes "SUM(sumK)" when K is
    // summed, "SUM(TotRallyPoints)" becomes "SUM(noTotRallyPoints)" for a
    // formula column. A field the list lacks leaves the formula as it is.
    std::string ReplaceStatFieldInFormula(const std::string& formula, const std::string& field, int reserved) const;
    // "LEFT", "CENTER" or "RIGHT".
    std::string GetJustificationAsString(int i) const;
    static std::string JustificationText(int justification);

private:
    int FindColumn(const std::string& name) const;

    std::vector<SKorvexPOColumn> m_columns;
};
