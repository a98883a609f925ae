// The format list and the definition: the built-in formats, the item tree
// read from a definition file (and kept for the next read of the same
// file), the tree's lengths and links, and the factory. The import is in
// PlixFFImport.cpp, the export in PlixFFExport.cpp.
#include "Volleyball/exchange/PlixFF.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <typeinfo>

#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UIService.h"

void CPlixFF::Message(const std::string& text) { GetUIService().MessageBox(text, "", MB_OK); }

// Plain and valued records both count as records here, so Fields, Children and the length sums
// treat them alike.
bool CPlixFF::IsRecord(const CKorvexFFItem* i) {
    return i->GetItemType() == eItemRecord || i->GetItemType() == eItemValuedRecord;
}
// Plain and function fields both count; a record's field list ends at the first item after it that
// is neither.
bool CPlixFF::IsField(const CKorvexFFItem* i) {
    return i->GetItemType() == eItemField || i->GetItemType() == eItemFunctionField;
}

// ---------------------------------------------------------------- format

CPlixFF::CPlixFF(const std::string& text) : CKorvexFF(text) {
    struct SBuiltIn {
        const char* text;
        const char* name;
        const char* ext;
    };
    // The construction text must match exactly. Both "" and "txt" are named "Korvex" and differ
    // only in extension; ExportToFile tells the roster format apart by its "ros" extension.
    static const SBuiltIn kBuiltIns[] = {{"", "Korvex", "ros"},
                                         {"txt", "Korvex", "txt"},
                                         {"xml", "KX XML", "xml"},
                                         {"txt2", "MaxPreps", "txt"},
                                         {"pack", "Korvex Pbp", "pbx"}};
    // A built-in format has no definition path, so the name and extension come from the table and
    // the file-name rules below are skipped.
    for (const auto& b : kBuiltIns)
        if (text == b.text) {
            m_strFormatName = b.name;
            m_strFileExtension = b.ext;
            m_strDefinitionPath.clear();
            m_isDefinition = false;
            return;
        }
    // A definition format shows its file's name and reads and writes any file.
    const size_t slash = text.find_last_of('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    const size_t dot = name.rfind('.');
    m_strFormatName = dot == std::string::npos ? name : name.substr(0, dot);
    m_strFileExtension = "*";
}

CPlixFF::~CPlixFF() { ClearItems(); }

// The pointer lists are emptied before m_items, which owns the items, so none of them is left
// pointing at freed items. Resetting m_ini drops this format's share of the cached file read. Each
// definition read starts and every failed read ends here, so a failure never leaves a half-built
// tree.
void CPlixFF::ClearItems() {
    m_fieldLists.clear();
    m_sectionItems.clear();
    m_recordItems.clear();
    m_pFormatItem = nullptr;
    m_items.clear();
    m_ImportSections.clear();
    m_ini.reset();
    m_queries.End();
}

// Names the data file once one is set, else the definition. It always throws; ReadDefinitionFile
// and ExportToFile catch CKorvexFFError and turn it into a message.
void CPlixFF::Refuse(const std::string& why) const {
    const std::string& file = m_dataPath.empty() ? m_strDefinitionPath : m_dataPath;
    throw CKorvexFFError("The file \"" + file + "\" cannot be used: " + why);
}

// ---------------------------------------------------------------- definition

namespace {

// The items of definitions read before, as read and never used. Exporting
// match after match (or importing file after file) reads the definition
// each time; copying these is much cheaper than checking every item again.
// The shared read of the file is part of the key: it is a new object as
// soon as the file changes, so a changed definition is read anew.
struct SDefinitionItems {
    // Compared by pointer, not content: a changed file gives a new shared read, so the entry no
    // longer matches.
    std::shared_ptr<const CKorvexIniFile> ini;
    std::string season;
    // Item n's tokens sit at index n - 1; the format item 0 has none.
    std::vector<std::vector<int>> tokens;               // by item number, from 1
    // Copies taken before SetParent, so they carry no links into any format's tree; every copy is
    // linked again after it is taken.
    std::vector<std::unique_ptr<CKorvexFFItem>> items;  // the same
};

// Guards g_definitions; each lookup and each store takes it separately.
std::mutex g_definitionsMutex;
// One entry per definition path; a later read of the same path replaces the entry.
std::map<std::string, std::shared_ptr<const SDefinitionItems>> g_definitions;  // by path

// Returns the entry only when both the shared file read and the season are the same; otherwise
// nullptr, and the caller reads every item anew. The shared pointer keeps the entry alive even if
// another read replaces it meanwhile.
std::shared_ptr<const SDefinitionItems> KnownDefinition(const std::string& path,
                                                        const std::shared_ptr<const CKorvexIniFile>& ini,
                                                        const std::string& season) {
    std::lock_guard<std::mutex> lock(g_definitionsMutex);
    auto it = g_definitions.find(path);
    if (it == g_definitions.end() || it->second->ini != ini || it->second->season != season) return nullptr;
    return it->second;
}

}  // namespace

// The copy constructors are private and befriend CPlixFF. A type derived from one of these three,
// or any other kind, gives nullptr.
std::unique_ptr<CKorvexFFItem> CPlixFF::CopyItem(const CKorvexFFItem& item) {
    // The exact kinds only (every item of the tree is one): a comparison
    // of types costs less than a cast that searches the hierarchy.
    const std::type_info& type = typeid(item);
    if (type == typeid(CPlixFFSecItem))
        return std::unique_ptr<CKorvexFFItem>(new CPlixFFSecItem(static_cast<const CPlixFFSecItem&>(item)));
    if (type == typeid(CPlixFFRecItem))
        return std::unique_ptr<CKorvexFFItem>(new CPlixFFRecItem(static_cast<const CPlixFFRecItem&>(item)));
    if (type == typeid(CPlixFFFieldItem))
        return std::unique_ptr<CKorvexFFItem>(new CPlixFFFieldItem(static_cast<const CPlixFFFieldItem&>(item)));
    return nullptr;
}

int CPlixFF::ReadDefinitionFile(unsigned long match, const std::string& season) {
    ClearItems();
    // Every failure path reports the definition path and reason, clears the tree and returns 0.
    const auto fail = [&](const std::string& why) {
        Message("The format definition \"" + m_strDefinitionPath + "\" cannot be used: " + why);
        ClearItems();
        return 0;
    };
    std::string error;
    m_ini = CKorvexIniFile::LoadShared(m_strDefinitionPath, &error);
    if (!m_ini) return fail(error.empty() ? "it cannot be read." : error);
    // A missing file reads as an empty one there; here it is refused.
    if (!m_ini->GetStamp().exists) return fail("it cannot be read.");
    try {
        // The count includes the format item 0, so items 1 to count - 1 are read: 5 gives four
        // sections read and an m_items of 5. Counts 0 and 1 leave only the format item.
        const std::string countText = m_ini->GetString("Item 0000", "nItemNum", "0");
        int64_t count = 0;
        if (!KorvexParseWhole(countText, count) || count < 0 || count > 10000)
            return fail("Item 0000: nItemNum \"" + countText + "\" is not an item count.");
        auto format = std::make_unique<CPlixFFFormatItem>(0, m_ini.get());
        m_pFormatItem = format.get();
        m_items.push_back(std::move(format));
        m_pFormatItem->SetCompID(match);
        // The common key is set only for a real match; match 0 leaves it unset.
        if (match) m_pFormatItem->SetCommonKey();
        // Exactly one of known and fresh is set: items come from the cache, or a new cache entry
        // is filled as they are read.
        const auto known = KnownDefinition(m_strDefinitionPath, m_ini, season);
        auto fresh = known ? nullptr : std::make_shared<SDefinitionItems>();
        if (fresh) {
            fresh->ini = m_ini;
            fresh->season = season;
        }
        m_items.reserve(static_cast<size_t>(count));
        for (int n = 1; n < count; ++n) {
            std::vector<int> read;
            const bool isKnown = known && static_cast<size_t>(n) <= known->tokens.size();
            // Read, and found sound, before; else read now.
            const std::vector<int>& tokens = isKnown ? known->tokens[static_cast<size_t>(n) - 1] : read;
            if (!isKnown) {
                const std::string section = CKorvexFFItem::SectionName(n);
                const std::string text = m_ini->GetString(section, "sItem", "");
                if (text.empty()) {
                    // A missing item is not replaced by a copy of the one before.
                    Message("Unable to find the item: " + section);
                    ClearItems();
                    return 0;
                }
                // The token count decides the kind: 2 is a section, 4 a record, 6 a field.
                // tokens[1] is the section order number and tokens[3] the record order number.
                const int t = CKorvexFFItem::ParseString(read, text, ' ');
                if (t != 2 && t != 4 && t != 6) {
                    Message("A item with wrong number field: " + section);
                    ClearItems();
                    return 0;
                }
            }
            const int t = static_cast<int>(tokens.size());
            CKorvexFFItem* sectionLink = nullptr;
            CKorvexFFItem* recordLink = nullptr;
            // Only sections read before item n are searched, so a definition must list a section
            // before its records and fields. With duplicate order numbers the last one wins;
            // repeat counts are never link targets.
            for (auto* s : m_sectionItems)
                if (s->GetItemType() == eItemSection && s->GetSecOrderNum() == tokens[1]) sectionLink = s;
            if (t == 6)
                for (auto* r : m_recordItems)
                    if (r->GetRecOrderNum() == tokens[3]) recordLink = r;
            std::unique_ptr<CKorvexFFItem> item;
            // A cached item is copied with its layout already checked, skipping the construction
            // from the tokens.
            if (known && static_cast<size_t>(n) <= known->items.size())
                item = CopyItem(*known->items[static_cast<size_t>(n) - 1]);
            else if (t == 2)
                item = std::make_unique<CPlixFFSecItem>(n, tokens, m_ini.get());
            else if (t == 4)
                item = std::make_unique<CPlixFFRecItem>(n, tokens, m_ini.get());
            else
                item = std::make_unique<CPlixFFFieldItem>(n, tokens, m_ini.get());
            if (fresh) {
                fresh->tokens.push_back(tokens);
                fresh->items.push_back(CopyItem(*item));
            }
            // Repeat counts are kept in m_sectionItems beside the sections and link to the section
            // with their order number; a plain section links only to the format item.
            if (t == 2) {
                item->SetParent(m_pFormatItem, item->GetItemType() == eItemRepeatCount ? sectionLink : nullptr,
                                nullptr);
                m_sectionItems.push_back(item.get());
            } else if (t == 4) {
                // The check runs for cached items too, since links are rebuilt each read. The
                // throw reaches the catch below and becomes a failed read.
                for (auto* r : m_recordItems)
                    if (r->GetRecOrderNum() == tokens[3])
                        throw CKorvexFFError(CKorvexFFItem::SectionName(n) +
                                             ": a second record of record order number " + std::to_string(tokens[3]));
                item->SetParent(m_pFormatItem, sectionLink, nullptr);
                m_recordItems.push_back(item.get());
            } else {
                item->SetParent(m_pFormatItem, sectionLink, recordLink);
            }
            m_items.push_back(std::move(item));
        }
        // Stored only after every item is built; every failure returns earlier, so the cache never
        // holds a partial definition.
        if (fresh) {
            std::lock_guard<std::mutex> lock(g_definitionsMutex);
            g_definitions[m_strDefinitionPath] = std::move(fresh);
        }
    } catch (const CKorvexFFError& e) {
        return fail(std::string(e.what()) + ".");
    }
    // Each record's fields: the field items right after it. Both pipelines
    // ask for them once per record instance.
    m_fieldLists.assign(m_items.size(), {});
    for (size_t i = 0; i < m_items.size(); ++i)
        if (IsRecord(m_items[i].get()))
            for (size_t f = i + 1; f < m_items.size() && IsField(m_items[f].get()); ++f)
                m_fieldLists[i].push_back(m_items[f].get());
    return 1;
}

std::vector<CKorvexFFItem*> CPlixFF::Group(const CKorvexFFItem& section) const {
    std::vector<CKorvexFFItem*> group;
    // Relies on the sequence number being the item's index in m_items. Repeat counts are not
    // eItemSection, so they stay in the group; a section with nothing after it gives an empty
    // group.
    for (size_t i = static_cast<size_t>(section.GetSeqNum()) + 1; i < m_items.size(); ++i) {
        if (m_items[i]->GetItemType() == eItemSection) break;
        group.push_back(m_items[i].get());
    }
    return group;
}

const std::vector<CKorvexFFItem*>& CPlixFF::Fields(const CKorvexFFItem& record) const {
    static const std::vector<CKorvexFFItem*> kNone;
    const auto n = static_cast<size_t>(record.GetSeqNum());
    // The identity check makes a record from another tree, or a cached copy, get the empty list
    // instead of another item's fields.
    return n < m_fieldLists.size() && m_items[n].get() == &record ? m_fieldLists[n] : kNone;
}

std::vector<CKorvexFFItem*> CPlixFF::Children(const CKorvexFFItem& section) const {
    std::vector<CKorvexFFItem*> records;
    for (auto* i : Group(section))
        if (IsRecord(i)) records.push_back(i);
    return records;
}

// Must agree with WriteRecord. For a valued record with header 2, value length 1, fields of 3 and
// 4, RecNum 5 and tail 1: instance = 3 + 7 = 10, length = 5 * 10 + 1 = 51. A plain record with the
// same numbers gives 5 * 7 + 1 + 2 = 38; with RecNum 0 only the tail remains.
size_t CPlixFF::RecordLength(const CKorvexFFItem& record) const {
    size_t instance =
        record.GetItemType() == eItemValuedRecord ? static_cast<size_t>(record.GetHeaderLen() + record.GetLength()) : 0;
    for (auto* f : Fields(record)) instance += static_cast<size_t>(f->GetLength());
    const size_t n = static_cast<size_t>(record.GetRecNum());
    size_t length = n * instance + static_cast<size_t>(record.GetTailLen());
    if (record.GetItemType() == eItemRecord && n > 0) length += static_cast<size_t>(record.GetHeaderLen());
    return length;
}

// Follows WriteDataFile's order: header, repeat counts, then RepNum copies of the records, then
// tail. Header 4, one count of 2 + 2 + 0, RepNum 3 over records of 38, and tail 0 gives 4 + 4 +
// 114 = 122. Fields add only through their record.
size_t CPlixFF::CountLength(const CKorvexFFItem& item) const {
    if (item.GetItemType() == eItemRepeatCount)
        return static_cast<size_t>(item.GetHeaderLen() + item.GetLength() + item.GetTailLen());
    size_t group = 0, counts = 0;
    for (auto* i : Group(item)) {
        if (i->GetItemType() == eItemRepeatCount)
            counts += CountLength(*i);
        else if (IsRecord(i))
            group += RecordLength(*i);
    }
    return static_cast<size_t>(item.GetHeaderLen()) + counts + static_cast<size_t>(item.GetRepNum()) * group +
           static_cast<size_t>(item.GetTailLen());
}

CKorvexImportExportFileSections* CPlixFF::SectionsOf(const CKorvexFFItem& record) const {
    // Record order numbers are 1-based; 0, a negative number or one past the list gives nullptr.
    const size_t n = static_cast<size_t>(record.GetRecOrderNum());
    if (n < 1 || n > m_ImportSections.size()) return nullptr;
    return m_ImportSections[n - 1].get();
}

const std::vector<std::string>* CPlixFF::Words(const CKorvexFFItem& item, bool import) const {
    const auto& list = item.GetFunctionWords(import);
    // A non-empty missing name means a function key was absent. Callers get nullptr and skip that
    // item's functions.
    if (!list.missing.empty()) {
        Message("Unable to find the funciton item: " + list.missing);
        return nullptr;
    }
    return &list.words;
}

// ---------------------------------------------------------------- record counts

int CPlixFF::SetRecordCounts(const std::string& mode) {
    // Without a definition read there is nothing to size. Only records whose count is still 0 are
    // set.
    if (!m_pFormatItem) return 1;
    const int total = m_pFormatItem->GetTotalPeriodNum();
    for (auto* r : m_recordItems) {
        if (r->GetRecNum() != 0) continue;
        // The import takes one instance per period. The export rounds up to an even count of at
        // least 2: 1 gives 2, 5 gives 6, 8 gives 8. Above 8 the count stays 0 and the record
        // writes only its tail. Any other mode changes nothing.
        if (mode == "IMP")
            r->SetRecNum(total);
        else if (mode == "EXP" && total <= 8)
            r->SetRecNum(total <= 2 ? 2 : (total + 1) / 2 * 2);
    }
    return 1;
}
// ---------------------------------------------------------------- factory

CPlixFFFactory::CPlixFFFactory() {
    // The user's definitions sit in the common application folder's "formats" folder, the shipped
    // ones in the program data folder's.
    SetDefinitionFolder((std::filesystem::path(GKorvexNameGenerator::GetCommonKorvexAppPath()) / "formats").string());
    SetShippedDefinitionFolder((std::filesystem::path(GetProgramDataFolder()) / "formats").string());
}

CPlixFFFactory::~CPlixFFFactory() = default;

// The list is rebuilt each call. "*.ffc" with two definition files found gives 4 + 2 = 6 formats;
// any other filter gives the roster format plus the files.
int CPlixFFFactory::CreateFileFormats(const std::string& filter) {
    DeleteFileFormats();
    if (filter == "*.ffc")
        for (const char* text : {"txt", "xml", "txt2", "pack"}) m_formats.push_back(std::make_unique<CPlixFF>(text));
    else
        m_formats.push_back(std::make_unique<CPlixFF>(""));
    for (const auto& file : FindDefinitionFiles(filter)) m_formats.push_back(std::make_unique<CPlixFF>(file));
    return static_cast<int>(m_formats.size());
}
