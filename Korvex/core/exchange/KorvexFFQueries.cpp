// The export's queries: the rows of one query as read, a query settled for
// a section row, and the statements of one export, run in one read
// transaction.
#include "Korvex/core/exchange/KorvexFFQueries.h"

#include <sqlite3.h>

#include <charconv>
#include <mutex>
#include <utility>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexFF.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"

// ---------------------------------------------------------------- record set

int CKorvexFFColumns::Find(std::string_view name) const {
    // Asked for every value written: names of another length are passed
    // over without a call.
    for (size_t c = 0; c < m_names.size(); ++c)
        if (m_names[c].size() == name.size() && EqualsNoCase(m_names[c], name)) return static_cast<int>(c);
    return -1;
}

// With no columns, because no query was read, every column is unknown.
int CKorvexFFRecordSet::Find(const std::string& column) const {
    if (!columns) return -1;
    // Only the part after the last dot is looked up: "P.SCORE" and "A.B.SCORE" both look for
    // "SCORE".
    const size_t dot = column.rfind('.');
    const std::string_view bare =
        dot == std::string::npos ? std::string_view(column) : std::string_view(column).substr(dot + 1);
    return columns->Find(bare);
}

// This gives null for an unknown column or when the position is past the last row.
const CKorvexFFRecordSet::SValue* CKorvexFFRecordSet::Value(const std::string& column) const {
    const int c = Find(column);
    if (c < 0 || IsEOF()) return nullptr;
    // Values are stored row by row. With 3 columns, row 2 column 1 is entry 2*3+1 = 7.
    return &m_values[pos * columns->size() + static_cast<size_t>(c)];
}

std::string CKorvexFFRecordSet::GetText(const std::string& column) const {
    const SValue* v = Value(column);
    if (!v) return {};
    switch (v->kind) {
        case SValue::eInt: {
            // 24 bytes hold any int64_t in decimal, which takes at most 20 characters with its
            // sign.
            char buf[24];
            const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v->number);
            return std::string(buf, ec == std::errc() ? end : buf);
        }
        case SValue::eText:
            // A text value is a slice of the shared buffer, copied out here.
            return m_text.substr(v->offset, v->length);
        default:
            // A NULL value reads as "".
            return {};
    }
}

int64_t CKorvexFFRecordSet::GetInt(const std::string& column) const {
    const SValue* v = Value(column);
    if (!v) return 0;
    if (v->kind == SValue::eInt) return v->number;
    // Text is parsed with KorvexParseWhole. The result is whatever that left in n, which starts at
    // 0.
    int64_t n = 0;
    if (v->kind == SValue::eText) KorvexParseWhole(std::string_view(m_text).substr(v->offset, v->length), n);
    return n;
}

void CKorvexFFRecordSet::AddText(std::string_view text) {
    // The offset is taken before appending, so it points at the text's first byte in the buffer.
    m_values.push_back({0, static_cast<uint32_t>(m_text.size()), static_cast<uint32_t>(text.size()), SValue::eText});
    m_text.append(text);
}

// This builds the statement text and one value per condition, in the conditions' order, to match
// the text's '?' marks in turn.
SKorvexFFRecordData CKorvexFFItem::SaveQuery(const SKorvexFFQuery& q, const CKorvexFFRecordSet* sectionRow,
                                             bool oneColumn) const {
    SKorvexFFRecordData d;
    // The one-column text is used only when asked for and when the query has one.
    d.sql = oneColumn && q.columnSql ? q.columnSql : q.sql;
    d.values.reserve(q.where.size());
    // The format item is the item's own owner, or else this item itself if it is one. When there
    // is neither, the match and team conditions get 0.
    const CKorvexFFFormatItem* format = m_format ? m_format : dynamic_cast<const CKorvexFFFormatItem*>(this);
    for (size_t i = 0; i < q.where.size(); ++i) {
        const auto& c = q.where[i];
        switch (c.kind) {
            case SKorvexFFCondition::eMatch:
                d.values.emplace_back(static_cast<long long>(format ? format->GetCompID() : 0));
                break;
            case SKorvexFFCondition::eHome:
                d.values.emplace_back(static_cast<long long>(format ? format->GetHomeTeam() : 0));
                break;
            case SKorvexFFCondition::eVisitor:
                d.values.emplace_back(static_cast<long long>(format ? format->GetVisitorTeam() : 0));
                break;
            case SKorvexFFCondition::eRowColumn: {
                // With no section row, the condition gets empty text.
                const std::string text = sectionRow ? sectionRow->GetText(c.operand) : std::string();
                int64_t n = 0;
                // A row value such as "12" is bound as the number 12. Other values are bound as
                // text.
                if (KorvexParseWhole(text, n))
                    d.values.emplace_back(static_cast<long long>(n));
                else
                    d.values.emplace_back(text);
                break;
            }
            case SKorvexFFCondition::eLiteral:
                // A literal that is not text is bound as its leading integer.
                if (c.isText)
                    d.values.emplace_back(c.operand);
                else
                    d.values.emplace_back(static_cast<int64_t>(ParseLeadingInteger(c.operand)));
                break;
        }
    }
    return d;
}

CKorvexFFQueries::~CKorvexFFQueries() { End(); }

// Statements are reset before the map is dropped and the transaction ended.
void CKorvexFFQueries::End() {
    // A query cut short by an error is not left running.
    for (auto& [sql, held] : m_held) held.statement->Reset();
    m_held.clear();
    m_heldDb = nullptr;
    EndTransaction();
}

void CKorvexFFQueries::EndTransaction() {
    // m_db is cleared first, so a second call finds nothing to end.
    CKorvexDatabase* db = std::exchange(m_db, nullptr);
    // The transaction is ours only while that connection is still the open
    // season's and nothing else ended it.
    if (!db || db != GKorvexSeasonDBClient::GetDatabase() || !db->IsOpen() || sqlite3_get_autocommit(db->Handle()))
        return;
    // Only reads ran: ending the transaction cannot lose anything, and a
    // failure to end it is not the export's.
    try {
        // Errors from COMMIT are swallowed. Only SQL errors are caught here.
        db->ExecuteRaw("COMMIT");
    } catch (const CKorvexSqlError&) {
    }
}

namespace {

// The columns of the query texts prepared before: every export of a match
// asks the same few texts, and their names are read once, not once per
// export. A text whose statement now gives other names (another season's
// tables) has them read again.
std::mutex g_columnsMutex;
// Entries are keyed by the query text and shared by every thread, under g_columnsMutex. An entry
// that gets replaced stays alive for record sets still holding it.
std::unordered_map<std::string, std::shared_ptr<const CKorvexFFColumns>> g_columns;

// The stored names are kept when the statement gives the same count and the same names in order.
// Otherwise they are read again and replace the entry.
std::shared_ptr<const CKorvexFFColumns> KnownColumns(const std::string& sql, sqlite3_stmt* st) {
    const int count = sqlite3_column_count(st);
    std::lock_guard<std::mutex> lock(g_columnsMutex);
    auto& known = g_columns[sql];
    // A new entry starts out null, so it is read.
    bool same = known && known->size() == static_cast<size_t>(count);
    for (int c = 0; same && c < count; ++c) {
        const char* name = sqlite3_column_name(st, c);
        same = name && (*known)[static_cast<size_t>(c)] == name;
    }
    if (!same) {
        std::vector<std::string> names;
        for (int c = 0; c < count; ++c) {
            const char* name = sqlite3_column_name(st, c);
            // A column with no name gets "".
            names.emplace_back(name ? name : "");
        }
        known = std::make_shared<const CKorvexFFColumns>(std::move(names));
    }
    return known;
}

}  // namespace

// This throws when no season is open. Statements held for another connection are dropped, since
// they belong to it.
CKorvexDatabase& CKorvexFFQueries::Begin() {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) throw CKorvexFFError("no season is open");
    if (m_heldDb != db) {
        m_held.clear();
        m_heldDb = db;
    }
    // When m_db already is this connection, the open read transaction simply goes on.
    if (m_db != db) {
        EndTransaction();
        // BEGIN runs only when the connection has no transaction of its own. When one is already
        // open, m_db stays null, so EndTransaction will not commit a transaction this object did
        // not start.
        if (db->TransactionDepth() == 0 && sqlite3_get_autocommit(db->Handle())) {
            db->ExecuteRaw("BEGIN");
            m_db = db;
        }
    }
    return *db;
}

// Going through Begin opens the read transaction before the statement is fetched.
CKorvexCachedStatement CKorvexFFQueries::Get(const std::string& sql) { return Begin().CachedRead(sql); }

// Entries are keyed by the text's address, so two equal texts held in different strings get
// separate entries. The stored shared pointer keeps that address valid.
CKorvexFFQueries::SHeld& CKorvexFFQueries::Held(const std::shared_ptr<const std::string>& sql) {
    CKorvexDatabase& db = Begin();
    if (auto it = m_held.find(sql.get()); it != m_held.end()) {
        // A statement found again is reset before it is reused for another row.
        it->second.statement->Reset();
        return it->second;
    }
    CKorvexCachedStatement statement = db.CachedRead(*sql);
    // Column names are read once from the fresh statement and kept with it.
    auto columns = KnownColumns(*sql, statement->Handle());
    return m_held.emplace(sql.get(), SHeld{sql, std::move(statement), std::move(columns)}).first->second;
}

void CKorvexFFItem::BuildRecordSet(const SKorvexFFRecordData& parts, CKorvexFFRecordSet& rs,
                                   CKorvexFFQueries& queries) {
    // Rows from an earlier query are cleared first.
    rs = CKorvexFFRecordSet();
    CKorvexFFQueries::SHeld& held = queries.Held(parts.sql);
    CKorvexStatement& st = *held.statement;
    // SQLite numbers parameters from 1, so value i is bound to parameter i+1.
    for (size_t i = 0; i < parts.values.size(); ++i) st.Bind(static_cast<int>(i + 1), parts.values[i]);
    rs.columns = held.columns;
    const int columns = static_cast<int>(rs.columns->size());
    sqlite3_stmt* h = st.Handle();
    // This reserves room for one row's values.
    rs.Reserve(static_cast<size_t>(columns));  // most queries give one row
    while (st.Step()) {
        for (int c = 0; c < columns; ++c) {
            // REAL and BLOB values fall to the default case and are read as text.
            switch (sqlite3_column_type(h, c)) {
                case SQLITE_NULL:
                    rs.AddNull();
                    break;
                case SQLITE_INTEGER:
                    rs.AddInt(sqlite3_column_int64(h, c));
                    break;
                default: {
                    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count
                    // is that of the text just read.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(h, c));
                    rs.AddText(text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(h, c)))
                                    : std::string_view());
                }
            }
        }
        rs.EndRow();
    }
    // The reset lets the next row's query bind again. If Step throws before this, End resets the
    // statement.
    st.Reset();
}
