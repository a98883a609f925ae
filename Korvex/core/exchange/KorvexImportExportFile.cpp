/*
 * Gives every driver the opening of its exports, checking first through BeginExport that the match
 * has a COMPETITIONS row in the open season. Each text is a signature followed by sections, each a
 * heading line and the rows of one table or query record set. EmitExportText sends the text to
 * m_OutputFile or to m_strMemoryText; the packed export always appends to memory, and the roster
 * export writes its text at once through WriteWholeFile. A 0 from any step ends the export, and
 * the driver must then stop. The sport hooks here give the core's defaults.
 */
#include "Korvex/core/exchange/KorvexImportExportFile.h"

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Platform/AtomicFile.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// 1 when the match has a row in the open season.
int MatchExists(TCompID match) {
    return KorvexGuard([&] {
        CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        // With no season open, this throws instead of answering 0, so the guard decides what the
        // caller gets.
        if (!db) throw CKorvexSqlError(kKorvexNoSeasonOpen, "");
        CKorvexStatement st(*db, "SELECT 1 FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(match.GetValue()));
        return st.Step() ? 1 : 0;
    });
}

}  // namespace

// The document starts empty; unique_ptr never calls xmlFreeDoc on a null pointer.
CKorvexImportExportFile::CKorvexImportExportFile() : m_pGameDocument(nullptr, xmlFreeDoc) {}

CKorvexImportExportFile::~CKorvexImportExportFile() = default;

// ---------------------------------------------------------------- export plumbing

void CKorvexImportExportFile::ReportExportFailure(const std::string& path, const std::string& reason) {
    // Trailing dots and blanks are cut so the message's own ". " is not doubled: "disk full."
    // gives "failed: disk full. A file…".
    std::string why = reason;
    while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
    ShowError("The export to \"" + path + "\" failed: " + why + ". A file that was there before is unchanged.");
}

int CKorvexImportExportFile::BeginExport(const std::string& path, TCompID match, int toFile) {
    // An invalid match is refused without running the query.
    if (!match.IsValid() || !MatchExists(match)) {
        ShowError(Format("The match %lu cannot be exported: it is not in the open season.", match.GetValue()));
        return 0;
    }
    // With to-file 0, nothing is opened and the text goes to memory.
    if (toFile) {
        std::string error;
        if (!m_OutputFile.OpenForWrite(path, &error)) {
            ReportExportFailure(path, error);
            return 0;
        }
    }
    return 1;
}

int CKorvexImportExportFile::CloseOutputFile() {
    // A memory export, or a file already closed, counts as a success.
    if (!m_OutputFile.IsOpenForWrite()) return 1;
    std::string error;
    // The path is read before Close so that the message can still name the file.
    const std::string path = m_OutputFile.GetPath();
    if (m_OutputFile.Close(&error)) return 1;
    ReportExportFailure(path, error);
    return 0;
}

void CKorvexImportExportFile::EmitExportText(const std::string& text, int toFile) {
    if (toFile)
        m_OutputFile.WriteString(text);
    else
        m_strMemoryText += text;
}

int CKorvexImportExportFile::WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::string error;
    // An empty path is refused before any write, and the message shows empty quotes.
    if (path.empty()) {
        ReportExportFailure(path, "no file name was given");
        return 0;
    }
    if (WriteFileAtomic(path, bytes, &error)) return 1;
    ReportExportFailure(path, error);
    return 0;
}

std::string CKorvexImportExportFile::BuildExportTableHeader(const CKorvexDBGenericRecordset& rs,
                                                            const std::string& table) const {
    std::vector<std::string> columns;
    for (int c = 0; c < rs.GetColumnCount(); ++c) columns.push_back(rs.GetColumnName(c));
    return KorvexTextHeading(table, columns) + "\r\n";
}

std::string CKorvexImportExportFile::BuildExportRecordsetData(CKorvexDBGenericRecordset& rs) const {
    return BuildExportRecordsetData(rs.GetRecordSet());
}

int CKorvexImportExportFile::AppendTableSection(std::string& out, const std::string& table, const std::string& key,
                                                unsigned long id) {
    CKorvexDBImportExportRecordset rs;
    // The heading takes the record set's table name, not the table argument.
    if (!rs.OpenTable(table, key, id)) return 0;
    out += BuildExportTableHeader(rs, rs.GetTableName());
    out += BuildExportRecordsetData(rs);
    return 1;
}

int CKorvexImportExportFile::AppendQuerySection(std::string& out, const std::string& table, const std::string& jetSql) {
    CKorvexDBGenericRecordset rs;
    if (!rs.Open(jetSql)) return 0;
    out += BuildExportTableHeader(rs, table);
    out += BuildExportRecordsetData(rs);
    return 1;
}

namespace {

// The teams a match's text names: its two teams and the team of every
// player with statistics in it.
std::string TeamsQuery(unsigned long compId) {
    // The one id fills all three placeholders: the visiting team, the home team and the team of
    // each player with a SEASON row in the match, each team once, ordered by TMID.
    return Format(
        "SELECT * FROM TEAMS WHERE TMID IN (SELECT V_TMID FROM COMPETITIONS WHERE COMPID = %lu) "
        "OR TMID IN (SELECT H_TMID FROM COMPETITIONS WHERE COMPID = %lu) "
        "OR TMID IN (SELECT TMID FROM ROSTERS WHERE PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID = %lu)) "
        "ORDER BY TMID",
        compId, compId, compId);
}

}  // namespace

// ---------------------------------------------------------------- exports

int CKorvexImportExportFile::ExportKorvexCompetitionFile(const std::string& path, TCompID match, int toFile) {
    if (!BeginExport(path, match, toFile)) return 0;
    const unsigned long id = match.GetValue();
    std::string text = KorvexTextSignature(kKorvexKindCompetition);
    // Text is emitted only at the end, so a failed section leaves an opened output file with
    // nothing written to it.
    if (!AppendQuerySection(text, "TEAMS", TeamsQuery(id))) return 0;
    // The match's team players carry the team-only statistics; every other
    // player comes with a statistics row.
    const std::string rosters = Format(
        "SELECT * FROM ROSTERS WHERE (TRIM(NUMBER) = 'TM' AND (TMID IN (SELECT V_TMID FROM COMPETITIONS WHERE "
        "COMPID = %lu) OR TMID IN (SELECT H_TMID FROM COMPETITIONS WHERE COMPID = %lu))) "
        "OR PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID = %lu) ORDER BY TMID, PLRID",
        id, id, id);
    if (!AppendQuerySection(text, "ROSTERS", rosters)) return 0;
    EmitExportText(text, toFile);
    return 1;
}

int CKorvexImportExportFile::ExportKorvexPackedCompetitionFile(const std::string& path, TCompID match, int toFile) {
    // The path is checked here because BeginExport is called with to-file 0 and never sees it.
    if (toFile && path.empty()) {
        ReportExportFailure(path, "no file name was given");
        return 0;
    }
    if (!BeginExport(path, match, 0)) return 0;
    const unsigned long id = match.GetValue();
    std::string text = KorvexTextSignature(kKorvexKindPacked);
    if (!AppendQuerySection(text, "TEAMS", TeamsQuery(id)) || !AppendTableSection(text, "PERIODS", "COMPID", id) ||
        !AppendTableSection(text, "PERIODTOTALS", "COMPID", id) || !AppendTableSection(text, "SEASON", "COMPID", id))
        return 0;
    // The text always goes to memory, even with to-file 1; this function never writes it to path.
    m_strMemoryText += text;
    return 1;
}

int CKorvexImportExportFile::ExportKorvexRosterFile(const std::string& path, TTmID team) {
    // The lookup runs before the validity test below, so an invalid team is still queried.
    const int known = KorvexGuard([&] {
        CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(), "SELECT 1 FROM TEAMS WHERE TMID = ?");
        st.Bind(1, static_cast<int64_t>(team.GetValue()));
        return st.Step() ? 1 : 0;
    });
    // An invalid team is refused even when the query found a row.
    if (!team.IsValid() || !known) {
        ShowError(Format("The team %lu is not in the open season: its roster cannot be exported.", team.GetValue()));
        return 0;
    }
    std::string text = KorvexTextSignature(kKorvexKindCompetition);
    // The TEAMS row is keyed by TMID; ROSTERS takes every row of the team, its team player
    // included, ordered by PLRID.
    if (!AppendTableSection(text, "TEAMS", "TMID", team.GetValue()) ||
        !AppendQuerySection(text, "ROSTERS",
                            Format("SELECT * FROM ROSTERS WHERE TMID = %lu ORDER BY PLRID", team.GetValue())))
        return 0;
    return WriteWholeFile(path, text);
}

// ---------------------------------------------------------------- sport's part

int CKorvexImportExportFile::RemapPbpFileIds() { return 0; }

std::unique_ptr<CKorvexPbpDoc> CKorvexImportExportFile::CreatePbpDocument() {
    // The core's document is a plain CKorvexPbpDoc; a driver overrides this to make its own kind.
    return std::make_unique<CKorvexPbpDoc>();
}

bool CKorvexImportExportFile::IsAcceptedKind(const std::string& kind) const {
    // The kinds read are competition, packed, and team or conference season-to-date text.
    return kind == kKorvexKindCompetition || kind == kKorvexKindPacked || kind == kKorvexKindSeasonToDate ||
           kind == kKorvexKindConfSeasonToDate;
}
