#pragma once
// The base of every report of the program. On the core's report base it
// keeps what all volleyball reports share: the match record, the season
// selected for reports, the error prefix of its messages, its own catalogue
// and the season's rules. It answers the core's questions (title, generator
// tag, period caption) and carries the sections several reports print: sets
// played, set scores and the team record block.
//
// A report's export (its ExportFile override):
//   SetErrorPrefix("Unable To Create Box Score Report:");
//   return RunExport(mode, team, second, third, [&] { ...the body... });
// RunExport shows the wait cursor, runs the base export step, names the file
// by the catalogue (stem, third, "_" second), writes the page and commits
// it. Every failure leaves no file and one message (see CKorvexPrint).
//
// Text from the database is escaped where its cell is built: AddTextCell,
// HtmlEscape, CHTMLCell::FromText. User-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/report/KorvexPrint.h"
#include "Platform/KorvexIniFile.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixCompleteMatchScore.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixSelectedMatches.h"
#include "Volleyball/stats/PlixCompRec.h"

// True exactly when text is the one character c (case-sensitive).
bool IsSingleCharacter(const std::string& text, char c);

// A match's site as HTML: its arena, city and state, each escaped, those
// left empty left out with the separator that would have followed them
// (a match with no city prints "Arena, State", not "Arena, , State").
std::string PlixSiteHtml(const CPlixCompRec& match, const std::string& afterArena = ", ",
                         const std::string& afterCity = ", ");

class CPlixPrintOut : public CKorvexPrint {
public:
    // The program's version as its reports name it.
    static const char* const kVersion;
    static const char* const kDefaultErrorPrefix;  // "Unknown Report Type!"
    // Under a team's record when a match of it is still being played.
    static const char* const kInProgressNote;

    explicit CPlixPrintOut(int reportId);
    ~CPlixPrintOut() override;

    // " - Game(s) 2,4" for the saved game filter when the report honours it.
    std::string GetPeriodFilterCaption() override;
    // The base export step: the core's export step, then the selected season.
    // On failure one message: the prefix, "\nError Creating Report Generator!"
    // and the reason. 1 on success.
    int ExportFile(int mode, TTmID team) override;
    std::string GetReportTitle() override;
    std::string GetGeneratorString() override;
    // The prefix the report set; else "Unable To Create <its title> Report:"
    // from the catalogue, so that only an id the catalogue does not know is
    // "Unknown Report Type!".
    std::string GetErrorPrefix() const override;

    void SetErrorPrefix(const std::string& prefix) { m_errorPrefix = prefix; }
    const std::string& GetSelSeason() const { return m_selSeason; }
    // A caption as a bold label.
    std::string FormatLabel(const std::string& caption) const;
    // 1 when the season's reports say "Set", 0 for "Game".
    int GetShowSetsRule() const { return Rules().GetShowSetsRule(); }

    // The export flow of every report (see above). second: the team's or the
    // match's id for the file name, or -1; third: the game of a per-game
    // page, or -1.
    template <class Body>
    int RunExport(int mode, TTmID team, int second, int third, Body&& body);
    // The export flow of a one-player report: the base export step, then the
    // report's player (GetPlayerForReport: none ends the export with 0 and
    // no file), then as RunExport; the file is keyed by the player's id
    // when keyByPlayer, else by the team's.
    template <class Body>
    int RunPlayerExport(int mode, TTmID team, bool keyByPlayer, Body&& body);

    // ----- sets played and set scores
    // The sets the team played over the selected matches: its team player's
    // PLAYED, and the games begun of a match still in progress (whose
    // games the team player gets when it ends). 0 when it has none.
    int GetSetsPlayed(TTmID team);
    // The selected matches the team played in, counted the same way.
    int GetMatchesPlayed(TTmID team);
    // The same sets inside a query over SEASON rows of the team's matches,
    // grouped by match or not: its team player's PLAYED, and for each match
    // in progress that has rows in the group the games begun so far.
    // Without the matches in progress, whose sets a caller adds itself
    // (GetSetsInProgress) when a side may have no rows of them yet.
    std::string TeamSetsFormula(TTmID team, bool withMatchesInProgress = true);
    // The same when none of the team's matches is in progress, without
    // reading its matches.
    static std::string TeamPlayerSetsFormula();
    // The team's selected matches, and whether one of them is being played
    // (CKorvexDBCompRec::IsInProgress): the one answer to both for every
    // report. The list ("id,id,..." in id order, "0" for none) is for a
    // query's IN. The matches are read from their own rows alone, and with
    // their scores only when one is under way (its games begun count then)
    // or they could not be read (then taken as under way).
    struct STeamMatches {
        std::string list = "0";
        bool underWay = false;
    };
    STeamMatches TeamMatchList(TTmID team);
    // TeamSetsFormula(team) for a report that needs nothing else of the
    // team's matches: they are read with their scores only when one of them
    // is being played (the formula of finished matches needs none of them),
    // which TeamMatchList tells.
    std::string TeamSetsFormulaByStatus(TTmID team);
    // The sets begun of the team's selected matches in progress.
    int GetSetsInProgress(TTmID team);
    using CKorvexPrint::GetSetsPlayed;  // the value the report loaded
    // The set scores of a match from the team's side ("25-20, 22-25, 15-10");
    // a forfeit's scores are completed first.
    std::string GetSetScoresString(TTmID& team, TCompID& match);
    // The same for a match the report holds already (one of SelectedMatches()).
    static std::string GetSetScoresString(TTmID team, const CPlixSelectedMatches::SMatch& match);
    // "a1-b1, a2-b2": pairs up to the shorter list, 0-0 pairs left out.
    static std::string FormatSetScores(const TPlixGameScores& own, const TPlixGameScores& other);
    // The report's team's sets played, kept in the base for its totals rows.
    int LoadTeamSetsPlayed();

    // ----- the by-set tables: rows of a seven-column table the caller has
    // started (a label, sets 1 to 5, "Total"), over the selected matches
    // the team played; games outside 1 to 5 are not counted.
    // Match wins by the number of sets decided, the team's and its
    // opponents' (their totals kept in m_teamMatchWins, m_oppMatchWins).
    void PrintMatchWinsBySets(TTmID team);
    // Counts the match in m_compRec: the side that won more of its sets gets
    // a win under the number of sets decided (arrays of 6, index 0 to 5).
    void CountMatchWinsBySets(TTmID team, int teamWins[6], int oppWins[6]);
    // Sets won by set number, the team's and its opponents'.
    void PrintSetsWonBySet(TTmID team);
    void PrintPointsBySetHeading();
    // Points by set number, the team's and the other side's ("Opponents",
    // or the match's other team in a report of one match).
    void PrintPointsBySet(TTmID team, int withHeading);
    // One row: the team's abbreviation ("Opponents" for no team), the
    // points of sets 1 to 5 and their total.
    void PrintPointsBySetRow(const std::vector<int64_t>& points, TTmID team);

    // ----- the team record block: layout 1 (one line), 2 (two lines) or 4
    // (a row per figure), won-lost over the selected matches.
    void PrintTeamRecord(int layout, TTmID team);

    // The selected matches the team played, comma-separated ("0" for none).
    std::string GetTeamCompIDString(TTmID team);

    // The selected matches of this export, read once (see
    // PlixSelectedMatches.h): the first call of an export reads them.
    CPlixSelectedMatches& SelectedMatches();
    // A match as the selection read it, or, outside the selection, read
    // alone into alone; nullptr when it cannot be read.
    const CPlixSelectedMatches::SMatch* ReadMatch(TCompID match, CPlixSelectedMatches::SMatch& alone);

protected:
    CPlixCompRec m_compRec;  // the selected match; a work record of the sections
    std::string m_selSeason;
    std::string m_errorPrefix;
    CPlixPOReportFactory m_factory;
    int m_teamMatchWins = 0;
    int m_oppMatchWins = 0;

private:
    // The rules of the season the export reads, once it began; before, those
    // of the season open when the report was made, loaded when first asked
    // for (a report made to be run at once does not load them twice).
    const CPlixRules& Rules() const;
    mutable CPlixRules m_rules;
    mutable std::string m_rulesToLoad;  // the season whose rules are still to load
    mutable bool m_rulesLoaded = false;

    // The wait cursor for the length of an export.
    struct SWaitCursor {
        SWaitCursor() { GetUIService().SetWaitCursor(true); }
        ~SWaitCursor() { GetUIService().SetWaitCursor(false); }
        SWaitCursor(const SWaitCursor&) = delete;
        SWaitCursor& operator=(const SWaitCursor&) = delete;
    };

    // Opens the team player's PLAYED over the selected matches of the team
    // that are not in progress, summed per groupBy column (COMPID: a row per match;
    // PLRID: one row), for both set counts. False when no such match is
    // selected or the query fails.
    bool OpenTeamPlayerPlayed(CKorvexRecordSet& rs, TTmID team, const char* groupBy);

    CPlixSelectedMatches m_selected;
};

// Completes a forfeited match's game scores by its season's rules (the home
// side's list first): the match's record is read by the leading digits of
// the id text. The completion's result; 0 when the match has no record.
int AdjustForfeitScores(const std::string& compId, TPlixGameScores& home, TPlixGameScores& visitor);
// The same for a match record read already.
int AdjustForfeitScores(const CPlixCompRec& match, TPlixGameScores& home, TPlixGameScores& visitor);

template <class Body>
int CPlixPrintOut::RunExport(int mode, TTmID team, int second, int third, Body&& body) {
    SWaitCursor wait;
    // One export reads the report options and the season's rules as they
    // stand at its start: the file is looked at once, not at every read.
    CKorvexIniFile::CReadOnceScope settings;
    KeepCheckReads();
    if (!CPlixPrintOut::ExportFile(mode, team)) return 0;
    // Its reads share one read transaction with the checks, as a match
    // report's do: a short report's statements each took and gave back the
    // season's lock.
    const std::unique_ptr<CReadSnapshot> reads = TakeCheckReads();
    return WriteReport(m_factory.GetReportFileName(GetReportID(), second, third, std::string()),
                       std::forward<Body>(body));
}

template <class Body>
int CPlixPrintOut::RunPlayerExport(int mode, TTmID team, bool keyByPlayer, Body&& body) {
    SWaitCursor wait;
    CKorvexIniFile::CReadOnceScope settings;
    KeepCheckReads();
    if (!CPlixPrintOut::ExportFile(mode, team)) return 0;
    std::unique_ptr<CReadSnapshot> reads = TakeCheckReads();
    if (!FindReportPlayer()) {
        reads.reset();  // the pick of a player may wait on the user
        if (!GetPlayerForReport()) return 0;
        reads = std::make_unique<CReadSnapshot>();
    }
    const unsigned long key = keyByPlayer ? GetPlayer().GetValue() : team.GetValue();
    return WriteReport(m_factory.GetReportFileName(GetReportID(), static_cast<int>(key), -1, std::string()),
                       std::forward<Body>(body));
}
