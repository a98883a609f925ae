#pragma once
// Records of the season database: set the key, GetRecord, change fields,
// SetRecord (or AddRecord, DeleteRecord). Every operation returns nonzero on
// success; a database failure is shown to the user and returns 0. Each
// write goes through the write path (KorvexWrite): alone it is its own
// action, inside a running action it joins it. Counters are read as 64-bit
// numbers; a code or game number that does not fit its field refuses the
// read rather than wrap.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/db/KorvexVariant.h"
#include "Korvex/core/records/KorvexIds.h"

class CKorvexDatabase;

// The current row handed to a record's field transfer (GetFields reads it,
// SetFields fills it). Column names compare without case.
class CKorvexDBRow {
public:
    CKorvexVariant Get(const std::string& column) const;
    bool Has(const std::string& column) const;
    int64_t GetInt(const std::string& column) const { return Get(column).AsInt64(); }
    // A code, flag or game number: throws CKorvexSqlError for a stored value
    // that does not fit an int.
    int GetInt32(const std::string& column) const;
    double GetDouble(const std::string& column) const { return Get(column).AsDouble(); }
    std::string GetString(const std::string& column) const { return Get(column).AsString(); }
    void Set(const std::string& column, const CKorvexVariant& value);
    const std::vector<std::pair<std::string, CKorvexVariant>>& Values() const { return m_values; }
    void Clear() { m_values.clear(); }

private:
    std::vector<std::pair<std::string, CKorvexVariant>> m_values;
};

class IKorvexDBRecord {
public:
    virtual ~IKorvexDBRecord() = default;

    // The change code the core reports when a record of this kind changes.
    virtual unsigned GetChangeMessage() const { return 0; }
    // Inserts the fields as a new row. For an autonumber record whose key is
    // 0 the database assigns the key, which the record then holds.
    [[nodiscard]] virtual int AddRecord();
    // Deletes the rows the filter selects (none is not a failure).
    [[nodiscard]] virtual int DeleteRecord();
    // Reads the row the filter selects; 0 when there is none.
    virtual int GetRecord();
    virtual bool HasRequiredData() const { return true; }
    virtual void Reset() = 0;
    // Writes the fields into the row the filter selects. Refused (0) for a
    // record that was neither read nor added, so a record built from a bare
    // key can never overwrite a stored row with defaults; 0 when no row
    // matched.
    [[nodiscard]] virtual int SetRecord();
    // The open season's database.
    virtual CKorvexDatabase* GetDatabaseObject() const;
    virtual int GetFields(const CKorvexDBRow& rs) = 0;
    virtual int SetFields(CKorvexDBRow& rs) const = 0;
    // Jet criteria selecting this record's row, e.g. "[COMPID]=5".
    virtual std::string GetFilterString() const = 0;
    virtual std::string GetTableName() const = 0;

    // 1 when a row matches the filter.
    int HasRecord() const;
    // True after a successful GetRecord or AddRecord.
    bool IsLoaded() const { return m_loaded; }

protected:
    // The autonumber column, or "" (records with a plain key).
    virtual std::string GetAutoNumberColumn() const { return std::string(); }
    // Called after an insert that assigned the autonumber.
    virtual void OnAutoNumberAssigned(unsigned long value) { (void)value; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }

private:
    bool m_loaded = false;
};

// A record keyed by a number the database assigns (COMPID, TMID, PLRID).
class IKorvexDBAutoNumberRecord : public IKorvexDBRecord {
public:
    unsigned long GetAutoNumber() const { return m_autoNumber; }
    // Sets the key; the record must be read again before it can be saved.
    virtual void SetAutoNumber(unsigned long value) {
        m_autoNumber = value;
        SetLoaded(false);
    }
    virtual std::string GetAutoNumberField() const = 0;
    std::string GetFilterString() const override;

protected:
    std::string GetAutoNumberColumn() const override { return GetAutoNumberField(); }
    void OnAutoNumberAssigned(unsigned long value) override { m_autoNumber = value; }

private:
    unsigned long m_autoNumber = 0;
};

// One team (TEAMS).
class CKorvexDBTeamRec : public IKorvexDBAutoNumberRecord {
public:
    CKorvexDBTeamRec() = default;
    explicit CKorvexDBTeamRec(TTmID team) { SetAutoNumber(team.GetValue()); }

    std::string LOCATION, NICKNAME, ABBREV, TEAMSHORT;
    std::string HEADCOACH;  // the head coach's name, empty when not known
    // The team's league (LEAGUEID), read only: saving the record leaves the
    // stored league as it is.
    unsigned long LM = 0;

    TTmID GetTMID() const { return TTmID(GetAutoNumber()); }
    std::string GetAutoNumberField() const override { return "TMID"; }
    std::string GetTableName() const override { return "TEAMS"; }
    bool HasRequiredData() const override;
    void Reset() override;
    int GetFields(const CKorvexDBRow& rs) override;
    int SetFields(CKorvexDBRow& rs) const override;
};

// One player (ROSTERS).
class CKorvexDBPlayerRec : public IKorvexDBAutoNumberRecord {
public:
    CKorvexDBPlayerRec() = default;
    explicit CKorvexDBPlayerRec(TPlrID player) { SetAutoNumber(player.GetValue()); }

    unsigned long TMID = 0;
    std::string NUMBER, FIRSTNAME, LASTNAME;
    int PLRACTIVE = 1;
    std::string PLRCODE, YEAR;

    TPlrID GetPLRID() const { return TPlrID(GetAutoNumber()); }
    std::string GetAutoNumberField() const override { return "PLRID"; }
    std::string GetTableName() const override { return "ROSTERS"; }
    bool HasRequiredData() const override { return TMID != 0; }
    void Reset() override;
    int GetFields(const CKorvexDBRow& rs) override;
    int SetFields(CKorvexDBRow& rs) const override;

    // The team's players, ordered by the given ROSTERS columns (then PLRID).
    // activeOnly: only players marked active. excludeTeamPlayer: leave out
    // the team player. Unknown sort columns are refused (empty result).
    // keptMatch: with activeOnly, a player made inactive who has figures in
    // this match is listed too, as the match he plays in still needs him.
    static std::vector<CKorvexDBPlayerRec> GetArray(TTmID team, int activeOnly,
                                                    const std::vector<std::string>& sortFields, int excludeTeamPlayer,
                                                    unsigned long keptMatch = 0);
};

// One team's score in one game (PERIODS).
class CKorvexDBPeriodRec : public IKorvexDBRecord {
public:
    unsigned long COMPID = 0, TMID = 0;
    int PERIODNUM = 0;
    int64_t SCORE = 0;

    std::string GetTableName() const override { return "PERIODS"; }
    std::string GetFilterString() const override;
    bool HasRequiredData() const override { return COMPID != 0 && TMID != 0; }
    void Reset() override;
    int GetFields(const CKorvexDBRow& rs) override;
    int SetFields(CKorvexDBRow& rs) const override;
};

// Both teams' scores of one game: the two PERIODS rows of the match's home
// and visitor teams. Read only.
class CKorvexDBPeriodScoreRec {
public:
    CKorvexDBPeriodScoreRec() = default;
    CKorvexDBPeriodScoreRec(unsigned long compId, int game) : COMPID(compId), PERIODNUM(game) {}

    unsigned long COMPID = 0;
    int PERIODNUM = 0;
    TTmID m_HomeTeam, m_VisitorTeam;
    int64_t m_HomeScore = 0, m_VisitorScore = 0;

    // 1 when either team has a row for the game.
    int GetRecord();
    // The team with the higher score; invalid when level or unread.
    TTmID GetWinTeam() const;
};
