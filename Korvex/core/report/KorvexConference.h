#pragma once
// One conference of a season: its member teams (CONFTEAMS). Built on the
// stack for one report; Set reads the season's database (the one bound for
// the run when it is the selected season).

#include <string>
#include <vector>

class CKorvexConference {
public:
    CKorvexConference(unsigned long conferenceId = 0, const std::string& season = "");

    // Loads the conference of the season. 1 when it exists.
    int Set(unsigned long conferenceId, const std::string& season);
    // Loads the conference chosen for conference reports (report option
    // "Selected Conference") of the season. 1 when one is chosen and the
    // season has it; 0 with the reason, in the user's words, otherwise.
    int SetFromReportOptions(const std::string& season, std::string* reason);
    unsigned long GetID() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    // The member teams, by team id.
    void GetTeamIdArray(std::vector<unsigned long>& teams) const { teams = m_teams; }
    // The same, comma-separated ("0" when there are none, so that an "in"
    // criterion selects nothing).
    std::string GetTeamIdArrayAsString() const;
    int IsConferenceTeam(unsigned long teamId) const;

private:
    unsigned long m_id = 0;
    std::string m_name;
    std::vector<unsigned long> m_teams;
};
