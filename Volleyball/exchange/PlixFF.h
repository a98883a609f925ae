#pragma once
// The program's file formats: the format list of the import and export
// commands (five built-in formats, then one per definition file of the
// definitions folder) and the import and export of one match through a
// format definition (the grammar is in Korvex/core/exchange/KorvexFF.h).
//
// Import: the definition and the data file are read and checked first (a
// file that does not fit the layout is refused naming the byte offset);
// then the teams and players are settled, the match is created and its
// games, attack totals and statistics are written, all in one transaction:
// a refusal or a "stop" at any question leaves the season as it was.
// Export: the match is written through the layout into memory and lands as
// a whole file (temporary file, sync, rename). User-interface thread.
// The format list and the definition are in PlixFF.cpp, the import in
// PlixFFImport.cpp, the export in PlixFFExport.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Korvex/core/exchange/KorvexFF.h"

class CPlixFFFormatItem : public CKorvexFFFormatItem {
public:
    using CKorvexFFFormatItem::CKorvexFFFormatItem;
    ~CPlixFFFormatItem() override = default;
};

class CPlixFFSecItem : public CKorvexFFSecItem {
public:
    using CKorvexFFSecItem::CKorvexFFSecItem;

private:
    friend class CPlixFF;
    CPlixFFSecItem(const CPlixFFSecItem&) = default;
};

class CPlixFFRecItem : public CKorvexFFRecItem {
public:
    using CKorvexFFRecItem::CKorvexFFRecItem;

private:
    friend class CPlixFF;
    CPlixFFRecItem(const CPlixFFRecItem&) = default;
};

class CPlixFFFieldItem : public CKorvexFFFieldItem {
public:
    using CKorvexFFFieldItem::CKorvexFFFieldItem;

private:
    friend class CPlixFF;
    CPlixFFFieldItem(const CPlixFFFieldItem&) = default;
};

class CPlixFF : public CKorvexFF {
public:
    // The construction text: "", "txt", "xml", "txt2", "pack" for the
    // built-in formats; anything else is a definition file's path.
    explicit CPlixFF(const std::string& text);
    ~CPlixFF() override;

    // The team is the one MaxPreps writes, and the one whose roster the
    // roster format writes (which needs no match).
    int ExportToFile(const std::string& path, unsigned long match, const std::string& season,
                     unsigned long team) override;
    int ImportFromFile(const std::string& path, const std::string& season) override;

    // ---- the steps (public for the tests)
    // Reads the definition into the item tree. 1; 0 after a message naming
    // the file, the item and the reason.
    int ReadDefinitionFile(unsigned long match, const std::string& season);
    int SetRecordCounts(const std::string& mode);
    // One empty import sections object per record, by record order number.
    void CreateImportSections();
    int SetRepeatCounts(const std::string& data);
    int BuildSectionHeaders();
    // Reads the data into the import sections; throws CKorvexFFError.
    int ReadDataFile(const std::string& data);
    // Asks first when the season seems to hold the file's match already
    // (CKorvexImportMatcher::AskWhenAlreadyThere). 0 when the user keeps
    // the file out.
    int AskWhenMatchAlreadyThere();
    int ResolveImportTeam(int tableType);
    int ImportTeamIds();
    int ImportRosters();
    int ImportPlayerIds();
    int ImportPeriodNumbers();
    int ImportPlayedValues(CKorvexFFItem& setPlayed);
    int DetectEntryMode();
    int CreateImportedMatch();
    int SelectSeasonSections();
    // The games the file's match played (of the first five, those with a
    // score) and the last game whose rows are written (the games after the
    // last played one are left out).
    void CountImportedGames(int& played, int& lastKept) const;
    // The team players' PLAYED: the games played on the first game's row;
    // the match's game count, when the file gave none.
    void CorrectImportedMatch(int played);
    // Negative receptions are stored as 0: set so in the rows before they
    // are written.
    void ZeroNegativeReceptions();
    int BuildSectionQueries();
    // The data file's bytes; throws CKorvexFFError.
    std::string WriteDataFile();
    void ClearItems();

    // The item tree.
    const std::vector<std::unique_ptr<CKorvexFFItem>>& GetItems() const { return m_items; }
    CPlixFFFormatItem* GetFormatItem() const { return m_pFormatItem; }
    // The length of a section's bytes (repetitions as known).
    size_t CountLength(const CKorvexFFItem& section) const;

private:
    // What the phases share: the message box, and the kinds of item a record
    // group holds.
    static void Message(const std::string& text);
    static bool IsRecord(const CKorvexFFItem* i);
    static bool IsField(const CKorvexFFItem* i);
    // The items after an item up to the next section.
    std::vector<CKorvexFFItem*> Group(const CKorvexFFItem& section) const;
    // A record's fields (none for an item that is not a record of the tree).
    const std::vector<CKorvexFFItem*>& Fields(const CKorvexFFItem& record) const;
    std::vector<CKorvexFFItem*> Children(const CKorvexFFItem& section) const;
    size_t RecordLength(const CKorvexFFItem& record) const;
    CKorvexImportExportFileSections* SectionsOf(const CKorvexFFItem& record) const;
    // The import or export function words of an item; nullptr (after the
    // message) when a key is missing.
    const std::vector<std::string>* Words(const CKorvexFFItem& item, bool import) const;
    // One record's values as they are read, packed as the sections keep them.
    struct SReadLine {
        std::vector<uint32_t> ends;
        std::string bytes;
        void Add(std::string_view value) {
            bytes.append(value);
            ends.push_back(static_cast<uint32_t>(bytes.size()));
        }
    };
    void ReadRecordGroup(const std::string& data, size_t& pos, CKorvexFFItem& record);
    void ReadField(const std::string& data, size_t& pos, CKorvexFFItem& field, SReadLine* line,
                   const std::string& table);
    // A text value of a field's column as the season keeps it: dates and
    // times retyped by the user when they do not read.
    void AddTextValue(SReadLine& line, const CKorvexFFItem& field, std::string_view value, size_t column);
    std::string ImportTextValue(const std::string& column, const std::string& value);
    void RunFieldImportFunctions(CKorvexFFItem& field, std::string_view raw);
    void RunSectionExportFunctions(CKorvexFFItem& section);
    void RunRecordExportFunctions(CKorvexFFItem& record);
    void WriteRecord(std::string& out, size_t row, CKorvexFFItem& record);
    void WriteRecordInstance(std::string& out, CKorvexFFItem& record, const CKorvexFFRecordSet* rs, size_t row,
                             bool withValue);
    void WriteFieldValue(std::string& out, CKorvexFFItem& field, const CKorvexFFRecordSet* rs);
    void WriteFieldDefault(std::string& out, const CKorvexFFItem& field);
    void WriteFieldDefault(std::string& out, const CKorvexFFItem& field, const CKorvexFFRecordSet* context);
    std::string FormatRowValue(const CKorvexFFItem& field, const CKorvexFFRecordSet& rs);
    std::string GameFlags() const;
    int ImportSteps();
    void Refuse(const std::string& why) const;
    // A fresh item of the same kind and layout as an item read before.
    static std::unique_ptr<CKorvexFFItem> CopyItem(const CKorvexFFItem& item);

    std::vector<std::unique_ptr<CKorvexFFItem>> m_items;
    std::vector<CKorvexFFItem*> m_sectionItems;
    std::vector<CKorvexFFItem*> m_recordItems;
    std::vector<std::vector<CKorvexFFItem*>> m_fieldLists;  // by item number: a record's fields
    CPlixFFFormatItem* m_pFormatItem = nullptr;
    // Shared with the read cache: exporting match after match reads the
    // file again only when it has changed.
    std::shared_ptr<const CKorvexIniFile> m_ini;
    std::string m_dataPath;
};

class CPlixFFFactory : public CKorvexFFFactory {
public:
    // The definitions folder: the common application folder's "formats".
    CPlixFFFactory();
    ~CPlixFFFactory() override;
    // Filter "*.ffc": the four competition formats, then one per definition
    // file; any other filter: the roster format, then the files. The size.
    int CreateFileFormats(const std::string& filter) override;
};
