#pragma once
// The read-only queries a fixed-format export runs: the parts of a query as
// a definition gives them, a query settled for one section row, its rows as
// read, and the prepared statements of one export (KorvexFF.h has the
// definition's grammar of queries).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexVariant.h"

// The column names of one query's text.
class CKorvexFFColumns {
public:
    explicit CKorvexFFColumns(std::vector<std::string> names) : m_names(std::move(names)) {}
    size_t size() const { return m_names.size(); }
    const std::string& operator[](size_t i) const { return m_names[i]; }
    // The first column of the name (case ignored), or -1.
    int Find(std::string_view name) const;

private:
    std::vector<std::string> m_names;
};

// The rows of one export query, read at once. Whole numbers are kept as
// numbers and texts (REAL values as SQLite writes them) in one buffer: a
// match asks a few hundred queries of some thirty columns, and most values
// are read back as numbers.
class CKorvexFFRecordSet {
public:
    // Shared by every record set of one query text.
    std::shared_ptr<const CKorvexFFColumns> columns;
    size_t pos = 0;

    size_t RowCount() const { return m_rows; }
    bool IsEOF() const { return pos >= m_rows; }
    void MoveFirst() { pos = 0; }
    void MoveNext() { ++pos; }
    void MovePastEnd() { pos = m_rows; }
    // The column (by name, case ignored; "T.C" or "C"), or -1.
    int Find(const std::string& column) const;
    // The current row's value as text ("" for NULL, an unknown column or no row).
    std::string GetText(const std::string& column) const;
    // As a whole number (0 for NULL, text that is none, an unknown column or no row).
    int64_t GetInt(const std::string& column) const;

    // A row is added value by value, in the order of the columns.
    void AddNull() { m_values.push_back({}); }
    void AddInt(int64_t n) { m_values.push_back({n, 0, 0, SValue::eInt}); }
    void AddText(std::string_view text);
    void EndRow() { ++m_rows; }
    void Reserve(size_t values) { m_values.reserve(values); }

private:
    struct SValue {
        int64_t number = 0;
        uint32_t offset = 0, length = 0;  // a text's bytes in m_text
        enum EKind : uint8_t { eNull, eInt, eText } kind = eNull;
    };
    const SValue* Value(const std::string& column) const;

    std::vector<SValue> m_values;  // row by row
    std::string m_text;
    size_t m_rows = 0;
};

// The read-only queries of one export. Each is prepared once for the
// connection (CKorvexDatabase::CachedRead) and run again for every row: a
// match asks the same few queries hundreds of times. The first query opens a
// read transaction (when none is open), so the whole file comes from one
// state of the season and the queries do not each take the database's read
// lock; nothing may write on the connection until End, which ends it (so
// does destruction).
class CKorvexFFQueries {
public:
    CKorvexFFQueries() = default;
    ~CKorvexFFQueries();
    CKorvexFFQueries(const CKorvexFFQueries&) = delete;
    CKorvexFFQueries& operator=(const CKorvexFFQueries&) = delete;

    void End();
    // The statement for a settled query's text on the open season, reset,
    // held in the connection's cache while the result lives.
    CKorvexCachedStatement Get(const std::string& sql);

    // A query text made with the definition (shared by every row's record
    // data): its statement, held until End, and its columns. Found by the
    // text's address, without reading the text again.
    struct SHeld {
        std::shared_ptr<const std::string> sql;  // keeps the address taken
        CKorvexCachedStatement statement;
        std::shared_ptr<const CKorvexFFColumns> columns;
    };
    // The statement comes reset.
    SHeld& Held(const std::shared_ptr<const std::string>& sql);

private:
    CKorvexDatabase& Begin();
    void EndTransaction();

    CKorvexDatabase* m_db = nullptr;      // set while our read transaction is open
    CKorvexDatabase* m_heldDb = nullptr;  // the connection of m_held
    std::unordered_map<const std::string*, SHeld> m_held;
};

// One condition of a query.
struct SKorvexFFCondition {
    std::string column, op;
    enum EOperand { eLiteral, eMatch, eHome, eVisitor, eRowColumn } kind = eLiteral;
    std::string operand;  // the literal or the row's column
    bool isText = false;
};

// The parts of one query, as the definition gives them (checked).
struct SKorvexFFQuery {
    std::string table;
    std::vector<std::pair<std::string, std::string>> joins;  // table, column
    std::vector<std::string> fields;
    bool distinct = false;
    std::vector<SKorvexFFCondition> where;
    std::vector<std::string> order;
    // Its text, a '?' for each condition's value; made once with the item.
    std::shared_ptr<const std::string> sql;
    // For an item that reads one column of the first row only (a function
    // field's value, an entry-mode flag), when the query names no columns
    // and keeps duplicate rows: the same rows with that column alone.
    // Otherwise null.
    std::shared_ptr<const std::string> columnSql;
};

// A query with its values settled for one section row.
struct SKorvexFFRecordData {
    std::shared_ptr<const std::string> sql;
    std::vector<CKorvexVariant> values;
};
