#pragma once
// Competition text: the program's own text for moving matches, rosters and
// season statistics between season databases (the competition file, the
// text part of the packed file, the upload text, season-to-date files).
//
// Grammar (UTF-8; the writer ends every line with CR LF, the reader takes
// CR LF or LF):
//
//   text      = [BOM] signature { element | break }
//   signature = "KORVEX" TAB kind TAB version break
//   kind      = "COMPETITION" | "PACKED" | another kind a reader accepts
//   version   = "1"
//   element   = heading | row
//   heading   = "{" name { TAB name } "}"     a section: its table, then its columns
//   row       = "[" value { TAB value } "]"   one record of the last heading
//   break     = CR LF | LF
//   value     = "\N" | { byte | escape }      "\N" alone is NULL; anything else is text
//   escape    = "\\" | "\t" | "\r" | "\n" | "\[" | "\]" | "\{" | "\}" | "\x" hex hex
//
// Rows follow their heading adjacent ("[...][...]") or one per line. A
// value holds no raw control byte: TAB, CR, LF and the others are written
// as escapes, as are the four brackets and the backslash, so a value never
// ends a row or shifts a column. The decoded text must be valid UTF-8.
// Headings name columns of the season's tables, never aggregate names.
// Numbers are written in the C locale (whole numbers as decimal digits,
// others in their shortest exact form); dates and times as the season
// stores them (ISO: "2026-09-05", "19:00:00").
//
// A section heading may come more than once (the packed file repeats its
// match); its rows then belong to that table as well.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Korvex/core/db/KorvexVariant.h"

class CKorvexImportExportFileSections;

// The opening word of every competition text, and the version written.
extern const char* const kKorvexTextMagic;
extern const char* const kKorvexTextVersion;
// Kinds of text.
extern const char* const kKorvexKindCompetition;
extern const char* const kKorvexKindPacked;
// A team's or a conference's season so far: per-match player sums and an
// "Opponents.SEASON" section of the opponents' per-match totals.
extern const char* const kKorvexKindSeasonToDate;
extern const char* const kKorvexKindConfSeasonToDate;
// The section of the opponents' per-match totals.
extern const char* const kKorvexOpponentsSeason;
// The byte that ends the text part of a packed file.
constexpr char kKorvexPackedSeparator = '\x07';

// A text that cannot be read: where and why.
class CKorvexTextError : public std::runtime_error {
public:
    CKorvexTextError(int line, const std::string& reason) : std::runtime_error(reason), m_line(line) {}
    int Line() const { return m_line; }

private:
    int m_line;
};

// ---- writing

// The signature line, "KORVEX<TAB>kind<TAB>1" and CR LF.
std::string KorvexTextSignature(const std::string& kind);
// Appends a value escaped (without brackets or separators).
void KorvexAppendEscaped(std::string& out, const std::string& value);
std::string KorvexEscapeValue(const std::string& value);
// Appends a database value: NULL as "\N", numbers in the C locale, texts escaped.
void KorvexAppendValue(std::string& out, const CKorvexVariant& value);
// "{TABLE<TAB>COLUMN...}" (no line end).
std::string KorvexTextHeading(const std::string& table, const std::vector<std::string>& columns);

// ---- reading

// The signature of a text: its kind. Throws CKorvexTextError (line 1) when
// the text does not start with a signature or names a version other than 1.
// *bodyStart (when given) is where the first element begins.
std::string KorvexReadSignature(const std::string& text, size_t* bodyStart = nullptr);

// Reads every heading and row of a text (after its signature) into
// sections, with their line numbers. Checks the grammar only: the escapes,
// UTF-8, a row's count of values against its heading, rows before any
// heading. Throws CKorvexTextError.
// Reads up to end (the end of the text when npos).
void KorvexParseText(const std::string& text, size_t bodyStart, CKorvexImportExportFileSections& into,
                     size_t end = std::string::npos);

// True when the bytes are valid UTF-8 (no overlong forms, no surrogates).
bool KorvexIsValidUtf8(std::string_view text);
