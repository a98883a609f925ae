#pragma once
// Fixed-format files: other programs exchange matches as fixed-layout binary
// files, and a format definition (".ffc", an INI file) describes a layout
// item by item. This is the core's part: the items and their layout values,
// the byte-level helpers, the read-only queries an export runs
// (KorvexFFQueries.h), and the writing of an import's sections into the
// season. The sport's side (Volleyball/exchange/PlixFF.h) reads the tree and
// runs the two pipelines.
//
// ---- The definition file
//
//   [Item 0000]
//   nItemNum=N             items, item 0 included
//   nTotalPeriodNum=5      games a record with record count 0 stands for
//
//   [ITEM 0001] .. [ITEM N-1]   (four digits)
//   sItem=<integer tokens separated by one blank>
//
// The number of tokens gives the kind of item:
//   2 tokens  TYPE SECORDER                              sections
//             TYPE 2 a section, 3 a repeat-count item (the section's
//             repetitions are held in the data file by this item);
//   4 tokens  TYPE SECORDER TABLETYPE RECORDER            records
//             TYPE 4 a plain record, 5 a valued record (one value of its own
//             before its fields);
//   6 tokens  TYPE SECORDER DATATYPE RECORDER LENGTH QUERYFLAG    fields
//             TYPE 6 a field, 7 a function field; QUERYFLAG 1: a function
//             field's export value comes from its query.
// SECORDER links a record or field to the section of that section order
// number read before it; RECORDER links a field to the record of that record
// order number (a record's own RECORDER is its number: its import rows go to
// the import sections entry RECORDER - 1). TABLETYPE: 0 none, 1 ROSTERS,
// 2 SEASON, 4 TEAMS of the visitors, 5 TEAMS of the home team,
// 6 COMPETITIONS, 7 PERIODS, 8 PERIODTOTALS. DATATYPE: 0 a number (LENGTH
// bytes, least significant first, two's complement; at most 4 bytes), 1 text
// (LENGTH bytes, padded with blanks, read up to the first zero byte). LENGTH
// is 0 to 255.
//
// Further keys of an item's section (every one optional):
//   nRepNum          a section's repetitions (default 1; 0: read from the
//                    data file by the section's repeat-count item)
//   nRecNum          a record's instances (default 1; 0: from the total
//                    game count, rounded up to an even count on export)
//   nEntryMode       a SEASON record's database entry mode (0 match totals,
//                    1 game by game)
//   nHeaderLen, sHeader, sHeaderBytes, nTailLen, sTail, sTailBytes
//                    a section's or record's header and tail: a length and a
//                    text or byte values ("16 0 255")
//   nLength, nDataType, sColumn
//                    a repeat-count item's or valued record's own value: its
//                    bytes, number (0) or text (1), and the column of its
//                    query that gives it on export (a repeat-count item
//                    without one writes its record set's number of rows)
//   sTable, sColumns, sSeparator
//                    a field's database table and its columns (comma
//                    separated; several columns share one text, split at the
//                    separator, ", " when none is given)
//   sDefault, sDefaultBytes, nDefault
//                    a field's export default (text, byte values) and its
//                    import default (text or number) when its length is 0
//   nIMPFUN, nEXPFUN and IMPFUN%d, EXPFUN%d   function words
//   TABLE%d, TEAM%d, nPERIODNUM               as the function words need
// A query belongs to the function number n of the SETRECORDSET (or
// SETPLAYEDFLAG, SETENTRYMODEFLAG) that runs it; a function field's query is
// number 1:
//   QTABLE%d   the table
//   QJOIN%d    "TABLE COLUMN[;TABLE COLUMN...]": tables joined on an equal
//              column
//   QFIELDS%d  the columns read, comma separated (default every column);
//              "TABLE.COLUMN" names a column of a joined table
//   QDISTINCT%d  1: each row once
//   QWHERE%d   conditions joined by AND, separated by ';': "COLUMN OP VALUE",
//              OP one of = <> < > <= >=, VALUE a whole number, a text in
//              single quotes, #MATCH (the exported match), #HOME or #VISITOR
//              (its teams), or @COLUMN (that column of the section's current
//              row)
//   QORDER%d   columns to sort by, comma separated
// Every table and column is checked against the season's tables when the
// definition is read; values are bound; the queries only read.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexVariant.h"
#include "Korvex/core/exchange/KorvexFFQueries.h"
#include "Korvex/core/exchange/KorvexImportExportFileSections.h"

class CKorvexDatabase;
class CKorvexIniFile;
class CKorvexFFFormatItem;

enum eItemType {
    eItemFormat = 0,
    eItemSection = 2,
    eItemRepeatCount = 3,
    eItemRecord = 4,
    eItemValuedRecord = 5,
    eItemField = 6,
    eItemFunctionField = 7
};
enum eTableType {
    eTableNone = 0,
    eTableRosters = 1,
    eTableSeason = 2,
    eTableVisitorTeams = 4,
    eTableHomeTeams = 5,
    eTableCompetitions = 6,
    eTablePeriods = 7,
    eTablePeriodTotals = 8
};
enum eDataType { eDataNumber = 0, eDataText = 1 };

// A definition or data file that cannot be used; the text names the file,
// the item or the byte offset and the reason.
class CKorvexFFError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CKorvexFFItem {
public:
    // Reads the item's layout values from its tokens and its section of the
    // definition; throws CKorvexFFError for anything out of place.
    CKorvexFFItem(int itemNum, const std::vector<int>& tokens, const CKorvexIniFile* ini);
    virtual ~CKorvexFFItem() = default;
    CKorvexFFItem& operator=(const CKorvexFFItem&) = delete;

    // Splits text at the separator into integer tokens; their number, or -1
    // when one is not a whole number.
    static int ParseString(std::vector<int>& tokens, const std::string& text, char separator);
    // Appends value as a field of length bytes: text padded with blanks (cut
    // at length, before a letter that would not fit whole), or a number least
    // significant byte first.
    static void FieldWrite(std::string& bytes, const std::string& value, int length);
    static void FieldWrite(std::string& bytes, int64_t value, int length);
    // The length of text's longest start of at most max bytes that does not
    // end inside a UTF-8 letter of two or more bytes.
    static size_t WholeLetters(std::string_view text, size_t max);
    // A number field's bytes as a signed value (two's complement).
    static int64_t FieldReadNumber(std::string_view bytes);
    // "%4.4d" section names.
    static std::string SectionName(int itemNum);

    eItemType GetItemType() const { return m_type; }
    int GetSeqNum() const { return m_seq; }
    int GetSecOrderNum() const { return m_secOrder; }
    int GetRecOrderNum() const { return m_recOrder; }
    eDataType GetCompDataType() const { return m_dataType; }
    eTableType GetTableType() const { return m_tableType; }
    int GetLength() const { return m_length; }
    int GetRepNum() const { return m_repNum; }
    void SetRepNumValue(int n) { m_repNum = n; }
    int GetRecNum() const { return m_recNum; }
    void SetRecNum(int n) { m_recNum = n; }
    int GetDsEntryMode() const { return m_dsEntryMode; }
    bool GetQueryFlag() const { return m_queryFlag; }
    void SetQueryFlag(bool on) { m_queryFlag = on; }
    int GetImpFunNum() const { return m_impFunNum; }
    int GetExpFunNum() const { return m_expFunNum; }
    const std::string& GetDsTable() const { return Text().dsTable; }
    int GetDsTabeNum() const { return Text().dsTable.empty() ? 0 : 1; }
    int GetDsIDNum() const { return m_dsIds ? static_cast<int>(m_dsIds->size()) : 0; }
    const std::string& GetDsID(int i) const {
        if (!m_dsIds) throw std::out_of_range("the item has no columns");
        return m_dsIds->at(static_cast<size_t>(i));
    }
    const std::string& GetColumn() const { return Text().column; }
    const std::string& GetSeparator() const { return Text().separator; }
    int GetHeaderLen() const { return m_headerLen; }
    int GetTailLen() const { return m_tailLen; }
    int GetCompHeaderLen() const { return m_headerLen; }
    int GetCompTailLen() const { return m_tailLen; }
    int GetPeriodNum() const { return m_periodNum; }

    // A key of the item's section: "IMPFUN%d", "EXPFUN%d", "TABLE%d",
    // "TEAM%d"; false when the definition lacks it.
    bool GetKey(const std::string& key, std::string& value) const;
    // The query of a function number; nullptr when the definition has none.
    const SKorvexFFQuery* GetQuery(int number) const;
    // The import (IMPFUN1 to nIMPFUN) or export (EXPFUN1 to nEXPFUN)
    // function words, "" for a key the definition lacks or leaves empty;
    // missing: the first such key ("" when there is none). Read with the
    // item: the pipelines ask for them for every record and field read.
    struct SFunctionWords {
        std::vector<std::string> words;
        std::string missing;
    };
    const SFunctionWords& GetFunctionWords(bool import) const;

    // Header and tail bytes (section or record padding rules).
    std::string HeaderBytes() const {
        return Padded(Text().headerText, Text().headerBytes, m_headerLen, m_headerZeroEnd);
    }
    std::string TailBytes() const { return Padded(Text().tailText, Text().tailBytes, m_tailLen, m_headerZeroEnd); }
    // The export default of a field of a length, without a table.
    std::string DefaultBytes() const;
    const std::string& GetDefaultText() const { return Text().defaultText; }
    bool HasImportDefault() const { return m_hasImportDefault; }
    const std::string& GetImportDefault() const { return Text().importDefault; }

    // Links set while the definition is read.
    void SetParent(CKorvexFFFormatItem* format, CKorvexFFItem* section, CKorvexFFItem* record) {
        m_format = format;
        m_section = section;
        m_record = record;
    }
    CKorvexFFFormatItem* GetFormatItem() const { return m_format; }
    CKorvexFFItem* GetSecHeaderItem() const { return m_section; }
    CKorvexFFItem* GetRecordItem() const { return m_record; }

    // The format's entry mode (set on the format item).
    int GetEntryMode() const;
    void SetEntryMode(int mode);

    // Settles a query for a section row (the row may be none); the values
    // bound, identifiers quoted.
    // With oneColumn, the query of the column the item reads, where it has one.
    SKorvexFFRecordData SaveQuery(const SKorvexFFQuery& q, const CKorvexFFRecordSet* sectionRow,
                                  bool oneColumn = false) const;
    // Runs a settled query on the open season (read only).
    static void BuildRecordSet(const SKorvexFFRecordData& parts, CKorvexFFRecordSet& rs, CKorvexFFQueries& queries);

    // Export state.
    std::vector<SKorvexFFRecordData> m_recordData;  // per section row
    std::vector<std::string> m_valueList;           // computed values
    std::shared_ptr<CKorvexFFRecordSet> m_recordSet;
    bool m_firstTime = true;

    // Import state of a field: its played values read.
    struct SPlayed {
        int period = 0;
        int played = 0;
    };
    std::vector<SPlayed> m_played;
    int m_matchType = 0;  // SETLEAGUE: 3 league, 2 not, 0 not read

protected:
    // A copy of an item as read, not yet used, is the item a second read of
    // the same definition would make (a definition read for every match
    // exported is copied from the first read). Its links are set again.
    CKorvexFFItem(const CKorvexFFItem&) = default;

    static std::string Padded(const std::string& text, const std::vector<int>& bytes, int length, bool zeroEnd);

    eItemType m_type = eItemFormat;
    int m_seq = 0;
    int m_secOrder = 0;
    int m_recOrder = 0;
    eTableType m_tableType = eTableNone;
    eDataType m_dataType = eDataText;
    int m_length = 0;
    bool m_queryFlag = false;
    int m_repNum = 1;
    int m_recNum = 1;
    int m_dsEntryMode = 0;
    int m_impFunNum = 0;
    int m_expFunNum = 0;
    int m_headerLen = 0, m_tailLen = 0;
    bool m_headerZeroEnd = false;
    bool m_hasImportDefault = false;
    int m_periodNum = 0;
    // The item's texts and byte lists as read, shared by its copies: every
    // import and export copies each item of its definition.
    struct SText {
        std::string headerText, tailText;
        std::vector<int> headerBytes, tailBytes;
        std::string dsTable, column, separator, defaultText, importDefault;
        std::vector<int> defaultBytes;
    };
    const SText& Text() const;
    std::shared_ptr<const SText> m_text;
    // A field's columns, shared by its copies.
    std::shared_ptr<const std::vector<std::string>> m_dsIds;
    // Function words and their keys, and the queries: settled when the item
    // is read and shared by its copies.
    std::shared_ptr<const std::map<std::string, std::string>> m_keys;
    std::shared_ptr<const std::map<int, SKorvexFFQuery>> m_queries;
    std::shared_ptr<const std::array<SFunctionWords, 2>> m_functionWords;  // import, export
    CKorvexFFFormatItem* m_format = nullptr;
    CKorvexFFItem* m_section = nullptr;
    CKorvexFFItem* m_record = nullptr;
};

// Item 0: the whole file, and what the pipelines share.
class CKorvexFFFormatItem : public CKorvexFFItem {
public:
    CKorvexFFFormatItem(int itemNum, const CKorvexIniFile* ini);
    ~CKorvexFFFormatItem() override = default;

    void SetCompID(unsigned long id) { m_compId = id; }
    unsigned long GetCompID() const { return m_compId; }
    // On export: reads the match's teams, flags and starters.
    void SetCommonKey();
    int GetTotalPeriodNum() const { return m_totalPeriods; }
    unsigned long GetStarterPLRID(int i) const {
        return i >= 0 && i < static_cast<int>(m_starters.size()) ? m_starters[static_cast<size_t>(i)] : 0;
    }
    unsigned long GetHomeTeam() const { return m_home; }
    unsigned long GetVisitorTeam() const { return m_visitor; }
    void SetTeams(unsigned long home, unsigned long visitor) {
        m_home = home;
        m_visitor = visitor;
    }
    int GetMatchType() const { return m_compType; }

    int m_entryMode = 0;
    int m_nightGame = 0;
    std::string m_neutral = "H";
    int m_league = 0;  // what SETLEAGUE read: 3, 2, or 0 when none

private:
    unsigned long m_compId = 0;
    int m_totalPeriods = 5;
    unsigned long m_home = 0, m_visitor = 0;
    int m_compType = 0;
    std::vector<unsigned long> m_starters;
};

class CKorvexFFSecItem : public CKorvexFFItem {
public:
    using CKorvexFFItem::CKorvexFFItem;

protected:
    CKorvexFFSecItem(const CKorvexFFSecItem&) = default;
};
class CKorvexFFRecItem : public CKorvexFFItem {
public:
    using CKorvexFFItem::CKorvexFFItem;

protected:
    CKorvexFFRecItem(const CKorvexFFRecItem&) = default;
};
class CKorvexFFFieldItem : public CKorvexFFItem {
public:
    using CKorvexFFItem::CKorvexFFItem;

protected:
    CKorvexFFFieldItem(const CKorvexFFFieldItem&) = default;
};

class CKorvexImportMatcher;
class CKorvexSectionWriter;

// A file format of the import and export commands. The built-in formats
// have a name and an extension; a definition format also a definition path.
class CKorvexFF {
public:
    explicit CKorvexFF(std::string definitionPath) : m_strDefinitionPath(std::move(definitionPath)) {}
    virtual ~CKorvexFF();
    CKorvexFF(const CKorvexFF&) = delete;
    CKorvexFF& operator=(const CKorvexFF&) = delete;

    virtual const std::string& GetFormatName() const { return m_strFormatName; }
    virtual const std::string& GetFileExtension() const { return m_strFileExtension; }
    virtual const std::string& GetDefinitionPath() const { return m_strDefinitionPath; }
    virtual void SetAuxText1(const std::string& text) { m_strAux1 = text; }
    virtual void SetAuxText2(const std::string& text) { m_strAux2 = text; }
    // Whether the format is a definition format.
    bool IsDefinitionFormat() const { return m_isDefinition; }
    // The match the last import made (0 before one has).
    unsigned long GetImportedCompId() const { return static_cast<unsigned long>(m_nImportedCompId); }

    virtual int ExportToFile(const std::string& path, unsigned long match, const std::string& season,
                             unsigned long team) = 0;
    virtual int ImportFromFile(const std::string& path, const std::string& season) = 0;

    // ---- the core's writing of an import (inside the import's transaction;
    // database failures throw)
    // Adds a ROSTERS record as a new player of the team; its id.
    unsigned long SaveNewPlayer(const CKorvexImportExportFileSections& s, int section, int record, unsigned long team);
    // Fills the team row from the TEAMS record.
    void UpdateTeamFields(unsigned long team, const CKorvexImportExportFileSections& s, int section);
    // Writes the record's values into the row whose key column holds id.
    void UpdateSingleDBRecord(const std::string& table, const std::string& key, int64_t id,
                              const CKorvexImportExportFileSections& s, int section, int record = 0);
    // The player question for a ROSTERS record; the player's id, 0 stopped.
    unsigned long ResolveRosterPlayersDialog(const CKorvexImportExportFileSections& s, int section, int record,
                                             unsigned long team, bool teamIsNew);
    // Writes the match's own sections (SEASON, PERIODS, PERIODTOTALS) of
    // every import sections object into the season, COMPID the imported
    // match; a section renamed "NO" and the TEAMS, ROSTERS and COMPETITIONS
    // sections (written by the resolution and the new match) are left out.
    // Every value is checked against its column. Rows of a game (PERIODNUM)
    // after lastGame are checked but not written: the games the match did
    // not play. 1; throws on failure.
    int SaveGenericSection(int64_t lastGame = INT64_MAX);
    // Writes the export's bytes as the output file (atomic). 1; 0 after a
    // message naming the file.
    int WriteFile(const std::string& bytes);

    // ---- members the program reads and writes
    int32_t m_nVisitorTeamId = 0;
    int32_t m_nHomeTeamId = 0;
    int32_t m_nImportedCompId = 0;
    int32_t m_bNewVisitorTeam = 0;
    int32_t m_bNewHomeTeam = 0;
    std::string m_strDefinitionPath, m_strFormatName, m_strFileExtension, m_strAux1, m_strAux2;
    std::string m_strSeasonName;
    std::string m_strOutputPath;
    std::vector<std::unique_ptr<CKorvexImportExportFileSections>> m_ImportSections;

protected:
    bool m_isDefinition = true;
    // Set while an import writes (its transaction).
    CKorvexSectionWriter* m_pWriter = nullptr;
    CKorvexImportMatcher* m_pMatcher = nullptr;
    // The export's prepared queries; cleared with its items.
    CKorvexFFQueries m_queries;
};

// The list of formats the import and export commands offer.
class CKorvexFFFactory {
public:
    virtual ~CKorvexFFFactory();
    // Builds the list for a file filter; its size.
    virtual int CreateFileFormats(const std::string& filter) = 0;
    void DeleteFileFormats() { m_formats.clear(); }
    const std::vector<std::unique_ptr<CKorvexFF>>& GetFormats() const { return m_formats; }
    CKorvexFF* GetFormat(size_t i) const { return i < m_formats.size() ? m_formats[i].get() : nullptr; }
    // Where definition files are looked up.
    void SetDefinitionFolder(std::string folder) { m_folder = std::move(folder); }
    const std::string& GetDefinitionFolder() const { return m_folder; }
    // The definition files shipped with the program, listed after the
    // user's own; a user's file of the same name takes the place of one.
    void SetShippedDefinitionFolder(std::string folder) { m_shippedFolder = std::move(folder); }
    // The files of the definition folder, then those of the shipped folder,
    // matching a "*.ext" filter (the extension compared without case), full
    // paths sorted by name within each folder.
    std::vector<std::string> FindDefinitionFiles(const std::string& filter) const;

protected:
    std::vector<std::unique_ptr<CKorvexFF>> m_formats;
    std::string m_folder;
    std::string m_shippedFolder;
};
