#include "Volleyball/exchange/PlixFF.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <string_view>
#include <typeinfo>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexDlgResolveImport.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportResolve.h"
#include "Korvex/core/report/XZorDlgGetString.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"

namespace {

void Message(const std::string& text) { GetUIService().MessageBox(text, "", MB_OK); }

bool IsRecord(const CKorvexFFItem* i) {
    return i->GetItemType() == eItemRecord || i->GetItemType() == eItemValuedRecord;
}
bool IsField(const CKorvexFFItem* i) {
    return i->GetItemType() == eItemField || i->GetItemType() == eItemFunctionField;
}

const char* TableOf(eTableType t) {
    switch (t) {
        case eTableRosters:
            return "ROSTERS";
        case eTableSeason:
            return "SEASON";
        case eTableVisitorTeams:
        case eTableHomeTeams:
            return "TEAMS";
        case eTableCompetitions:
            return "COMPETITIONS";
        case eTablePeriods:
            return "PERIODS";
        case eTablePeriodTotals:
            return "PERIODTOTALS";
        default:
            return "";
    }
}

// Text field bytes: up to the first zero byte, blanks trimmed at both ends.
std::string_view TextOf(std::string_view raw) {
    const std::string_view t = raw.substr(0, raw.find('\0'));
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

int FirstByte(std::string_view raw) { return raw.empty() ? 0 : static_cast<uint8_t>(raw[0]); }

enum class EDataRead { eRead, eUnreadable, eTooLarge };

// A data file's bytes. It is opened without blocking and read only when it
// is a regular file: a named pipe put in its place would wait for a writer.
EDataRead ReadDataBytes(const std::string& path, std::string& data) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return EDataRead::eUnreadable;
    struct stat st;
    EDataRead result = EDataRead::eRead;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = EDataRead::eUnreadable;
    } else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > CKorvexImportExportFile::kMaxImportBytes) {
        result = EDataRead::eTooLarge;
    } else {
        data.resize(static_cast<size_t>(st.st_size));
        for (size_t got = 0; got < data.size();) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                result = EDataRead::eUnreadable;  // an error, or the file grew shorter
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    return result;
}

// "YYYY-MM-DD..." as "MM/DD/YYYY"; other text as it stands.
std::string UsDate(const std::string& iso) {
    if (iso.size() >= 10 && iso[4] == '-' && iso[7] == '-')
        return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4);
    return iso;
}

// The time part of a stored time or date-time ("HH:MM:SS").
std::string ClockTime(const std::string& stored) {
    const size_t blank = stored.find_first_of(" T");
    std::string t = blank == std::string::npos ? stored : stored.substr(blank + 1);
    if (t.size() == 5) t += ":00";
    return t;
}

}  // namespace

// ---------------------------------------------------------------- format

CPlixFF::CPlixFF(const std::string& text) : CKorvexFF(text) {
    struct SBuiltIn {
        const char* text;
        const char* name;
        const char* ext;
    };
    static const SBuiltIn kBuiltIns[] = {{"", "Korvex", "ros"},
                                         {"txt", "Korvex", "txt"},
                                         {"xml", "KX XML", "xml"},
                                         {"txt2", "MaxPreps", "txt"},
                                         {"pack", "Korvex Pbp", "pbx"}};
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
    std::shared_ptr<const CKorvexIniFile> ini;
    std::string season;
    std::vector<std::vector<int>> tokens;               // by item number, from 1
    std::vector<std::unique_ptr<CKorvexFFItem>> items;  // the same
};

std::mutex g_definitionsMutex;
std::map<std::string, std::shared_ptr<const SDefinitionItems>> g_definitions;  // by path

std::shared_ptr<const SDefinitionItems> KnownDefinition(const std::string& path,
                                                        const std::shared_ptr<const CKorvexIniFile>& ini,
                                                        const std::string& season) {
    std::lock_guard<std::mutex> lock(g_definitionsMutex);
    auto it = g_definitions.find(path);
    if (it == g_definitions.end() || it->second->ini != ini || it->second->season != season) return nullptr;
    return it->second;
}

}  // namespace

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
        const std::string countText = m_ini->GetString("Item 0000", "nItemNum", "0");
        int64_t count = 0;
        if (!KorvexParseWhole(countText, count) || count < 0 || count > 10000)
            return fail("Item 0000: nItemNum \"" + countText + "\" is not an item count.");
        auto format = std::make_unique<CPlixFFFormatItem>(0, m_ini.get());
        m_pFormatItem = format.get();
        m_items.push_back(std::move(format));
        m_pFormatItem->SetCompID(match);
        if (match) m_pFormatItem->SetCommonKey();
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
            for (auto* s : m_sectionItems)
                if (s->GetItemType() == eItemSection && s->GetSecOrderNum() == tokens[1]) sectionLink = s;
            if (t == 6)
                for (auto* r : m_recordItems)
                    if (r->GetRecOrderNum() == tokens[3]) recordLink = r;
            std::unique_ptr<CKorvexFFItem> item;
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
            if (t == 2) {
                item->SetParent(m_pFormatItem, item->GetItemType() == eItemRepeatCount ? sectionLink : nullptr,
                                nullptr);
                m_sectionItems.push_back(item.get());
            } else if (t == 4) {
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
    for (size_t i = static_cast<size_t>(section.GetSeqNum()) + 1; i < m_items.size(); ++i) {
        if (m_items[i]->GetItemType() == eItemSection) break;
        group.push_back(m_items[i].get());
    }
    return group;
}

const std::vector<CKorvexFFItem*>& CPlixFF::Fields(const CKorvexFFItem& record) const {
    static const std::vector<CKorvexFFItem*> kNone;
    const auto n = static_cast<size_t>(record.GetSeqNum());
    return n < m_fieldLists.size() && m_items[n].get() == &record ? m_fieldLists[n] : kNone;
}

std::vector<CKorvexFFItem*> CPlixFF::Children(const CKorvexFFItem& section) const {
    std::vector<CKorvexFFItem*> records;
    for (auto* i : Group(section))
        if (IsRecord(i)) records.push_back(i);
    return records;
}

size_t CPlixFF::RecordLength(const CKorvexFFItem& record) const {
    size_t instance =
        record.GetItemType() == eItemValuedRecord ? static_cast<size_t>(record.GetHeaderLen() + record.GetLength()) : 0;
    for (auto* f : Fields(record)) instance += static_cast<size_t>(f->GetLength());
    const size_t n = static_cast<size_t>(record.GetRecNum());
    size_t length = n * instance + static_cast<size_t>(record.GetTailLen());
    if (record.GetItemType() == eItemRecord && n > 0) length += static_cast<size_t>(record.GetHeaderLen());
    return length;
}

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
    const size_t n = static_cast<size_t>(record.GetRecOrderNum());
    if (n < 1 || n > m_ImportSections.size()) return nullptr;
    return m_ImportSections[n - 1].get();
}

const std::vector<std::string>* CPlixFF::Words(const CKorvexFFItem& item, bool import) const {
    const auto& list = item.GetFunctionWords(import);
    if (!list.missing.empty()) {
        Message("Unable to find the funciton item: " + list.missing);
        return nullptr;
    }
    return &list.words;
}

// ---------------------------------------------------------------- record counts

int CPlixFF::SetRecordCounts(const std::string& mode) {
    if (!m_pFormatItem) return 1;
    const int total = m_pFormatItem->GetTotalPeriodNum();
    for (auto* r : m_recordItems) {
        if (r->GetRecNum() != 0) continue;
        if (mode == "IMP")
            r->SetRecNum(total);
        else if (mode == "EXP" && total <= 8)
            r->SetRecNum(total <= 2 ? 2 : (total + 1) / 2 * 2);
    }
    return 1;
}

// ---------------------------------------------------------------- import: reading

void CPlixFF::CreateImportSections() {
    m_ImportSections.clear();
    for (auto* r : m_recordItems) {
        const size_t order = static_cast<size_t>(r->GetRecOrderNum());
        if (m_ImportSections.size() < order) m_ImportSections.resize(order);
        m_ImportSections[order - 1] = std::make_unique<CKorvexImportExportFileSections>();
    }
}

int CPlixFF::SetRepeatCounts(const std::string& data) {
    size_t offset = 0;
    for (auto* section : m_sectionItems) {
        if (section->GetItemType() != eItemSection) continue;
        if (section->GetRepNum() >= 1) {
            offset += CountLength(*section);
            continue;
        }
        size_t at = offset + static_cast<size_t>(section->GetHeaderLen());
        bool set = false;
        for (auto* i : Group(*section)) {
            if (i->GetItemType() == eItemRepeatCount) {
                const size_t valueAt = at + static_cast<size_t>(i->GetHeaderLen());
                const size_t len = static_cast<size_t>(i->GetLength());
                if (valueAt + len > data.size())
                    Refuse(Format("it ends at byte %zu, inside the repeat count of %s", data.size(),
                                  CKorvexFFItem::SectionName(i->GetSeqNum()).c_str()));
                const std::string raw = data.substr(valueAt, len);
                int64_t count = 0;
                if (i->GetCompDataType() == eDataNumber)
                    count = CKorvexFFItem::FieldReadNumber(raw);
                else if (!KorvexParseWhole(TextOf(raw), count))
                    Refuse(Format("the repeat count at byte %zu is not a number", valueAt));
                // Each repetition takes bytes: a count the file cannot hold is refused.
                size_t one = 0;
                for (auto* r : Children(*section)) one += RecordLength(*r);
                if (count < 0 || count > 100000 || (one > 0 && static_cast<uint64_t>(count) > data.size() / one))
                    Refuse(Format("the repeat count %lld at byte %zu exceeds the file", static_cast<long long>(count),
                                  valueAt));
                section->SetRepNumValue(static_cast<int>(count));
                set = true;
                break;
            }
            if (IsRecord(i) || IsField(i)) {
                Message("Cannot set the value for nRepNum");
                return 0;
            }
        }
        if (!set) section->SetRepNumValue(0);
        offset += CountLength(*section);
    }
    return 1;
}

int CPlixFF::BuildSectionHeaders() {
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) continue;
        const auto& words = *list;
        for (size_t n = 0; n < words.size(); ++n) {
            if (words[n] != "SETSTRUCTURE") continue;
            std::string key = Format("TABLE%zu", n + 1), tables;
            if (!r->GetKey(key, tables)) {
                Message("Unable to find the item: " + key);
                break;
            }
            for (size_t start = 0; start <= tables.size();) {
                const size_t comma = std::min(tables.find(',', start), tables.size());
                const std::string table = Trim(tables.substr(start, comma - start));
                start = comma + 1;
                std::vector<std::string> columns;
                for (auto* f : Fields(*r))
                    if (f->GetDsTable() == table)
                        for (int c = 0; c < f->GetDsIDNum(); ++c) columns.push_back(f->GetDsID(c));
                if (s && !columns.empty()) s->AddSection(table, columns);
            }
        }
    }
    return 1;
}

int CPlixFF::ReadDataFile(const std::string& data) {
    size_t pos = 0;
    for (auto* section : m_sectionItems) {
        if (section->GetItemType() != eItemSection) continue;
        const std::string name = CKorvexFFItem::SectionName(section->GetSeqNum());
        auto pass = [&](size_t n, const char* what) {
            if (pos + n > data.size())
                Refuse(Format("it ends at byte %zu, inside the %s of %s", data.size(), what, name.c_str()));
            pos += n;
        };
        pass(static_cast<size_t>(section->GetHeaderLen()), "header");
        for (auto* i : Group(*section))
            if (i->GetItemType() == eItemRepeatCount) pass(CountLength(*i), "repeat count");
        for (int rep = 0; rep < section->GetRepNum(); ++rep)
            for (auto* i : Group(*section))
                if (IsRecord(i)) ReadRecordGroup(data, pos, *i);
        pass(static_cast<size_t>(section->GetTailLen()), "tail");
    }
    return 1;
}

void CPlixFF::ReadRecordGroup(const std::string& data, size_t& pos, CKorvexFFItem& record) {
    const auto name = [&] { return CKorvexFFItem::SectionName(record.GetSeqNum()); };
    auto take = [&](size_t n) {
        if (pos + n > data.size())
            Refuse(Format("it ends at byte %zu, inside %s (read from byte %zu)", data.size(), name().c_str(), pos));
        const std::string_view bytes(data.data() + pos, n);
        pos += n;
        return bytes;
    };
    CKorvexImportExportFileSections* s = SectionsOf(record);
    const int section = s && s->GetNumSections() > 0 ? 0 : -1;
    const std::string table = section >= 0 ? s->GetSectionTableName(0) : std::string();
    const int limit = record.GetRecNum();
    const auto fields = Fields(record);
    // One buffer for every instance: each is packed into its record as read.
    SReadLine line;
    for (int inst = 0; inst < limit; ++inst) {
        if (record.GetItemType() == eItemRecord) {
            if (inst == 0) take(static_cast<size_t>(record.GetHeaderLen()));
        } else {
            take(static_cast<size_t>(record.GetHeaderLen()));
            std::string value(take(static_cast<size_t>(record.GetLength())));
            std::replace(value.begin(), value.end(), '\0', ' ');
            record.m_valueList.push_back(value);
        }
        line.ends.clear();
        line.bytes.clear();
        for (auto* f : fields) ReadField(data, pos, *f, section >= 0 ? &line : nullptr, table);
        if (section >= 0) {
            // The import gives each row up to four ids of its own (match,
            // team, player, game) as fields added later.
            if (s->AddRecord(section, CKorvexRecordValues(line.ends, line.bytes, 4 * (sizeof(uint32_t) + 8))) < 0)
                Refuse(name() + "'s fields do not fill the columns of its table " + table);
        }
    }
    take(static_cast<size_t>(record.GetTailLen()));
}

void CPlixFF::ReadField(const std::string& data, size_t& pos, CKorvexFFItem& field, SReadLine* line,
                        const std::string& table) {
    const size_t len = static_cast<size_t>(field.GetLength());
    if (pos + len > data.size())
        Refuse(Format("it ends at byte %zu, inside %s (read from byte %zu)", data.size(),
                      CKorvexFFItem::SectionName(field.GetSeqNum()).c_str(), pos));
    const std::string_view raw(data.data() + pos, len);
    pos += len;
    const bool kept = line && !field.GetDsTable().empty() && field.GetDsTable() == table && field.GetDsIDNum() > 0;
    if (field.GetItemType() == eItemFunctionField) RunFieldImportFunctions(field, raw);
    if (!kept) return;
    if (len == 0) {
        const std::string_view v = field.HasImportDefault() ? field.GetImportDefault() : std::string_view();
        for (int c = 0; c < field.GetDsIDNum(); ++c) line->Add(v);
        return;
    }
    if (field.GetCompDataType() == eDataNumber) {
        char buf[24];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, CKorvexFFItem::FieldReadNumber(raw));
        const std::string_view v(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
        for (int c = 0; c < field.GetDsIDNum(); ++c) line->Add(v);
        return;
    }
    const std::string_view text = TextOf(raw);
    if (field.GetDsIDNum() == 1) {
        AddTextValue(*line, field, text, 0);
        return;
    }
    const std::string sep = field.GetSeparator().empty() ? "," : field.GetSeparator();
    size_t start = 0;
    for (size_t c = 0; c < static_cast<size_t>(field.GetDsIDNum()); ++c) {
        if (start > text.size()) {
            AddTextValue(*line, field, std::string_view(), c);
            continue;
        }
        const size_t end = text.find(sep, start);
        const std::string part =
            Trim(std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        AddTextValue(*line, field, part, c);
        start = end == std::string_view::npos ? text.size() + 1 : end + sep.size();
    }
}

void CPlixFF::AddTextValue(SReadLine& line, const CKorvexFFItem& field, std::string_view value, size_t column) {
    const std::string& name = field.GetDsID(static_cast<int>(column));
    if (value.empty() || (name != "DATE" && name != "STARTTIME" && name != "ENDTIME")) {
        line.Add(value);
        return;
    }
    line.Add(ImportTextValue(name, std::string(value)));
}

std::string CPlixFF::ImportTextValue(const std::string& name, const std::string& value) {
    if (name == "DATE") {
        std::string iso;
        if (KorvexUsDateToIso(value, iso)) return iso;
        std::string typed = value;
        CKorvexImportExportFile prompt;
        if (!prompt.PromptForNewDate(typed, "date")) Refuse("the date \"" + value + "\" was not retyped");
        return typed;
    }
    std::string iso;
    if (KorvexClockTimeToIso(value, iso)) return iso;
    std::string typed = value;
    for (;;) {
        if (!CXZorDlgGetString::DoGetString2("Unable to parse the time '" + value + "'",
                                             "Please enter in a valid time in the format of ##:##", typed, 1))
            Refuse("the time \"" + value + "\" was not retyped");
        if (KorvexClockTimeToIso(typed, iso)) return iso;
    }
}

void CPlixFF::RunFieldImportFunctions(CKorvexFFItem& field, std::string_view raw) {
    const int b = FirstByte(raw);
    for (const std::string& word : field.GetFunctionWords(true).words) {  // a missing key reads as empty
        if (word == "SETPLAYEDFIELD")
            field.m_played.push_back({field.GetPeriodNum(), b == 1 ? 1 : 0});
        else if (word == "SETNIGHT")
            m_pFormatItem->m_nightGame = (b & 4) ? 1 : 0;
        else if (word == "SETLEAGUE")
            m_pFormatItem->m_league = field.m_matchType = (b & 1) ? 3 : 2;
        else if (word == "SETNEUTUAL")
            m_pFormatItem->m_neutral = (b & 2) ? "N" : "H";
    }
}

// ---------------------------------------------------------------- import: ids

int CPlixFF::ResolveImportTeam(int tableType) {
    for (auto* r : m_recordItems) {
        if (r->GetTableType() != tableType) continue;
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString("TEAMS") : -1;
        if (sec < 0 || s->GetNumDataRecords(sec) < 1) continue;
        bool isNew = false;
        const unsigned long team = m_pMatcher->ResolveTeam(*s, sec, 0, &isNew);
        if (!team) return 0;
        s->SetMasterValue(sec, 0, team);
        if (tableType == eTableVisitorTeams) {
            m_nVisitorTeamId = static_cast<int32_t>(team);
            m_bNewVisitorTeam = isNew;
        } else {
            m_nHomeTeamId = static_cast<int32_t>(team);
            m_bNewHomeTeam = isNew;
        }
        return 1;
    }
    Refuse(tableType == eTableVisitorTeams ? "it holds no team of the visitors" : "it holds no home team");
    return 0;
}

int CPlixFF::ImportTeamIds() {
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        if (!s) continue;
        if (r->GetTableType() == eTableCompetitions) {
            const int sec = s->GetSectionNumFromString("COMPETITIONS");
            if (sec >= 0 && s->GetNumDataRecords(sec) > 0) {
                s->SetSectionData(sec, "H_TMID", 0, std::to_string(m_nHomeTeamId));
                s->SetSectionData(sec, "V_TMID", 0, std::to_string(m_nVisitorTeamId));
            }
        }
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) return 0;
        const auto& words = *list;
        for (size_t n = 0; n < words.size(); ++n) {
            if (words[n] != "SETTMID") continue;
            std::string key = Format("TABLE%zu", n + 1), which;
            if (!r->GetKey(key, which)) {
                Message("Unable to find the funciton item: " + key);
                return 0;
            }
            int32_t id = 0;
            if (which == "VISITOR_TEAMS")
                id = m_nVisitorTeamId;
            else if (which == "HOME_TEAMS")
                id = m_nHomeTeamId;
            else
                Refuse(CKorvexFFItem::SectionName(r->GetSeqNum()) + "'s " + key + " \"" + which +
                       "\" names no team (VISITOR_TEAMS or HOME_TEAMS)");
            for (const char* table : {"ROSTERS", "PERIODS", "PERIODTOTALS"}) {
                const int sec = s->GetSectionNumFromString(table);
                if (sec < 0 || !EqualsNoCase(TableOf(r->GetTableType()), table)) continue;
                for (int rec = 0; rec < s->GetNumDataRecords(sec); ++rec)
                    s->SetSectionData(sec, "TMID", rec, std::to_string(id));
            }
        }
    }
    return 1;
}

int CPlixFF::ImportRosters() {
    bool any = false;
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString("ROSTERS") : -1;
        if (sec < 0) continue;
        any = true;
        if (s->GetNumDataRecords(sec) == 0) Refuse(CKorvexFFItem::SectionName(r->GetSeqNum()) + " holds no players");
        for (int rec = 0; rec < s->GetNumDataRecords(sec); ++rec) {
            const std::string first = s->GetSectionData(sec, "FIRSTNAME", rec);
            const bool teamPlayer =
                EqualsNoCase(first, "team") || EqualsNoCase(Trim(s->GetSectionData(sec, "NUMBER", rec)), "TM");
            if (EqualsNoCase(first, "team")) {
                s->SetSectionData(sec, "LASTNAME", rec, ToUpperAscii(first));
                s->SetSectionData(sec, "FIRSTNAME", rec, std::string(" "));
            }
            const bool home = s->GetSectionData(sec, "TMID", rec) == std::to_string(m_nHomeTeamId);
            const unsigned long team = static_cast<unsigned long>(home ? m_nHomeTeamId : m_nVisitorTeamId);
            const bool isNew = home ? m_bNewHomeTeam : m_bNewVisitorTeam;
            unsigned long id = 0;
            if (teamPlayer) id = m_pMatcher->GetTeamPlayer(team);
            if (!id && isNew && !teamPlayer) id = SaveNewPlayer(*s, sec, rec, team);
            if (!id) id = ResolveRosterPlayersDialog(*s, sec, rec, team, isNew);
            if (!id) return 0;
            s->SetMasterValue(sec, rec, id);
        }
    }
    if (!any) Refuse("it holds no players (no ROSTERS rows)");
    return 1;
}

int CPlixFF::ImportPlayerIds() {
    std::vector<CKorvexFFItem*> sets, gets;
    for (auto* r : m_recordItems) {
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) return 0;
        const auto& words = *list;
        for (const auto& w : words) {
            if (w == "SETPLRID") sets.push_back(r);
            if (w == "GETPLRID") gets.push_back(r);
        }
    }
    for (auto* set : sets) {
        CKorvexFFItem* get = nullptr;
        for (auto* g : gets)
            if (g->GetSecOrderNum() == set->GetSecOrderNum()) get = g;
        const std::string name = CKorvexFFItem::SectionName(set->GetSeqNum());
        if (!get) Refuse(name + " (SETPLRID) has no GETPLRID record in its section");
        if (get->GetTableType() != eTableRosters || set->GetTableType() != eTableSeason)
            Refuse(name + " (SETPLRID) must be a SEASON record and its GETPLRID record a ROSTERS record");
        CKorvexImportExportFileSections* from = SectionsOf(*get);
        CKorvexImportExportFileSections* to = SectionsOf(*set);
        const int rs = from ? from->GetSectionNumFromString("ROSTERS") : -1;
        const int ss = to ? to->GetSectionNumFromString("SEASON") : -1;
        if (rs < 0 || ss < 0) continue;
        const int R = set->GetRecNum();
        const int m = from->GetNumDataRecords(rs);
        if (to->GetNumDataRecords(ss) != m * R)
            Refuse(Format("%s holds %d statistics rows for %d players of %d rows each", name.c_str(),
                          to->GetNumDataRecords(ss), m, R));
        for (int p = 0; p < m; ++p)
            for (int k = p * R; k < (p + 1) * R; ++k)
                to->SetSectionData(ss, "PLRID", k, std::to_string(from->GetMasterValue(rs, p)));
    }
    return 1;
}

int CPlixFF::ImportPeriodNumbers() {
    for (auto* r : m_recordItems) {
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) return 0;
        const auto& words = *list;
        if (std::find(words.begin(), words.end(), "SETPERIODNUM") == words.end()) continue;
        const eTableType t = r->GetTableType();
        if (t != eTablePeriods && t != eTablePeriodTotals && t != eTableSeason) continue;  // nothing to number
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString(TableOf(t)) : -1;
        if (sec < 0) continue;
        const int n = s->GetNumDataRecords(sec);
        const CKorvexFFItem* header = r->GetSecHeaderItem();
        const int perPlayer = std::max(1, r->GetRecNum());
        for (int k = 0; k < n; ++k) {
            int period = k + 1;  // a team's games in order
            if (t == eTableSeason) period = header && n == header->GetRepNum() ? 1 : k % perPlayer + 1;
            s->SetSectionData(sec, "PERIODNUM", k, std::to_string(period));
        }
    }
    return 1;
}

int CPlixFF::ImportPlayedValues(CKorvexFFItem& setPlayed) {
    CKorvexFFItem* get = nullptr;
    for (auto* r : m_recordItems) {
        const std::vector<std::string>* list = Words(*r, true);
        if (!list) return 0;
        const auto& words = *list;
        if (r->GetSecOrderNum() == setPlayed.GetSecOrderNum() &&
            std::find(words.begin(), words.end(), "GETPLAYED") != words.end())
            get = r;
    }
    const std::string name = CKorvexFFItem::SectionName(setPlayed.GetSeqNum());
    if (!get) Refuse(name + " (SETPLAYED) has no GETPLAYED record in its section");
    CKorvexImportExportFileSections* s = SectionsOf(setPlayed);
    const int sec = s ? s->GetSectionNumFromString("SEASON") : -1;
    if (sec < 0) return 1;
    const int R = setPlayed.GetRecNum();
    const int rows = s->GetNumDataRecords(sec);
    for (auto* f : Fields(*get)) {
        if (f->GetItemType() != eItemFunctionField || f->m_played.empty()) continue;
        const int g = f->m_played.front().period;
        if (g < 1 || g > 5) continue;
        for (size_t n = 0; n < f->m_played.size(); ++n) {
            const int k = R * static_cast<int>(n) + g - 1;
            if (g > R || k >= rows)
                Refuse(Format("%s: the played value of game %d of player %zu has no statistics row", name.c_str(), g,
                              n + 1));
            s->SetSectionData(sec, "PLAYED", k, std::to_string(f->m_played[n].played));
        }
    }
    return 1;
}

int CPlixFF::DetectEntryMode() {
    int mode = 1;
    for (auto* r : m_recordItems) {
        if (r->GetTableType() != eTablePeriodTotals) continue;
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString("PERIODTOTALS") : -1;
        if (sec < 0) continue;
        for (int k = 0; k < s->GetNumDataRecords(sec); ++k)
            for (const char* c : {"TEAM_KILLS", "TEAM_ERRORS", "TEAM_ATTEMPTS"}) {
                // A number field always holds a value: 0 counts as none.
                const std::string v = s->GetSectionData(sec, c, k);
                if (!v.empty() && v != "0") mode = 0;
            }
    }
    m_pFormatItem->SetEntryMode(mode);
    m_pFormatItem->m_entryMode = mode;
    return 1;
}

namespace {

// The games tables a match's import writes, in the order the corrections
// keep their figures.
const char* const kGameTables[] = {"PERIODS", "PERIODTOTALS", "SEASON"};

// Calls `visit(sections, section, table)` for every section of the import
// that fills one of the games tables (case ignored), `table` its index in
// kGameTables. Sections renamed "NO" are not written and are left out.
template <class Visit>
void ForEachGamesSection(const std::vector<std::unique_ptr<CKorvexImportExportFileSections>>& all, Visit&& visit) {
    for (const auto& sections : all) {
        if (!sections) continue;
        for (int k = 0; k < sections->GetNumSections(); ++k) {
            const std::string& table = sections->GetSectionTableName(k);
            for (size_t t = 0; t < std::size(kGameTables); ++t)
                if (EqualsNoCase(table, kGameTables[t])) visit(*sections, k, t);
        }
    }
}

}  // namespace

int CPlixFF::CreateImportedMatch() {
    for (auto* r : m_recordItems) {
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        const int sec = s ? s->GetSectionNumFromString("COMPETITIONS") : -1;
        if (sec < 0 || s->GetNumDataRecords(sec) < 1) continue;
        const auto& section = s->GetSection(sec);
        for (size_t f = 0; f < section.fields.size(); ++f) {
            const auto& v = section.records[0].values[f];
            try {
                CKorvexSectionWriter::TypedValue("COMPETITIONS", section.fields[f], v);
            } catch (const std::exception&) {
                Refuse("the value \"" + v.value_or("") + "\" of COMPETITIONS." + section.fields[f] +
                       " does not fit its column");
            }
        }
        CKorvexSectionWriter::Overrides values = {{"STATUS", CKorvexVariant(0)},
                                                  {"ENTRYMODE", CKorvexVariant(m_pFormatItem->m_entryMode)},
                                                  {"NIGHTGAME", CKorvexVariant(m_pFormatItem->m_nightGame)},
                                                  {"LOCATION", CKorvexVariant(m_pFormatItem->m_neutral)},
                                                  {"H_TMID", CKorvexVariant(static_cast<long long>(m_nHomeTeamId))},
                                                  {"V_TMID", CKorvexVariant(static_cast<long long>(m_nVisitorTeamId))}};
        if (m_pFormatItem->m_league) values["COMPTYPEID"] = CKorvexVariant(m_pFormatItem->m_league);
        m_nImportedCompId = static_cast<int32_t>(m_pWriter->Insert(*s, sec, 0, values, {"COMPID"}));
        s->SetMasterValue(sec, 0, static_cast<unsigned long>(m_nImportedCompId));
        ForEachGamesSection(m_ImportSections, [&](CKorvexImportExportFileSections& other, int k, size_t) {
            for (int rec = 0; rec < other.GetNumDataRecords(k); ++rec)
                other.SetSectionData(k, "COMPID", rec, std::to_string(m_nImportedCompId));
        });
        return 1;
    }
    Refuse("it holds no match (no COMPETITIONS row)");
    return 0;
}

int CPlixFF::SelectSeasonSections() {
    const int mode = m_pFormatItem->GetEntryMode();
    for (auto* r : m_recordItems) {
        const size_t entry = static_cast<size_t>(r->GetRecOrderNum()) - 1;
        CKorvexImportExportFileSections* s = SectionsOf(*r);
        if (!s) continue;
        if (r->GetTableType() == eTableSeason) {
            const int sec = s->GetSectionNumFromString("SEASON");
            if (sec < 0) continue;
            if (r->GetDsEntryMode() != mode) {
                s->SetSectionTableName(sec, "NO");
                continue;
            }
            const std::vector<std::string>* words = Words(*r, true);
            if (words && std::find(words->begin(), words->end(), "SETPLAYED") != words->end() &&
                !ImportPlayedValues(*r))
                return 0;
            const CKorvexFFItem* header = r->GetSecHeaderItem();
            const int reps = header ? header->GetRepNum() : 1;
            const int n = s->GetNumDataRecords(sec);
            if ((r->GetDsEntryMode() != 0 && n == reps && r->GetRecNum() != 1) ||
                (r->GetDsEntryMode() == 0 && n == 5 * reps && r->GetRecNum() != 5))
                m_ImportSections[entry].reset();
        } else if (r->GetTableType() == eTablePeriodTotals && (r->GetDsEntryMode() != 0 || mode != 0)) {
            // Only matches of match totals keep per-game attack totals.
            m_ImportSections[entry].reset();
        }
    }
    return 1;
}

void CPlixFF::CountImportedGames(int& played, int& lastKept) const {
    // Read from the rows as they stand in the sections, before they are
    // written: the games not kept are never written.
    int64_t bestScore[5] = {};  // games 1 to 5: the highest score, 0 for none
    ForEachGamesSection(m_ImportSections, [&](const CKorvexImportExportFileSections& sections, int k, size_t t) {
        if (t != 0) return;
        for (int r = 0; r < sections.GetNumDataRecords(k); ++r) {
            int64_t game = 0, n = 0;
            if (KorvexParseWhole(sections.GetSectionData(k, "PERIODNUM", r), game) && game >= 1 && game <= 5 &&
                KorvexParseWhole(sections.GetSectionData(k, "SCORE", r), n))
                bestScore[game - 1] = std::max(bestScore[game - 1], n);
        }
    });
    // Games played: those of the first five with a score above zero. The
    // rows kept: every game up to the last one with a score; a 0-0 game
    // between played games stays as a game played 0-0 (it does not count
    // as played), and only the 0-0 games after the last played one, and
    // games past the fifth, go.
    played = 0;
    int lastPlayed = 0;
    for (int g = 0; g < 5; ++g)
        if (bestScore[g] > 0) {
            ++played;
            lastPlayed = g + 1;
        }
    lastKept = std::max(lastPlayed, 1);
}

void CPlixFF::CorrectImportedMatch(int played) {
    CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
    const auto comp = static_cast<int64_t>(m_nImportedCompId);
    for (int32_t team : {m_nHomeTeamId, m_nVisitorTeamId}) {
        const unsigned long tp = m_pMatcher->GetTeamPlayer(static_cast<unsigned long>(team));
        if (!tp) continue;
        // The match counts once: on the team player's first game.
        CKorvexStatement& flags = db.Cached(
            "UPDATE SEASON SET PLAYED = CASE WHEN PERIODNUM <= 1 THEN ? ELSE 0 END "
            "WHERE COMPID = ? AND PLRID = ? AND PERIODNUM IS NOT NULL");
        flags.Bind(1, played).Bind(2, comp).Bind(3, static_cast<int64_t>(tp));
        flags.Run();
    }
}

void CPlixFF::ZeroNegativeReceptions() {
    ForEachGamesSection(m_ImportSections, [](CKorvexImportExportFileSections& sections, int k, size_t t) {
        if (std::string_view(kGameTables[t]) != "SEASON") return;
        for (int r = 0; r < sections.GetNumDataRecords(k); ++r) {
            int64_t n = 0;
            // A value that is no number is refused when the rows are written.
            if (KorvexParseWhole(sections.GetSectionData(k, "REC", r), n) && n < 0)
                sections.SetSectionData(k, "REC", r, std::string("0"));
        }
    });
}

// ---------------------------------------------------------------- import

int CPlixFF::ImportSteps() {
    if (!AskWhenMatchAlreadyThere()) return 0;
    if (!ResolveImportTeam(eTableVisitorTeams) || !ResolveImportTeam(eTableHomeTeams)) return 0;
    if (!ImportTeamIds() || !ImportRosters() || !ImportPlayerIds() || !ImportPeriodNumbers()) return 0;
    DetectEntryMode();
    if (!CreateImportedMatch()) return 0;
    if (!SelectSeasonSections()) return 0;
    ZeroNegativeReceptions();
    int played = 0, lastKept = 0;
    CountImportedGames(played, lastKept);
    if (!SaveGenericSection(lastKept)) return 0;
    CorrectImportedMatch(played);
    return 1;
}

int CPlixFF::ImportFromFile(const std::string& path, const std::string& season) {
    m_strSeasonName = season;
    m_nImportedCompId = m_nHomeTeamId = m_nVisitorTeamId = 0;
    m_bNewHomeTeam = m_bNewVisitorTeam = 0;
    if (!season.empty() && season != GKorvexSeasonDBClient::GetOpenSeasonName()) {
        Message("The season \"" + season + "\" is not the open season: nothing was imported.");
        return 0;
    }
    if (!ReadDefinitionFile(0, season)) return 0;
    m_dataPath = path;
    std::string data, refusal;
    int ok = 0;
    try {
        switch (ReadDataBytes(path, data)) {
            case EDataRead::eUnreadable:
                Refuse("it cannot be read");
                break;
            case EDataRead::eTooLarge:
                Refuse("it is too large");
                break;
            case EDataRead::eRead:
                break;
        }
        CreateImportSections();
        // The record counts first: a section's length depends on them.
        SetRecordCounts("IMP");
        if (!SetRepeatCounts(data)) {
            // The sections from here on keep no count read from the file.
        }
        if (!BuildSectionHeaders()) Refuse("its sections cannot be made");
        ReadDataFile(data);
        ok = KorvexWrite([&] {
            CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
            CKorvexSectionWriter writer(db);
            CKorvexImportMatcher matcher(db, writer);
            m_pWriter = &writer;
            m_pMatcher = &matcher;
            int done = 0;
            try {
                done = ImportSteps();
            } catch (const CKorvexFFError& e) {
                refusal = e.what();
            }
            m_pWriter = nullptr;
            m_pMatcher = nullptr;
            return done;
        });
        if (!refusal.empty()) throw CKorvexFFError(refusal);
    } catch (const CKorvexFFError& e) {
        m_pWriter = nullptr;
        m_pMatcher = nullptr;
        Message(std::string(e.what()) + ". Nothing was imported.");
        ok = 0;
    }
    if (!ok) m_nImportedCompId = 0;
    ClearItems();
    m_dataPath.clear();
    return ok;
}

// ---------------------------------------------------------------- export

int CPlixFF::BuildSectionQueries() {
    for (auto* s : m_sectionItems) RunSectionExportFunctions(*s);
    return 1;
}

void CPlixFF::RunSectionExportFunctions(CKorvexFFItem& section) {
    if (const std::vector<std::string>* list = Words(section, false)) {
        const auto& words = *list;
        for (size_t n = 0; n < words.size(); ++n) {
            if (words[n] != "SETRECORDSET") continue;
            const SKorvexFFQuery* q = section.GetQuery(static_cast<int>(n + 1));
            if (!q)
                Refuse(Format("%s runs SETRECORDSET %zu without a query (QTABLE%zu)",
                              CKorvexFFItem::SectionName(section.GetSeqNum()).c_str(), n + 1, n + 1));
            section.m_recordSet = std::make_unique<CKorvexFFRecordSet>();
            CKorvexFFItem::BuildRecordSet(section.SaveQuery(*q, nullptr), *section.m_recordSet, m_queries);
        }
    }
    if (section.GetItemType() == eItemSection)
        for (auto* r : Children(section)) RunRecordExportFunctions(*r);
}

void CPlixFF::RunRecordExportFunctions(CKorvexFFItem& record) {
    const std::vector<std::string>* list = Words(record, false);
    if (!list) return;
    const auto& words = *list;
    CKorvexFFItem* section = record.GetSecHeaderItem();
    CKorvexFFRecordSet* srs = section ? section->m_recordSet.get() : nullptr;
    const std::string name = CKorvexFFItem::SectionName(record.GetSeqNum());
    for (size_t n = 0; n < words.size(); ++n) {
        const int number = static_cast<int>(n + 1);
        const std::string& w = words[n];
        if (w == "SETRECORDSET" || w == "SETPLAYEDFLAG") {
            const SKorvexFFQuery* q = record.GetQuery(number);
            if (!q) Refuse(Format("%s runs %s %d without a query", name.c_str(), w.c_str(), number));
            record.SetQueryFlag(true);
            record.m_recordData.clear();
            if (srs && section->GetRepNum() == 0) {
                for (srs->MoveFirst(); !srs->IsEOF(); srs->MoveNext())
                    record.m_recordData.push_back(record.SaveQuery(*q, srs));
                srs->MoveFirst();
            } else {
                if (srs) srs->MoveFirst();
                const int reps = std::max(1, section ? section->GetRepNum() : 1);
                for (int i = 0; i < reps; ++i) record.m_recordData.push_back(record.SaveQuery(*q, srs));
            }
        } else if (w == "SETENTRYMODEFLAG") {
            record.SetQueryFlag(false);
            record.m_valueList.clear();
            if (record.GetEntryMode() != 0) {
                record.m_valueList.push_back(std::string(1, '\0'));
                continue;
            }
            const SKorvexFFQuery* q = record.GetQuery(number);
            if (!q || !srs) continue;
            for (srs->MoveFirst(); !srs->IsEOF(); srs->MoveNext()) {
                CKorvexFFRecordSet rs;
                CKorvexFFItem::BuildRecordSet(record.SaveQuery(*q, srs, true), rs, m_queries);
                record.m_valueList.push_back(std::string(1, !rs.IsEOF() && rs.GetInt("PLAYED") != 0 ? '\1' : '\0'));
            }
            srs->MoveFirst();
        } else if (w == "SETWONGAME") {
            record.SetQueryFlag(false);
            record.m_valueList.clear();
            std::string which;
            if (!record.GetKey(Format("TEAM%d", number), which)) continue;
            unsigned long first = m_pFormatItem->GetVisitorTeam(), second = m_pFormatItem->GetHomeTeam();
            if (which == "HOME_TEAM") std::swap(first, second);
            auto scores = [&](unsigned long team) {
                std::vector<int> s;
                // Prepared once per connection and read inside the export's read transaction.
                CKorvexCachedStatement held =
                    m_queries.Get("SELECT SCORE FROM PERIODS WHERE COMPID = ? AND TMID = ? ORDER BY PERIODNUM");
                CKorvexStatement& st = *held;
                st.Bind(1, static_cast<int64_t>(m_pFormatItem->GetCompID())).Bind(2, static_cast<int64_t>(team));
                while (st.Step()) s.push_back(static_cast<int>(st.ColumnInt(0) & 0xFF));
                st.Reset();
                return s;
            };
            const auto a = scores(first), b = scores(second);
            if (a.empty()) continue;
            int won = 0;
            for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                if (b[i] < a[i]) ++won;
            record.m_valueList.push_back(std::string(1, static_cast<char>(won)));
        }
    }
}

std::string CPlixFF::WriteDataFile() {
    std::string out;
    for (auto* section : m_sectionItems) {
        if (section->GetItemType() != eItemSection) continue;
        out += section->HeaderBytes();
        const auto group = Group(*section);
        for (auto* i : group) {
            if (i->GetItemType() != eItemRepeatCount) continue;
            // The count follows the header once, even for no repetition.
            out += i->HeaderBytes();
            CKorvexFFRecordSet* rs = i->m_recordSet.get();
            int64_t count = rs ? static_cast<int64_t>(rs->RowCount()) : 0;
            if (rs && !i->GetColumn().empty()) {
                rs->MoveFirst();
                count = rs->GetInt(i->GetColumn());
            }
            if (i->GetCompDataType() == eDataNumber)
                CKorvexFFItem::FieldWrite(out, count, i->GetLength());
            else
                CKorvexFFItem::FieldWrite(out, std::to_string(count), i->GetLength());
            out += i->TailBytes();
        }
        for (auto* i : group)
            if (!IsRecord(i) && !IsField(i) && i->GetItemType() != eItemRepeatCount)
                Refuse(CKorvexFFItem::SectionName(i->GetSeqNum()) + " cannot stand in a record group");
        CKorvexFFRecordSet* srs = section->m_recordSet.get();
        const size_t groups = srs ? srs->RowCount() : static_cast<size_t>(std::max(1, section->GetRepNum()));
        if (srs && section->GetRepNum() > 0 && srs->RowCount() != static_cast<size_t>(section->GetRepNum()))
            Refuse(Format("%s repeats %d times but the match gives %zu rows",
                          CKorvexFFItem::SectionName(section->GetSeqNum()).c_str(), section->GetRepNum(),
                          srs->RowCount()));
        for (size_t row = 0; row < groups; ++row) {
            if (srs) srs->pos = row;
            for (auto* i : group)
                if (IsRecord(i)) WriteRecord(out, row, *i);
        }
        out += section->TailBytes();
    }
    return out;
}

void CPlixFF::WriteRecord(std::string& out, size_t row, CKorvexFFItem& record) {
    const size_t count = static_cast<size_t>(record.GetRecNum());
    CKorvexFFRecordSet rs;
    const bool query = row < record.m_recordData.size();
    if (query) {
        CKorvexFFItem::BuildRecordSet(record.m_recordData[row], rs, m_queries);
        if (record.GetTableType() == eTableSeason && record.GetDsEntryMode() == 1 && record.GetEntryMode() == 0)
            rs.MovePastEnd();
        if (!rs.IsEOF() && rs.RowCount() > count)
            Refuse(Format("the match gives %zu rows for %s, which holds %zu", rs.RowCount(),
                          CKorvexFFItem::SectionName(record.GetSeqNum()).c_str(), count));
    }
    if (record.GetItemType() == eItemRecord && count > 0) out += record.HeaderBytes();
    for (size_t inst = 0; inst < count; ++inst) {
        const bool onRow = query && !rs.IsEOF();
        WriteRecordInstance(out, record, query ? &rs : nullptr, row, inst == 0 || onRow);
        if (onRow) rs.MoveNext();
    }
    out += record.TailBytes();
}

void CPlixFF::WriteRecordInstance(std::string& out, CKorvexFFItem& record, const CKorvexFFRecordSet* rs, size_t row,
                                  bool /*withValue*/) {
    if (record.GetItemType() == eItemValuedRecord) {
        out += record.HeaderBytes();
        std::string value;
        if (record.GetQueryFlag()) {
            if (record.GetCompDataType() == eDataText && rs && !rs->IsEOF()) value = rs->GetText(record.GetColumn());
        } else if (row < record.m_valueList.size()) {
            value = record.m_valueList[row];
        } else if (!record.m_valueList.empty()) {
            value = record.m_valueList.front();
        }
        if (record.GetCompDataType() == eDataNumber && record.GetQueryFlag() && rs && !rs->IsEOF())
            CKorvexFFItem::FieldWrite(out, rs->GetInt(record.GetColumn()), record.GetLength());
        else if (record.GetCompDataType() == eDataNumber && value.empty())
            CKorvexFFItem::FieldWrite(out, int64_t{0}, record.GetLength());
        else {
            std::string v = value.substr(0, static_cast<size_t>(record.GetLength()));
            v.resize(static_cast<size_t>(record.GetLength()), record.GetCompDataType() == eDataNumber ? '\0' : ' ');
            out += v;
        }
    }
    const CKorvexFFRecordSet* onRow = rs && !rs->IsEOF() ? rs : nullptr;
    for (auto* f : Fields(record)) {
        if (rs)
            WriteFieldValue(out, *f, onRow ? onRow : rs);
        else
            WriteFieldDefault(out, *f);
    }
}

std::string CPlixFF::GameFlags() const {
    int flags = 16;
    if (m_pFormatItem->m_neutral != "H") flags += 2;
    if (m_pFormatItem->m_nightGame != 0) flags += 4;
    if (m_pFormatItem->GetMatchType() == 3) flags += 1;
    return std::string(1, static_cast<char>(flags));
}

void CPlixFF::WriteFieldValue(std::string& out, CKorvexFFItem& field, const CKorvexFFRecordSet* rs) {
    const int len = field.GetLength();
    if (field.GetItemType() == eItemField) {
        if (len <= 0) return;
        if (field.GetDsTable().empty()) {
            out += field.DefaultBytes();
        } else if (!rs || rs->IsEOF()) {
            // A row the match does not have: an empty value keeps the layout.
            if (field.GetCompDataType() == eDataNumber)
                CKorvexFFItem::FieldWrite(out, int64_t{0}, len);
            else
                CKorvexFFItem::FieldWrite(out, std::string(), len);
        } else if (field.GetCompDataType() == eDataNumber) {
            CKorvexFFItem::FieldWrite(out, rs->GetInt(field.GetDsID(0)), len);
        } else {
            CKorvexFFItem::FieldWrite(out, FormatRowValue(field, *rs), len);
        }
        return;
    }
    WriteFieldDefault(out, field, rs);
}

void CPlixFF::WriteFieldDefault(std::string& out, const CKorvexFFItem& field) {
    WriteFieldDefault(out, field, nullptr);
}

void CPlixFF::WriteFieldDefault(std::string& out, const CKorvexFFItem& field, const CKorvexFFRecordSet* context) {
    const int len = field.GetLength();
    if (len <= 0) return;
    if (field.GetItemType() == eItemField) {
        if (field.GetDsTable().empty())
            out += field.DefaultBytes();
        else if (field.GetCompDataType() == eDataNumber)
            CKorvexFFItem::FieldWrite(out, int64_t{0}, len);
        else
            CKorvexFFItem::FieldWrite(out, std::string(), len);
        return;
    }
    // A function field.
    for (int n = 1; n <= field.GetExpFunNum(); ++n) {
        std::string word;
        field.GetKey(Format("EXPFUN%d", n), word);
        if (word == "SETLEAGUE_NEUTRAL_NIGHT") {
            std::string v = GameFlags();
            v.resize(static_cast<size_t>(len), '\0');
            out += v;
            return;
        }
    }
    if (field.GetQueryFlag()) {
        if (const SKorvexFFQuery* q = field.GetQuery(1)) {
            CKorvexFFRecordSet rs;
            CKorvexFFItem::BuildRecordSet(field.SaveQuery(*q, context, true), rs, m_queries);
            const std::string column =
                field.GetColumn().empty() && field.GetDsIDNum() > 0 ? field.GetDsID(0) : field.GetColumn();
            if (!rs.IsEOF()) {
                if (field.GetCompDataType() == eDataNumber)
                    CKorvexFFItem::FieldWrite(out, rs.GetInt(column), len);
                else
                    CKorvexFFItem::FieldWrite(out, rs.GetText(column), len);
                return;
            }
        }
    } else if (!field.m_valueList.empty()) {
        CKorvexFFItem::FieldWrite(out, field.m_valueList.front(), len);
        return;
    }
    if (field.GetCompDataType() == eDataNumber)
        CKorvexFFItem::FieldWrite(out, int64_t{0}, len);
    else
        CKorvexFFItem::FieldWrite(out, std::string(), len);
}

std::string CPlixFF::FormatRowValue(const CKorvexFFItem& field, const CKorvexFFRecordSet& rs) {
    std::string text;
    const std::string sep = field.GetSeparator().empty() ? ", " : field.GetSeparator();
    for (int c = 0; c < field.GetDsIDNum(); ++c) {
        const std::string& column = field.GetDsID(c);
        std::string v = rs.GetText(column);
        if (column == "DATE") {
            v = UsDate(v);
        } else if (column == "STARTTIME" || column == "ENDTIME") {
            v = v.empty() ? v : ClockTime(v);
        } else if (column == "POSITION" && field.GetRecordItem() &&
                   field.GetRecordItem()->GetTableType() == eTableRosters) {
            const auto player = static_cast<unsigned long>(rs.GetInt("PLRID"));
            bool starter = false;
            for (int i = 0; m_pFormatItem->GetStarterPLRID(i) != 0; ++i)
                starter = starter || m_pFormatItem->GetStarterPLRID(i) == player;
            v = !starter ? std::string() : (v.empty() ? "F" : v);
        }
        text += (c ? sep : "") + v;
    }
    return text;
}

int CPlixFF::ExportToFile(const std::string& path, unsigned long match, const std::string& season, unsigned long team) {
    m_strSeasonName = season;
    m_strOutputPath = path;
    const std::string seasonName = season.empty() ? GKorvexSeasonDBClient::GetOpenSeasonName() : season;
    // The roster format moves a team's roster without a match: the team is
    // what it exports.
    if (m_strFormatName == "Korvex" && !m_isDefinition && m_strFileExtension == "ros") {
        CPlixImportExportFile driver;
        return driver.ExportKorvexRosterFile(path, TTmID(team));
    }
    if (m_strFormatName == "Korvex" && !m_isDefinition) {
        CPlixImportExportFile driver;
        return driver.ExportKorvexCompetitionFile(path, TCompID(match), 1);
    }
    if (m_strFormatName == "KX XML" && !m_isDefinition) {
        CPlixImportExportFile driver;
        return driver.ExportKorvexCompetitionFileXML(path, seasonName, match);
    }
    if (m_strFormatName == "MaxPreps" && !m_isDefinition) {
        CPlixImportExportFile driver;
        return driver.ExportMaxPrepsCompetitionFile(path, TCompID(match), TTmID(team));
    }
    if (m_strFormatName == "Korvex Pbp" && !m_isDefinition) {
        CPlixImportExportFile driver;
        return driver.ExportKorvexPackedCompetitionFile(path, TCompID(match), 1);
    }
    if (!season.empty() && season != GKorvexSeasonDBClient::GetOpenSeasonName()) {
        Message("The season \"" + season + "\" is not the open season: nothing was exported.");
        return 0;
    }
    if (!ReadDefinitionFile(match, season)) return 0;
    int ok = 0;
    try {
        if (!m_pFormatItem->GetHomeTeam() && !m_pFormatItem->GetVisitorTeam())
            throw CKorvexFFError(Format("The match %lu cannot be exported: it is not in the season", match));
        SetRecordCounts("EXP");
        BuildSectionQueries();
        const std::string bytes = WriteDataFile();
        ok = WriteFile(bytes);
    } catch (const CKorvexFFError& e) {
        Message(std::string(e.what()) + ". Nothing was exported.");
    } catch (const std::exception& e) {
        GKorvexSeasonDBClient::ReportError(e);
    }
    ClearItems();
    return ok;
}

// ---------------------------------------------------------------- factory

CPlixFFFactory::CPlixFFFactory() {
    SetDefinitionFolder((std::filesystem::path(GKorvexNameGenerator::GetCommonKorvexAppPath()) / "formats").string());
    SetShippedDefinitionFolder((std::filesystem::path(GetProgramDataFolder()) / "formats").string());
}

CPlixFFFactory::~CPlixFFFactory() = default;

int CPlixFFFactory::CreateFileFormats(const std::string& filter) {
    DeleteFileFormats();
    if (filter == "*.ffc")
        for (const char* text : {"txt", "xml", "txt2", "pack"}) m_formats.push_back(std::make_unique<CPlixFF>(text));
    else
        m_formats.push_back(std::make_unique<CPlixFF>(""));
    for (const auto& file : FindDefinitionFiles(filter)) m_formats.push_back(std::make_unique<CPlixFF>(file));
    return static_cast<int>(m_formats.size());
}
