#pragma once
// What the reports of one match share (box scores, short box, pass ratings,
// play by play): the match selected for the run (the open match when printed
// in game, else the report option "Selected Match") read into the report's
// match record, its two teams, the game filter of the reports that honour
// it, and the sets a team played in the games shown.
//
// A match report's export:
//   SetErrorPrefix("Unable To Create Pass Rating Report:");
//   return RunMatchExport(mode, team, [&] { ...the body... });
// which runs the base export step, reads the match (refused with one
// message when none is selected or its record cannot be read) and writes the
// page named by the catalogue after the match ("boxpassrate_57.html").

#include <string>

#include "Volleyball/reports/PlixPrintOut.h"

class CPlixPOMatchReport : public CPlixPrintOut {
public:
    explicit CPlixPOMatchReport(int reportId) : CPlixPrintOut(reportId) {}

    TTmID Home() const { return TTmID(m_compRec.H_TMID); }
    TTmID Visitor() const { return TTmID(m_compRec.V_TMID); }
    const CPlixCompRec& Match() const { return m_compRec; }
    // The games shown: "PERIODNUM in (1,3)", or empty for all of them (and
    // always for a report that does not honour the filter).
    const std::string& GetPeriodFilter() const { return m_periodFilter; }
    // The sets the team played in the games shown: its team player's PLAYED
    // in the match, or with a game filter the selected games in which any of
    // its players played.
    // inProgress (when given) tells whether the count is that of a match
    // still being played.
    int GetMatchSetsPlayed(TTmID team, bool* inProgress = nullptr);

    // A stored date as month/day/year without leading zeros ("9/5/2026");
    // empty when it cannot be read.
    static std::string ShortDate(const std::string& stored);
    // The length of a match from its stored start and end times, "h:mm";
    // a match past midnight counts the time after it, and hours above 12
    // lose 12 (a time of day). Empty when either time is missing.
    static std::string MatchLength(const std::string& start, const std::string& end);

protected:
    // After the base export step: the match's record and the game filter.
    // 1; 0 after one message (the prefix, "\nError Creating Report
    // Generator!" and why).
    int ReadSelectedMatch();

    template <class Body>
    int RunMatchExport(int mode, TTmID team, Body&& body);

    std::string m_periodFilter;
};

template <class Body>
int CPlixPOMatchReport::RunMatchExport(int mode, TTmID team, Body&& body) {
    struct SWait {
        SWait() { GetUIService().SetWaitCursor(true); }
        ~SWait() { GetUIService().SetWaitCursor(false); }
    } wait;
    // The options and the season's rules as they stand at the start: the
    // file is looked at once, not at every read.
    CKorvexIniFile::CReadOnceScope settings;
    if (!CPlixPrintOut::ExportFile(mode, team)) return 0;
    CReadSnapshot reads;
    if (!ReadSelectedMatch()) return 0;
    return WriteReport(
        m_factory.GetReportFileName(GetReportID(), static_cast<int>(m_compRec.GetAutoNumber()), -1, std::string()),
        std::forward<Body>(body));
}
