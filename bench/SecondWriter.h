#pragma once
// The scorer's program beside the one measured: a connection of its own to
// the season file, through which a bench commits the next play outside the
// timing, as the other process would.

#include <sqlite3.h>

#include <string>

class CBenchSecondWriter {
public:
    explicit CBenchSecondWriter(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    ~CBenchSecondWriter() { sqlite3_close(m_db); }
    CBenchSecondWriter(const CBenchSecondWriter&) = delete;
    CBenchSecondWriter& operator=(const CBenchSecondWriter&) = delete;

    // One statement run and committed; false when SQLite refused it.
    bool Write(const std::string& sql) {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* m_db = nullptr;
};
