#include "Volleyball/reports/PlixPOMatchReport.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"

int CPlixPOMatchReport::ReadSelectedMatch() {
    auto refuse = [&](const std::string& why) {
        GetUIService().MessageBox(GetErrorPrefix() + "\nError Creating Report Generator!\n" + why, "",
                                  MB_OK | MB_ICONERROR);
        return 0;
    };
    if (!GetCompID().IsValid())
        return refuse("No match is selected for the report (report option \"Selected Match\").");
    m_compRec.SetAutoNumber(GetCompID().GetValue());
    if (!m_compRec.GetRecord())
        return refuse(Format("The match %lu cannot be read from the season \"%s\".", GetCompID().GetValue(),
                             m_selSeason.c_str()));
    // The report's matches are its match: sections that read the selected
    // matches (set scores, sets played) read this one alone.
    SetSelection(GetSelectedSeason(), GetCompID(), {GetCompID().GetValue()});
    m_periodFilter.clear();
    // Only numbers reach the query: the options give a checked filter or none.
    // The games are the in-game dialog's choice, held in the options only
    // while it prints: a print run prints its matches whole, whatever choice
    // a program stopped in the middle of printing (or another copy of it
    // printing now) left there.
    if (CanHandlePeriodSelectFilter() && !IsInRun()) {
        CKvRegistry().PoGetPeriodSelect(m_periodFilter);
        m_periodFilter = Trim(m_periodFilter);
    }
    return 1;
}

int CPlixPOMatchReport::GetMatchSetsPlayed(TTmID team, bool* inProgress) {
    if (inProgress) *inProgress = false;
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(m_selSeason);
    CKorvexRecordSet rs(m_selSeason, GKorvexNameGenerator::GetCommonKorvexAppPath());
    if (m_periodFilter.empty()) {
        // A match still being played has the games begun so far; its team
        // players are credited with its games when it ends.
        if (m_compRec.IsInProgress()) {
            CPlixSelectedMatches::SMatch match;
            if (CPlixSelectedMatches::ReadMatch(m_compRec.GetAutoNumber(), match) && match.InProgress()) {
                if (inProgress) *inProgress = true;
                return match.GamesPlayed();
            }
        }
        rs.AddField("PLAYED", eSQLSum);
        rs.AddTable(db, "SEASON");
        rs.AddWhereCriteria("COMPID", "=", static_cast<double>(m_compRec.GetAutoNumber()), 1, 0);
        rs.AddWhereCriteria("PLRID", "=", static_cast<double>(team.GetTeamPlayer().GetValue()), 1, 0);
        if (!rs.OpenBuildString() || rs.IsEOF()) return 0;
        return static_cast<int>(rs.GetFieldValueAsInt("PLAYED"));
    }
    rs.AddField("PERIODNUM", eSQLFirst);
    rs.AddTable(db, "SEASON");
    rs.AddTable(db, "ROSTERS", "PLRID", "SEASON", "PLRID");
    rs.AddWhereCriteria("COMPID", "=", static_cast<double>(m_compRec.GetAutoNumber()), 1, 0);
    rs.AddWhereCriteria("TMID", "=", static_cast<double>(team.GetValue()), 1, 0);
    rs.AddWhereCriteria("ROSTERS.NUMBER <> 'TM'", 1);
    rs.AddWhereCriteria("PLAYED", ">", 0, 1, 0);
    rs.AddWhereCriteria(m_periodFilter, 1);
    rs.AddGroupByField("PERIODNUM", "SEASON");
    if (!rs.OpenBuildString()) return 0;
    return static_cast<int>(rs.GetRecordCount());
}

std::string CPlixPOMatchReport::ShortDate(const std::string& stored) {
    const std::string ymd = KorvexFormatDate(stored, "%Y %m %d");
    int y = 0, m = 0, d = 0;
    if (ymd.size() != 10) return std::string();
    y = ParseLeadingInt(ymd.substr(0, 4));
    m = ParseLeadingInt(ymd.substr(5, 2));
    d = ParseLeadingInt(ymd.substr(8, 2));
    return Format("%d/%d/%d", m, d, y);
}

std::string CPlixPOMatchReport::MatchLength(const std::string& start, const std::string& end) {
    const std::string a = KorvexFormatDate(start, "%H %M"), b = KorvexFormatDate(end, "%H %M");
    if (a.size() != 5 || b.size() != 5) return std::string();
    auto minutes = [](const std::string& hm) {
        return ParseLeadingInt(hm.substr(0, 2)) * 60 + ParseLeadingInt(hm.substr(3, 2));
    };
    int length = minutes(b) - minutes(a);
    if (length < 0) length += 24 * 60;
    int hours = length / 60;
    if (hours > 12) hours -= 12;
    return Format("%d:%02d", hours, length % 60);
}
