#pragma once
// Another program at the season a report reads (a second connection to the
// season's file, a scorer at the same season, say), for the tests of what a
// page shows while the season changes under it.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <strings.h>

#include <cstring>
#include <string>

// Makes its change once, in one transaction, the moment the reports'
// connection starts the statement it waits for: the first whose text holds
// `when`, or (with a number) the read statement of that number, counted from
// 1 (SELECT and WITH only; 0 waits for none and only counts them).
class CPlixOtherProgramWrites {
public:
    CPlixOtherProgramWrites(sqlite3* reports, const std::string& path, std::string change, const char* when)
        : CPlixOtherProgramWrites(reports, path, std::move(change), when, 0) {}
    CPlixOtherProgramWrites(sqlite3* reports, const std::string& path, std::string change, int at)
        : CPlixOtherProgramWrites(reports, path, std::move(change), nullptr, at) {}
    ~CPlixOtherProgramWrites() {
        sqlite3_trace_v2(m_reports, 0, nullptr, nullptr);
        sqlite3_close(m_other);
    }
    CPlixOtherProgramWrites(const CPlixOtherProgramWrites&) = delete;
    CPlixOtherProgramWrites& operator=(const CPlixOtherProgramWrites&) = delete;
    int Reads() const { return m_reads; }
    bool Wrote() const { return m_wrote; }

private:
    CPlixOtherProgramWrites(sqlite3* reports, const std::string& path, std::string change, const char* when, int at)
        : m_reports(reports), m_change(std::move(change)), m_when(when), m_at(at) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(m_other, 5000);
        sqlite3_trace_v2(m_reports, SQLITE_TRACE_STMT, &CPlixOtherProgramWrites::OnStatement, this);
    }

    static int OnStatement(unsigned, void* self, void* statement, void* text) {
        auto* w = static_cast<CPlixOtherProgramWrites*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // A trigger's statements come as "-- " comments.
        if (w->m_wrote || !sql || (text && std::strncmp(static_cast<const char*>(text), "--", 2) == 0)) return 0;
        if (w->m_when) {
            if (!std::strstr(sql, w->m_when)) return 0;
        } else {
            if (strncasecmp(sql, "SELECT", 6) != 0 && strncasecmp(sql, "WITH", 4) != 0) return 0;
            if (++w->m_reads != w->m_at) return 0;
        }
        w->m_wrote = true;
        const std::string change = "BEGIN; " + w->m_change + "; COMMIT;";
        EXPECT_EQ(sqlite3_exec(w->m_other, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(w->m_other);
        return 0;
    }

    sqlite3* m_reports;
    sqlite3* m_other = nullptr;
    std::string m_change;
    const char* m_when;
    int m_at;
    int m_reads = 0;
    bool m_wrote = false;
};

// A change that reaches every season and conference report: the players'
// counts, the scores of every other team's sets, the names and the
// matches' attendance (the names keep their length).
inline const char kPlixSeasonWideChange[] =
    "UPDATE SEASON SET K = K + 5, DIG = DIG + 3; UPDATE PERIODS SET SCORE = SCORE + 2 WHERE TMID % 2 = 0; "
    "UPDATE TEAMS SET TEAMSHORT = substr(TEAMSHORT, 2) || substr(TEAMSHORT, 1, 1); "
    "UPDATE ROSTERS SET LASTNAME = substr(LASTNAME, 2) || substr(LASTNAME, 1, 1); "
    "UPDATE COMPETITIONS SET ATTENDANCE = ATTENDANCE + 1";
