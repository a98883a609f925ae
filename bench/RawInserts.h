#pragma once
// The raw baseline of writing rows, for the benchmarks: tables of values
// inserted with plain sqlite3 calls, one prepared statement per table, in
// one transaction and its commit (ids as they were: an empty season takes
// them as given).

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Platform/Format.h"

// A table's rows as values.
struct SRows {
    std::string table;
    std::vector<std::string> columns;
    std::vector<std::vector<CKorvexVariant>> rows;
};

// False when a row or the commit was refused.
inline bool RawInsert(sqlite3* db, const std::vector<SRows>& tables) {
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const SRows& t : tables) {
        std::string sql = "INSERT INTO " + t.table + " (";
        std::string marks;
        for (size_t c = 0; c < t.columns.size(); ++c) {
            sql += (c ? ", " : "") + t.columns[c];
            marks += c ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) ok = false;
        for (const auto& row : t.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                const int i = static_cast<int>(c + 1);
                if (row[c].IsNull())
                    sqlite3_bind_null(st, i);
                else if (row[c].IsInt())
                    sqlite3_bind_int64(st, i, row[c].AsInt64());
                else
                    sqlite3_bind_text(st, i, row[c].AsString().c_str(), -1, SQLITE_TRANSIENT);
            }
            if (sqlite3_step(st) != SQLITE_DONE) ok = false;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

// The rows each of a run of one-match imports added, read back from the
// season they all went into, match by match in the order of their ids: the
// teams and players with the first match (the later imports found them),
// the other tables' rows with their match. The rows read are counted into
// *total.
inline std::vector<std::vector<SRows>> RowsOfEachMatch(CKorvexDatabase& db, const std::vector<std::string>& tables,
                                                       size_t* total) {
    std::vector<int64_t> comps;
    CKorvexStatement ids(db, "SELECT COMPID FROM COMPETITIONS ORDER BY COMPID");
    while (ids.Step()) comps.push_back(ids.ColumnInt(0));
    std::vector<std::vector<SRows>> out;
    for (int64_t comp : comps) {
        std::vector<SRows> match;
        for (const std::string& table : tables) {
            const bool shared = table == "TEAMS" || table == "ROSTERS";
            if (shared && comp != comps.front()) continue;
            SRows rows{table, {}, {}};
            CKorvexStatement st(db, "SELECT * FROM " + table +
                                        (shared ? std::string() : Format(" WHERE COMPID = %lld", (long long)comp)));
            for (int c = 0; c < st.ColumnCount(); ++c) rows.columns.push_back(st.ColumnName(c));
            while (st.Step()) {
                rows.rows.emplace_back();
                for (int c = 0; c < st.ColumnCount(); ++c) rows.rows.back().push_back(st.Column(c));
                ++*total;
            }
            match.push_back(std::move(rows));
        }
        out.push_back(std::move(match));
    }
    return out;
}
