#pragma once
// Value types over record numbers of the open season: a match, a team, a
// player. 0 is "none". Names and numbers are looked up in the open season's
// database each time they are asked for (the rows can change under them).

#include <array>
#include <cstddef>
#include <string>

class TTmID;

class TCompID {
public:
    TCompID() = default;
    explicit TCompID(unsigned long value) : m_value(value) {}
    unsigned long GetValue() const { return m_value; }
    bool IsValid() const { return m_value != 0; }
    bool operator==(const TCompID& o) const { return m_value == o.m_value; }
    bool operator!=(const TCompID& o) const { return m_value != o.m_value; }
    // The key column and table of a match.
    static const char* GetDBField() { return "COMPID"; }
    static const char* GetDBTable() { return "COMPETITIONS"; }
    TTmID GetHomeTeam() const;
    TTmID GetVisitorTeam() const;
    int GetEntryMode() const;
    // The number of games the match holds (NUMPERIODS); 0 when it has no record.
    int NumberOfPeriods() const;

private:
    unsigned long m_value = 0;
};

class TPlrID;

class TTmID {
public:
    TTmID() = default;
    explicit TTmID(unsigned long value) : m_value(value) {}
    unsigned long GetValue() const { return m_value; }
    bool IsValid() const { return m_value != 0; }
    bool operator==(const TTmID& o) const { return m_value == o.m_value; }
    bool operator!=(const TTmID& o) const { return m_value != o.m_value; }
    bool operator<(const TTmID& o) const { return m_value < o.m_value; }
    static const char* GetDBField() { return "TMID"; }

    std::string GetName() const;       // LOCATION, or NICKNAME when that is empty
    std::string GetAbbr() const;       // ABBREV
    std::string GetShortName() const;  // TEAMSHORT, or ABBREV when that is empty
    // The team's team player: its ROSTERS row with NUMBER "TM". Invalid when
    // the team has none.
    TPlrID GetTeamPlayer() const;

private:
    unsigned long m_value = 0;
};

class TPlrID {
public:
    TPlrID() = default;
    explicit TPlrID(unsigned long value) : m_value(value) {}
    unsigned long GetValue() const { return m_value; }
    bool IsValid() const { return m_value != 0; }
    bool operator==(const TPlrID& o) const { return m_value == o.m_value; }
    bool operator!=(const TPlrID& o) const { return m_value != o.m_value; }
    bool operator<(const TPlrID& o) const { return m_value < o.m_value; }
    static const char* GetDBField() { return "PLRID"; }

    TTmID GetTeam() const;
    std::string GetFirstName() const;
    std::string GetLastName() const;
    std::string GetFullName() const;      // "FIRST LAST"
    std::string GetJerseyNumber() const;  // NUMBER as stored
    // The jersey number without leading and trailing blanks.
    std::string GetTrimmedJerseyNumber() const;
    std::string GetTeamAbbrev() const;
    // The team player (NUMBER "TM") that carries team-only statistics.
    bool IsTeamPlayer() const;

private:
    unsigned long m_value = 0;
};

// A fixed-size set of player ids; empty slots hold the invalid id.
class TPlrIDArray {
public:
    static constexpr size_t kSize = 32;

    TPlrIDArray() = default;
    size_t GetSize() const { return kSize; }
    const TPlrID& operator[](size_t i) const { return m_ids[i]; }
    TPlrID& operator[](size_t i) { return m_ids[i]; }

    bool IsEmpty() const;
    int GetCount() const;  // valid ids
    bool Contains(const TPlrID& id) const;
    int Find(const TPlrID& id) const;  // slot index or -1
    // Puts the id in the first empty slot (nothing when present or full).
    bool Add(const TPlrID& id);
    bool Remove(const TPlrID& id);
    void RemoveAll();
    // Set operations (slot order of this array kept).
    TPlrIDArray Union(const TPlrIDArray& o) const;
    TPlrIDArray Intersection(const TPlrIDArray& o) const;
    TPlrIDArray Difference(const TPlrIDArray& o) const;
    bool SameSet(const TPlrIDArray& o) const;

private:
    std::array<TPlrID, kSize> m_ids{};
};
