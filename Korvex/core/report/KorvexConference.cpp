/*
 * Loads one conference of a season, with its name and member team ids, through two record-set
 * queries, then answers membership and id-list questions from that loaded list. Set clears the
 * object before reading, so a failed load leaves an empty conference with id 0.
 * SetFromReportOptions picks the id from the registry's report option and wraps Set with a reason
 * in the user's words.
 */
#include "Korvex/core/report/KorvexConference.h"

#include <algorithm>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"

CKorvexConference::CKorvexConference(unsigned long conferenceId, const std::string& season) {
    // An id of 0 leaves the object empty and reads nothing.
    if (conferenceId != 0) Set(conferenceId, season);
}

int CKorvexConference::Set(unsigned long conferenceId, const std::string& season) {
    // Cleared before any read, so a missing conference or a query that does not open leaves id 0,
    // no name and no teams.
    m_id = 0;
    m_name.clear();
    m_teams.clear();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(season);
    CKorvexRecordSet conf(season, GKorvexNameGenerator::GetCommonKorvexAppPath());
    conf.AddField("NAME", 0);
    conf.AddTable(db, "CONFERENCES");
    conf.AddWhereCriteria("CONFID", "=", static_cast<double>(conferenceId), 1, 0);
    // 0 both when the query cannot open and when no conference has the id.
    if (!conf.OpenBuildString() || conf.IsEOF()) return 0;
    m_id = conferenceId;
    m_name = conf.GetFieldValueAsString("NAME");
    CKorvexRecordSet teams(season, GKorvexNameGenerator::GetCommonKorvexAppPath());
    teams.AddField("TMID", 0);
    teams.AddTable(db, "CONFTEAMS");
    teams.AddWhereCriteria("CONFID", "=", static_cast<double>(conferenceId), 1, 0);
    teams.AddOrderByField("TMID", 1);
    // A teams query that does not open still returns 1: the conference exists, with no members.
    // The order by TMID keeps m_teams ascending.
    if (teams.OpenBuildString())
        for (; !teams.IsEOF(); teams.MoveNext())
            m_teams.push_back(static_cast<unsigned long>(teams.GetFieldValueAsInt("TMID")));
    return 1;
}

int CKorvexConference::SetFromReportOptions(const std::string& season, std::string* reason) {
    unsigned long id = 0;
    // An id of 0 from the registry counts as no choice, the same as a failed read.
    const bool chosen = CKvRegistry().PoGetSelConf(&id) && id != 0;
    std::string why;
    if (!chosen) {
        m_id = 0;
        m_name.clear();
        m_teams.clear();
        why = "No conference is chosen for the conference reports (report option \"Selected Conference\").";
    } else if (!Set(id, season)) {
        why = Format(
            "The report option \"Selected Conference\" names conference %lu, which the season \"%s\" does "
            "not have.",
            id, season.c_str());
    }
    // The reason is written even on success (as ""), so text the caller left there is replaced.
    if (reason) *reason = why;
    return why.empty() ? 1 : 0;
}

std::string CKorvexConference::GetTeamIdArrayAsString() const {
    // An empty list gives "0" instead of an empty string, so an in-list built from it stays well
    // formed.
    return m_teams.empty() ? std::string("0") : BuildCompIdArrayString(m_teams);
}

int CKorvexConference::IsConferenceTeam(unsigned long teamId) const {
    return std::find(m_teams.begin(), m_teams.end(), teamId) != m_teams.end() ? 1 : 0;
}
