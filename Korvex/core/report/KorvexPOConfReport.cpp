/*
 * Builds what a conference report queries by: the team and match criteria from the season's
 * conference, each sub-report's fields, the text of its minimums, and each team's games played.
 * LoadConferenceInfo sets the two criterion strings, so it must run before they are read.
 */
#include "Korvex/core/report/KorvexPOConfReport.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"

CKorvexPOConfReport::CKorvexPOConfReport(int reportId) : m_mainReport(reportId) {}

CKorvexPOConfReport::~CKorvexPOConfReport() = default;

// The base gives 0 for every sub-report, so minimums print with "Min".
int CKorvexPOConfReport::IsLowerBetter(int) { return 0; }

int CKorvexPOConfReport::LoadConferenceInfo(const std::string& season, std::string* reason) {
    const int loaded = m_conference.SetFromReportOptions(season, reason);
    // Only ids reach the criteria; an empty list reads "0" and selects nothing.
    const std::string teams = loaded ? m_conference.GetTeamIdArrayAsString() : std::string("0");
    // Teams 4 and 7, listed as "4,7", give " (TEAMS.TMID in (4,7)) ". A failed load gives "in
    // (0)".
    m_teamCriterion = Format(" (%s.%s in (%s)) ", "TEAMS", "TMID", teams.c_str());
    m_matchCriterion = " (" + GetSelectedMatchesCriterion("SEASON") + ") ";
    return loaded;
}

void CKorvexPOConfReport::FormatSQLBasic(int i, CKorvexRecordSet& set) {
    // The set is closed and reset, then gets every column (all 1). An index with no sub-report
    // leaves it empty.
    set.Close();
    set.ResetAll();
    if (const CKorvexPOColumnArray* columns = m_mainReport.GetPOColumnArray(i)) columns->FormatSQLBasic(set, 1);
}

int CKorvexPOConfReport::PrintSubReportMinimums(int i, std::string& text, int) {
    text.clear();
    const std::string average = m_mainReport.GetMinAvgValueAsString(i);
    const std::string percent = m_mainReport.IsPercentField(i) ? m_mainReport.GetMinPercentAsString(i) : std::string();
    if (average.empty() && percent.empty()) return 0;
    // The percent comes first: ".25" and "3" give "&nbsp;(Min .25 and 3)". With neither set, the
    // text stays empty and 0 is returned.
    std::string figures = percent;
    if (!average.empty()) figures += (figures.empty() ? "" : " and ") + average;
    text = "&nbsp;(" + std::string(IsLowerBetter(i) ? "Max " : "Min ") + figures + ")";
    return 1;
}

int CKorvexPOConfReport::GetTotalGamesRecordSet(const std::string& season) {
    // The map is cleared first, so a failed query leaves no counts from an earlier season.
    m_gamesPlayed.clear();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(season);
    CKorvexRecordSet rs(season, GKorvexNameGenerator::GetCommonKorvexAppPath());
    rs.AddField("PLAYED", eSQLSum);
    rs.AddField("ROSTERS.TMID", eSQLNone);
    rs.AddTable(db, "ROSTERS");
    rs.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    rs.AddWhereCriteria(GetSelectedMatchesCriterion("SEASON"), 1);
    // The team player's PLAYED holds the sets its team played.
    rs.AddWhereCriteria("ROSTERS.NUMBER = 'TM'", 1);
    rs.AddGroupByField("TMID", "ROSTERS");
    if (!rs.OpenBuildString()) return 0;
    // Each row is one team, its summed PLAYED stored under its TMID.
    for (; !rs.IsEOF(); rs.MoveNext())
        m_gamesPlayed[static_cast<unsigned long>(rs.GetFieldValueAsInt("TMID"))] =
            static_cast<int>(rs.GetFieldValueAsInt("PLAYED"));
    return 1;
}

int CKorvexPOConfReport::GetGamesPlayed(unsigned long teamId) const {
    const auto it = m_gamesPlayed.find(teamId);
    // A team without a row reads 0 games.
    return it == m_gamesPlayed.end() ? 0 : it->second;
}
