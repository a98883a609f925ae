/*
 * Builds one season database in a temporary folder owned by the object, and keeps its path, the
 * shown match's competition id and that match's home team. The constructor points the name
 * generator's data root and the config folder into that folder, has the program create and close
 * the sample season, then reopens the season file with plain SQLite and adds every team, player,
 * match, score and SEASON row in one transaction. The destructor clears both settings before m_dir
 * is destroyed, and copying is deleted because one object owns the folder.
 */
#pragma once
// The season the webcast benchmarks read, made once in a temporary folder:
// the sample season with as many more teams of 13 players as asked, and 40
// matches of 5 games among its teams, each game with a SEASON row for every
// player of its two teams and a score per team. Match 20 is the one shown.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/ConfigFolder.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "tools/SampleSeason.h"

class CBenchSeasonFile {
public:
    explicit CBenchSeasonFile(int extraTeams) {
        GKorvexNameGenerator::SetDataRoot(m_dir.Path().string());
        SetPlixConfigFolder(m_dir.File("config"));
        const SSampleSeason ids = CreateSampleSeason("Bench");
        // The program's own season is closed before its file is written directly below.
        GKorvexSeasonDBClient::CloseSeason();
        m_path = GKorvexNameGenerator::GetSeasonDBPath("Bench");
        sqlite3* db = nullptr;
        sqlite3_open(m_path.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // teams starts with the sample's two teams, so n below is at least 2, and each extra team
        // adds one slot.
        std::vector<long long> teams = {static_cast<long long>(ids.homeTeam), static_cast<long long>(ids.visitorTeam)};
        for (int t = 0; t < extraTeams; ++t) {
            std::string sql = Format(
                "INSERT INTO TEAMS (LOCATION, NICKNAME, ABBREV, TEAMSHORT) VALUES ('Town %d', 'Team %d', 'T%02d', "
                "'T%02d');",
                t, t, t, t);
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            const long long tmid = sqlite3_last_insert_rowid(db);
            teams.push_back(tmid);
            for (int p = 0; p < 13; ++p) {
                sql = Format(
                    "INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES (%lld, '%d', 'First%d', "
                    "'Last%d');",
                    tmid, p, p, p);
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        const size_t n = teams.size();
        for (int m = 0; m < 40; ++m) {
            const long long home = teams[size_t(m) % n];
            // When the visitor's slot lands on the home team, the next slot is taken instead: with
            // n = 5 and m = 2, both are teams[2] (17 % 5 = 2), so the visitor becomes teams[3].
            long long visitor = teams[size_t(m * 7 + 3) % n];
            if (visitor == home) visitor = teams[(size_t(m) + 1) % n];
            std::string sql = Format(
                "INSERT INTO COMPETITIONS (H_TMID, V_TMID, DATE, STARTTIME, STATUS, NUMPERIODS) "
                "VALUES (%lld, %lld, '2026-09-%02d', '19:00:00', 0, 5);",
                home, visitor, 1 + m % 28);
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            const long long comp = sqlite3_last_insert_rowid(db);
            if (m == 20) {
                m_compId = comp;
                m_homeTeam = home;
            }
            for (int g = 1; g <= 5; ++g) {
                // Each game scores 25 for home and 21 for visitor, and gives a SEASON row to every
                // roster row of both teams with counters drawn from PLRID, so PLRID 17 gets K 2, E
                // 2, OA 3, DIG 1, SA 1; the doubled %% leaves one % in the SQL.
                sql = Format(
                    "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lld, %lld, %d, 25), "
                    "(%lld, %lld, %d, 21);"
                    "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, K, E, OA, DIG, SA) "
                    "SELECT %lld, %d, PLRID, 1, PLRID %% 5, PLRID %% 3, PLRID %% 7, PLRID %% 4, PLRID %% 2 "
                    "FROM ROSTERS WHERE TMID IN (%lld, %lld);",
                    comp, home, g, comp, visitor, g, comp, g, home, visitor);
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~CBenchSeasonFile() {
        SetPlixConfigFolder("");
        GKorvexNameGenerator::SetDataRoot("");
    }
    CBenchSeasonFile(const CBenchSeasonFile&) = delete;
    CBenchSeasonFile& operator=(const CBenchSeasonFile&) = delete;

    const std::string& Path() const { return m_path; }
    long long CompId() const { return m_compId; }
    long long HomeTeam() const { return m_homeTeam; }

private:
    TempFolder m_dir;
    std::string m_path;
    long long m_compId = 0, m_homeTeam = 0;
};
