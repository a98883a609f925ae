// The competition import: read and check the whole text, then write it in
// one transaction.

#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexDlgResolveImport.h"
#include "Korvex/core/exchange/KorvexImportCheck.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/exchange/KorvexImportResolve.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/report/XZorDlgGetString.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// The wait cursor while an import or export works.
class CWaitCursor {
public:
    // The cursor is switched on for as long as this object lives, so every return or exception out
    // of ImportKorvexCompetitionFile switches it off again. Copying is deleted so that two objects
    // can never both switch it off.
    CWaitCursor() { GetUIService().SetWaitCursor(true); }
    ~CWaitCursor() { GetUIService().SetWaitCursor(false); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Reads one field of a record as a whole number. id starts at 0, and 0 is what comes back when
// KorvexParseWhole leaves it unset.
int64_t IdOf(const CKorvexImportExportFileSections& s, int section, const char* field, int record) {
    int64_t id = 0;
    KorvexParseWhole(s.GetSectionData(section, field, record), id);
    return id;
}

// Writes the checked sections into the open season; the caller's
// transaction holds it all. 0 when the user stopped.
class CSectionsImport {
public:
    // perMatch: the file's statistics rows are sums over each match's
    // games, stored on game 1 (a season-to-date file).
    CSectionsImport(CKorvexImportExportFile& file, CKorvexDatabase& db, IProgress& progress, bool perMatch)
        : m_file(file),
          m_s(file.m_Sections),
          m_db(db),
          m_writer(db),
          m_matcher(db, m_writer),
          m_progress(progress),
          m_perMatch(perMatch) {}

    // The progress total is the record count of every section. Only Teams, Rosters, Matches, Rows
    // and Opponents advance it, one Step per record. The steps run in an order each one depends
    // on: Rosters looks up m_teams, Matches needs m_teams, Rows needs m_comps, m_teams and
    // m_players, and Opponents needs m_comps and m_teams. The chain of || stops at the first step
    // that returns 0.
    int Run() {
        long long rows = 0;
        for (int sec = 0; sec < m_s.GetNumSections(); ++sec) rows += m_s.GetNumDataRecords(sec);
        m_progress.Begin("Importing", rows);
        if (!AskAboutMatchesAlreadyThere() || !Teams() || !Rosters() || !Matches() || !Rows("PERIODS") ||
            !Rows("PERIODTOTALS") || !Rows("SEASON") || !Opponents())
            return 0;
        // Only a packed file carries a play-by-play document. Its remap runs after every section
        // is written, and when it fails Run returns 0 like any other step.
        if (m_file.m_pImportedPbp && !m_file.RemapPbpFileIds()) return 0;
        // A Cancel pressed since the last look (or during the last question)
        // still stops it: nothing is kept until this returns.
        m_progress.SetPosition(m_done);
        if (m_progress.IsCancelled()) m_cancelled = true;
        return m_cancelled ? 0 : 1;
    }
    // Whether Run stopped because the user cancelled at the progress.
    bool IsCancelled() const { return m_cancelled; }

private:
    // Each TEAMS record is resolved to a team of the season, and 0 ends the import. The season id
    // is set back on the record, and m_teams keys it by the file's TMID so that later sections can
    // translate their ids. A team created by the matcher is remembered in m_newTeams, and Rosters
    // passes that fact on for the team's players.
    int Teams() {
        for (int sec : m_s.GetSectionNums("TEAMS")) {
            for (int r = 0; r < m_s.GetNumDataRecords(sec); ++r) {
                if (!Step()) return 0;
                bool isNew = false;
                unsigned long team = m_matcher.ResolveTeam(m_s, sec, r, &isNew);
                if (!team) return 0;
                m_s.SetMasterValue(sec, r, team);
                m_teams[IdOf(m_s, sec, "TMID", r)] = team;
                if (isNew) m_newTeams[team] = true;
            }
        }
        return 1;
    }

    int Rosters() {
        for (int sec : m_s.GetSectionNums("ROSTERS")) {
            for (int r = 0; r < m_s.GetNumDataRecords(sec); ++r) {
                if (!Step()) return 0;
                // at() throws when a roster's TMID is not a team of the file. A dangling id
                // therefore ends the import with an exception instead of writing some other team.
                unsigned long team = m_teams.at(IdOf(m_s, sec, "TMID", r));
                unsigned long player = m_matcher.ResolvePlayer(m_s, sec, r, team, m_newTeams.count(team) > 0);
                if (!player) return 0;
                m_s.SetMasterValue(sec, r, player);
                m_players[IdOf(m_s, sec, "PLRID", r)] = player;
            }
        }
        return 1;
    }

    int Matches() {
        for (int sec : m_s.GetSectionNums("COMPETITIONS")) {
            for (int r = 0; r < m_s.GetNumDataRecords(sec); ++r) {
                if (!Step()) return 0;
                // Both sides must be teams of the file; at() throws otherwise.
                const unsigned long home = m_teams.at(IdOf(m_s, sec, "H_TMID", r));
                const unsigned long visitor = m_teams.at(IdOf(m_s, sec, "V_TMID", r));
                // A tournament is a row of the other season: the new match has none.
                CKorvexSectionWriter::Overrides values = {{"H_TMID", CKorvexVariant(home)},
                                                          {"V_TMID", CKorvexVariant(visitor)},
                                                          {"TOURNID", CKorvexVariant(0)}};
                // The entry mode is rewritten only when all of these hold: the import has no
                // play-by-play, ENTRYMODE parses, and the file gives this match scores or
                // statistics. For a season-to-date file the mode becomes 0; otherwise it becomes
                // EntryModeWithoutPlayByPlay of the mode. For example, a per-match file with mode
                // 2 writes ENTRYMODE 0, while a mode that is already 0 adds no override.
                int64_t mode = 0;
                if (!m_file.m_pImportedPbp && KorvexParseWhole(m_s.GetSectionData(sec, "ENTRYMODE", r), mode) &&
                    HasFigures(IdOf(m_s, sec, "COMPID", r))) {
                    // Rows summed over the match are match totals, whatever
                    // way the match was entered: as a match of games its
                    // first game would hold every game's figures.
                    const int kept = m_perMatch ? 0 : m_file.EntryModeWithoutPlayByPlay(static_cast<int>(mode));
                    if (kept != mode) values["ENTRYMODE"] = CKorvexVariant(kept);
                }
                // Insert's return value is the match's new season COMPID. It is set on the record
                // and mapped from the file's COMPID, so that Rows and Opponents can translate.
                auto comp = static_cast<unsigned long>(m_writer.Insert(m_s, sec, r, values, {"COMPID"}));
                m_s.SetMasterValue(sec, r, comp);
                m_comps[IdOf(m_s, sec, "COMPID", r)] = comp;
                // Collects the inserted matches in file order. The caller clears this list when
                // the import fails.
                m_file.m_CompIdArray.push_back(comp);
                // Only the first match's home and visitor go into m_TeamList. The loop after this
                // one fills the list only when the file has no match at all.
                if (m_file.m_TeamList.empty()) {
                    m_file.m_TeamList.push_back({TTmID(home), m_newTeams.count(home) > 0});
                    m_file.m_TeamList.push_back({TTmID(visitor), m_newTeams.count(visitor) > 0});
                }
            }
        }
        // With no match in the file, every team of the file is listed, in the unordered map's
        // order.
        if (m_file.m_TeamList.empty())
            for (const auto& [fileId, team] : m_teams)
                m_file.m_TeamList.push_back({TTmID(team), m_newTeams.count(team) > 0});
        return 1;
    }

    // Whether the file gives the match (by its id in the file) a game score
    // or a statistics row.
    bool HasFigures(int64_t comp) {
        // The set is built once, on the first call, from the COMPIDs of the four score and
        // statistics tables. Every later call is a lookup.
        if (!m_withFigures) {
            m_withFigures.emplace();
            for (const char* table : {"PERIODS", "PERIODTOTALS", "SEASON", kKorvexOpponentsSeason})
                for (int sec : m_s.GetSectionNums(table))
                    for (int r = 0; r < m_s.GetNumDataRecords(sec); ++r)
                        m_withFigures->insert(IdOf(m_s, sec, "COMPID", r));
        }
        return m_withFigures->count(comp) > 0;
    }

    // Each match of the file that the season seems to hold already is
    // asked about before anything else (see AskWhenAlreadyThere).
    int AskAboutMatchesAlreadyThere() {
        // A later TEAMS record with the same TMID overwrites an earlier one here.
        std::map<int64_t, std::pair<int, int>> teams;  // file TMID -> section, record
        for (int sec : m_s.GetSectionNums("TEAMS"))
            for (int r = 0; r < m_s.GetNumDataRecords(sec); ++r) teams[IdOf(m_s, sec, "TMID", r)] = {sec, r};
        std::set<int64_t> asked;  // a packed file gives its match twice
        for (int sec : m_s.GetSectionNums("COMPETITIONS"))
            for (int r = 0; r < m_s.GetNumDataRecords(sec); ++r) {
                const int64_t comp = IdOf(m_s, sec, "COMPID", r);
                // insert() returns false for a COMPID already asked about, so a match that appears
                // twice is asked about once.
                if (!asked.insert(comp).second) continue;
                SKorvexFileMatch match;
                match.date = m_s.GetSectionData(sec, "DATE", r);
                const int64_t home = IdOf(m_s, sec, "H_TMID", r), visitor = IdOf(m_s, sec, "V_TMID", r);
                // A side whose TMID has no TEAMS record keeps empty location, nickname and
                // abbreviation.
                for (auto [id, side] : {std::pair{home, &match.home}, std::pair{visitor, &match.visitor}}) {
                    const auto team = teams.find(id);
                    if (team == teams.end()) continue;
                    const auto [ts, tr] = team->second;
                    side->location = m_s.GetSectionData(ts, "LOCATION", tr);
                    side->nickname = m_s.GetSectionData(ts, "NICKNAME", tr);
                    side->abbrev = m_s.GetSectionData(ts, "ABBREV", tr);
                }
                // Every PERIODS section is scanned for each match, and each row of one of the two
                // sides sets that side's score for its PERIODNUM. Rows of any other team are
                // skipped.
                for (int ps : m_s.GetSectionNums("PERIODS"))
                    for (int pr = 0; pr < m_s.GetNumDataRecords(ps); ++pr) {
                        if (IdOf(m_s, ps, "COMPID", pr) != comp) continue;
                        const int64_t team = IdOf(m_s, ps, "TMID", pr);
                        if (team != home && team != visitor) continue;
                        (team == home ? match.home : match.visitor).scores[IdOf(m_s, ps, "PERIODNUM", pr)] =
                            IdOf(m_s, ps, "SCORE", pr);
                    }
                // When the matcher returns 0, Run ends with 0 before any section has been written.
                if (!m_matcher.AskWhenAlreadyThere(match)) return 0;
            }
        return 1;
    }

    // One record further; false once the user asked to stop (asked every
    // so many records, so that a large file is not slowed by it).
    bool Step() {
        // (++m_done & 63) == 1 is true at records 1, 65, 129 and so on. The position is shown and
        // Cancel is checked once every 64 records. Once m_cancelled is set, every later Step
        // returns false.
        if ((++m_done & 63) == 1) {
            m_progress.SetPosition(m_done);
            if (m_progress.IsCancelled()) m_cancelled = true;
        }
        return !m_cancelled;
    }

    // The field indexes are looked up once per section. For each record, COMPID is replaced by the
    // season id, and so are TMID and PLRID when the section has them (an index of 0 or more). The
    // ids map is reused, because the same keys are set again for every record of the section.
    int Rows(const char* table) {
        for (int sec : m_s.GetSectionNums(table)) {
            const auto& records = m_s.GetSection(sec).records;
            const int comp = m_s.GetFieldIndex(sec, "COMPID");
            const int team = m_s.GetFieldIndex(sec, "TMID");
            const int player = m_s.GetFieldIndex(sec, "PLRID");
            CKorvexSectionWriter::Overrides ids;
            for (int r = 0; r < static_cast<int>(records.size()); ++r) {
                if (!Step()) return 0;
                const auto& values = records[static_cast<size_t>(r)].values;
                ids["COMPID"] = CKorvexVariant(m_comps.at(Id(values, comp)));
                if (team >= 0) ids["TMID"] = CKorvexVariant(m_teams.at(Id(values, team)));
                if (player >= 0) ids["PLRID"] = CKorvexVariant(m_players.at(Id(values, player)));
                try {
                    m_writer.Insert(m_s, sec, r, ids);
                } catch (const CKorvexSqlError& e) {
                    // Only a unique or primary-key conflict is turned into the message naming the
                    // table and the file line. Any other SQL error is rethrown unchanged.
                    if (e.Code() != SQLITE_CONSTRAINT_UNIQUE && e.Code() != SQLITE_CONSTRAINT_PRIMARYKEY) throw;
                    throw std::runtime_error(
                        Format("The row of %s on line %d falls on a row already written: two teams or players of "
                               "the file were matched with the same one of the season. Nothing was imported.",
                               table, records[static_cast<size_t>(r)].line));
                }
            }
        }
        return 1;
    }

    // A season-to-date file's opponents' totals: each row becomes the
    // team-player row, game 1, of its match's team outside the own side,
    // with the games of that team with a score as its games played.
    int Opponents() {
        // KorvexOpponentsTeams gives, for each record, the file TMID of the team the row belongs
        // to. Renaming the section's table makes the writer insert these rows into SEASON. The
        // statement is prepared once per section and then reset and rebound for each row.
        for (int sec : m_s.GetSectionNums(kKorvexOpponentsSeason)) {
            const std::vector<int64_t> teams = KorvexOpponentsTeams(m_s, sec);
            auto& section = m_s.GetSection(sec);
            section.table = "SEASON";
            // A game counts when either side scored in it, as Match Finished
            // counts a match's games: a match made for more games keeps 0-0
            // rows for the games it did not have.
            CKorvexStatement games(m_db,
                                   "SELECT COUNT(*) FROM PERIODS p WHERE p.COMPID = ? AND p.TMID = ? AND "
                                   "p.SCORE IS NOT NULL AND EXISTS (SELECT 1 FROM PERIODS q WHERE q.COMPID = p.COMPID "
                                   "AND q.PERIODNUM = p.PERIODNUM AND q.SCORE > 0)");
            for (int r = 0; r < m_s.GetNumDataRecords(sec); ++r) {
                if (!Step()) return 0;
                const unsigned long comp = m_comps.at(IdOf(m_s, sec, "COMPID", r));
                const unsigned long team = m_teams.at(teams[static_cast<size_t>(r)]);
                const TPlrID teamPlayer = TTmID(team).GetTeamPlayer();
                // A team with no valid team player stops the whole import, and the message names
                // the file line.
                if (!teamPlayer.IsValid())
                    throw std::runtime_error(
                        Format("The opponents' row on line %d has no team player to go to. "
                               "Nothing was imported.",
                               section.records[static_cast<size_t>(r)].line));
                games.Reset();
                games.Bind(1, static_cast<int64_t>(comp));
                games.Bind(2, static_cast<int64_t>(team));
                // The count is the team's PERIODS rows that have a score, in games where some side
                // scored more than 0. For example, five game rows where games 4 and 5 are 0-0 on
                // both sides give 3. With no row at all, played is 0.
                const int64_t played = games.Step() ? games.ColumnInt(0) : 0;
                m_writer.Insert(m_s, sec, r,
                                {{"COMPID", CKorvexVariant(comp)},
                                 {"PLRID", CKorvexVariant(teamPlayer.GetValue())},
                                 {"PERIODNUM", CKorvexVariant(1)},
                                 {"PLAYED", CKorvexVariant(played)}});
            }
        }
        return 1;
    }

    // A checked id of a record.
    static int64_t Id(const CKorvexRecordValues& values, int field) {
        int64_t id = 0;
        KorvexParseWhole(*values.view(static_cast<size_t>(field)), id);
        return id;
    }

    CKorvexImportExportFile& m_file;
    CKorvexImportExportFileSections& m_s;
    CKorvexDatabase& m_db;
    CKorvexSectionWriter m_writer;
    CKorvexImportMatcher m_matcher;
    // These maps translate the file's TMID, PLRID and COMPID values into the season ids this
    // import resolved or inserted.
    std::unordered_map<int64_t, unsigned long> m_teams, m_players, m_comps;
    // Holds the season team ids that the matcher created during this import.
    std::unordered_map<unsigned long, bool> m_newTeams;
    // Stays empty until HasFigures first needs it.
    std::optional<std::set<int64_t>> m_withFigures;
    IProgress& m_progress;
    const bool m_perMatch;
    // Counts the records stepped so far. It is also the last position shown by Run.
    long long m_done = 0;
    bool m_cancelled = false;
};

}  // namespace

// When the file cannot be opened, the message is always shown and 0 is returned. Otherwise the
// contents are imported with messages shown.
int CKorvexImportExportFile::ImportCompetitionFile(const std::string& path) {
    m_strFilePath = path;
    CKorvexOutputFile in;
    std::string error;
    if (!in.OpenForRead(path, kMaxImportBytes, &error)) {
        m_lastError = "The file \"" + path + "\" cannot be imported: " + error + ". Nothing was imported.";
        GetUIService().MessageBox(m_lastError, "", MB_OK | MB_ICONERROR);
        return 0;
    }
    return ImportKorvexCompetitionFile(1, in.GetContents());
}

// The method works in two phases. First the whole text is parsed and checked, and any
// CKorvexTextError becomes one message with nothing written. Then CSectionsImport writes it inside
// KorvexWrite under a progress display. The method returns 1 only when every section was written.
// All state from a previous import is cleared first.
int CKorvexImportExportFile::ImportKorvexCompetitionFile(int showMessages, const std::string& text) {
    m_lastError.clear();
    m_bImportCancelled = false;
    m_Sections.Clear();
    m_CompIdArray.clear();
    m_TeamList.clear();
    m_pImportedPbp.reset();
    CWaitCursor wait;
    bool perMatch = false;
    try {
        // The size limit also holds for text handed in directly, not only for text read from a
        // file.
        if (text.size() > kMaxImportBytes)
            throw CKorvexTextError(0, Format("it is larger than %zu MiB", kMaxImportBytes / (1024 * 1024)));
        size_t body = 0;
        const std::string kind = KorvexReadSignature(text, &body);
        if (!IsAcceptedKind(kind))
            throw CKorvexTextError(1, "it is a file of the kind \"" + kind + "\", which this program does not import");
        SKorvexImportRules rules;
        // Only the two season-to-date kinds hold match totals stored on game 1.
        perMatch = kind == kKorvexKindSeasonToDate || kind == kKorvexKindConfSeasonToDate;
        // In a packed file the sections end at the separator byte, and everything after it is the
        // play-by-play document. The rules then allow a single match only.
        if (kind == kKorvexKindPacked) {
            const size_t separator = text.find(kKorvexPackedSeparator, body);
            if (separator == std::string::npos)
                throw CKorvexTextError(0, "it is a packed file without its play-by-play part (no 0x07 byte)");
            KorvexParseText(text, body, m_Sections, separator);
            std::unique_ptr<CKorvexPbpDoc> doc = CreatePbpDocument();
            std::string why;
            if (!doc->LoadFromBytes(reinterpret_cast<const uint8_t*>(text.data()) + separator + 1,
                                    text.size() - separator - 1, &why))
                throw CKorvexTextError(0, "its play-by-play part cannot be read: " + why);
            m_pImportedPbp = std::move(doc);
            rules.oneMatch = true;
        } else {
            KorvexParseText(text, body, m_Sections);
        }
        KorvexCheckImportSections(m_Sections, rules);
        // A season-to-date file always holds these sections, in this order
        // (empty ones with their heading): one missing is a file cut short
        // between two lines, which would bring the matches in without their
        // figures or their opponents'.
        if (perMatch)
            for (const char* section :
                 {"TEAMS", "ROSTERS", "COMPETITIONS", "PERIODS", "PERIODTOTALS", "SEASON", kKorvexOpponentsSeason})
                if (m_Sections.GetSectionNumFromString(section) < 0)
                    throw CKorvexTextError(0, std::string("it has no ") + section +
                                                  " section, which every season-to-date file holds: it was cut short");
    } catch (const CKorvexTextError& e) {
        // The message names the path when there is one, and "The competition text" otherwise. It
        // adds "line N: " only when the error has a line above 0.
        std::string where = m_strFilePath.empty() ? "The competition text" : "The file \"" + m_strFilePath + "\"";
        std::string line = e.Line() > 0 ? Format("line %d: ", e.Line()) : "";
        m_lastError = where + " cannot be imported: " + line + e.what() + ". Nothing was imported.";
        m_Sections.Clear();
        m_pImportedPbp.reset();
        if (showMessages) GetUIService().MessageBox(m_lastError, "", MB_OK | MB_ICONERROR);
        return 0;
    }
    // The progress starts with a total of 0. Run sets the real record count with Begin.
    std::unique_ptr<IProgress> progress = GetUIService().BeginProgress("Importing", 0);
    // The cancel flag is read while the importer still exists. m_bImportCancelled then tells a
    // Cancel apart from a failure or a refused question.
    int ok = KorvexWrite([&] {
        CSectionsImport import(*this, *GKorvexSeasonDBClient::GetDatabase(), *progress, perMatch);
        const int done = import.Run();
        m_bImportCancelled = import.IsCancelled();
        return done;
    });
    progress.reset();
    // A failed import leaves no match or team ids behind for the caller.
    if (!ok) {
        m_CompIdArray.clear();
        m_TeamList.clear();
    }
    // The play-by-play document is released whatever the outcome.
    m_pImportedPbp.reset();
    if (m_bImportCancelled) {
        // Rolled back whole: the user is told nothing of the file was kept.
        m_lastError =
            (m_strFilePath.empty() ? std::string("The competition text") : "The file \"" + m_strFilePath + "\"") +
            " was not imported: the import was cancelled, and nothing of it was kept.";
        if (showMessages) GetUIService().MessageBox(m_lastError, "", MB_OK | MB_ICONINFORMATION);
    }
    return ok;
}

// ---------------------------------------------------------------- dates

namespace {

// Reads at most maxDigits digits from pos and advances pos past them. For example, "123" with
// maxDigits 2 reads 12 and leaves pos on the '3'. It returns false when no digit is there.
bool ReadInt(const std::string& t, size_t& pos, int maxDigits, int& value) {
    size_t start = pos;
    value = 0;
    while (pos < t.size() && pos - start < static_cast<size_t>(maxDigits) && t[pos] >= '0' && t[pos] <= '9')
        value = value * 10 + (t[pos++] - '0');
    return pos > start;
}

}  // namespace

// Text that is already a 10-character ISO date is returned as it is. Otherwise the text must be
// M/D/YYYY: month and day of one or two digits, a year of four digits (1000 or more), and nothing
// after it. Checking the calendar values is left to KorvexIsIsoDateTime on the built string.
bool KorvexUsDateToIso(const std::string& text, std::string& iso) {
    std::string t = Trim(text);
    if (t.size() == 10 && t[4] == '-' && KorvexIsIsoDateTime(t)) {
        iso = t;
        return true;
    }
    size_t pos = 0;
    int m, d, y;
    if (!ReadInt(t, pos, 2, m) || pos >= t.size() || t[pos++] != '/' || !ReadInt(t, pos, 2, d) || pos >= t.size() ||
        t[pos++] != '/' || !ReadInt(t, pos, 4, y) || pos != t.size() || y < 1000)
        return false;
    std::string candidate = Format("%04d-%02d-%02d", y, m, d);
    if (!KorvexIsIsoDateTime(candidate)) return false;
    iso = candidate;
    return true;
}

// Accepts H:MM with an optional :SS and an optional AM or PM, before which spaces are allowed. 12
// AM becomes hour 0 and 7 PM becomes hour 19. With AM or PM the hour must be 1 to 12. Seconds
// default to 0.
bool KorvexClockTimeToIso(const std::string& text, std::string& iso) {
    std::string t = ToUpperAscii(Trim(text));
    size_t pos = 0;
    int h, m, s = 0;
    if (!ReadInt(t, pos, 2, h) || pos >= t.size() || t[pos++] != ':' || !ReadInt(t, pos, 2, m)) return false;
    if (pos < t.size() && t[pos] == ':') {
        ++pos;
        if (!ReadInt(t, pos, 2, s)) return false;
    }
    std::string rest = Trim(t.substr(pos));
    if (rest == "AM" || rest == "PM") {
        if (h < 1 || h > 12) return false;
        h = h % 12 + (rest == "PM" ? 12 : 0);
    } else if (!rest.empty()) {
        return false;
    }
    std::string candidate = Format("%02d:%02d:%02d", h, m, s);
    if (!KorvexIsIsoDateTime(candidate)) return false;
    iso = candidate;
    return true;
}

// A "what" ending in "time" asks for a clock time; anything else asks for a date. The dialog
// repeats, showing the last text typed and a prompt saying why it failed, until the text converts
// (1) or the user cancels (0). value changes only on success.
int CKorvexImportExportFile::PromptForNewDate(std::string& value, const std::string& what) {
    const bool isTime = what.size() >= 4 && what.compare(what.size() - 4, 4, "time") == 0;
    const std::string form = isTime ? "like 7:30 PM" : "as MM/DD/YYYY";
    std::string typed = value;
    std::string prompt = "The " + what + " \"" + value + "\" of the file cannot be read. Type it " + form + ":";
    for (;;) {
        if (!CXZorDlgGetString::DoGetString2("Import", prompt, typed, 1)) return 0;
        std::string iso;
        if (isTime ? KorvexClockTimeToIso(typed, iso) : KorvexUsDateToIso(typed, iso)) {
            value = iso;
            return 1;
        }
        prompt = "\"" + typed + "\" is not a " + what + ". Type it " + form + ":";
    }
}
