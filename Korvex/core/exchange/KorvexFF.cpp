// The items of a format definition: the byte-level helpers, each item read
// and checked from its section of the definition, and the format item. The
// export's queries are in KorvexFFQueries.cpp, the format's writing of an
// import and the list of formats in KorvexFFFormat.cpp.
#include "Korvex/core/exchange/KorvexFF.h"

#include <algorithm>

#include "Korvex/core/db/JetSql.h"
#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"

namespace {

// Trims each part and drops empty ones: "A, ,B," gives A and B. The <= test reads the part after
// the last separator, and an empty text gives nothing.
std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string part = Trim(text.substr(start, end - start));
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Fails for text that KorvexParseWhole refuses and for values outside the 32-bit int range.
bool ParseInt(const std::string& text, int& value) {
    int64_t n = 0;
    if (!KorvexParseWhole(Trim(text), n) || n < INT32_MIN || n > INT32_MAX) return false;
    value = static_cast<int>(n);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- items

std::string CKorvexFFItem::SectionName(int itemNum) { return Format("ITEM %4.4d", itemNum); }

// Empty fields are skipped, so "1  2" gives 1 and 2. A part that is not a number returns -1 and
// leaves the tokens read so far. On success it returns the count.
int CKorvexFFItem::ParseString(std::vector<int>& tokens, const std::string& text, char separator) {
    tokens.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            int n = 0;
            if (!ParseInt(text.substr(start, end - start), n)) return -1;
            tokens.push_back(n);
        }
        start = end + 1;
    }
    return static_cast<int>(tokens.size());
}

// Gives the longest prefix of at most max bytes that does not end inside a UTF-8 letter. It steps
// back over up to three continuation bytes to find the lead, then cuts before the lead if its
// letter needs more bytes than were kept. For "aé" (61 C3 A9) with max 2, the lead C3 needs 2
// bytes but only 1 is kept, so the result is 1.
size_t CKorvexFFItem::WholeLetters(std::string_view text, size_t max) {
    const size_t n = std::min(max, text.size());
    // The start of the letter that holds the last byte kept.
    size_t start = n;
    while (start > 0 && n - start < 3 && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80) --start;
    // If every kept byte is a continuation byte, there is no lead to judge by, and all of them are
    // kept.
    if (start == 0) return n;
    const auto lead = static_cast<uint8_t>(text[start - 1]);
    if (lead < 0xC0) return n;  // a letter of one byte, or bytes that are no UTF-8: kept as they are
    const size_t letter = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return n - (start - 1) < letter ? start - 1 : n;
}

// The result is always exactly length bytes, padded with spaces. "aé" with length 2 gives "a" and
// a space.
void CKorvexFFItem::FieldWrite(std::string& bytes, const std::string& value, int length) {
    if (length <= 0) return;
    // A letter cut in two is no text to whoever reads the file.
    std::string v = value.substr(0, WholeLetters(value, static_cast<size_t>(length)));
    v.resize(static_cast<size_t>(length), ' ');
    bytes += v;
}

void CKorvexFFItem::FieldWrite(std::string& bytes, int64_t value, int length) {
    // Two's complement, least significant byte first: what the reader reads back.
    auto u = static_cast<uint64_t>(value);
    for (int i = 0; i < length; ++i) {
        bytes += static_cast<char>(u & 0xFF);
        u >>= 8;
    }
}

// Reads bytes from the last one back, then sign-extends from the top bit: FE FF gives -2. Empty
// input gives 0.
int64_t CKorvexFFItem::FieldReadNumber(std::string_view bytes) {
    if (bytes.empty()) return 0;
    uint64_t u = 0;
    for (size_t i = bytes.size(); i-- > 0;) u = (u << 8) | static_cast<uint8_t>(bytes[i]);
    const unsigned bits = static_cast<unsigned>(bytes.size()) * 8;
    // The bits < 64 test avoids shifting by 64, which C++ leaves undefined.
    if (bits < 64 && (u >> (bits - 1)) & 1) u |= ~uint64_t{0} << bits;  // sign
    return static_cast<int64_t>(u);
}

// Text wins over bytes. Text is cut to length in bytes and padded with spaces; with zeroEnd, the
// last byte becomes NUL only when the text was shorter than length. "AB" with length 4 gives "AB",
// a space and a NUL. Bytes are padded with NULs, and when both are empty the result is empty.
std::string CKorvexFFItem::Padded(const std::string& text, const std::vector<int>& bytes, int length, bool zeroEnd) {
    std::string out;
    if (length < 1) return out;
    if (!text.empty()) {
        out = text.substr(0, static_cast<size_t>(length));
        const bool shortText = out.size() < static_cast<size_t>(length);
        out.resize(static_cast<size_t>(length), ' ');
        if (zeroEnd && shortText) out.back() = '\0';
    } else if (!bytes.empty()) {
        for (size_t i = 0; i < bytes.size() && out.size() < static_cast<size_t>(length); ++i)
            out += static_cast<char>(bytes[i]);
        out.resize(static_cast<size_t>(length), '\0');
    }
    return out;
}

// sDefault is used first, written as a text field. Otherwise sDefaultBytes is used, and without
// those a single 0, so the result is length zero bytes.
std::string CKorvexFFItem::DefaultBytes() const {
    std::string out;
    const SText& t = Text();
    if (!t.defaultText.empty())
        FieldWrite(out, t.defaultText, m_length);
    else
        out = Padded("", t.defaultBytes.empty() ? std::vector<int>{0} : t.defaultBytes, m_length, false);
    return out;
}

// The format item returns at item 0 before m_text is set, so it reads this shared empty SText.
const CKorvexFFItem::SText& CKorvexFFItem::Text() const {
    static const SText kNone;
    return m_text ? *m_text : kNone;
}

namespace {

// The item's section of the definition, read with checks that name the item.
class CItemKeys {
public:
    // The section is read once: an item asks for some forty keys, most of
    // them absent.
    CItemKeys(const CKorvexIniFile* ini, int itemNum) : m_section(CKorvexFFItem::SectionName(itemNum)) {
        // Without an ini every key is absent, and each read gives its default.
        if (ini) m_values = ini->GetSectionValues(m_section);
    }

    // Prefixes the section name. SectionName pads the number to four digits, so item 12 gives
    // "ITEM 0012: ".
    [[noreturn]] void Fail(const std::string& why) const { throw CKorvexFFError(m_section + ": " + why); }
    bool Has(const std::string& key) const { return Find(key) != nullptr; }
    std::string Text(const std::string& key) const {
        const std::string* v = Find(key);
        return v ? *v : std::string();
    }
    // An absent key gives def unchecked; a present one must parse and lie within low to high
    // inclusive.
    int Int(const std::string& key, int def, int low, int high) const {
        const std::string* v = Find(key);
        if (!v) return def;
        int n = 0;
        if (!ParseInt(*v, n)) Fail(key + " is not a whole number");
        if (n < low || n > high) Fail(Format("%s %d is out of range (%d to %d)", key.c_str(), n, low, high));
        return n;
    }
    // A space-separated list of values from 0 to 255; an absent key gives an empty list.
    std::vector<int> Bytes(const std::string& key) const {
        std::vector<int> tokens;
        const std::string text = Text(key);
        if (CKorvexFFItem::ParseString(tokens, text, ' ') < 0) Fail(key + " is not a list of byte values");
        for (int b : tokens)
            if (b < 0 || b > 255) Fail(key + " holds a value that is not a byte");
        return tokens;
    }
    const std::string& Section() const { return m_section; }

private:
    // Names match without regard to case, and the first match wins when a key appears twice.
    const std::string* Find(const std::string& key) const {
        for (const auto& [name, value] : m_values)
            if (EqualsNoCase(name, key)) return &value;
        return nullptr;
    }

    std::string m_section;
    std::vector<std::pair<std::string, std::string>> m_values;
};

// Rejects unknown tables and views, which have a viewSelect. Fail throws, so t is non-null at the
// return, which gives the schema's spelling.
std::string CheckedTable(const CItemKeys& keys, const std::string& table) {
    const SKorvexTableDef* t = FindSeasonTable(table);
    if (!t || !t->viewSelect.empty()) keys.Fail("unknown table \"" + table + "\"");
    return t->name;
}

// A column of one of the query's tables ("T.C" or "C"), checked; quoted.
std::string CheckedColumn(const CItemKeys& keys, const std::vector<std::string>& tables, const std::string& column) {
    // A qualified name counts only if its table is one of the query's tables and that table has
    // the column.
    const size_t dot = column.find('.');
    if (dot != std::string::npos) {
        const std::string table = column.substr(0, dot), name = column.substr(dot + 1);
        bool listed = false;
        for (const auto& t : tables) listed = listed || EqualsNoCase(t, table);
        const SKorvexColumnDef* c = listed ? FindSeasonColumn(table, name) : nullptr;
        if (!c) keys.Fail("unknown column \"" + column + "\"");
        return SeasonSqlName(CheckedTable(keys, table)) + "." + SeasonSqlName(c->name);
    }
    // A bare name takes the first table that has the column, starting with the main table and then
    // the joins in order.
    for (const auto& t : tables)
        if (const SKorvexColumnDef* c = FindSeasonColumn(t, column)) return SeasonSqlName(c->name);
    // Fail throws, so the function never runs off its end.
    keys.Fail("unknown column \"" + column + "\"");
}

// A query's text; the columns it reads are `select` when given.
std::string SelectText(const SKorvexFFQuery& q, const std::string& select) {
    // The columns come from select if given, else from the checked fields, else "table.*". Each
    // condition gets a ? to be bound later, giving for example SELECT ... FROM T JOIN U USING (C)
    // WHERE col = ? ORDER BY ...
    std::string fields = select;
    if (fields.empty())
        for (const auto& f : q.fields) fields += (fields.empty() ? "" : ", ") + f;
    if (fields.empty()) fields = SeasonSqlName(q.table) + ".*";
    std::string sql =
        std::string("SELECT ") + (q.distinct ? "DISTINCT " : "") + fields + " FROM " + SeasonSqlName(q.table);
    for (const auto& [table, column] : q.joins)
        sql += " JOIN " + SeasonSqlName(table) + " USING (" + SeasonSqlName(column) + ")";
    for (size_t i = 0; i < q.where.size(); ++i)
        sql += (i ? " AND " : " WHERE ") + q.where[i].column + " " + q.where[i].op + " ?";
    for (size_t i = 0; i < q.order.size(); ++i) sql += (i ? ", " : " ORDER BY ") + q.order[i];
    return sql;
}

}  // namespace

// Item 0 returns at once and keeps only the defaults. Tokens come as 2 (type 2 or 3, section
// order), 4 (type 4 or 5, section order, table type, record order) or 6 (type 6 or 7, section
// order, data type, record order, length, query flag). Everything else is read from the item's
// section, and the parsed data is held behind shared pointers.
CKorvexFFItem::CKorvexFFItem(int itemNum, const std::vector<int>& tokens, const CKorvexIniFile* ini) : m_seq(itemNum) {
    if (itemNum == 0) return;  // the format item
    auto text = std::make_shared<SText>();
    SText& own = *text;
    CItemKeys keys(ini, itemNum);
    const size_t n = tokens.size();
    // The count is checked before tokens[0] is read.
    if (n != 2 && n != 4 && n != 6) keys.Fail(Format("%zu tokens (2, 4 or 6 expected)", n));
    const int type = tokens[0];
    const bool typeOk = (n == 2 && (type == 2 || type == 3)) || (n == 4 && (type == 4 || type == 5)) ||
                        (n == 6 && (type == 6 || type == 7));
    if (!typeOk) keys.Fail(Format("item type %d does not fit %zu tokens", type, n));
    m_type = static_cast<eItemType>(type);
    m_secOrder = tokens[1];
    if (n == 4) {
        // Table types 0 to 8 are accepted, except 3.
        if (tokens[2] < 0 || tokens[2] > 8 || tokens[2] == 3) keys.Fail(Format("unknown table type %d", tokens[2]));
        m_tableType = static_cast<eTableType>(tokens[2]);
        m_recOrder = tokens[3];
        if (m_recOrder < 1 || m_recOrder > 1000) keys.Fail(Format("record order number %d out of range", m_recOrder));
    }
    if (n == 6) {
        if (tokens[2] != 0 && tokens[2] != 1) keys.Fail(Format("unknown data type %d", tokens[2]));
        m_dataType = static_cast<eDataType>(tokens[2]);
        m_recOrder = tokens[3];
        m_length = tokens[4];
        if (tokens[5] != 0 && tokens[5] != 1) keys.Fail(Format("query flag %d is not 0 or 1", tokens[5]));
        m_queryFlag = tokens[5] == 1;
    }
    // Own values of repeat-count items and valued records.
    if (n != 6) {
        // Items without 6 tokens take their length and data type from keys; the data type defaults
        // to 1.
        m_length = keys.Int("nLength", 0, 0, 255);
        m_dataType = static_cast<eDataType>(keys.Int("nDataType", 1, 0, 1));
    }
    own.column = keys.Text("sColumn");
    // This range check also covers a length given as the fifth token.
    if (m_length < 0 || m_length > 255) keys.Fail(Format("length %d is out of range (0 to 255)", m_length));
    // A number field can hold at most 4 bytes.
    if (m_dataType == eDataNumber && m_length > 4)
        keys.Fail(Format("a number of %d bytes does not fit (at most 4)", m_length));
    m_repNum = keys.Int("nRepNum", 1, 0, 100000);
    m_recNum = keys.Int("nRecNum", 1, 0, 100000);
    m_dsEntryMode = keys.Int("nEntryMode", 0, 0, 3);
    m_headerLen = keys.Int("nHeaderLen", 0, 0, 255);
    m_tailLen = keys.Int("nTailLen", 0, 0, 255);
    own.headerText = keys.Text("sHeader");
    own.tailText = keys.Text("sTail");
    own.headerBytes = keys.Bytes("sHeaderBytes");
    own.tailBytes = keys.Bytes("sTailBytes");
    // Set for section and repeat-count items only.
    m_headerZeroEnd = m_type == eItemSection || m_type == eItemRepeatCount;
    m_impFunNum = keys.Int("nIMPFUN", 0, 0, 100);
    m_expFunNum = keys.Int("nEXPFUN", 0, 0, 100);
    m_periodNum = keys.Int("nPERIODNUM", 0, 0, 100);
    own.separator = keys.Text("sSeparator");
    own.defaultText = keys.Text("sDefault");
    own.defaultBytes = keys.Bytes("sDefaultBytes");
    // nDefault wins over sDefault as the import default. It is parsed and rewritten as plain
    // digits, so " 7" becomes "7".
    if (keys.Has("nDefault")) {
        m_hasImportDefault = true;
        own.importDefault = std::to_string(keys.Int("nDefault", 0, INT32_MIN, INT32_MAX));
    } else if (!own.defaultText.empty()) {
        m_hasImportDefault = true;
        own.importDefault = own.defaultText;
    }
    // Collects the IMPFUNi, EXPFUNi, TABLEi and TEAMi keys for i from 1 up to one beyond the
    // larger function count. They are stored under the uppercase names built here, although
    // keys.Has finds them in any case.
    std::map<std::string, std::string> words;
    for (int i = 1; i <= std::max(m_impFunNum, m_expFunNum) + 1; ++i)
        for (const char* k : {"IMPFUN", "EXPFUN", "TABLE", "TEAM"}) {
            const std::string key = k + std::to_string(i);
            if (keys.Has(key)) words[key] = keys.Text(key);
        }
    // sTable needs at least one column in sColumns, and each column is stored in the schema's
    // spelling.
    if (keys.Has("sTable")) {
        own.dsTable = CheckedTable(keys, keys.Text("sTable"));
        std::vector<std::string> ids;
        for (const auto& c : SplitList(keys.Text("sColumns"), ',')) {
            const SKorvexColumnDef* def = FindSeasonColumn(own.dsTable, c);
            if (!def) keys.Fail("unknown column \"" + c + "\" of " + own.dsTable);
            ids.push_back(def->name);
        }
        if (ids.empty()) keys.Fail("the table " + own.dsTable + " is given without columns");
        m_dsIds = std::make_shared<const std::vector<std::string>>(std::move(ids));
    }
    // Table lists of SETSTRUCTURE.
    for (const auto& [key, value] : words)
        if (key.rfind("TABLE", 0) == 0)
            for (const auto& t : SplitList(value, ','))
                if (t != "VISITOR_TEAMS" && t != "HOME_TEAMS") CheckedTable(keys, t);
    // Queries.
    std::map<int, SKorvexFFQuery> queries;
    // Queries are numbered from 1 to max(nEXPFUN, 1); a number without a QTABLEn key is skipped.
    for (int q = 1; q <= std::max(m_expFunNum, 1); ++q) {
        if (!keys.Has(Format("QTABLE%d", q))) continue;
        SKorvexFFQuery query;
        query.table = CheckedTable(keys, keys.Text(Format("QTABLE%d", q)));
        std::vector<std::string> tables = {query.table};
        // QJOINn holds "TABLE COLUMN" pairs separated by semicolons, and the column must exist in
        // both the joined table and the main table.
        for (const auto& j : SplitList(keys.Text(Format("QJOIN%d", q)), ';')) {
            const auto parts = SplitList(j, ' ');
            if (parts.size() != 2) keys.Fail("QJOIN" + std::to_string(q) + " \"" + j + "\" is not TABLE COLUMN");
            const std::string t = CheckedTable(keys, parts[0]);
            if (!FindSeasonColumn(t, parts[1]) || !FindSeasonColumn(query.table, parts[1]))
                keys.Fail("the tables cannot be joined on \"" + parts[1] + "\"");
            query.joins.emplace_back(t, FindSeasonColumn(t, parts[1])->name);
            tables.push_back(t);
        }
        for (const auto& f : SplitList(keys.Text(Format("QFIELDS%d", q)), ','))
            query.fields.push_back(CheckedColumn(keys, tables, f));
        query.distinct = keys.Int(Format("QDISTINCT%d", q), 0, 0, 1) == 1;
        for (const auto& o : SplitList(keys.Text(Format("QORDER%d", q)), ','))
            query.order.push_back(CheckedColumn(keys, tables, o));
        // QWHEREn holds "COLUMN OP VALUE" triples separated by semicolons. Each triple is split on
        // spaces and must have exactly three parts, so a quoted value cannot contain a space.
        for (const auto& w : SplitList(keys.Text(Format("QWHERE%d", q)), ';')) {
            const auto parts = SplitList(w, ' ');
            if (parts.size() != 3) keys.Fail("condition \"" + w + "\" is not COLUMN OP VALUE");
            SKorvexFFCondition c;
            c.column = CheckedColumn(keys, tables, parts[0]);
            c.op = parts[1];
            if (c.op != "=" && c.op != "<>" && c.op != "<" && c.op != ">" && c.op != "<=" && c.op != ">=")
                keys.Fail("unknown operator \"" + c.op + "\"");
            const std::string& v = parts[2];
            int number = 0;
            // The three # words mark values taken from the match, the home team or the visitor.
            // "@X" names a column X of the current row, where a bare "@" is neither and falls to
            // the error.
            if (v == "#MATCH")
                c.kind = SKorvexFFCondition::eMatch;
            else if (v == "#HOME")
                c.kind = SKorvexFFCondition::eHome;
            else if (v == "#VISITOR")
                c.kind = SKorvexFFCondition::eVisitor;
            else if (v.size() > 1 && v[0] == '@') {
                c.kind = SKorvexFFCondition::eRowColumn;
                c.operand = v.substr(1);
            } else if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
                // The quotes are stripped, so '' gives an empty text operand.
                c.operand = v.substr(1, v.size() - 2);
                c.isText = true;
            } else if (ParseInt(v, number)) {
                // A number is kept as written, as text.
                c.operand = v;
            } else {
                keys.Fail("value \"" + v +
                          "\" is neither a number, a quoted text, #MATCH, #HOME, #VISITOR nor @COLUMN");
            }
            query.where.push_back(c);
        }
        queries[q] = std::move(query);
    }
    for (auto& [number, query] : queries) {
        query.sql = std::make_shared<const std::string>(SelectText(query, std::string()));
        // The one column a function field's value or an entry-mode flag reads.
        std::string column;
        // Query 1 of a function field reads sColumn, or the first data-set column when sColumn is
        // empty. An EXPFUN word of SETENTRYMODEFLAG reads PLAYED instead.
        if (m_type == eItemFunctionField && number == 1)
            column = own.column.empty() && m_dsIds ? m_dsIds->front() : own.column;
        else if (auto w = words.find("EXPFUN" + std::to_string(number));
                 w != words.end() && w->second == "SETENTRYMODEFLAG")
            column = "PLAYED";
        // The rows give the column by its bare name, and only the table's own.
        column = column.substr(column.rfind('.') == std::string::npos ? 0 : column.rfind('.') + 1);
        // After the table prefix is stripped ("SEASON.GOALS" becomes "GOALS"), the column must
        // belong to the main table. The one-column SQL is built only for a query that has no field
        // list and no DISTINCT.
        const SKorvexColumnDef* def = column.empty() ? nullptr : FindSeasonColumn(query.table, column);
        if (def && query.fields.empty() && !query.distinct)
            query.columnSql = std::make_shared<const std::string>(
                SelectText(query, SeasonSqlName(query.table) + "." + SeasonSqlName(def->name)));
    }
    m_keys = std::make_shared<const std::map<std::string, std::string>>(std::move(words));
    m_queries = std::make_shared<const std::map<int, SKorvexFFQuery>>(std::move(queries));
    std::array<SFunctionWords, 2> functionWords;
    // Slot 0 holds import words and slot 1 export words, one per function number. A key with no
    // value keeps an empty word in its place, so each function keeps its position, and missing
    // names the first such key.
    for (int import = 1; import >= 0; --import) {
        SFunctionWords& list = functionWords[import ? 0 : 1];
        const int count = import ? m_impFunNum : m_expFunNum;
        for (int n = 1; n <= count; ++n) {
            const std::string key = (import ? "IMPFUN" : "EXPFUN") + std::to_string(n);
            std::string word;
            if (!GetKey(key, word) && list.missing.empty()) list.missing = key;
            list.words.push_back(word);
        }
    }
    m_functionWords = std::make_shared<const std::array<SFunctionWords, 2>>(std::move(functionWords));
    m_text = std::move(text);
}

// Gives an empty list when m_functionWords is not set, as for the format item.
const CKorvexFFItem::SFunctionWords& CKorvexFFItem::GetFunctionWords(bool import) const {
    static const SFunctionWords kNone;
    return m_functionWords ? (*m_functionWords)[import ? 0 : 1] : kNone;
}

// A key with an empty value counts as absent.
bool CKorvexFFItem::GetKey(const std::string& key, std::string& value) const {
    if (!m_keys) return false;
    auto it = m_keys->find(key);
    if (it == m_keys->end() || it->second.empty()) return false;
    value = it->second;
    return true;
}

// The pointer points into the shared map and stays valid as long as this item holds it.
const SKorvexFFQuery* CKorvexFFItem::GetQuery(int number) const {
    if (!m_queries) return nullptr;
    auto it = m_queries->find(number);
    return it == m_queries->end() ? nullptr : &it->second;
}

// The entry mode lives on the format item. With m_format null, reads give 0 and writes are
// ignored.
int CKorvexFFItem::GetEntryMode() const { return m_format ? m_format->m_entryMode : 0; }

void CKorvexFFItem::SetEntryMode(int mode) {
    if (m_format) m_format->m_entryMode = mode;
}

// ---------------------------------------------------------------- format item

CKorvexFFFormatItem::CKorvexFFFormatItem(int itemNum, const CKorvexIniFile* ini) : CKorvexFFItem(itemNum, {}, nullptr) {
    // The format item is its own m_format, so the items that point at it share its match values.
    m_format = this;  // the shared values live here
    if (ini) {
        CItemKeys keys(ini, 0);
        int n = 5;
        // Read as "Item 0000" with a default of "5"; a value outside 0 to 100 throws.
        std::string text = ini->GetString("Item 0000", "nTotalPeriodNum", "5");
        if (!ParseInt(text, n) || n < 0 || n > 100)
            throw CKorvexFFError("Item 0000: nTotalPeriodNum \"" + text + "\" is not a game count");
        m_totalPeriods = n;
    }
}

// Reloads the match-wide values for m_compId. With no database or a zero id, only the starters are
// cleared. If the row is missing, the other fields keep their old values.
void CKorvexFFFormatItem::SetCommonKey() {
    m_starters.clear();
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db || !m_compId) return;
    {
        CKorvexStatement& st = db->Cached(
            "SELECT H_TMID, V_TMID, COMPTYPEID, ENTRYMODE, NIGHTGAME, LOCATION FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(m_compId));
        if (st.Step()) {
            m_home = static_cast<unsigned long>(st.ColumnInt(0));
            m_visitor = static_cast<unsigned long>(st.ColumnInt(1));
            m_compType = static_cast<int>(st.ColumnInt(2));
            m_entryMode = static_cast<int>(st.ColumnInt(3));
            m_nightGame = static_cast<int>(st.ColumnInt(4));
            m_neutral = st.ColumnText(5);
        }
        // The cached statement is reset so that the next call can bind it again.
        st.Reset();
    }
    // Starters are the distinct players with STARTED above 0 in this match, in ascending PLRID
    // order.
    CKorvexStatement& st =
        db->Cached("SELECT DISTINCT PLRID FROM SEASON WHERE COMPID = ? AND STARTED > 0 ORDER BY PLRID");
    st.Bind(1, static_cast<int64_t>(m_compId));
    while (st.Step()) m_starters.push_back(static_cast<unsigned long>(st.ColumnInt(0)));
}
