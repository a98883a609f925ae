#pragma once
// The reads a piece of the program's work made, recorded once and then run
// again with plain sqlite3 calls: the raw floor of a report's reads. While
// a CRecordReads lives, every statement that reads (SELECT or WITH) started
// on the connection is kept with the values bound to it, in the order run;
// CReplayReads then prepares each distinct statement once and, in Run(),
// binds and steps each recorded run to its end, reading every value of
// every row (not formatting them: building the page is the program's work).
// The same statements with the same values read the same rows; nothing
// else of the program's work is left.

#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One value bound to a statement, by its parameter number.
struct SReplayValue {
    int index = 0;
    int type = SQLITE_NULL;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_NULL
    sqlite3_int64 i = 0;
    double f = 0;
    std::string text;
};

struct SReplayRun {
    size_t statement = 0;  // into the distinct texts
    std::vector<SReplayValue> values;
    size_t rows = 0;  // the rows the program stepped to
};

namespace replay_reads {

inline bool Reads(const char* sql) {
    while (*sql && std::isspace(static_cast<unsigned char>(*sql))) ++sql;
    auto starts = [sql](const char* word) {
        for (size_t i = 0; word[i]; ++i)
            if (std::toupper(static_cast<unsigned char>(sql[i])) != word[i]) return false;
        return true;
    };
    return starts("SELECT") || starts("WITH");
}

// The values bound to a statement, found by walking its text beside its
// text with the values written in (sqlite3_expanded_sql). Only "?" and
// "?NNN" parameters occur in the program's statements. False when the two
// texts do not line up.
inline bool BoundValues(const char* sql, const char* expanded, std::vector<SReplayValue>& values) {
    const char* t = sql;
    const char* e = expanded;
    char quote = 0;
    int next = 1;
    while (*t) {
        if (quote) {
            if (*t == quote) quote = 0;
            if (*t != *e) return false;
            ++t, ++e;
            continue;
        }
        if (*t == '\'' || *t == '"') {
            quote = *t;
            if (*t != *e) return false;
            ++t, ++e;
            continue;
        }
        if (*t != '?') {
            if (*t != *e) return false;
            ++t, ++e;
            continue;
        }
        ++t;
        SReplayValue v;
        if (std::isdigit(static_cast<unsigned char>(*t))) {
            char* end = nullptr;
            v.index = static_cast<int>(std::strtol(t, &end, 10));
            t = end;
        } else {
            v.index = next;
        }
        next = v.index + 1;
        if (std::strncmp(e, "NULL", 4) == 0) {
            v.type = SQLITE_NULL;
            e += 4;
        } else if (*e == '\'') {
            v.type = SQLITE_TEXT;
            for (++e; *e; ++e) {
                if (*e == '\'') {
                    if (e[1] != '\'') break;
                    ++e;
                }
                v.text += *e;
            }
            if (*e != '\'') return false;
            ++e;
        } else {
            const char* start = e;
            bool real = false;
            if (*e == '-' || *e == '+') ++e;
            while (std::isdigit(static_cast<unsigned char>(*e)) || *e == '.' || *e == 'e' || *e == 'E' ||
                   ((*e == '-' || *e == '+') && (e[-1] == 'e' || e[-1] == 'E'))) {
                real = real || !std::isdigit(static_cast<unsigned char>(*e));
                ++e;
            }
            if (e == start) return false;
            const std::string number(start, e);
            if (real) {
                v.type = SQLITE_FLOAT;
                v.f = std::strtod(number.c_str(), nullptr);
            } else {
                v.type = SQLITE_INTEGER;
                v.i = std::strtoll(number.c_str(), nullptr, 10);
            }
        }
        values.push_back(std::move(v));
    }
    return *e == 0;
}

}  // namespace replay_reads

// Records the reads of one connection while it lives.
class CRecordReads {
public:
    explicit CRecordReads(sqlite3* db) : m_db(db) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &Trace, this);
    }
    ~CRecordReads() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    CRecordReads(const CRecordReads&) = delete;
    CRecordReads& operator=(const CRecordReads&) = delete;

    std::vector<std::string> texts;  // the distinct statements
    std::vector<SReplayRun> runs;    // in the order they ran
    int unreadable = 0;              // reads whose values could not be found

private:
    static int Trace(unsigned event, void* self, void* statement, void* x) {
        auto* me = static_cast<CRecordReads*>(self);
        auto* st = static_cast<sqlite3_stmt*>(statement);
        if (event == SQLITE_TRACE_ROW) {
            const auto it = me->m_running.find(st);
            if (it != me->m_running.end()) ++me->runs[it->second].rows;
            return 0;
        }
        me->m_running.erase(st);
        const char* text = static_cast<const char*>(x);
        // A trigger's statements come as "-- " comments: they write.
        if (!text || std::strncmp(text, "--", 2) == 0 || !sqlite3_stmt_readonly(st)) return 0;
        const char* sql = sqlite3_sql(st);
        if (!sql || !replay_reads::Reads(sql)) return 0;
        SReplayRun run;
        char* expanded = sqlite3_expanded_sql(st);
        const bool found = expanded && replay_reads::BoundValues(sql, expanded, run.values);
        sqlite3_free(expanded);
        if (!found) {
            ++me->unreadable;
            return 0;
        }
        auto [it, added] = me->m_index.try_emplace(sql, me->texts.size());
        if (added) me->texts.push_back(sql);
        run.statement = it->second;
        me->m_running[st] = me->runs.size();
        me->runs.push_back(std::move(run));
        return 0;
    }

    sqlite3* m_db;
    std::map<std::string, size_t> m_index;
    std::map<const sqlite3_stmt*, size_t> m_running;  // the run each statement is in
};

class CReplayReads {
public:
    CReplayReads() = default;
    CReplayReads(sqlite3* db, const CRecordReads& recorded) : m_runs(recorded.runs) {
        for (const std::string& sql : recorded.texts) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) m_ok = false;
            m_statements.push_back(st);
        }
        m_ok = m_ok && recorded.unreadable == 0;
    }
    ~CReplayReads() {
        for (sqlite3_stmt* st : m_statements) sqlite3_finalize(st);
    }
    CReplayReads(CReplayReads&& o) noexcept
        : m_statements(std::exchange(o.m_statements, {})), m_runs(std::move(o.m_runs)), m_ok(o.m_ok) {}
    CReplayReads& operator=(CReplayReads&& o) noexcept {
        std::swap(m_statements, o.m_statements);
        m_runs = std::move(o.m_runs);
        m_ok = o.m_ok;
        return *this;
    }

    // Every statement recorded could be prepared again and its values found.
    bool Ok() const { return m_ok; }
    size_t Statements() const { return m_statements.size(); }
    size_t Runs() const { return m_runs.size(); }

    // Every recorded run again; the rows read, and a sum of what they hold.
    size_t Run(double& sum) const {
        size_t rows = 0;
        for (const SReplayRun& run : m_runs) {
            sqlite3_stmt* st = m_statements[run.statement];
            if (!st) continue;
            for (const SReplayValue& v : run.values) {
                switch (v.type) {
                    case SQLITE_INTEGER:
                        sqlite3_bind_int64(st, v.index, v.i);
                        break;
                    case SQLITE_FLOAT:
                        sqlite3_bind_double(st, v.index, v.f);
                        break;
                    case SQLITE_TEXT:
                        sqlite3_bind_text(st, v.index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
                        break;
                    default:
                        sqlite3_bind_null(st, v.index);
                }
            }
            rows += ReadAll(st, sum, run.rows);
        }
        return rows;
    }

    // Steps a statement to its end (or to `most` rows), every value of
    // every row read as its type gives it.
    static size_t ReadAll(sqlite3_stmt* st, double& sum, size_t most = SIZE_MAX) {
        size_t rows = 0;
        while ((rows < most || most == 0) && sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sum += static_cast<double>(sqlite3_column_int64(st, c));
                        break;
                    case SQLITE_FLOAT:
                        sum += sqlite3_column_double(st, c);
                        break;
                    case SQLITE_TEXT:
                        sum += static_cast<double>(sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c));
                        break;
                    default:
                        break;
                }
            }
        }
        sqlite3_reset(st);
        return rows;
    }

private:
    std::vector<sqlite3_stmt*> m_statements;
    std::vector<SReplayRun> m_runs;
    bool m_ok = true;
};
