#pragma once
// The rows of one table, read at once, that can be appended to and edited
// row by row: what a query of the form "SELECT * FROM TABLE ..." gives when
// its rows are to be changed (the report scratch tables). Like the database
// record sets it stands in for, its operations throw CKorvexSqlError; the
// operation that uses it reports the failure at its edge.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexRows.h"
#include "Korvex/core/db/KorvexVariant.h"

class CKorvexDatabase;

class CKorvexTableRecordSet {
public:
    // Reads the rows of a Jet query "SELECT * FROM TABLE [WHERE ... ORDER BY ...]"
    // on the connection, which must outlive the record set. Throws when the
    // query fails or is not of that form.
    CKorvexTableRecordSet(CKorvexDatabase& db, const std::string& jetSelect);

    // True when a Jet query has the form these record sets can edit.
    static bool IsEditableQuery(const std::string& jetSelect);

    bool IsEOF() const { return m_rows.IsEOF(); }
    bool IsBOF() const { return m_rows.IsBOF(); }
    int MoveFirst() { return m_rows.MoveFirst(); }
    int MoveNext() { return m_rows.MoveNext(); }
    long GetRecordCount() const { return static_cast<long>(m_rows.RowCount()); }
    // As CKorvexRows::FindFirst, over the table's columns.
    int FindFirst(const std::string& criteria) { return m_rows.FindFirst(criteria); }

    // A column of the current row; while a row is being added or edited, the
    // value given to it so far.
    CKorvexVariant GetFieldValue(const std::string& column) const;

    // Starts a new row; Update adds it after the rows read (the position stays).
    void AddNew();
    // Starts changing the current row.
    void Edit();
    // Sets a column of the row being added or edited.
    void SetFieldValue(const std::string& column, const CKorvexVariant& value);
    // Writes the row being added or edited.
    void Update();
    void CancelUpdate();

    const std::string& GetTableName() const { return m_table; }

private:
    enum class EMode { None, Add, Edit };

    int Column(const std::string& name) const;
    std::vector<CKorvexVariant> ReadRow(long long rowId);

    CKorvexDatabase& m_db;
    std::string m_jet;
    std::string m_schema;
    std::string m_table;
    CKorvexRows m_rows;  // column 0 is the row id
    EMode m_mode = EMode::None;
    std::map<int, CKorvexVariant> m_pending;
};
