// A file format of the import and export commands: the core's writing of an
// import's sections into the season, the export's file, and the list of
// formats with their definition files.
#include <algorithm>
#include <filesystem>
#include <set>

#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/exchange/KorvexFF.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/exchange/KorvexImportResolve.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"

// ---------------------------------------------------------------- format

CKorvexFF::~CKorvexFF() = default;

// The matcher saves the player, and its result comes back unchanged.
unsigned long CKorvexFF::SaveNewPlayer(const CKorvexImportExportFileSections& s, int section, int record,
                                       unsigned long team) {
    return m_pMatcher->SaveNewPlayer(s, section, record, team);
}

// Only the section's first record (index 0) gets the team's id in its TMID column. Any later
// records of that section keep their own values.
void CKorvexFF::UpdateTeamFields(unsigned long team, const CKorvexImportExportFileSections& s, int section) {
    m_pWriter->Update(s, section, 0, "TMID", static_cast<int64_t>(team));
}

// This does nothing unless the section fills the named table, with case ignored ("rosters" matches
// "ROSTERS"). When it does, only the key column of the one record is set to id.
void CKorvexFF::UpdateSingleDBRecord(const std::string& table, const std::string& key, int64_t id,
                                     const CKorvexImportExportFileSections& s, int section, int record) {
    if (!EqualsNoCase(s.GetSectionTableName(section), table)) return;
    m_pWriter->Update(s, section, record, key, id);
}

// The matcher resolves the player, and its result comes back unchanged.
unsigned long CKorvexFF::ResolveRosterPlayersDialog(const CKorvexImportExportFileSections& s, int section, int record,
                                                    unsigned long team, bool teamIsNew) {
    return m_pMatcher->ResolvePlayer(s, section, record, team, teamIsNew);
}

// This walks every import's sections in turn. Team, roster and competition sections are passed
// over. Only SEASON, PERIODS and PERIODTOTALS are written. Any other table throws, and sections
// walked before it have already been inserted by then. The method returns 1 whenever it does not
// throw.
int CKorvexFF::SaveGenericSection(int64_t lastGame) {
    // Empty slots in the import list are skipped.
    for (const auto& sections : m_ImportSections) {
        if (!sections) continue;
        for (int sec = 0; sec < sections->GetNumSections(); ++sec) {
            const std::string& table = sections->GetSectionTableName(sec);
            // The "NO" marker must match exactly, while the other three table names are compared
            // ignoring case.
            if (table == "NO" || EqualsNoCase(table, "TEAMS") || EqualsNoCase(table, "ROSTERS") ||
                EqualsNoCase(table, "COMPETITIONS"))
                continue;
            if (!EqualsNoCase(table, "SEASON") && !EqualsNoCase(table, "PERIODS") &&
                !EqualsNoCase(table, "PERIODTOTALS"))
                throw CKorvexFFError("the definition fills the table " + table +
                                     ", which an import of a match does not write");
            const auto& s = sections->GetSection(sec);
            // Each column looked up once, not for every value.
            std::vector<const SKorvexColumnDef*> columns;
            // A field with no season column gives a null entry here. Any record of the section
            // then fails the fit check below and throws.
            for (const auto& field : s.fields) columns.push_back(FindSeasonColumn(table, field));
            // This is negative when the section has no PERIODNUM field. In that case no record is
            // skipped for its period.
            const int game = sections->GetFieldIndex(sec, "PERIODNUM");
            for (int r = 0; r < static_cast<int>(s.records.size()); ++r) {
                // Every value must fit its column before it is written.
                for (size_t f = 0; f < s.fields.size(); ++f) {
                    // A missing value shows as "" in the error text.
                    const auto value = s.records[static_cast<size_t>(r)].values.view(f);
                    if (!columns[f] || !CKorvexSectionWriter::Fits(*columns[f], value))
                        throw CKorvexFFError(Format("the value \"%s\" of %s.%s does not fit its column",
                                                    std::string(value.value_or("")).c_str(), table.c_str(),
                                                    s.fields[f].c_str()));
                }
                int64_t n = 0;
                const auto number =
                    game < 0 ? std::nullopt : s.records[static_cast<size_t>(r)].values.view(static_cast<size_t>(game));
                // Records past the last game are left out. With lastGame 3, periods 4 and 5 are
                // skipped, while a period that is missing or not a whole number is still inserted.
                // Every record, skipped or not, has already passed the fit check.
                if (number && KorvexParseWhole(*number, n) && n > lastGame) continue;
                // Each inserted row also gets COMPID set to the imported competition's id.
                m_pWriter->Insert(*sections, sec, r,
                                  {{"COMPID", CKorvexVariant(static_cast<long long>(m_nImportedCompId))}});
            }
        }
    }
    return 1;
}

// The whole export goes to the output path in one write, and the writer's result is returned as
// is.
int CKorvexFF::WriteFile(const std::string& bytes) {
    return CKorvexImportExportFile::WriteWholeFile(m_strOutputPath, bytes);
}

// ---------------------------------------------------------------- factory

CKorvexFFFactory::~CKorvexFFFactory() = default;

// The filter must begin with "*.". Anything else, or a filter shorter than two characters, gives
// an empty list.
std::vector<std::string> CKorvexFFFactory::FindDefinitionFiles(const std::string& filter) const {
    std::vector<std::string> files;
    if (filter.size() < 2 || filter.compare(0, 2, "*.") != 0) return files;
    // The extension keeps its dot: "*.abc" gives ".abc".
    const std::string ext = filter.substr(1);
    std::set<std::string> names;
    // The user's folder is searched before the shipped one. A file name found in the first hides
    // the same name in the second, compared with case kept.
    for (const std::string& folder : {m_folder, m_shippedFolder}) {
        if (folder.empty()) continue;
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        // An unreadable or missing folder ends its own listing quietly and adds nothing.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // A name must be longer than the extension, so a file named just ".abc" is skipped.
            // The extension's case is ignored.
            if (name.size() > ext.size() && EqualsNoCase(name.substr(name.size() - ext.size()), ext) &&
                it->is_regular_file(ec))
                found.push_back(it->path());
        }
        // Sorting happens per folder, so the list is the first folder's files in order, then the
        // second's.
        std::sort(found.begin(), found.end());
        // The insert fails for a name already taken, which drops the duplicate.
        for (const auto& path : found)
            if (names.insert(path.filename().string()).second) files.push_back(path.string());
    }
    // The list holds full paths, not bare names.
    return files;
}
