#pragma once
// The second base of the conference statistics reports (team, opponents,
// individual): their settings and sub-reports, the conference chosen for
// the reports and the criteria it gives their queries, the games each team
// played over the selected matches, and the state of the outer table, whose
// rows each hold one sub-report. A report derives from its print-out base
// first and from this one second. User-interface thread.

#include <map>
#include <string>

#include "Korvex/core/report/KorvexConference.h"
#include "Korvex/core/report/KorvexPOConfMainReport.h"

class CKorvexRecordSet;

class CKorvexPOConfReport {
public:
    explicit CKorvexPOConfReport(int reportId);
    virtual ~CKorvexPOConfReport();
    CKorvexPOConfReport(const CKorvexPOConfReport&) = delete;
    CKorvexPOConfReport& operator=(const CKorvexPOConfReport&) = delete;

    // ----- virtual operations, in slot order
    // Nonzero when a smaller value is the better one in sub-report i: its
    // minimums are then maximums.
    virtual int IsLowerBetter(int i);
    // The selected matches, comma-separated ("0" for none).
    virtual std::string GetCompIDString() const = 0;
    // The criterion "TABLE.COMPID in (them)", as the report writes it
    // (CKorvexPrint::GetSelectedMatchesCriterion).
    virtual std::string GetSelectedMatchesCriterion(const std::string& table) {
        return table + ".COMPID in (" + GetCompIDString() + ")";
    }

    CKorvexPOConfMainReport& GetMainReport() { return m_mainReport; }
    const CKorvexConference& GetConference() const { return m_conference; }

    // After the main report's LoadSettings: loads the conference chosen for
    // the reports in the season and fills the team criterion (on
    // TEAMS.TMID) and the match criterion (on SEASON.COMPID). 1; 0 with the
    // reason, in the user's words, when none is chosen or the season does not
    // have it (both criteria then select nothing).
    int LoadConferenceInfo(const std::string& season, std::string* reason);
    const std::string& GetTeamCriterion() const { return m_teamCriterion; }
    const std::string& GetMatchCriterion() const { return m_matchCriterion; }

    // The first step of sub-report i's query: the query emptied, then the
    // sub-report's columns as its fields.
    void FormatSQLBasic(int i, CKorvexRecordSet& set);
    // The minimums of sub-report i as a caption after its title
    // ("&nbsp;(Min .250 and 10)"; "Max" where lower is better): nonzero with
    // the caption (HTML) in text, 0 and an empty text when it has none.
    int PrintSubReportMinimums(int i, std::string& text, int reserved);

    // Loads the games (sets) each team played over the selected matches of
    // the season: its team player's PLAYED. 1 on success.
    int GetTotalGamesRecordSet(const std::string& season);
    // The games a team played as loaded; 0 for a team without any.
    int GetGamesPlayed(unsigned long teamId) const;

    // The state of the outer table: 1 while no row is open.
    int GetLayoutState() const { return m_layoutState; }
    void SetLayoutState(int state) { m_layoutState = state; }

protected:
    CKorvexPOConfMainReport m_mainReport;
    CKorvexConference m_conference;
    std::string m_teamCriterion;
    std::string m_matchCriterion;
    int m_layoutState = 1;
    std::map<unsigned long, int> m_gamesPlayed;
};
