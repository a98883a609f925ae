#pragma once
// The exchange tests' season: the sample season with the play mediator (for
// matches scored play by play), box-score matches written as the box-score
// screen leaves them, a second, empty season to import into, and a view of
// a match's rows that does not depend on its ids.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"
#include "Korvex/core/exchange/KorvexDlgResolveImport.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/testkit/SeasonHash.h"
#include "Platform/Format.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"

class ExchangeFixture : public MediatorFixture {
protected:
    // The SEASON counters, in the table's order.
    static const std::vector<std::string>& StatColumns() {
        static const std::vector<std::string> columns = {
            "PLAYED", "STARTED",  "INGAME",   "K",        "E",   "OA", "OASSIST", "EASSIST", "ASSIST",  "SA",
            "SE",     "SO",       "REC",      "RE",       "DIG", "BS", "BA",      "BE",      "OBLOCKS", "OBLOCKA",
            "BHE",    "USERDEF1", "USERDEF2", "USERDEF3", "P1",  "P2", "P3",      "PTOT",    "PATT"};
        return columns;
    }

    int64_t Run(const std::string& sql) {
        db->ExecuteRaw(sql);
        return db->LastInsertRowId();
    }

    // A finished box-score match between the sample teams: the scores of
    // its games, per-game attack totals (match totals only), and every
    // player's statistics (match totals: game 1 only; game by game: every
    // game), drawn from the seed.
    unsigned long AddBoxScoreMatch(int entryMode, int games, uint32_t seed) {
        std::mt19937 rng(seed);
        auto n = [&](int top) { return static_cast<int>(rng() % static_cast<uint32_t>(top + 1)); };
        const auto comp = static_cast<unsigned long>(Run(Format(
            "INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STARTTIME, ENDTIME, ATTENDANCE, STATUS, ENTRYMODE, "
            "COMPTYPEID, LOCATION, NUMPERIODS, HOMERECORD, VISITORRECORD, CITY, STATE, ARENA, REFEREE1, REFEREE2, "
            "OC, OFT, OE, NOTES) VALUES (%lu, %lu, '2026-10-03', '18:30:00', '20:45:00', %d, 0, %d, 3, 'N', %d, "
            "'5-2', '3-4', 'St. Arvel', 'QX', 'Field House', 'Ann Ref', 'Bob Ref', 'oc1', 'of1', 'oe1', "
            "'line one\nline two')",
            ids.visitorTeam, ids.homeTeam, 100 + n(900), entryMode, games)));
        for (int g = 1; g <= games; ++g) {
            for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
                Run(Format("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (%lu, %lu, %d, %d)", comp, team,
                           g, 10 + n(20)));
                if (entryMode == 0)
                    Run(
                        Format("INSERT INTO PERIODTOTALS (COMPID, TMID, PERIODNUM, TEAM_KILLS, TEAM_ERRORS, "
                               "TEAM_ATTEMPTS) VALUES (%lu, %lu, %d, %d, %d, %d)",
                               comp, team, g, n(20), n(8), n(30)));
            }
        }
        for (int g = 1; g <= (entryMode == 0 ? 1 : games); ++g) {
            for (const auto& side : {h, v}) {
                for (size_t i = 0; i < 9; ++i) {
                    std::string columns, values;
                    for (const auto& c : StatColumns()) {
                        columns += ", " + c;
                        values += ", " + std::to_string(c == "PLAYED" ? (entryMode == 0 ? games : 1) : n(6));
                    }
                    Run(Format("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID%s) VALUES (%lu, %d, %lu%s)",
                               columns.c_str(), comp, g, side[i].GetValue(), values.c_str()));
                }
            }
            for (unsigned long team : {ids.homeTeam, ids.visitorTeam})
                Run(Format("INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, PLAYED, RE) VALUES (%lu, %d, %lu, 1, %d)",
                           comp, g, TTmID(team).GetTeamPlayer().GetValue(), n(3)));
        }
        return comp;
    }

    // Plays a random match on the sample match through the mediator and
    // saves its play-by-play file.
    void PlayRandomMatch(uint32_t seed, int games = 3) {
        BothStarters();
        CRandomMatch match(*med, home, visitor, h, v, seed, {games, 18, true});
        while (match.Step()) {
        }
        ASSERT_EQ(doc.SaveDocument(), 1);
    }

    // Closes the open season and opens (creating when new) another.
    void SwitchSeason(const std::string& season) {
        med->SetDocument(nullptr);
        GKorvexActiveCompClient::CloseComp();
        GKorvexSeasonDBClient::CloseSeason();
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(season), 1);
        db = GKorvexSeasonDBClient::GetDatabase();
    }

    std::string TeamKey(int64_t team) {
        CKorvexStatement st(*db, "SELECT LOCATION, NICKNAME, ABBREV FROM TEAMS WHERE TMID = ?");
        st.Bind(1, team);
        if (!st.Step()) return "?";
        return teamsByAbbrev ? st.ColumnText(2) : st.ColumnText(0) + "|" + st.ColumnText(1) + "|" + st.ColumnText(2);
    }
    // Teams known by their abbreviation alone in TeamKey.
    bool teamsByAbbrev = false;

    // The first value of a query as text; "<null>", or "<none>" without a row.
    std::string Value(const std::string& sql) {
        CKorvexStatement st(*db, sql);
        return st.Step() ? (st.ColumnIsNull(0) ? "<null>" : st.ColumnText(0)) : "<none>";
    }
    std::string PlayerKey(int64_t player) {
        CKorvexStatement st(*db, "SELECT TMID, NUMBER, FIRSTNAME, LASTNAME FROM ROSTERS WHERE PLRID = ?");
        st.Bind(1, player);
        return st.Step()
                   ? TeamKey(st.ColumnInt(0)) + "#" + st.ColumnText(1) + "#" + st.ColumnText(2) + "#" + st.ColumnText(3)
                   : "?";
    }

    // A match's rows with teams and players by name instead of by id; the
    // match's own id and its tournament left out.
    std::map<std::string, std::string> MatchRows(unsigned long comp) {
        std::map<std::string, std::string> rows;
        auto text = [](CKorvexStatement& st, int c) { return st.ColumnIsNull(c) ? "<null>" : st.ColumnText(c); };
        {
            CKorvexStatement st(*db, "SELECT * FROM COMPETITIONS WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(comp));
            if (st.Step())
                for (int c = 0; c < st.ColumnCount(); ++c) {
                    const std::string name = st.ColumnName(c);
                    if (name == "COMPID" || name == "TOURNID") continue;
                    rows["COMPETITIONS " + name] =
                        name == "V_TMID" || name == "H_TMID" ? TeamKey(st.ColumnInt(c)) : text(st, c);
                }
        }
        for (const char* table : {"PERIODS", "PERIODTOTALS", "SEASON"}) {
            CKorvexStatement st(*db, std::string("SELECT * FROM ") + table + " WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(comp));
            while (st.Step()) {
                std::string key = table, values;
                for (int c = 0; c < st.ColumnCount(); ++c) {
                    const std::string name = st.ColumnName(c);
                    if (name == "COMPID") continue;
                    if (name == "TMID")
                        key += " " + TeamKey(st.ColumnInt(c));
                    else if (name == "PLRID")
                        key += " " + PlayerKey(st.ColumnInt(c));
                    else if (name == "PERIODNUM")
                        key += " game " + text(st, c);
                    else
                        values += name + "=" + text(st, c) + " ";
                }
                rows[key] = values;
            }
        }
        return rows;
    }

    // The match as a game file carries it: per-player sums of the carried
    // columns (players who played, and the teams' team players, who carry
    // at least one game per game of the match), scores and attack totals
    // per game, and the match's columns; teams and players by name. Games
    // started are the sum over the games, or (startedFirstGame) whether the
    // player started game 1, which is what the webcast's file tells.
    std::map<std::string, std::string> GameXmlFacts(unsigned long match, bool startedFirstGame) {
        std::map<std::string, std::string> facts;
        const std::string id = std::to_string(match);
        auto each = [&](const std::string& sql, const std::string& prefix) {
            CKorvexStatement st(*db, sql);
            while (st.Step()) {
                std::string key = prefix, value;
                for (int c = 0; c < st.ColumnCount(); ++c) {
                    const std::string name = st.ColumnName(c);
                    const std::string text = st.ColumnIsNull(c) ? "<null>" : st.ColumnText(c);
                    if (name == "team" || name == "home")
                        key += " " + TeamKey(st.ColumnInt(c));
                    else if (name == "player")
                        key += " " + PlayerKey(st.ColumnInt(c));
                    else if (name == "game")
                        key += " game " + text;
                    else
                        value += name + "=" + text + " ";
                }
                facts[key] = value;
            }
        };
        const std::string games = "(SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + id + ")";
        const std::string mode = "(SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = " + id + ")";
        std::string sums = startedFirstGame
                               ? ", COALESCE(MAX(CASE WHEN S.PERIODNUM = 1 THEN S.STARTED END), 0) AS STARTED"
                               : ", COALESCE(SUM(S.STARTED), 0) AS STARTED";
        for (const char* c : {"K", "E", "OA", "ASSIST", "EASSIST", "OASSIST", "SA", "SE", "SO", "DIG", "RE", "REC",
                              "BS", "BA", "BE", "BHE", "PTOT", "PATT"})
            sums += std::string(", COALESCE(SUM(S.") + c + "), 0) AS " + c;
        each("SELECT R.PLRID AS player, CASE WHEN TRIM(R.NUMBER) = 'TM' THEN MAX(COALESCE(SUM(S.PLAYED), 0), " + games +
                 ") ELSE SUM(S.PLAYED) END AS gp" + sums +
                 " FROM ROSTERS R LEFT JOIN SEASON S ON S.PLRID = R.PLRID AND S.COMPID = " + id +
                 " WHERE R.PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID = " + id +
                 " GROUP BY PLRID HAVING SUM(PLAYED) > 0) OR (TRIM(R.NUMBER) = 'TM' AND R.TMID IN (SELECT V_TMID FROM "
                 "COMPETITIONS WHERE COMPID = " +
                 id + " UNION SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + id + ")) GROUP BY R.PLRID",
             "player");
        each("SELECT TMID AS team, PERIODNUM AS game, SCORE FROM PERIODS WHERE COMPID = " + id, "score");
        each(
            "SELECT TMID AS team, PERIODNUM AS game, TEAM_KILLS AS k, TEAM_ERRORS AS e, TEAM_KILLS + TEAM_ERRORS + "
            "TEAM_ATTEMPTS AS ta FROM PERIODTOTALS WHERE COMPID = " +
                id + " AND " + mode + " = 0",
            "attack");
        each(
            "SELECT R.TMID AS team, S.PERIODNUM AS game, SUM(K) AS k, SUM(E) AS e, SUM(K + E + OA) AS ta FROM SEASON S "
            "JOIN ROSTERS R ON R.PLRID = S.PLRID WHERE COMPID = " +
                id + " AND " + mode + " <> 0 GROUP BY R.TMID, S.PERIODNUM",
            "attack");
        each(
            "SELECT V_TMID AS team, H_TMID AS home, DATE, STARTTIME, ENDTIME, ATTENDANCE, CASE COMPTYPEID WHEN 3 THEN "
            "3 ELSE 2 END AS kind, LOCATION, ARENA, CITY, STATE, HOMERECORD, VISITORRECORD, NUMPERIODS, REFEREE1, "
            "REFEREE2, OC, OFT, OE FROM COMPETITIONS WHERE COMPID = " +
                id,
            "match");
        return facts;
    }

    // Every team, player, match and row of the open season as one
    // competition text, as a season file carries several matches.
    static std::string SeasonText() {
        CPlixImportExportFile file;
        std::string text = KorvexTextSignature(kKorvexKindCompetition);
        for (const char* table : {"TEAMS", "ROSTERS", "COMPETITIONS", "PERIODS", "PERIODTOTALS", "SEASON"}) {
            CKorvexDBGenericRecordset rs;
            EXPECT_EQ(rs.Open(std::string("SELECT * FROM ") + table), 1);
            text += file.BuildExportTableHeader(rs, table) + file.BuildExportRecordsetData(rs);
        }
        return text;
    }

    // Answers for an import into an empty season: both teams added.
    void AddBothTeams() { ui.resolutions = {{CKorvexDlgResolveImport::eAddNew}, {CKorvexDlgResolveImport::eAddNew}}; }

    std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }
};
