#pragma once
// The statistics of a player (and of a team's totals) in the game XML
// ("vbgame"): the six groups, their attributes and the SEASON columns each
// attribute is the sum of. One table for every writer and the reader: the
// program's File > Export, the webcast server's game XML stylesheet (made
// from this table when the engine loads it) and the game XML import. Header
// only, so the webcast libraries use it without linking the program.
//
// Writing: an attribute is the sum of its columns. Reading: an attribute of
// one column gives that column; an attribute of several columns (a total,
// "ta") gives the one column no other attribute of its group gives: the
// total less the group's other attributes that it counts, never below 0
// (attack: OA = ta - k - e; defense: REC = ta - re).

#include <array>
#include <cstddef>
#include <string_view>

struct SGameXmlStat {
    const char* attribute;
    std::array<const char*, 3> columns;  // summed; unused places are null

    constexpr size_t ColumnCount() const {
        size_t n = 0;
        while (n < columns.size() && columns[n]) ++n;
        return n;
    }
    constexpr bool Counts(std::string_view column) const {
        for (size_t i = 0; i < ColumnCount(); ++i)
            if (column == columns[i]) return true;
        return false;
    }
};

struct SGameXmlGroup {
    const char* element;
    std::array<SGameXmlStat, 3> stats;
};

inline constexpr SGameXmlGroup kGameXmlGroups[] = {
    {"attack", {{{"k", {"K"}}, {"e", {"E"}}, {"ta", {"K", "E", "OA"}}}}},
    {"set", {{{"a", {"ASSIST"}}, {"e", {"EASSIST"}}, {"ta", {"ASSIST", "EASSIST", "OASSIST"}}}}},
    {"serve", {{{"sa", {"SA"}}, {"se", {"SE"}}, {"ta", {"SA", "SE", "SO"}}}}},
    {"defense", {{{"dig", {"DIG"}}, {"re", {"RE"}}, {"ta", {"RE", "REC"}}}}},
    {"block", {{{"bs", {"BS"}}, {"ba", {"BA"}}, {"be", {"BE"}}}}},
    {"misc", {{{"bhe", {"BHE"}}, {"ptot", {"PTOT"}}, {"patt", {"PATT"}}}}},
};

// A player element's games played (PLAYED); games started (STARTED) in the
// first attribute of kGameXmlStarted that the element has.
inline constexpr const char* kGameXmlPlayed = "gp";
inline constexpr std::array<const char*, 2> kGameXmlStarted = {"gs", "ms"};

// The column an attribute of several columns gives on reading: the one that
// no single-column attribute of its group gives; null for a single column.
constexpr const char* GameXmlRestColumn(const SGameXmlGroup& group, const SGameXmlStat& stat) {
    if (stat.ColumnCount() < 2) return nullptr;
    for (size_t c = 0; c < stat.ColumnCount(); ++c) {
        bool given = false;
        for (const SGameXmlStat& other : group.stats)
            if (&other != &stat && other.ColumnCount() == 1 && std::string_view(other.columns[0]) == stat.columns[c])
                given = true;
        if (!given) return stat.columns[c];
    }
    return nullptr;
}
