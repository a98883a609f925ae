#pragma once
// Record sets of the exports: the rows of one query of a season, read at
// once, with their columns by position and name. Opening shows a failure
// (with its SQL) and gives 0. Built on the stack for one export.

#include <string>

#include "Korvex/core/db/KorvexRecordSet.h"

// Any Jet SELECT on a season (the open one when none is named).
class CKorvexDBGenericRecordset {
public:
    explicit CKorvexDBGenericRecordset(const std::string& season = std::string());
    virtual ~CKorvexDBGenericRecordset() = default;

    // Runs the query (closing what was open). 1 on success.
    int Open(const std::string& jetSql);
    void Close() { m_rs.Close(); }
    bool IsOpen() const { return m_rs.IsOpen(); }

    bool IsEOF() const { return m_rs.IsEOF(); }
    int MoveNext() { return m_rs.MoveNext(); }
    long GetRecordCount() const { return m_rs.GetRecordCount(); }
    int GetColumnCount() const { return m_rs.GetColumnCount(); }
    const std::string& GetColumnName(int column) const { return m_rs.GetColumnName(column); }
    const CKorvexVariant& GetColumnValue(int column) const { return m_rs.GetColumnValue(column); }
    CKorvexVariant GetFieldValue(const std::string& name) const { return m_rs.GetFieldValue(name); }

    const std::string& GetSeason() const { return m_rs.GetSeason(); }
    // The query underneath, at the same row.
    CKorvexRecordSet& GetRecordSet() { return m_rs; }

protected:
    CKorvexRecordSet m_rs;
};

// The rows of one season table that belong to one key value
// ("SELECT * FROM table WHERE [key] = id"); the table and key are checked
// against the season's schema before they reach SQL.
class CKorvexDBImportExportRecordset : public CKorvexDBGenericRecordset {
public:
    using CKorvexDBGenericRecordset::CKorvexDBGenericRecordset;

    // 1 on success; 0 for a table or key the season does not have.
    int OpenTable(const std::string& table, const std::string& key, unsigned long id);
    const std::string& GetTableName() const { return m_table; }

private:
    std::string m_table;
};
