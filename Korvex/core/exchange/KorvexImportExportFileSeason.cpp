// The core's parts of the season exports: MaxPreps, season to date (text
// and XML) and the career file.

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexImportExportFile.h"
#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/report/KorvexConference.h"
#include "Korvex/core/report/KorvexPOColumnArray.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace {

// A result column's heading: the field's name without its table.
std::string FieldHeading(const std::string& field) {
    // "TEAMS.TMID" gives "TMID". A name without a dot is returned trimmed and whole.
    const std::string t = Trim(field);
    const size_t dot = t.rfind('.');
    return dot == std::string::npos ? t : t.substr(dot + 1);
}

}  // namespace

// Columns past the recordset's field count have no field name, so they take their column name
// instead. The heading ends with CRLF like every line of the text.
std::string CKorvexImportExportFile::BuildExportTableHeader(const CKorvexRecordSet& rs,
                                                            const std::string& table) const {
    std::vector<std::string> columns;
    for (int c = 0; c < rs.GetColumnCount(); ++c)
        columns.push_back(c < rs.GetFieldCount() ? FieldHeading(rs.GetFieldName(c)) : rs.GetColumnName(c));
    return KorvexTextHeading(table, columns) + "\r\n";
}

// Each row is written as bracketed, tab-separated values ending in CRLF. The recordset is read
// through to EOF, so the caller gets it back at its end.
std::string CKorvexImportExportFile::BuildExportRecordsetData(CKorvexRecordSet& rs) const {
    std::string out;
    const int columns = rs.GetColumnCount();
    for (; !rs.IsEOF(); rs.MoveNext()) {
        out += '[';
        for (int c = 0; c < columns; ++c) {
            if (c) out += '\t';
            KorvexAppendValue(out, rs.GetColumnValue(c));
        }
        out += "]\r\n";
    }
    return out;
}

// The first BeginExport, with 0 as its last argument, checks the match before the team is looked
// at. The file is begun with 1 only once the team is known to have played.
int CKorvexImportExportFile::ExportMaxPrepsCompetitionFile(const std::string& path, TCompID match, TTmID team) {
    // The match first: BeginExport names one that is not in the season.
    if (!BeginExport(path, match, 0)) return 0;
    // An invalid team gives 0 without any query, so it gets the same message as a team that did
    // not play.
    const int plays = team.IsValid() ? KorvexGuard([&] {
        CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        // The method throws when no season is open, instead of preparing a statement on a null
        // database.
        if (!db) throw CKorvexSqlError(kKorvexNoSeasonOpen, "");
        CKorvexStatement st(*db, "SELECT 1 FROM COMPETITIONS WHERE COMPID = ? AND (V_TMID = ? OR H_TMID = ?)");
        st.Bind(1, static_cast<int64_t>(match.GetValue()));
        st.Bind(2, static_cast<int64_t>(team.GetValue()));
        st.Bind(3, static_cast<int64_t>(team.GetValue()));
        return st.Step() ? 1 : 0;
    })
                                     : 0;
    if (plays != 1) {
        ShowError(Format("The team %lu did not play the match %lu.", team.GetValue(), match.GetValue()));
        return 0;
    }
    return BeginExport(path, match, 1);
}

// ---------------------------------------------------------------- season to date

int CKorvexImportExportFile::ExportKorvexTeamSeasonToDateFile(const std::string& path, TTmID team) {
    // The query runs before team.IsValid() is checked. Either failure gives the same message.
    const int known = KorvexGuard([&] {
        CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(), "SELECT 1 FROM TEAMS WHERE TMID = ?");
        st.Bind(1, static_cast<int64_t>(team.GetValue()));
        return st.Step() ? 1 : 0;
    });
    if (!team.IsValid() || !known) {
        ShowError(
            Format("The team %lu is not in the open season: its season to date cannot be exported.", team.GetValue()));
        return 0;
    }
    // Set to 0 for one team's file; the conference export sets it to the conference id instead.
    m_dwConferenceId = 0;
    return BeginSeasonToDate(path, kKorvexKindSeasonToDate, {team.GetValue()});
}

int CKorvexImportExportFile::ExportKorvexConfSeasonToDateFile(const std::string& path, uint32_t conferenceId) {
    CKorvexConference conference(0, std::string());
    if (!GKorvexSeasonDBClient::IsSeasonOpen() ||
        !conference.Set(conferenceId, GKorvexSeasonDBClient::GetOpenSeasonName())) {
        ShowError(Format("The conference %u is not in the open season: its season to date cannot be exported.",
                         conferenceId));
        return 0;
    }
    std::vector<unsigned long> teams;
    conference.GetTeamIdArray(teams);
    m_dwConferenceId = conferenceId;
    return BeginSeasonToDate(path, kKorvexKindConfSeasonToDate, teams);
}

int CKorvexImportExportFile::BeginSeasonToDate(const std::string& path, const char* kind,
                                               const std::vector<unsigned long>& ownTeams) {
    // Both id lists fall back to "0" when they are empty, so the IN lists written into the SQL are
    // never empty.
    const std::string own = ownTeams.empty() ? std::string("0") : BuildCompIdArrayString(ownTeams, ",");
    m_CompIdArray.clear();
    m_TeamIdArray.assign(ownTeams.begin(), ownTeams.end());
    const int ok = KorvexGuard([&] {
        // Collects the finished matches of any own team, ordered by DATE and then COMPID. The
        // output file is opened only after this list is read.
        CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(),
                            std::string("SELECT COMPID FROM COMPETITIONS WHERE ") + CKorvexDBCompRec::kFinishedSql +
                                " AND (V_TMID IN (" + own + ") OR H_TMID IN (" + own + ")) ORDER BY DATE, COMPID");
        while (st.Step()) m_CompIdArray.push_back(static_cast<unsigned long>(st.ColumnInt(0)));
        return 1;
    });
    if (!ok) return 0;
    std::string error;
    if (!m_OutputFile.OpenForWrite(path, &error)) {
        ReportExportFailure(path, error);
        return 0;
    }
    const std::string matches = m_CompIdArray.empty() ? std::string("0") : BuildCompIdArrayString(m_CompIdArray, ",");
    // Selects every team of those matches, opponents included.
    const std::string teams = "SELECT V_TMID FROM COMPETITIONS WHERE COMPID IN (" + matches +
                              ") UNION SELECT H_TMID FROM COMPETITIONS WHERE COMPID IN (" + matches + ")";
    std::string text = KorvexTextSignature(kind);
    // TEAMS holds the own teams and every opponent. ROSTERS holds an own team's players only when
    // they have a SEASON row in these matches, plus each team's 'TM' row. When either query fails,
    // the file is abandoned with nothing written.
    if (!AppendQuerySection(
            text, "TEAMS",
            "SELECT * FROM TEAMS WHERE TMID IN (" + own + ") OR TMID IN (" + teams + ") ORDER BY TMID") ||
        !AppendQuerySection(text, "ROSTERS",
                            "SELECT * FROM ROSTERS WHERE (TMID IN (" + own +
                                ") AND PLRID IN (SELECT PLRID FROM SEASON WHERE COMPID IN (" + matches +
                                "))) OR (TRIM(NUMBER) = 'TM' AND (TMID IN (" + own + ") OR TMID IN (" + teams +
                                "))) ORDER BY TMID, PLRID")) {
        m_OutputFile.Abandon();
        return 0;
    }
    m_OutputFile.WriteString(text);
    return 1;
}

// ---------------------------------------------------------------- season XML

int CKorvexImportExportFile::ExportKorvexTeamSeasonToDateFileXml(TTmID team, int quiet) {
    // The name is LOCATION, or NICKNAME when LOCATION is empty.
    std::string name, code;
    const int known = KorvexGuard([&] {
        CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(),
                            "SELECT LOCATION, NICKNAME, TEAMCODE FROM TEAMS WHERE TMID = ?");
        st.Bind(1, static_cast<int64_t>(team.GetValue()));
        if (!st.Step()) return 0;
        name = st.ColumnText(0).empty() ? st.ColumnText(1) : st.ColumnText(0);
        code = st.ColumnText(2);
        return 1;
    });
    if (!team.IsValid() || !known) {
        if (!quiet)
            ShowError(Format("The team %lu is not in the open season: its season statistics cannot be exported.",
                             team.GetValue()));
        return 0;
    }
    // Finished matches of this team, by DATE and then COMPID, as in the text export.
    m_CompIdArray.clear();
    m_TeamIdArray.assign(1, static_cast<uint32_t>(team.GetValue()));
    if (!KorvexGuard([&] {
            CKorvexStatement st(GKorvexSeasonDBClient::RequireDatabase(),
                                std::string("SELECT COMPID FROM COMPETITIONS WHERE ") + CKorvexDBCompRec::kFinishedSql +
                                    " AND (V_TMID = ? OR H_TMID = ?) ORDER BY DATE, COMPID");
            st.Bind(1, static_cast<int64_t>(team.GetValue()));
            st.Bind(2, static_cast<int64_t>(team.GetValue()));
            while (st.Step()) m_CompIdArray.push_back(static_cast<unsigned long>(st.ColumnInt(0)));
            return 1;
        }))
        return 0;
    // A new document replaces any earlier one. It holds a vbseason root with one team element
    // carrying id, name and code, plus empty totals, opponent and player children.
    m_pGameDocument.reset(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* root = xmlNewDocNode(m_pGameDocument.get(), nullptr, BAD_CAST "vbseason", nullptr);
    xmlDocSetRootElement(m_pGameDocument.get(), root);
    xmlNode* element = xmlNewChild(root, nullptr, BAD_CAST "team", nullptr);
    xmlNewProp(element, BAD_CAST "id", BAD_CAST std::to_string(team.GetValue()).c_str());
    xmlNewProp(element, BAD_CAST "name", BAD_CAST name.c_str());
    xmlNewProp(element, BAD_CAST "code", BAD_CAST code.c_str());
    for (const char* child : {"totals", "opponent", "player"}) xmlNewChild(element, nullptr, BAD_CAST child, nullptr);
    return 1;
}

// When any shown column's heading is not a valid XML name, 0 is returned before anything is
// written; the same goes for an invalid group name. The target is the first child element named
// group, created if it is missing, or the element itself when group is empty. Each column becomes
// an attribute. A second record for the same target overwrites the same attributes.
int CKorvexImportExportFile::AddRecordToXml(xmlNode* element, const CKorvexRecordSet& rs,
                                            const CKorvexPOColumnArray& columns, const std::string& group, int) {
    if (!element) return 0;
    for (int i = 0; i < columns.GetSize(); ++i)
        if (!columns.GetAt(i).IsInnerOnly() && xmlValidateNameValue(BAD_CAST columns.GetAt(i).heading.c_str()) == 0)
            return 0;
    xmlNode* target = element;
    if (!group.empty()) {
        if (xmlValidateNameValue(BAD_CAST group.c_str()) == 0) return 0;
        target = nullptr;
        for (xmlNode* c = element->children; c && !target; c = c->next)
            if (c->type == XML_ELEMENT_NODE && group == reinterpret_cast<const char*>(c->name)) target = c;
        if (!target) target = xmlNewChild(element, nullptr, BAD_CAST group.c_str(), nullptr);
        if (!target) return 0;
    }
    for (int i = 0; i < columns.GetSize(); ++i) {
        const SKorvexPOColumn& c = columns.GetAt(i);
        if (c.IsInnerOnly()) continue;
        std::string value;
        // A null value is empty for eSQLFirst. Otherwise it is zero with the column's decimals, so
        // 3 decimals give "0.000" and no decimals give "0".
        if (rs.GetFieldValue(c.field).IsNull())
            value = c.aggregate == eSQLFirst ? std::string()
                    : c.decimals > 0         ? Format("%.*f", c.decimals, 0.0)
                                             : std::string("0");
        else
            value = rs.GetFieldValueAsString(c.field, c.decimals);
        xmlSetProp(target, BAD_CAST c.heading.c_str(), BAD_CAST value.c_str());
    }
    return 1;
}

// The document is written out indented in UTF-8. The bytes are copied and the libxml2 buffer is
// freed before the file is written, and WriteWholeFile's result is returned.
int CKorvexImportExportFile::SaveXmlToFile(const std::string& path) {
    if (!m_pGameDocument) {
        ReportExportFailure(path, "there is no document to write");
        return 0;
    }
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_pGameDocument.get(), &bytes, &size, "UTF-8", 1);
    if (!bytes) {
        ReportExportFailure(path, "the document could not be written out");
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    xmlFree(bytes);
    return WriteWholeFile(path, text);
}
