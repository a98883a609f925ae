/*
 * Reads and writes the program's options as text values in an INI settings file, found by
 * GetSettingsFilePath in the config root or at a path the caller gives. Every read goes through
 * GetIniString, which loads the file with CKorvexIniFile::LoadShared. The typed getters then parse
 * that text, and leave the caller's value (or a preset empty value) alone when the key is missing
 * or malformed. Every write ends in SaveUnlessHeld, which skips files that already hold the values
 * and otherwise applies all changes in one CKorvexIniFile::Update. Report options sit in
 * per-report sections named by ReportSection; registry reads find nothing and registry writes go
 * to the file.
 */
#include "Korvex/core/settings/KvRegistry.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/UIService.h"

namespace fs = std::filesystem;

// Starts at 0, so no reading of old registry settings is in progress when the program starts.
int CKvRegistry::m_bGetFromRegistry = 0;

namespace {

// Where each option lives in the settings file.
constexpr char kSettingsFile[] = "Settings.ini";

// Section of the application-wide options read and written by the Get/Set option pairs below.
constexpr char kOptions[] = "Options";
constexpr char kAutoStartInterface[] = "Auto Start Interface";
constexpr char kShowTwitterBar[] = "Show Twitter Bar";
constexpr char kOutputSeasonXml[] = "Output Season Xml";
constexpr char kAllowRemoteStatsEntry[] = "Allow Remote Stats Entry";
constexpr char kShowBothTeams[] = "Show Both Teams";
constexpr char kShowCompTotals[] = "Show Match Totals";

// Base name of every report-option section; ReportSection adds a report's key after it.
constexpr char kReportOptions[] = "Report Options";
constexpr char kSelSeason[] = "Selected Season";
constexpr char kSelComp[] = "Selected Match";
constexpr char kSelCompIds[] = "Selected Matches";
constexpr char kPeriodSelect[] = "Period Filter";
constexpr char kShowReportName[] = "Show Report Name";
constexpr char kCombinedFile[] = "Combined File";
constexpr char kCombinedPageBreak[] = "Force Page Breaks";
constexpr char kInGameSelections[] = "In-Game Selections";
constexpr char kSelConf[] = "Selected Conference";
constexpr char kSelTeams[] = "Selected Teams";
constexpr char kSelPlayer[] = "Selected Player";
constexpr char kConfSortByTotal[] = "Sort By Totals";

// The section of one report's options; the shared ones have an empty key.
std::string ReportSection(const std::string& reportKey) {
    // For example, key "X" gives "Report Options X", while an empty key gives the shared "Report
    // Options" section.
    return reportKey.empty() ? std::string(kReportOptions) : std::string(kReportOptions) + " " + reportKey;
}

}  // namespace

// An empty name gives root/Settings.ini, a relative name such as "Other.ini" gives root/Other.ini,
// and an absolute path is returned unchanged.
std::string CKvRegistry::GetSettingsFilePath(const std::string& file) {
    fs::path root(GKorvexNameGenerator::GetConfigRoot());
    if (file.empty()) return (root / kSettingsFile).string();
    fs::path p(file);
    return p.is_absolute() ? p.string() : (root / p).string();
}

int CKvRegistry::GetIniString(const std::string& section, const std::string& key, std::string& value,
                              const std::string& file) const {
    // A missing or unreadable file gives a null pointer here, so the lookup reads as not found (0)
    // instead of failing.
    auto ini = CKorvexIniFile::LoadShared(GetSettingsFilePath(file));
    return ini && ini->GetValue(section, key, value) ? 1 : 0;
}

int CKvRegistry::GetIniInt(const std::string& section, const std::string& key, int* value,
                           const std::string& file) const {
    // Only a whole number in range is read; anything else leaves the
    // caller's value (its default) alone.
    std::string text;
    long long n = 0;
    // The text is parsed into a long long before the range check, so for example "3000000000"
    // parses but exceeds INT_MAX and returns 0 with *value untouched.
    if (!GetIniString(section, key, text, file) || !CKorvexIniFile::ParseWholeInt(text, n) || n < INT_MIN ||
        n > INT_MAX)
        return 0;
    *value = static_cast<int>(n);
    return 1;
}

int CKvRegistry::GetIniBool(const std::string& section, const std::string& key, int* value,
                            const std::string& file) const {
    std::string text;
    int b = 0;
    // The file's text is converted by ParseBool; on any failure *value keeps what the caller put
    // there.
    if (!GetIniString(section, key, text, file) || !CKorvexIniFile::ParseBool(text, b)) return 0;
    *value = b;
    return 1;
}

int CKvRegistry::Write(const std::string& section, const std::string& key, const std::string& value,
                       const std::string& file) const {
    // Single writes go through the batch path, so they get the same skip-if-unchanged check and
    // the same user message on failure.
    return SetIniValues({{section, key, value}}, file);
}

namespace {

// Values the file holds already need no write: a settings file made read-only
// on purpose (a station set up once) is not complained about at every start
// and close while nothing in it has to change. A write that fails is told,
// naming the setting. A file that cannot be read is not written either (it
// would lose what it holds), and that is what is said: the fix is to make
// it readable, whatever the folder allows.
int SaveUnlessHeld(const std::string& path, const std::string& name,
                   const std::function<bool(const CKorvexIniFile&)>& held,
                   const std::function<bool(CKorvexIniFile&)>& change) {
    std::string error;
    auto ini = CKorvexIniFile::LoadShared(path, &error);
    // The "already held" test comes before the read-failure branch, but a null file fails it
    // anyway, so the read-error message is shown only when the file could not be loaded.
    if (ini && held(*ini)) return 1;
    if (!ini) {
        GetUIService().ShowExceptionMessage(
            Format("Unable to read the settings file, so the setting \"%s\" was not saved.\n%s\nCheck that the "
                   "settings file can be read.",
                   name.c_str(), error.c_str()));
        return 0;
    }
    // Update applies the change to the file at path in one step; a false from the change lambda or
    // a failed write gives 0 and fills error for the message.
    int ok = CKorvexIniFile::Update(path, change, &error);
    if (!ok)
        GetUIService().ShowExceptionMessage(
            Format("Unable to save the setting \"%s\".\n%s\nCheck that the settings file and its folder can be "
                   "written.",
                   name.c_str(), error.c_str()));
    return ok;
}

}  // namespace

int CKvRegistry::SetIniValues(const std::vector<SIniValue>& values, const std::string& file) const {
    // An empty batch touches no file and counts as success.
    if (values.empty()) return 1;
    // The user message names only the first value's key, even when the batch holds several.
    return SaveUnlessHeld(
        GetSettingsFilePath(file), values.front().key,
        [&](const CKorvexIniFile& ini) {
            std::string stored;
            for (const SIniValue& v : values)
                if (!ini.GetValue(v.section, v.key, stored) || stored != v.value) return false;
            return true;
        },
        [&](CKorvexIniFile& ini) {
            for (const SIniValue& v : values)
                if (!ini.SetString(v.section, v.key, v.value)) return false;
            return true;
        });
}

int CKvRegistry::SetIniSection(const std::string& section,
                               const std::vector<std::pair<std::string, std::string>>& values,
                               const std::string& file) const {
    return SaveUnlessHeld(
        GetSettingsFilePath(file), section,
        [&](const CKorvexIniFile& ini) { return ini.GetSectionValues(section) == values; },
        [&](CKorvexIniFile& ini) {
            // The section is cleared first, so keys the file had that are not in values are
            // dropped, and the rest are written in the given order.
            ini.DeleteSection(section);
            for (const auto& [key, value] : values)
                if (!ini.SetString(section, key, value)) return false;
            return true;
        });
}

int CKvRegistry::SetIniString(const std::string& section, const std::string& key, const std::string& value,
                              const std::string& file) const {
    return Write(section, key, value, file);
}

int CKvRegistry::SetIniInt(const std::string& section, const std::string& key, int value,
                           const std::string& file) const {
    // Stored as plain decimal text, which GetIniInt parses back.
    return Write(section, key, Format("%d", value), file);
}

int CKvRegistry::SetIniBool(const std::string& section, const std::string& key, int value,
                            const std::string& file) const {
    // Any nonzero value is stored as "1", so for example 5 reads back as 1.
    return Write(section, key, value ? "1" : "0", file);
}

std::string CKvRegistry::GetString(const std::string& section, const std::string& key, const std::string& def,
                                   const std::string& file) const {
    std::string v;
    // A key that is present but empty counts as found and returns "" rather than def.
    return GetIniString(section, key, v, file) ? v : def;
}

int CKvRegistry::GetInt(const std::string& section, const std::string& key, int def, const std::string& file) const {
    // v starts at def because GetIniInt writes it only on a successful parse.
    int v = def;
    GetIniInt(section, key, &v, file);
    return v;
}

int CKvRegistry::GetRegistryBool(const CRegKey& key, const std::string& name, int* value) const {
    (void)key;
    (void)name;
    (void)value;
    // Always 0, and *value is never written, so callers keep their preset.
    return 0;  // no registry: nothing is ever found there
}

int CKvRegistry::SetRegistryBool(const std::string& section, const std::string& name, const int* value) const {
    // A null pointer writes nothing and returns 0; otherwise the value is stored in the file as 1
    // or 0.
    if (!value) return 0;
    return SetIniBool(section, name, *value);
}

void CKvRegistry::SetPoCollectionsReportTypes(const std::vector<std::string>& keys, int reportType) {
    // A second call for the same reportType replaces the earlier keys.
    m_poCollections[reportType] = keys;
}

int CKvRegistry::MovetoIniPoCollectionsReportTypes() {
    // No registry exists to move from, so moving just empties the handed-over map and reports
    // success.
    m_poCollections.clear();
    return 1;
}

int CKvRegistry::GetAutoStartInterface(int* value) const { return GetIniBool(kOptions, kAutoStartInterface, value); }
int CKvRegistry::SetAutoStartInterface(int value) const { return SetIniBool(kOptions, kAutoStartInterface, value); }
int CKvRegistry::GetShowdlgbarTwitter(int* value) const { return GetIniBool(kOptions, kShowTwitterBar, value); }
int CKvRegistry::SetShowdlgbarTwitter(int value) const { return SetIniBool(kOptions, kShowTwitterBar, value); }
int CKvRegistry::GetOutputSeasonXml(int* value) const { return GetIniBool(kOptions, kOutputSeasonXml, value); }
int CKvRegistry::SetOutputSeasonXml(int value) const { return SetIniBool(kOptions, kOutputSeasonXml, value); }
int CKvRegistry::GetAllowRemoteStatsEntry(int* value) const {
    return GetIniBool(kOptions, kAllowRemoteStatsEntry, value);
}
int CKvRegistry::SetAllowRemoteStatsEntry(int value) const {
    return SetIniBool(kOptions, kAllowRemoteStatsEntry, value);
}
int CKvRegistry::GetShowBothTeams(int* value) const { return GetIniBool(kOptions, kShowBothTeams, value); }
int CKvRegistry::SetShowBothTeams(int value) const { return SetIniBool(kOptions, kShowBothTeams, value); }
int CKvRegistry::GetShowCompTotals(int* value) const { return GetIniBool(kOptions, kShowCompTotals, value); }
int CKvRegistry::SetShowCompTotals(int value) const { return SetIniBool(kOptions, kShowCompTotals, value); }
CKvRegistry::SIniValue CKvRegistry::ShowCompTotalsValue(int value) {
    // Produces the same "1"/"0" text SetIniBool would store, so a batch containing it is skipped
    // when the file already matches.
    return {kOptions, kShowCompTotals, value ? "1" : "0"};
}

int CKvRegistry::GetUnsigned(const std::string& section, const std::string& key, unsigned long* value) const {
    *value = 0;
    std::string text;
    long long n = 0;
    // Negative numbers and non-numbers are rejected, and *value stays 0; this always reads the
    // default settings file.
    if (!GetIniString(section, key, text) || !CKorvexIniFile::ParseWholeInt(text, n) || n < 0) return 0;
    *value = static_cast<unsigned long>(n);
    return 1;
}

int CKvRegistry::PoGetSelSeason(std::string& season, const std::string& reportKey) const {
    // Cleared first, so a missing key leaves an empty season.
    season.clear();
    return GetIniString(ReportSection(reportKey), kSelSeason, season);
}

int CKvRegistry::PoSetSelSeason(const std::string& season, const std::string& reportKey) const {
    return SetIniString(ReportSection(reportKey), kSelSeason, season);
}

int CKvRegistry::PoGetSelComp(unsigned long* compId, const std::string& reportKey) const {
    return GetUnsigned(ReportSection(reportKey), kSelComp, compId);
}

int CKvRegistry::PoSetSelComp(unsigned long compId, const std::string& reportKey) const {
    // Written as unsigned decimal text, which GetUnsigned parses back.
    return SetIniString(ReportSection(reportKey), kSelComp, Format("%lu", compId));
}

int CKvRegistry::GetIdList(const std::string& section, const std::string& key, std::vector<unsigned long>& ids) const {
    // The output is emptied even when the result comes from the cached parse.
    ids.clear();
    // Every report reads the selected matches, thousands of ids in a long
    // season: a list is parsed once for each contents of the file (the
    // cache gives the same file object while they stay the same).
    struct SParsed {
        std::shared_ptr<const CKorvexIniFile> file;
        std::string section, key;
        int found = 0;
        std::vector<unsigned long> ids;
    };
    // Per-thread memory of the last parse, keyed by the loaded file object, section and key, so
    // threads never share it.
    thread_local SParsed last;
    auto ini = CKorvexIniFile::LoadShared(GetSettingsFilePath());
    // A hit needs the very same file object, so a changed file (a new object) forces a fresh
    // parse.
    if (ini && ini == last.file && section == last.section && key == last.key) {
        ids = last.ids;
        return last.found;
    }
    std::string text;
    // The list always comes from the default settings file; a missing key gives found = 0 and an
    // empty list.
    const int found = ini && ini->GetValue(section, key, text) ? 1 : 0;
    // Only numbers are taken: the list goes into the reports' SQL.
    size_t pos = 0;
    // Using <= makes the piece after the last comma count too: "4,,9," splits into "4", "", "9",
    // "" and only 4 and 9 are kept.
    while (found && pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos) comma = text.size();
        long long n = 0;
        if (CKorvexIniFile::ParseWholeInt(text.substr(pos, comma - pos), n) && n >= 0)
            ids.push_back(static_cast<unsigned long>(n));
        pos = comma + 1;
    }
    // Not-found results are cached as well, but only when the file loaded, so a failed load is
    // retried on the next call.
    if (ini) last = SParsed{ini, section, key, found, ids};
    return found;
}

namespace {

std::string IdListText(const std::vector<unsigned long>& ids) {
    std::string text;
    // For example {4, 17, 9} gives "4,17,9", and an empty list gives "", which GetIdList reads
    // back as found with no ids.
    for (unsigned long id : ids) text += (text.empty() ? "" : ",") + Format("%lu", id);
    return text;
}

}  // namespace

int CKvRegistry::SetIdList(const std::string& section, const std::string& key,
                           const std::vector<unsigned long>& ids) const {
    return SetIniString(section, key, IdListText(ids));
}

int CKvRegistry::PoGetSelCompIdArray(std::vector<unsigned long>& compIds, const std::string& reportKey) const {
    return GetIdList(ReportSection(reportKey), kSelCompIds, compIds);
}

int CKvRegistry::PoSetSelCompIdArray(const std::vector<unsigned long>& compIds, const std::string& reportKey) const {
    return SetIdList(ReportSection(reportKey), kSelCompIds, compIds);
}

int CKvRegistry::PoGetSelTeamIdArray(std::vector<unsigned long>& teamIds, const std::string& reportKey) const {
    return GetIdList(ReportSection(reportKey), kSelTeams, teamIds);
}

int CKvRegistry::PoSetSelTeamIdArray(const std::vector<unsigned long>& teamIds, const std::string& reportKey) const {
    return SetIdList(ReportSection(reportKey), kSelTeams, teamIds);
}

int CKvRegistry::PoGetSelPlayer(unsigned long* playerId, const std::string& reportKey) const {
    return GetUnsigned(ReportSection(reportKey), kSelPlayer, playerId);
}

int CKvRegistry::PoSetSelPlayer(unsigned long playerId, const std::string& reportKey) const {
    return SetIniString(ReportSection(reportKey), kSelPlayer, Format("%lu", playerId));
}

// Besides empty or blank text, the only accepted form is "PERIODNUM in (" followed by
// comma-separated numbers of one to three digits and a closing ")", after trimming.
bool CKvRegistry::IsValidPeriodFilter(const std::string& filter) {
    std::string t = Trim(filter);
    if (t.empty()) return true;
    const std::string head = "PERIODNUM in (";
    // Requires at least one character between the parentheses: "PERIODNUM in ()" is 15 characters,
    // not more than 14 + 1, so it is rejected.
    if (t.size() <= head.size() + 1 || t.compare(0, head.size(), head) != 0 || t.back() != ')') return false;
    // For example "PERIODNUM in (1,3)" gives the list "1,3".
    std::string list = t.substr(head.size(), t.size() - head.size() - 1);
    size_t pos = 0;
    for (;;) {
        size_t comma = list.find(',', pos);
        std::string number = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        // Each piece must be all digits and at most three characters, so "1000" or "1 " fails the
        // whole filter.
        if (!IsAllAsciiDigits(number) || number.size() > 3) return false;
        if (comma == std::string::npos) return true;
        pos = comma + 1;
    }
}

int CKvRegistry::PoGetPeriodSelect(std::string& filter, const std::string& reportKey) const {
    // Cleared first, so a missing or rejected filter comes back empty, which means all games.
    filter.clear();
    std::string text;
    if (!GetIniString(ReportSection(reportKey), kPeriodSelect, text) || !IsValidPeriodFilter(text)) return 0;
    filter = text;
    return 1;
}

int CKvRegistry::PoSetPeriodSelect(const std::string& filter, const std::string& reportKey) const {
    // The filter is stored as given; it is checked only when read back.
    return SetIniString(ReportSection(reportKey), kPeriodSelect, filter);
}

int CKvRegistry::PoGetShowReportName(int* value, const std::string& reportKey) const {
    *value = 0;
    return GetIniBool(ReportSection(reportKey), kShowReportName, value);
}

int CKvRegistry::PoSetShowReportName(int value, const std::string& reportKey) const {
    return SetIniBool(ReportSection(reportKey), kShowReportName, value);
}

int CKvRegistry::PoGetCombinedFileOption(int* value, const std::string& reportKey) const {
    *value = 0;
    return GetIniBool(ReportSection(reportKey), kCombinedFile, value);
}

int CKvRegistry::PoSetCombinedFileOption(int value, const std::string& reportKey) const {
    return SetIniBool(ReportSection(reportKey), kCombinedFile, value);
}

int CKvRegistry::PoGetCombinedPageBreakOption(int* value, const std::string& reportKey) const {
    *value = 0;
    return GetIniBool(ReportSection(reportKey), kCombinedPageBreak, value);
}

int CKvRegistry::PoSetCombinedPageBreakOption(int value, const std::string& reportKey) const {
    return SetIniBool(ReportSection(reportKey), kCombinedPageBreak, value);
}

int CKvRegistry::GetInGamePrintOutsSelections(std::string& ids, const std::string& reportKey) const {
    // Returned as the raw stored text; no check is made that it holds only ids.
    ids.clear();
    return GetIniString(ReportSection(reportKey), kInGameSelections, ids);
}

int CKvRegistry::SetInGamePrintOutsSelections(const std::string& ids, const std::string& reportKey) const {
    return SetIniString(ReportSection(reportKey), kInGameSelections, ids);
}

int CKvRegistry::PoGetSelConf(unsigned long* conferenceId, const std::string& reportKey) const {
    return GetUnsigned(ReportSection(reportKey), kSelConf, conferenceId);
}

int CKvRegistry::PoSetSelConf(unsigned long conferenceId, const std::string& reportKey) const {
    return SetIniString(ReportSection(reportKey), kSelConf, Format("%lu", conferenceId));
}

int CKvRegistry::PoSetSelection(const std::string& season, const std::vector<unsigned long>& compIds,
                                const std::vector<unsigned long>& teamIds, unsigned long playerId,
                                unsigned long conferenceId, const std::string& reportKey) const {
    const std::string section = ReportSection(reportKey);
    // One batch, so an unchanged selection writes nothing, and a failure message names "Selected
    // Season", the first key.
    return SetIniValues({{section, kSelSeason, season},
                         {section, kSelCompIds, IdListText(compIds)},
                         {section, kSelTeams, IdListText(teamIds)},
                         {section, kSelPlayer, Format("%lu", playerId)},
                         {section, kSelConf, Format("%lu", conferenceId)}});
}

int CKvRegistry::PoGetConfSortByTotal(unsigned long* value, const std::string& reportKey) const {
    // Read as unsigned, so a negative or non-numeric stored value gives 0.
    return GetUnsigned(ReportSection(reportKey), kConfSortByTotal, value);
}

int CKvRegistry::PoSetConfSortByTotal(unsigned long value, const std::string& reportKey) const {
    return SetIniString(ReportSection(reportKey), kConfSortByTotal, Format("%lu", value));
}
