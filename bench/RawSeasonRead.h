#pragma once
// The raw baseline of the webcast benches' season reads: the queries' rows
// read with sqlite3 alone, every value as text, in one read transaction.

#include <sqlite3.h>

#include <string>
#include <vector>

// The number of bytes of text read.
inline size_t ReadEveryRow(sqlite3* db, const std::vector<std::string>& queries) {
    size_t bytes = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& q : queries) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                sqlite3_column_text(st, c);
                bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
            }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return bytes;
}
