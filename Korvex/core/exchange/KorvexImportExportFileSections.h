#pragma once
// The data of an import, as read from its file and before it is written:
// numbered sections, each a table name, the names of its fields and its
// records of text values. Every record carries a master value: the id the
// record's row has in the season once it is matched or added (0 until then).
// A value may be missing (NULL), which is not the same as empty text.
//
// Sections of the same table may come more than once (the packed file holds
// its match twice); lookups by table go through every one of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The values of one record, packed into one block: the count, each value's
// end (its top bit set for NULL), then the bytes of every value in turn. A
// file of many rows of short values is read into far less memory than one
// text per value takes, with one allocation per row.
class CKorvexRecordValues {
public:
    using Value = std::optional<std::string>;
    using View = std::optional<std::string_view>;

    CKorvexRecordValues() = default;
    CKorvexRecordValues(const std::vector<Value>& values);  // NOLINT(google-explicit-constructor): a row is its values
    // Packs values whose bytes follow each other in bytes: ends[i] is where
    // value i ends, kNull set for NULL. Room is kept for `spare` more bytes
    // of values added later (with their ends).
    CKorvexRecordValues(const std::vector<uint32_t>& ends, std::string_view bytes, size_t spare = 0);

    static constexpr uint32_t kNull = 0x80000000u;

    size_t size() const { return m_data.empty() ? 0 : Count(); }
    bool empty() const { return size() == 0; }
    // Value i without a copy; valid until the record changes.
    View view(size_t i) const;
    // Value i as a text of its own.
    Value operator[](size_t i) const {
        const View v = view(i);
        return v ? Value(std::string(*v)) : Value();
    }
    void push_back(const Value& value);
    void set(size_t i, const Value& value);
    std::vector<Value> ToVector() const;

private:
    uint32_t Count() const;
    uint32_t End(size_t i) const;

    std::string m_data;
};

class CKorvexImportExportFileSections {
public:
    using Value = std::optional<std::string>;

    struct SRecord {
        CKorvexRecordValues values;  // one per field of the section
        unsigned long master = 0;    // the season's id of the row; 0 none yet
        int line = 0;                // where the record was read (0 unknown)
    };
    struct SSection {
        std::string table;
        std::vector<std::string> fields;
        std::vector<SRecord> records;
        int line = 0;  // where the heading was read (0 unknown)
    };

    // A new empty section; its number.
    int AddSection(const std::string& table, std::vector<std::string> fields, int line = 0);
    // A record of a section (as many values as the section has fields); its
    // number, or -1 for a section that does not exist or a wrong count.
    int AddRecord(int section, CKorvexRecordValues values, int line = 0);
    // A heading "TABLE<sep>FIELD<sep>..." as a new section: its number, or
    // -1 when the heading names no field.
    int AddSectionHeader(const std::string& header, char separator);
    // A record given as "VALUE<sep>VALUE..." (texts as they stand); its
    // number, or -1 as for AddRecord.
    int AddSectionData(int section, const std::string& line, char separator);

    int GetNumSections() const { return static_cast<int>(m_sections.size()); }
    // The first section of the table (case ignored), or -1.
    int GetSectionNumFromString(const std::string& table) const;
    // Every section of the table, in order.
    std::vector<int> GetSectionNums(const std::string& table) const;
    const std::string& GetSectionTableName(int section) const;
    // Renames a section (a section renamed to a table nobody reads is left out).
    void SetSectionTableName(int section, const std::string& name);
    const SSection& GetSection(int section) const { return m_sections.at(static_cast<size_t>(section)); }
    SSection& GetSection(int section) { return m_sections.at(static_cast<size_t>(section)); }

    int GetNumDataRecords(int section) const;
    // The field's position in the section (case ignored), or -1.
    int GetFieldIndex(int section, const std::string& field) const;
    // A value as text ("" for NULL or an unknown field or record).
    std::string GetSectionData(int section, const std::string& field, int record) const;
    // A value, nullopt for NULL or an unknown field or record.
    Value GetSectionValue(int section, const std::string& field, int record) const;
    // Sets a value; a field the section lacks is added (empty in the other
    // records). 1, or 0 for a record that does not exist.
    int SetSectionData(int section, const std::string& field, int record, const Value& value);

    unsigned long GetMasterValue(int section, int record) const;
    void SetMasterValue(int section, int record, unsigned long id);
    // The master value of the record of a table whose field holds the
    // import id (the first match in any section of the table); 0 when there
    // is none.
    unsigned long GetMasterValueFromImportValue(const std::string& table, const std::string& field,
                                                const std::string& importId) const;

    void Clear() { m_sections.clear(); }

private:
    std::vector<SSection> m_sections;
};
