/*
 * Writes and reads competition text. The writer functions build the signature line, heading lines
 * and escaped values. On the reading side, KorvexReadSignature must come first: it checks the
 * first line and yields the offset at which KorvexParseText starts. The parser then walks headings
 * and rows in one pass, decodes each row's values into a reused byte buffer with cumulative end
 * offsets, and hands sections and records to the CKorvexImportExportFileSections it was given.
 * Every failure is thrown as a CKorvexTextError carrying the line number.
 */
#include "Korvex/core/exchange/KorvexCompetitionText.h"

#include <algorithm>

#include "Korvex/core/exchange/KorvexImportExportFileSections.h"
#include "Platform/Format.h"

// KorvexReadSignature accepts a first line only if it starts with this word followed by a tab.
const char* const kKorvexTextMagic = "KORVEX";
// This is the only version the reader accepts; any other text in the version field throws.
const char* const kKorvexTextVersion = "1";
const char* const kKorvexKindCompetition = "COMPETITION";
const char* const kKorvexKindPacked = "PACKED";
const char* const kKorvexKindSeasonToDate = "SEASONTODATE";
const char* const kKorvexKindConfSeasonToDate = "CONFSEASONTODATE";
// This is a section (table) name, not a kind of text.
const char* const kKorvexOpponentsSeason = "Opponents.SEASON";

namespace {

// Escapes are written with uppercase digits, while HexDigit reads either case.
const char kHex[] = "0123456789ABCDEF";

// Gives 0 to 15 for a hex digit and -1 for anything else; the \x escape rejects -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Describes a byte in error messages: a printable ASCII byte is quoted (A becomes "A"), and any
// other byte is shown in hex (7 becomes 0x07).
std::string Printable(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return Format("\"%c\"", c);
    return Format("0x%02X", c);
}

}  // namespace

// ---------------------------------------------------------------- writing

std::string KorvexTextSignature(const std::string& kind) {
    // For example, kind "PACKED" gives "KORVEX", TAB, "PACKED", TAB, "1", then CR LF.
    return std::string(kKorvexTextMagic) + "\t" + kind + "\t" + kKorvexTextVersion + "\r\n";
}

// No raw tab, CR, LF, bracket or backslash survives, so the parser's tab and closing-bracket tests
// always split values correctly. Bytes 0x80 and above pass unchanged, so UTF-8 text stays
// readable.
void KorvexAppendEscaped(std::string& out, const std::string& value) {
    for (char ch : value) {
        // The unsigned copy keeps bytes above 0x7F from comparing as negative, and it keeps the
        // kHex indexes between 0 and 15.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '[':
            case ']':
            case '{':
            case '}':
                out += '\\';
                out += ch;
                break;
            default:
                // Other control bytes and DEL become \x plus two digits; byte 1 becomes \x01. The
                // parser rejects these bytes when they appear raw.
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
}

// The reserve covers only the unescaped size; each escape adds bytes beyond it.
std::string KorvexEscapeValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    KorvexAppendEscaped(out, value);
    return out;
}

void KorvexAppendValue(std::string& out, const CKorvexVariant& value) {
    // A text value that holds a backslash and N is written with a doubled backslash, so it can
    // never be read back as NULL.
    if (value.IsNull()) {
        out += "\\N";
    } else if (value.IsInt()) {
        out += std::to_string(value.AsInt64());
    } else if (value.IsDouble()) {
        out += FormatNumber(value.AsDouble());
    } else {
        // Any variant that is not NULL, an integer or a double is written as its string form,
        // escaped.
        KorvexAppendEscaped(out, value.AsString());
    }
}

// A table SEASON with columns PLRID and GOALS gives "{SEASON", TAB, "PLRID", TAB, "GOALS}". The
// caller adds the line end.
std::string KorvexTextHeading(const std::string& table, const std::vector<std::string>& columns) {
    std::string out = "{";
    KorvexAppendEscaped(out, table);
    for (const auto& c : columns) {
        out += '\t';
        KorvexAppendEscaped(out, c);
    }
    out += '}';
    return out;
}

// ---------------------------------------------------------------- reading

bool KorvexIsValidUtf8(std::string_view text) {
    // The bytes are read as unsigned so that lead-byte ranges compare correctly.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        // A byte below 0x80 is one whole ASCII letter.
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        uint32_t cp;
        // Leads 0xC0 and 0xC1 fall through to false because they could only start overlong
        // two-byte forms. Leads from 0xF5 up would exceed U+10FFFF, and stray continuation bytes
        // 0x80 to 0xBF are not leads at all.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // end - p includes the lead byte, so a value no greater than more means the sequence is
        // cut off by the end of the text.
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            // Each continuation byte must have the form 10xxxxxx and adds its six low bits to the
            // code point.
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, code points above U+10FFFF and surrogates.
        // For example, E0 80 80 gives 0, which is below 0x800, and ED A0 80 gives 0xD800, a
        // surrogate.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

std::string KorvexReadSignature(const std::string& text, size_t* bodyStart) {
    size_t pos = 0;
    // A leading UTF-8 byte-order mark is skipped.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    size_t eol = text.find('\n', pos);
    // Without any LF, the whole text is taken as the signature line.
    std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    // Dropping a final CR lets both CR LF and LF line ends pass.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string magic = std::string(kKorvexTextMagic) + "\t";
    if (line.compare(0, magic.size(), magic) != 0)
        throw CKorvexTextError(1, "it does not begin with the competition file signature");
    // The version is everything after the second tab, so a third tab becomes part of the version
    // text and fails the comparison.
    size_t tab = line.find('\t', magic.size());
    if (tab == std::string::npos) throw CKorvexTextError(1, "its signature names no version");
    std::string kind = line.substr(magic.size(), tab - magic.size());
    std::string version = line.substr(tab + 1);
    if (kind.empty()) throw CKorvexTextError(1, "its signature names no kind of file");
    if (version != kKorvexTextVersion)
        throw CKorvexTextError(
            1, "it was written in version \"" + version + "\" of the format, which this program cannot read");
    // A valid signature with no line break after it still fails, because there is no body to read.
    if (eol == std::string::npos) throw CKorvexTextError(1, "it holds nothing but its signature");
    // The body begins right after the signature's LF.
    if (bodyStart) *bodyStart = eol + 1;
    return kind;
}

namespace {

// The parser holds a reference to the text, which must outlive it. m_pos only moves forward, and
// m_line counts LFs from the signature line on.
class CTextParser {
public:
    CTextParser(const std::string& text, size_t pos, size_t end, CKorvexImportExportFileSections& into)
        : m_text(text), m_pos(pos), m_end(std::min(end, text.size())), m_into(into) {}

    void Run() {
        // Starts at 2 because the body begins on the line after the one-line signature.
        m_line = 2;
        while (m_pos < m_end) {
            char c = m_text[m_pos];
            // Blank lines between elements are allowed; only LF advances the line count.
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == '\r') {
                // A CR is valid only directly before an LF, and the LF branch then counts the
                // line.
                if (m_pos + 1 >= m_end || m_text[m_pos + 1] != '\n')
                    throw CKorvexTextError(m_line, "a carriage return stands alone between rows");
                ++m_pos;
            } else if (c == '{') {
                ReadHeading();
            } else if (c == '[') {
                ReadRow();
            } else {
                // Any other byte between elements throws, spaces and tabs included.
                throw CKorvexTextError(m_line, "unexpected " + Printable(static_cast<unsigned char>(c)) +
                                                   " where a heading \"{\" or a row \"[\" should begin");
            }
        }
    }

private:
    // Reads the values between an opening bracket (at m_pos) and its
    // closing one into m_bytes and m_ends (as CKorvexRecordValues packs
    // them). The two are kept from row to row: a large file's rows cost no
    // allocation each but the packed record's own.
    void ReadValues(char close) {
        m_bytes.clear();
        m_ends.clear();
        ++m_pos;               // the opening bracket
        size_t start = 0;      // where the current value begins in m_bytes
        bool escaped = false;  // the value holds an escape (so "\N" cannot be NULL by accident)
        bool isNull = false;
        // Closes the current value. A NULL stores its end offset with the kNull bit set. A text
        // value is checked as UTF-8 on its decoded bytes, so \x escapes cannot slip in invalid
        // sequences. The value number in the message is 1-based.
        auto finish = [&] {
            if (isNull) {
                m_ends.push_back(static_cast<uint32_t>(m_bytes.size()) | CKorvexRecordValues::kNull);
            } else {
                if (!KorvexIsValidUtf8(std::string_view(m_bytes).substr(start)))
                    throw CKorvexTextError(m_line, Format("value %zu is not valid UTF-8 text", m_ends.size() + 1));
                m_ends.push_back(static_cast<uint32_t>(m_bytes.size()));
            }
            start = m_bytes.size();
            // Resets the flags for the next value, which starts where this one ended in m_bytes.
            escaped = false;
            isNull = false;
        };
        const size_t n = m_end;
        while (true) {
            // A text that ends before the closing bracket throws.
            if (m_pos >= n) throw CKorvexTextError(m_line, std::string("the text ends before \"") + close + "\"");
            const char c = m_text[m_pos];
            const auto uc = static_cast<unsigned char>(c);
            // The close finishes the last value, so "[]" yields one empty text value, never zero
            // values.
            if (c == close) {
                ++m_pos;
                finish();
                return;
            }
            // A tab ends one value and starts the next; "[a", TAB, "]" gives "a" and an empty
            // value.
            if (c == '\t') {
                ++m_pos;
                finish();
                continue;
            }
            if (c == '\\') {
                if (m_pos + 1 >= n) throw CKorvexTextError(m_line, "the text ends inside an escape");
                const char e = m_text[m_pos + 1];
                // Any escape after \N in the same value throws.
                if (isNull) throw CKorvexTextError(m_line, "\"\\N\" must stand alone as a value");
                switch (e) {
                    case '\\':
                    case '[':
                    case ']':
                    case '{':
                    case '}':
                        m_bytes += e;
                        break;
                    case 't':
                        m_bytes += '\t';
                        break;
                    case 'r':
                        m_bytes += '\r';
                        break;
                    case 'n':
                        m_bytes += '\n';
                        break;
                    case 'N':
                        // \N means NULL only as the first thing in a value: "[\N", TAB, "x]" gives
                        // NULL and then "x", while "[a\N]" throws.
                        if (m_bytes.size() != start || escaped)
                            throw CKorvexTextError(m_line, "\"\\N\" must stand alone as a value");
                        isNull = true;
                        break;
                    case 'x': {
                        // The test m_pos + 3 < n makes sure both hex digits lie inside the range.
                        // "\x07" decodes to the byte 7.
                        int hi = m_pos + 3 < n ? HexDigit(m_text[m_pos + 2]) : -1;
                        int lo = m_pos + 3 < n ? HexDigit(m_text[m_pos + 3]) : -1;
                        if (hi < 0 || lo < 0)
                            throw CKorvexTextError(m_line, "\"\\x\" must be followed by two hex digits");
                        m_bytes += static_cast<char>(hi * 16 + lo);
                        // This skip, together with the shared two-byte skip below, passes all four
                        // characters of the escape.
                        m_pos += 2;
                        break;
                    }
                    default:
                        throw CKorvexTextError(m_line, "unknown escape \"\\" + std::string(1, e) + "\"");
                }
                // Marks that the current value already holds an escape.
                escaped = true;
                m_pos += 2;
                continue;
            }
            // A raw byte after \N, as in "\Nx", throws.
            if (isNull) throw CKorvexTextError(m_line, "\"\\N\" must stand alone as a value");
            // A value cannot run across a line; a raw line break inside the brackets throws.
            if (c == '\n' || c == '\r')
                throw CKorvexTextError(m_line, std::string("a line ends before \"") + close + "\"");
            if (uc < 0x20 || uc == 0x7F)
                throw CKorvexTextError(m_line, "a value holds the control byte " + Printable(uc));
            if (c == '[' || c == ']' || c == '{' || c == '}')
                throw CKorvexTextError(m_line, "a value holds an unescaped " + Printable(uc));
            // Runs of plain bytes are copied at once.
            size_t run = m_pos + 1;
            // Extends the run up to the next control byte (tab, CR and LF included), backslash or
            // bracket. Bytes 0x80 and above stay in the run and are checked later as UTF-8 by
            // finish.
            while (run < n) {
                const auto r = static_cast<unsigned char>(m_text[run]);
                if (r < 0x20 || r == 0x7F || r == '\\' || r == '[' || r == ']' || r == '{' || r == '}') break;
                ++run;
            }
            // The byte that stopped the run is handled on the next pass of the loop.
            m_bytes.append(m_text, m_pos, run - m_pos);
            m_pos = run;
        }
    }

    void ReadHeading() {
        // Errors and the new section are given the line on which the heading began.
        const int line = m_line;
        ReadValues('}');
        // view returns nothing for a NULL, so a NULL name is rejected just like an empty one.
        const CKorvexRecordValues values(m_ends, m_bytes);
        std::vector<std::string> names;
        for (size_t i = 0; i < values.size(); ++i) {
            const auto v = values.view(i);
            if (!v || v->empty()) throw CKorvexTextError(line, "a heading holds an empty name");
            names.emplace_back(*v);
        }
        // ReadValues always finishes at least one value, so names[0] exists. "{SEASON}" throws,
        // saying SEASON names no column.
        if (names.size() < 2) throw CKorvexTextError(line, "the heading of " + names[0] + " names no column");
        std::string table = names.front();
        names.erase(names.begin());
        // m_section becomes the index that AddSection returns, and every following row is checked
        // and stored against it until the next heading.
        m_section = m_into.AddSection(table, std::move(names), line);
    }

    void ReadRow() {
        const int line = m_line;
        // m_section stays -1 until the first heading.
        if (m_section < 0) throw CKorvexTextError(line, "a row comes before any heading");
        ReadValues(']');
        // The row's value count must equal the heading's column count; a row "[1]" under a
        // two-column heading throws.
        const size_t want = m_into.GetSection(m_section).fields.size();
        if (m_ends.size() != want)
            throw CKorvexTextError(line, Format("a row of %s holds %zu values where its heading names %zu",
                                                m_into.GetSection(m_section).table.c_str(), m_ends.size(), want));
        // The record is built from the shared buffers, which the next ReadValues clears.
        m_into.AddRecord(m_section, CKorvexRecordValues(m_ends, m_bytes), line);
    }

    const std::string& m_text;
    size_t m_pos;
    size_t m_end;
    CKorvexImportExportFileSections& m_into;
    int m_line = 1;
    int m_section = -1;
    std::string m_bytes;
    std::vector<uint32_t> m_ends;
};

}  // namespace

// bodyStart should come from KorvexReadSignature. end lets a caller stop before trailing bytes,
// such as a kKorvexPackedSeparator.
void KorvexParseText(const std::string& text, size_t bodyStart, CKorvexImportExportFileSections& into, size_t end) {
    CTextParser(text, bodyStart, end, into).Run();
}
