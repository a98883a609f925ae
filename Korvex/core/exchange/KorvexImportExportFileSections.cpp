/*
 * Holds an import's data in memory: numbered sections, each with a table name, field names and
 * records, plus a master id per record that links it to the season row it became. Each record's
 * values sit in one CKorvexRecordValues block: a uint32 count, then one uint32 end offset per
 * value with kNull marking NULL, then all value bytes back to back. Headings and data lines are
 * split on a separator and added section by section. Lookups go by section number, or by table or
 * field name with case ignored, and GetMasterValueFromImportValue maps a file's id to the master
 * that SetMasterValue recorded.
 */
#include "Korvex/core/exchange/KorvexImportExportFileSections.h"

#include <cstring>
#include <stdexcept>

#include "Platform/Format.h"

namespace {

// Empty parts are kept: "A,,B" split on ',' gives "A", "", "B"; a trailing separator gives a
// trailing ""; empty text gives one empty part, never none.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------- record values

CKorvexRecordValues::CKorvexRecordValues(const std::vector<uint32_t>& ends, std::string_view bytes, size_t spare) {
    // The header is the count plus one end per value, so three values with 3 bytes of text take
    // 4*(1+3)+3 = 19 bytes; ends must already be cumulative offsets into bytes.
    const auto count = static_cast<uint32_t>(ends.size());
    // Reserving only when spare is asked for keeps records that never grow at their exact size,
    // while later push_back calls fit inside the reserve.
    if (spare) m_data.reserve(sizeof(uint32_t) * (1 + ends.size()) + bytes.size() + spare);
    m_data.resize(sizeof(uint32_t) * (1 + ends.size()) + bytes.size());
    std::memcpy(m_data.data(), &count, sizeof count);
    if (count) std::memcpy(m_data.data() + sizeof count, ends.data(), sizeof(uint32_t) * ends.size());
    if (!bytes.empty()) std::memcpy(m_data.data() + sizeof(uint32_t) * (1 + ends.size()), bytes.data(), bytes.size());
}

// Ends are cumulative and a NULL adds no bytes: "ab", NULL, "c" give ends 2, 2|kNull, 3 over the
// bytes "abc".
CKorvexRecordValues::CKorvexRecordValues(const std::vector<Value>& values) {
    std::vector<uint32_t> ends;
    std::string bytes;
    for (const Value& v : values) {
        if (v) bytes += *v;
        ends.push_back(static_cast<uint32_t>(bytes.size()) | (v ? 0 : kNull));
    }
    *this = CKorvexRecordValues(ends, bytes);
}

// memcpy instead of a cast, because the block inside a std::string has no uint32 alignment;
// callers go through size(), which reads this only when m_data is not empty.
uint32_t CKorvexRecordValues::Count() const {
    uint32_t n;
    std::memcpy(&n, m_data.data(), sizeof n);
    return n;
}

// No bounds check is made, so i must be below Count().
uint32_t CKorvexRecordValues::End(size_t i) const {
    uint32_t e;
    std::memcpy(&e, m_data.data() + sizeof(uint32_t) * (1 + i), sizeof e);
    return e;
}

// i must be below size(). With ends 2, 2|kNull, 3, view(2) takes begin 2 from End(1) with its NULL
// bit stripped and returns one byte at offset 16+2.
CKorvexRecordValues::View CKorvexRecordValues::view(size_t i) const {
    const uint32_t end = End(i);
    if (end & kNull) return std::nullopt;
    const uint32_t begin = i ? End(i - 1) & ~kNull : 0;
    const size_t bytes = sizeof(uint32_t) * (1 + Count());
    return std::string_view(m_data.data() + bytes + begin, end - begin);
}

// Each value is copied and NULLs stay nullopt, so the result can be passed back to the Value
// constructor.
std::vector<CKorvexRecordValues::Value> CKorvexRecordValues::ToVector() const {
    std::vector<Value> out;
    for (size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
    return out;
}

// A value added in place: its end goes after the others, its bytes after
// theirs. An import adds its season ids as fields to every record of a
// section, so this must not unpack the record.
void CKorvexRecordValues::push_back(const Value& value) {
    // A default-built record has an empty block, so a zero count is written first.
    const auto count = static_cast<uint32_t>(size());
    if (m_data.empty()) m_data.assign(sizeof count, '\0');
    // The new value begins where the last one ended, with the NULL bit stripped; a NULL gets
    // begin|kNull and adds no bytes.
    const uint32_t begin = count ? End(count - 1) & ~kNull : 0;
    const uint32_t end = (begin + static_cast<uint32_t>(value ? value->size() : 0)) | (value ? 0 : kNull);
    char bytes[sizeof end];
    std::memcpy(bytes, &end, sizeof end);
    // Inserting at the old end of the header moves every value's bytes up by four; the ends stay
    // right because they count from the end of the header.
    m_data.insert(sizeof(uint32_t) * (1 + count), bytes, sizeof end);
    if (value) m_data += *value;
    const uint32_t added = count + 1;
    // The count is written last, since End above located positions using the old count.
    std::memcpy(m_data.data(), &added, sizeof added);
}

// A value set in place: its bytes replaced, the ends after it moved by the
// difference (an import gives every row its season ids this way).
void CKorvexRecordValues::set(size_t i, const Value& value) {
    const size_t count = size();
    if (i >= count) throw std::out_of_range("no such value of the record");
    const size_t header = sizeof(uint32_t) * (1 + count);
    const uint32_t begin = i ? End(i - 1) & ~kNull : 0;
    const uint32_t end = End(i) & ~kNull;
    const size_t length = value ? value->size() : 0;
    // Replacing with "" and length 0 also serves NULL, so a NULL value takes no bytes.
    m_data.replace(header + begin, end - begin, value ? value->data() : "", length);
    // Shrinking wraps around: "abc" replaced by "x" gives a shift of 0xFFFFFFFE, and adding it to
    // each end subtracts 2.
    const auto shift = static_cast<uint32_t>(length - (end - begin));  // modulo 2^32, as the ends are
    for (size_t j = i; j < count; ++j) {
        uint32_t e = End(j);
        // Only value i takes its NULL bit from the new value; every later end keeps its own.
        const uint32_t null = j == i ? (value ? 0 : kNull) : e & kNull;
        e = ((e & ~kNull) + shift) | null;
        std::memcpy(m_data.data() + sizeof(uint32_t) * (1 + j), &e, sizeof e);
    }
}

// ---------------------------------------------------------------- sections

int CKorvexImportExportFileSections::AddSection(const std::string& table, std::vector<std::string> fields, int line) {
    SSection s;
    s.table = table;
    s.fields = std::move(fields);
    s.line = line;
    m_sections.push_back(std::move(s));
    return static_cast<int>(m_sections.size()) - 1;
}

// A record must have exactly one value per field of its section; its master starts at 0.
int CKorvexImportExportFileSections::AddRecord(int section, CKorvexRecordValues values, int line) {
    if (section < 0 || section >= GetNumSections()) return -1;
    SSection& s = m_sections[static_cast<size_t>(section)];
    if (values.size() != s.fields.size()) return -1;
    s.records.push_back({std::move(values), 0, line});
    return static_cast<int>(s.records.size()) - 1;
}

int CKorvexImportExportFileSections::AddSectionHeader(const std::string& header, char separator) {
    std::vector<std::string> parts = Split(header, separator);
    if (parts.size() < 2) return -1;
    std::string table = parts.front();
    parts.erase(parts.begin());
    return AddSection(table, std::move(parts));
}

int CKorvexImportExportFileSections::AddSectionData(int section, const std::string& line, char separator) {
    std::vector<Value> values;
    // Every part becomes a non-NULL value, empty ones included, so a data line never yields NULL;
    // a line with more or fewer parts than the section has fields is refused by AddRecord.
    for (auto& part : Split(line, separator)) values.emplace_back(std::move(part));
    return AddRecord(section, CKorvexRecordValues(values));
}

// Returns only the first match; GetSectionNums below returns every section of the table.
int CKorvexImportExportFileSections::GetSectionNumFromString(const std::string& table) const {
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (EqualsNoCase(m_sections[i].table, table)) return static_cast<int>(i);
    return -1;
}

std::vector<int> CKorvexImportExportFileSections::GetSectionNums(const std::string& table) const {
    std::vector<int> out;
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (EqualsNoCase(m_sections[i].table, table)) out.push_back(static_cast<int>(i));
    return out;
}

// Goes through GetSection, so a bad number throws std::out_of_range instead of returning a default
// as the lookups below do.
const std::string& CKorvexImportExportFileSections::GetSectionTableName(int section) const {
    return GetSection(section).table;
}

void CKorvexImportExportFileSections::SetSectionTableName(int section, const std::string& name) {
    GetSection(section).table = name;
}

// Returns 0 for a section that does not exist, which also makes the record checks of the methods
// below fail for such a section.
int CKorvexImportExportFileSections::GetNumDataRecords(int section) const {
    if (section < 0 || section >= GetNumSections()) return 0;
    return static_cast<int>(m_sections[static_cast<size_t>(section)].records.size());
}

int CKorvexImportExportFileSections::GetFieldIndex(int section, const std::string& field) const {
    if (section < 0 || section >= GetNumSections()) return -1;
    const SSection& s = m_sections[static_cast<size_t>(section)];
    for (size_t i = 0; i < s.fields.size(); ++i)
        if (EqualsNoCase(s.fields[i], field)) return static_cast<int>(i);
    return -1;
}

CKorvexImportExportFileSections::Value CKorvexImportExportFileSections::GetSectionValue(int section,
                                                                                        const std::string& field,
                                                                                        int record) const {
    int f = GetFieldIndex(section, field);
    // A bad section already gives f < 0 through GetFieldIndex.
    if (f < 0 || record < 0 || record >= GetNumDataRecords(section)) return std::nullopt;
    return m_sections[static_cast<size_t>(section)].records[static_cast<size_t>(record)].values[static_cast<size_t>(f)];
}

std::string CKorvexImportExportFileSections::GetSectionData(int section, const std::string& field, int record) const {
    Value v = GetSectionValue(section, field, record);
    return v ? *v : std::string();
}

int CKorvexImportExportFileSections::SetSectionData(int section, const std::string& field, int record,
                                                    const Value& value) {
    // This check also rejects an unknown section, because GetNumDataRecords gives 0 for it.
    if (record < 0 || record >= GetNumDataRecords(section)) return 0;
    SSection& s = m_sections[static_cast<size_t>(section)];
    int f = GetFieldIndex(section, field);
    // A new field is added in place to every record of the section as empty text (not NULL),
    // keeping field and value counts equal before the one value is set.
    if (f < 0) {
        s.fields.push_back(field);
        for (auto& r : s.records) r.values.push_back(std::string());
        f = static_cast<int>(s.fields.size()) - 1;
    }
    s.records[static_cast<size_t>(record)].values.set(static_cast<size_t>(f), value);
    return 1;
}

// Returns 0 for a record that does not exist, the same as for a record not yet matched.
unsigned long CKorvexImportExportFileSections::GetMasterValue(int section, int record) const {
    if (record < 0 || record >= GetNumDataRecords(section)) return 0;
    return m_sections[static_cast<size_t>(section)].records[static_cast<size_t>(record)].master;
}

// An unknown record or section is ignored.
void CKorvexImportExportFileSections::SetMasterValue(int section, int record, unsigned long id) {
    if (record < 0 || record >= GetNumDataRecords(section)) return;
    m_sections[static_cast<size_t>(section)].records[static_cast<size_t>(record)].master = id;
}

// Compares the raw view with case kept and without copying. NULL values never match, and a matched
// record whose master is still 0 looks the same as no match.
unsigned long CKorvexImportExportFileSections::GetMasterValueFromImportValue(const std::string& table,
                                                                             const std::string& field,
                                                                             const std::string& importId) const {
    for (int s : GetSectionNums(table)) {
        int f = GetFieldIndex(s, field);
        if (f < 0) continue;
        for (const SRecord& r : m_sections[static_cast<size_t>(s)].records) {
            const auto v = r.values.view(static_cast<size_t>(f));
            if (v && *v == importId) return r.master;
        }
    }
    return 0;
}
