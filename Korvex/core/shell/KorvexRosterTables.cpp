/*
 * Reads, checks and saves the open season's teams and a team's roster for the editors. Load reads
 * rows, Check finds the first thing to correct, and Save runs Check, then applies deletions and
 * then inserts or updates inside KorvexWrite. Save edits a copy of the rows and hands it back only
 * on success, so new ids appear in the caller's rows only when everything landed. The file-local
 * helpers hold the refusal rules: a column's size bound, whether a row exists, and whether a match
 * file still needs a player.
 */
#include "Korvex/core/shell/KorvexRosterTables.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexMatchFileCheck.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Platform/Utf8.h"

namespace {

// "" when the text fits its column, else the message naming the field.
std::string Fits(const std::string& text, const char* table, const char* column, const std::string& what) {
    // A size of 0 means the schema sets no bound, so any length fits; length is counted in UTF-8
    // characters, so a 21-letter name in a 20-column is refused whatever its bytes.
    int size = KorvexColumnSize(table, column);
    if (size > 0 && Utf8Length(text) > static_cast<size_t>(size))
        return Format("%s is longer than %d characters.", what.c_str(), size);
    return std::string();
}

// Ids are kept as unsigned long but bound as 64-bit integers.
int64_t Id(unsigned long id) { return static_cast<int64_t>(id); }

bool Exists(CKorvexDatabase& db, const char* sql, unsigned long id) {
    // The query takes its single parameter as the id; a first row found means the id exists.
    CKorvexStatement st(db, sql);
    st.Bind(1, Id(id));
    return st.Step();
}

// Whether a play of one of the team's match files names the player. A play
// may name a player it credits nothing to (a card), and a match file naming
// a player who is on neither roster is refused as damaged: the match could
// never be opened again. A file that cannot be read counts as naming him
// (reading it has said why).
bool NamedInAMatchFile(CKorvexDatabase& db, unsigned long team, unsigned long player) {
    // With no open season there is no folder of match files, so nothing can name him.
    const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
    if (season.empty()) return false;
    std::vector<unsigned long> matches;
    {
        // Ids are gathered and the statement closed before any match file is read, so each file's
        // own reads run with no query of this one still open.
        CKorvexStatement st(db, "SELECT COMPID FROM COMPETITIONS WHERE H_TMID = ?1 OR V_TMID = ?1 ORDER BY COMPID");
        st.Bind(1, Id(team));
        while (st.Step()) matches.push_back(static_cast<unsigned long>(st.ColumnInt(0)));
    }
    for (unsigned long compId : matches) {
        const std::string path = GKorvexNameGenerator::GetPbpFilePath(season, compId);
        std::error_code ec;
        // A match not yet kept as a file names nobody.
        if (!std::filesystem::exists(path, ec)) continue;
        CKorvexPbpDoc probe;
        if (!probe.OpenDocument(path)) return true;
        SKorvexMatchSides sides = KorvexReadMatchSides(compId);
        // Without a competition or the match's sides to check against, the file cannot tell either
        // way, and the next match is read.
        if (!probe.GetCompetition() || !sides.known) continue;
        // Read whole with the roster as it is, the file names him when it
        // fails without him.
        sides.players.erase(static_cast<TPbpPlayerID>(player));
        if (!KorvexFindMatchFault(*probe.GetCompetition(), sides).empty()) return true;
    }
    return false;
}

// "#12 Lindqvist", the deleted player as a message names him.
std::string PlayerName(CKorvexDatabase& db, unsigned long player) {
    // Number and last name with a blank between: a number of "12" and a last name give "#12"
    // followed by the name; a missing row leaves only "#".
    CKorvexStatement n(db, "SELECT TRIM(NUMBER) || ' ' || LASTNAME FROM ROSTERS WHERE PLRID = ?");
    n.Bind(1, Id(player));
    return "#" + (n.Step() ? n.ColumnText(0) : std::string());
}

void AddTeamPlayer(CKorvexDatabase& db, unsigned long team) {
    // The team player: jersey "TM", no first name, last name "TEAM".
    CKorvexStatement st(db, "INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES (?, 'TM', '', 'TEAM')");
    st.Bind(1, Id(team)).Run();
}

}  // namespace

int KorvexColumnSize(const std::string& table, const std::string& column) {
    // Unknown table or column gives 0, which Fits treats as unbounded.
    const SKorvexColumnDef* c = FindSeasonColumn(table, column);
    return c ? c->size : 0;
}

std::vector<SKorvexTeamRow> CKorvexTeamTable::Load() {
    std::vector<SKorvexTeamRow> rows;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return rows;
    // The season's tables are read inside KorvexGuard, and the lambda returns 1 once every team
    // row is taken.
    KorvexGuard([&] {
        CKorvexStatement st(*db, "SELECT TMID, LOCATION, NICKNAME, ABBREV, TEAMSHORT FROM TEAMS ORDER BY TMID");
        while (st.Step())
            rows.push_back({static_cast<unsigned long>(st.ColumnInt(0)), st.ColumnText(1), st.ColumnText(2),
                            st.ColumnText(3), st.ColumnText(4)});
        return 1;
    });
    return rows;
}

std::string CKorvexTeamTable::Check(const std::vector<SKorvexTeamRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const SKorvexTeamRow& r = rows[i];
        std::string row = Format("Row %zu: ", i + 1);
        // A name is required, but either half is enough; whitespace alone counts as empty.
        if (Trim(r.location).empty() && Trim(r.nickname).empty())
            return row + "please enter the team's location or nickname.";
        // Bounds are checked in column order, and only the first overlong field of a row is
        // reported.
        for (std::string why : {Fits(r.location, "TEAMS", "LOCATION", "the location"),
                                Fits(r.nickname, "TEAMS", "NICKNAME", "the nickname"),
                                Fits(r.abbrev, "TEAMS", "ABBREV", "the abbreviation"),
                                Fits(r.shortName, "TEAMS", "TEAMSHORT", "the short name")})
            if (!why.empty()) return row + why;
    }
    return std::string();
}

int CKorvexTeamTable::Save(std::vector<SKorvexTeamRow>& rows, const std::vector<unsigned long>& deleted) {
    std::string why = Check(rows);
    if (!why.empty()) {
        ShowError(why);
        return 0;
    }
    // Ids are written into this copy; the caller's rows change only when the write succeeds.
    std::vector<SKorvexTeamRow> saved = rows;
    int ok = KorvexWrite([&] {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        // Deletions run before inserts and updates; one team still used by a match stops the whole
        // action, with nothing deleted or saved.
        for (unsigned long team : deleted) {
            if (Exists(db, "SELECT 1 FROM COMPETITIONS WHERE H_TMID = ?1 OR V_TMID = ?1 LIMIT 1", team)) {
                std::string name;
                // The team is named by its location, or by its nickname when the location is
                // empty.
                CKorvexStatement n(db, "SELECT COALESCE(NULLIF(LOCATION, ''), NICKNAME, '') FROM TEAMS WHERE TMID = ?");
                n.Bind(1, Id(team));
                if (n.Step()) name = n.ColumnText(0);
                ShowError("The team \"" + name + "\" plays in matches of this season and cannot be deleted.");
                return 0;
            }
            // Rows that refer to the team go before the team row itself: its players (the team
            // player too) and its conference entries.
            for (const char* sql : {"DELETE FROM ROSTERS WHERE TMID = ?", "DELETE FROM CONFTEAMS WHERE TMID = ?",
                                    "DELETE FROM TEAMS WHERE TMID = ?"}) {
                CKorvexStatement st(db, sql);
                st.Bind(1, Id(team)).Run();
            }
        }
        for (SKorvexTeamRow& r : saved) {
            if (r.tmid == 0) {
                CKorvexStatement st(db,
                                    "INSERT INTO TEAMS (LOCATION, NICKNAME, ABBREV, TEAMSHORT) VALUES (?, ?, ?, ?)");
                st.Bind(1, Trim(r.location))
                    .Bind(2, Trim(r.nickname))
                    .Bind(3, Trim(r.abbrev))
                    .Bind(4, Trim(r.shortName));
                st.Run();
                // The new row's id becomes the team's id and is given to its team player at once.
                r.tmid = static_cast<unsigned long>(db.LastInsertRowId());
                AddTeamPlayer(db, r.tmid);
            } else {
                CKorvexStatement st(
                    db, "UPDATE TEAMS SET LOCATION = ?, NICKNAME = ?, ABBREV = ?, TEAMSHORT = ? WHERE TMID = ?");
                st.Bind(1, Trim(r.location))
                    .Bind(2, Trim(r.nickname))
                    .Bind(3, Trim(r.abbrev))
                    .Bind(4, Trim(r.shortName));
                st.Bind(5, Id(r.tmid)).Run();
                // The list was read earlier; an update that touches no row means that team was
                // deleted in the meantime.
                if (db.Changes() != 1) {
                    ShowError("A team of the list is no longer in the season; open the list again.");
                    return 0;
                }
            }
        }
        return 1;
    });
    // Only now do the callers' rows gain the new ids.
    if (ok) rows = std::move(saved);
    return ok;
}

std::vector<SKorvexPlayerRow> CKorvexRosterTable::Load(unsigned long team) {
    std::vector<SKorvexPlayerRow> rows;
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return rows;
    KorvexGuard([&] {
        CKorvexStatement st(*db,
                            "SELECT PLRID, NUMBER, FIRSTNAME, LASTNAME, YEAR, POSITION, PLRACTIVE FROM ROSTERS "
                            "WHERE TMID = ? AND UPPER(TRIM(COALESCE(NUMBER, ''))) <> 'TM' ORDER BY PLRID");
        st.Bind(1, Id(team));
        while (st.Step())
            rows.push_back({static_cast<unsigned long>(st.ColumnInt(0)), Trim(st.ColumnText(1)), st.ColumnText(2),
                            st.ColumnText(3), st.ColumnText(4), st.ColumnText(5), st.ColumnInt(6) ? 1 : 0});
        return 1;
    });
    // Stable and numeric: numbers "12", "3", "7" come out 3, 7, 12, where text order would give
    // 12, 3, 7; equal numbers keep player-id order.
    std::stable_sort(rows.begin(), rows.end(), [](const SKorvexPlayerRow& a, const SKorvexPlayerRow& b) {
        return ParseLeadingInteger(a.number) < ParseLeadingInteger(b.number);
    });
    return rows;
}

std::string CKorvexRosterTable::Check(const std::vector<SKorvexPlayerRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const SKorvexPlayerRow& r = rows[i];
        std::string row = Format("Row %zu: ", i + 1);
        // The number is checked trimmed, as it will be saved.
        std::string number = Trim(r.number);
        if (EqualsNoCase(number, "TM")) return row + "\"TM\" is the number of the team itself; choose another number.";
        if (!IsAllAsciiDigits(number)) return row + "a jersey number is made of digits only.";
        if (Trim(r.lastName).empty()) return row + "please enter the player's last name.";
        for (std::string why :
             {Fits(number, "ROSTERS", "NUMBER", "the jersey number"),
              Fits(r.firstName, "ROSTERS", "FIRSTNAME", "the first name"),
              Fits(r.lastName, "ROSTERS", "LASTNAME", "the last name"), Fits(r.year, "ROSTERS", "YEAR", "the year"),
              Fits(r.position, "ROSTERS", "POSITION", "the position")})
            if (!why.empty()) return row + why;
        // Each row is compared only with those before it, so the message names the earlier row
        // first. Numbers are compared as trimmed text: " 7" matches "7", but "07" and "7" differ.
        for (size_t j = 0; j < i; ++j)
            if (Trim(rows[j].number) == number)
                return Format("Rows %zu and %zu have the same jersey number %s.", j + 1, i + 1, number.c_str());
    }
    return std::string();
}

int CKorvexRosterTable::Save(unsigned long team, std::vector<SKorvexPlayerRow>& rows,
                             const std::vector<unsigned long>& deleted) {
    std::string why = Check(rows);
    if (!why.empty()) {
        ShowError(why);
        return 0;
    }
    // As for teams, ids go into a copy and reach the caller only on success.
    std::vector<SKorvexPlayerRow> saved = rows;
    int ok = KorvexWrite([&] {
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        // The roster may have been opened before the team was deleted elsewhere.
        if (!Exists(db, "SELECT 1 FROM TEAMS WHERE TMID = ?", team)) {
            ShowError("The team is no longer in the season.");
            return 0;
        }
        // Every player is checked before any is deleted: the match files
        // are read against the rosters as they stand.
        for (unsigned long player : deleted) {
            const char* why = nullptr;
            // Statistics are checked first; match files are read only for a player with none.
            if (Exists(db, "SELECT 1 FROM SEASON WHERE PLRID = ? LIMIT 1", player))
                why = " has statistics in this season";
            else if (NamedInAMatchFile(db, team, player))
                why = " is named in the play-by-play of a match of this season";
            if (why) {
                ShowError(PlayerName(db, player) + why +
                          " and cannot be deleted. Clear \"Active\" to take the player off the screens instead.");
                return 0;
            }
        }
        for (unsigned long player : deleted) {
            // Limited to this team and never the team player, whatever ids `deleted` holds.
            CKorvexStatement st(db, "DELETE FROM ROSTERS WHERE PLRID = ? AND TMID = ? AND NUMBER <> 'TM'");
            st.Bind(1, Id(player)).Bind(2, Id(team)).Run();
        }
        // A team left without its team player (found by case and blanks ignored) gets one back
        // before the rows are written.
        if (!Exists(db, "SELECT 1 FROM ROSTERS WHERE TMID = ? AND UPPER(TRIM(NUMBER)) = 'TM'", team))
            AddTeamPlayer(db, team);
        for (SKorvexPlayerRow& r : saved) {
            const char* sql =
                r.plrid == 0 ? "INSERT INTO ROSTERS (NUMBER, FIRSTNAME, LASTNAME, YEAR, POSITION, PLRACTIVE, TMID) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"
                             : "UPDATE ROSTERS SET NUMBER = ?, FIRSTNAME = ?, LASTNAME = ?, YEAR = ?, POSITION = ?, "
                               "PLRACTIVE = ? WHERE TMID = ? AND PLRID = ?";
            CKorvexStatement st(db, sql);
            st.Bind(1, Trim(r.number)).Bind(2, Trim(r.firstName)).Bind(3, Trim(r.lastName)).Bind(4, Trim(r.year));
            st.Bind(5, Trim(r.position)).Bind(6, r.active ? 1 : 0).Bind(7, Id(team));
            if (r.plrid != 0) st.Bind(8, Id(r.plrid));
            st.Run();
            if (r.plrid == 0) {
                r.plrid = static_cast<unsigned long>(db.LastInsertRowId());
            } else if (db.Changes() != 1) {
                ShowError("A player of the list is no longer on the team; open the roster again.");
                return 0;
            }
        }
        return 1;
    });
    if (ok) rows = std::move(saved);
    return ok;
}
