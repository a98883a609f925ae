#pragma once
// Writing an import's sections into the open season, inside the import's
// one transaction: the teams and players of the file matched with the
// season's (or settled by the user), and rows added with the ids they get.
// Every table and column has been checked against the schema before (see
// KorvexImportCheck.h); values are bound, never pasted into SQL. Database
// failures throw CKorvexSqlError, which rolls the import back.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Korvex/core/db/KorvexVariant.h"
#include "Korvex/core/exchange/KorvexDlgResolveImport.h"

struct SKorvexColumnDef;

class CKorvexDatabase;
class CKorvexImportExportFileSections;
class CKorvexStatement;

// Adds and changes rows from section records.
class CKorvexSectionWriter {
public:
    explicit CKorvexSectionWriter(CKorvexDatabase& db) : m_db(db) {}
    ~CKorvexSectionWriter();

    // Columns set in place of the record's values (and added when the
    // record has none of that name).
    using Overrides = std::map<std::string, CKorvexVariant>;

    // Inserts the record into its section's table, leaving out the columns
    // listed in skip; the new row's id (its record number).
    int64_t Insert(const CKorvexImportExportFileSections& s, int section, int record, const Overrides& overrides,
                   const std::vector<std::string>& skip = {});
    // Writes the record's values (but the key) into the row whose key
    // column holds id.
    void Update(const CKorvexImportExportFileSections& s, int section, int record, const std::string& key, int64_t id);

    // A record's value for binding, typed by its column.
    static CKorvexVariant TypedValue(const std::string& table, const std::string& column,
                                     const std::optional<std::string>& value);
    static CKorvexVariant TypedValue(const SKorvexColumnDef& column, const std::optional<std::string>& value);
    // Whether TypedValue takes the value for the column (NULL always fits).
    static bool Fits(const SKorvexColumnDef& column, std::optional<std::string_view> value);

private:
    // How the records of one section go into one statement: which field
    // fills each parameter (-1: the next override) and how it is typed.
    struct SPlan {
        CKorvexStatement* statement = nullptr;  // the connection's cached one
        std::vector<int> fields;
        std::vector<int> types;  // EKorvexColumnType
    };
    SPlan& Plan(const CKorvexImportExportFileSections& s, int section, const Overrides& overrides,
                const std::vector<std::string>& skip, const std::string& key);
    CKorvexStatement& Statement(const std::string& sql);

    CKorvexDatabase& m_db;
    std::map<std::string, SPlan> m_plans;
    // The plan the last record took and what it was made for.
    struct SLastPlan {
        SPlan* plan = nullptr;
        const CKorvexImportExportFileSections* store = nullptr;
        int section = -1;
        std::string table;
        std::vector<std::string> overrides, skip;
    } m_last;
};

// A match of an import as its file gives it, before any of the file's
// teams is matched with the season's.
struct SKorvexFileMatch {
    struct STeam {
        std::string location, nickname, abbrev;
        std::map<int64_t, int64_t> scores;  // game -> the team's score
    };
    std::string date;  // the file's DATE ("YYYY-MM-DD", a time may follow)
    STeam visitor, home;
};

// Matches the teams and players of an import with the season's.
class CKorvexImportMatcher {
public:
    CKorvexImportMatcher(CKorvexDatabase& db, CKorvexSectionWriter& writer);

    // A match of the file with the date and the game scores of one the
    // season holds, side by side, and whose teams are that match's where
    // the season knows them (see ResolveTeam), is most likely the same file
    // imported again: the user is asked, naming that match, No by default,
    // before any question about teams or players. A match without game
    // scores is asked about only when the season knows both its teams and
    // holds a match of theirs on that date without scores. True to go on
    // (no such match, or Yes); false when the user keeps the file out.
    bool AskWhenAlreadyThere(const SKorvexFileMatch& match);
    // The season team with equal LOCATION, NICKNAME and ABBREV (ASCII case
    // ignored; the lowest id of several), else 0.
    unsigned long FindEqualTeam(const std::string& location, const std::string& nickname, const std::string& abbrev);

    // The season team a TEAMS record stands for: the season team with equal
    // LOCATION, NICKNAME and ABBREV (ASCII case ignored), else what the user
    // chooses: a new team (with its team player, "TM" "TEAM"), a team of the
    // season, or one refreshed from the file. 0 when the user stopped.
    unsigned long ResolveTeam(const CKorvexImportExportFileSections& s, int section, int record, bool* isNew);

    // The season player a ROSTERS record stands for on the season team
    // `team` (teamIsNew: the import added that team). A player of a new team
    // is added; otherwise the team's player with equal NUMBER, FIRSTNAME,
    // LASTNAME and PLRCODE (case ignored), else the team player for the
    // file's team player (first name "team", or number "TM"), else what the
    // user chooses: add, one of the team's players, or stop (0). A player
    // added while another player of the team wears the file's number is
    // given the number the user types instead (see FreeNumber).
    unsigned long ResolvePlayer(const CKorvexImportExportFileSections& s, int section, int record, unsigned long team,
                                bool teamIsNew);

    // Adds a ROSTERS record as a new player of the team; its id.
    unsigned long SaveNewPlayer(const CKorvexImportExportFileSections& s, int section, int record, unsigned long team);
    // The team player of a season team (0 when it has none).
    unsigned long GetTeamPlayer(unsigned long team);

private:
    const std::vector<SKorvexPlayerChoice>& Players(unsigned long team);
    // The number a player added to the team wears: `number` when nobody
    // of the team (the team player aside) wears it, else one the user
    // types that nobody wears. False when the user cancelled.
    bool FreeNumber(unsigned long team, const std::string& name, std::string& number);
    std::vector<SKorvexTeamChoice> SeasonTeams();

    CKorvexDatabase& m_db;
    CKorvexSectionWriter& m_writer;
    std::map<unsigned long, std::vector<SKorvexPlayerChoice>> m_players;
    // Team -> its team player once found: players added later get higher
    // ids, so the lowest "TM" row stays the same for the whole import.
    std::map<unsigned long, unsigned long> m_teamPlayers;
};
