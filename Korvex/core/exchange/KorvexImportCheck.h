#pragma once
// The checks an import's sections pass before anything is written, and the
// value forms they accept. Every table and column must be one of the
// season's; every value must fit its column; every id a row refers to must
// be a row of the file; no key may come twice (the match may, when its
// copies are equal: the second is dropped). A failure throws
// CKorvexTextError with the line of the offending heading or row.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Ascii.h"

class CKorvexImportExportFileSections;

// Whether one of the names is the name, in any letter case.
template <class TNames>
bool KorvexListedNoCase(const TNames& names, std::string_view name) {
    for (const auto& n : names)
        if (EqualsNoCase(n, name)) return true;
    return false;
}

// What a text of a kind may hold.
struct SKorvexImportRules {
    // Exactly one match (the packed file).
    bool oneMatch = false;
};

void KorvexCheckImportSections(CKorvexImportExportFileSections& sections, const SKorvexImportRules& rules);

// The team (file id) that each row of an "Opponents.SEASON" section stands
// for: the one team of the row's match outside the own side (the teams of
// the file's SEASON players). Throws CKorvexTextError naming the row's line
// when the match is not in the file or has no such single team.
std::vector<int64_t> KorvexOpponentsTeams(const CKorvexImportExportFileSections& sections, int section);

// A whole number in decimal digits with an optional "-", in range; false
// for anything else (blanks, "+", a fraction, an empty text).
bool KorvexParseWhole(std::string_view text, int64_t& value);
// A finite number in the C locale; false for anything else.
bool KorvexParseReal(std::string_view text, double& value);
// A date or time as the season stores them: empty, "YYYY-MM-DD",
// "HH:MM[:SS]", or the date and the time joined by a blank or "T".
bool KorvexIsIsoDateTime(std::string_view text);
// A game file's date ("MM/DD/YYYY", "M/D/YYYY", or already ISO) as ISO
// "YYYY-MM-DD"; false when it is none.
bool KorvexUsDateToIso(const std::string& text, std::string& iso);
// A clock time ("8:00 PM", "20:00", "20:00:15") as ISO "HH:MM:SS"; false
// when it is none.
bool KorvexClockTimeToIso(const std::string& text, std::string& iso);
