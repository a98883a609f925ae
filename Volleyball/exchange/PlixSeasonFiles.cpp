// Season files of the driver: the per-match sums query, the MaxPreps text
// file and the season-to-date files.

#include <cmath>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexCompetitionText.h"
#include "Korvex/core/exchange/KorvexDBImportExportRecordset.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/report/KorvexConference.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/stats/PlixConstants.h"

namespace {

// The SEASON counters a season-to-date file carries (the pass-rating
// columns stay at home).
const char* const kSeasonSumColumns[] = {"PLAYED",  "STARTED", "INGAME", "K",        "E",        "OA",
                                         "OASSIST", "EASSIST", "ASSIST", "SA",       "SE",       "SO",
                                         "REC",     "RE",      "DIG",    "BS",       "BA",       "BE",
                                         "OBLOCKS", "OBLOCKA", "BHE",    "USERDEF1", "USERDEF2", "USERDEF3"};

// A list of ids for an IN criterion; "0" (nobody) when it is empty.
std::string IdList(const std::vector<unsigned long>& ids) {
    return ids.empty() ? std::string("0") : BuildCompIdArrayString(ids, ",");
}

// A jersey number as one field of a "|" line: the separator and line
// breaks would split the line, so they go, and blanks at both ends too.
std::string MaxPrepsJersey(const std::string& number) {
    // Example: " 12|\n" becomes "12". Trimming after the removal also drops blanks that sat next
    // to a removed character.
    std::string kept;
    for (char c : number)
        if (c != '|' && c != '\r' && c != '\n') kept += c;
    return Trim(kept);
}

}  // namespace

// With ownSide 1, rows are grouped per player and per match. With ownSide 0, they are grouped per
// match only, with the first PLRID, giving one opponents' row per match. PERIODNUM is the constant
// 1 in either case. Returns 0 if a field or table cannot be added; the query is built but not
// opened.
int CPlixImportExportFile::BuildSeasonSumsSection(CKorvexRecordSet& query, TTmID team, int ownSide, TCompID match) {
    int ok = query.AddField(TCompID::GetDBField(), eSQLNone);
    ok &= query.AddField("PERIODNUM", eSQLConstant, "1");
    ok &= query.AddField(std::string("SEASON") + "." + "PLRID", ownSide ? eSQLNone : eSQLFirst);
    for (const char* column : kSeasonSumColumns) ok &= query.AddField(column, eSQLSum);

    const std::string seasonDb = GKorvexNameGenerator::GetSeasonDBPath(GKorvexSeasonDBClient::GetOpenSeasonName());
    ok &= query.AddTable(seasonDb, "ROSTERS");
    ok &= query.AddTable(seasonDb, "SEASON", "PLRID", "ROSTERS", "PLRID");
    if (!ok) return 0;

    std::vector<unsigned long> teams;
    // A valid team is used alone. An invalid team uses the conference's teams when a conference id
    // is set.
    if (team.IsValid()) {
        teams.push_back(team.GetValue());
    } else if (m_dwConferenceId != 0) {
        CKorvexConference conference(0, std::string());
        conference.Set(m_dwConferenceId, GKorvexSeasonDBClient::GetOpenSeasonName());
        conference.GetTeamIdArray(teams);
    } else {
        teams.push_back(team.GetValue());
    }
    // ownSide picks IN or NOT IN, so the opponents' section takes every roster row outside the
    // chosen teams.
    query.AddWhereCriteria(
        Format(ownSide ? "%s.%s IN (%s)" : "%s.%s NOT IN (%s)", "ROSTERS", "TMID", IdList(teams).c_str()));
    // A valid match restricts the rows to that match; otherwise every match in m_CompIdArray is
    // used.
    const std::string matches = match.IsValid() ? std::to_string(match.GetValue()) : IdList(m_CompIdArray);
    query.AddWhereCriteria(Format("%s IN (%s)", TCompID::GetDBField(), matches.c_str()));
    if (ownSide) query.AddGroupByField("PLRID", "SEASON");
    query.AddGroupByField(TCompID::GetDBField(), "SEASON");
    return 1;
}

// ---------------------------------------------------------------- season to date

int CPlixImportExportFile::ExportTeamSeasonToDate(const std::string& path, TTmID team, int asXml, int quiet) {
    // Only asXml == 1 takes the XML path; any other value writes the text file. The text path then
    // has FinishSeasonToDate append its sections.
    if (asXml == 1) return ExportTeamSeasonToDateXml(path, team, quiet);
    if (!ExportKorvexTeamSeasonToDateFile(path, team)) return 0;
    if (!FinishSeasonToDate(team)) return 0;
    // The user is asked only when quiet is 0, with No as the default. If the file cannot be
    // opened, its path is shown instead.
    if (!quiet &&
        GetUIService().MessageBox("Successfully exported file!!!\n\nWould you like to view the file?", "",
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES &&
        !GetUIService().OpenWithDesktop(path))
        GetUIService().MessageBox("No program could be started to show the file. It is \"" + path + "\".", "",
                                  MB_OK | MB_ICONINFORMATION);
    return 1;
}

int CPlixImportExportFile::ExportConfSeasonToDate(const std::string& path, uint32_t conferenceId, int asXml) {
    // Conference XML is not produced; it returns 0 without a message.
    if (asXml == 1) return 0;
    if (!ExportKorvexConfSeasonToDateFile(path, conferenceId)) return 0;
    // An invalid team makes the sums sections fall back to the conference's teams.
    if (!FinishSeasonToDate(TTmID())) return 0;
    GetUIService().MessageBox("Successfully exported file!!!", "", MB_OK);
    return 1;
}

int CPlixImportExportFile::FinishSeasonToDate(TTmID team) {
    const std::string matches = IdList(m_CompIdArray);
    // Each table's rows are limited to the exported matches. Any failure abandons the output file
    // and returns 0.
    for (const char* table : {"COMPETITIONS", "PERIODS", "PERIODTOTALS"}) {
        std::string text;
        if (!AppendQuerySection(text, table,
                                Format("SELECT * FROM %s WHERE [%s] IN (%s)", table, "COMPID", matches.c_str()))) {
            m_OutputFile.Abandon();
            return 0;
        }
        m_OutputFile.WriteString(text);
    }
    // The team's own SEASON section is written first, then the opponents' section.
    for (int ownSide : {1, 0}) {
        CKorvexRecordSet query(GKorvexSeasonDBClient::GetOpenSeasonName(),
                               GKorvexNameGenerator::GetCommonKorvexAppPath());
        if (!BuildSeasonSumsSection(query, team, ownSide, TCompID()) || !query.OpenBuildString()) {
            m_OutputFile.Abandon();
            return 0;
        }
        m_OutputFile.WriteString(BuildExportTableHeader(query, ownSide ? "SEASON" : kKorvexOpponentsSeason) +
                                 BuildExportRecordsetData(query));
    }
    // The result of closing the output file decides the return value.
    return CloseOutputFile();
}

// ---------------------------------------------------------------- MaxPreps

int CPlixImportExportFile::ExportMaxPrepsCompetitionFile(const std::string& path, TCompID match, TTmID team) {
    if (!CKorvexImportExportFile::ExportMaxPrepsCompetitionFile(path, match, team)) return 0;
    std::string heading = "Jersey";
    // The name list ends at an entry whose first character is NUL. Each name is preceded by "|",
    // after "Jersey".
    for (const char* const* name = MaxPrepsExportNames; **name; ++name) heading += std::string("|") + *name;
    m_OutputFile.WriteString(heading + "\n");

    CKorvexDBImportExportRecordset players;
    // Distinct players with SEASON rows in this match who are on the team's roster.
    if (!players.Open(Format("SELECT DISTINCT %s FROM %s WHERE [%s] = %s AND %s IN (SELECT %s FROM %s WHERE %s = %lu)",
                             "PLRID", "SEASON", TCompID::GetDBField(), std::to_string(match.GetValue()).c_str(),
                             "PLRID", "PLRID", "ROSTERS", "TMID", team.GetValue()))) {
        m_OutputFile.Abandon();
        return 0;
    }
    for (; !players.IsEOF(); players.MoveNext()) {
        const double id = std::trunc(players.GetFieldValue("PLRID").AsDouble());
        // Truncated ids outside 1 to 4294967295 cannot become an unsigned 32-bit id and are
        // skipped. The team's own player row is skipped as well.
        if (!(id >= 1 && id <= 4294967295.0)) continue;
        const TPlrID player(static_cast<unsigned long>(id));
        if (player.IsTeamPlayer()) continue;
        const std::string values = BuildMaxPrepsPlayerValues(player, match);
        // An empty result means the player's query failed, so the whole file is abandoned.
        if (values.empty()) {
            m_OutputFile.Abandon();
            return 0;
        }
        m_OutputFile.WriteString(MaxPrepsJersey(player.GetJerseyNumber()) + values + "\n");
    }
    return CloseOutputFile();
}

std::string CPlixImportExportFile::BuildMaxPrepsPlayerValues(TPlrID player, TCompID match) {
    CKorvexRecordSet query(GKorvexSeasonDBClient::GetOpenSeasonName(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    // Reuses the team's ownSide sums for this one match. It then adds the three totals in the same
    // outer row and narrows the rows to this player, so row 0 holds the player's line.
    if (!BuildSeasonSumsSection(query, player.GetTeam(), 1, match)) return std::string();
    if (!query.AddField("TotServes", eSQLNone, "SUM(SO) + SUM(SE) + SUM(SA)") ||
        !query.AddField("TotAttacks", eSQLNone, "SUM(OA) + SUM(K) + SUM(E)") ||
        !query.AddField("TotAssAtt", eSQLNone, "SUM(OASSIST) + SUM(EASSIST) + SUM(ASSIST)"))
        return std::string();
    query.AddWhereCriteria(Format("%s.%s = %lu", "ROSTERS", "PLRID", player.GetValue()));
    if (!query.OpenBuildString()) return std::string();
    std::string values;
    // Sixteen values, each prefixed with "|", in this fixed order after the jersey field.
    for (const char* column : {"PLAYED", "TotServes", "SA", "SE", "TotAttacks", "K", "E", "REC", "RE", "BS", "BA", "BE",
                               "TotAssAtt", "ASSIST", "EASSIST", "DIG"})
        values += "|" + query.GetFieldValueAsString(column, 0, kKorvexNoDateFormat);
    return values;
}
