#pragma once
// The play-by-play pages of the open match: one page per game with its
// heading, the starters, every event with the running score, the ties,
// lead gains and largest leads of the match so far and of the game, and
// links to every game's page. Report 200 "Play by Play" (CPlixPOPbp) shows
// a rally's last play and the starters by name; report 201 "Play by Play
// Full" (CPlixPOPbpFull) every play and the starters with their numbers.
//
// The pages read the match's document (the open match's, or one given),
// never the season's statistics. All pages of an export land together: a
// failure leaves none of the new ones, and a match without a game writes
// nothing and says so.

#include <string>

#include "Volleyball/model/GIPRec.h"
#include "Volleyball/reports/PlixPOMatchReport.h"

class CKorvexPbpDoc;
class CPlixEvent;
class CPlixGame;

class CPlixPOPbp : public CPlixPOMatchReport {
public:
    explicit CPlixPOPbp(int reportId);
    ~CPlixPOPbp() override;

    int ExportFile(int mode, TTmID team) override;
    // The document printed in place of the open match's (not owned).
    void SetDocument(const CKorvexPbpDoc* doc) { m_doc = doc; }

    // The cells of an event's plays: its last play (simple) or all of them.
    virtual void PrintEventRow(const CPlixEvent& event);

protected:
    void PrintSet(int game);
    void PrintSetHeading(int game);
    void PrintStarters(int game);
    void PrintTeamStarters(TTmID team, int game);
    void PrintEvents(int game);
    void AddPlayCells(const CPlixEvent& event);
    void AddScoreCells(const CPlixEvent& event);
    void PrintGameHeading(const CPlixEvent& first);
    // Counts ties, lead gains and largest leads with the score before an
    // event; a score the last tally saw already counts nothing again.
    void TallyScore(const GIPRec& score);
    void PrintSummary(const CPlixGame& game);
    void PrintSetLinks(int reportId);
    const CPlixGame* FindGame(int game);
    // A rule across the page.
    void PrintRule();

    const CKorvexPbpDoc* m_doc = nullptr;
    std::string m_setWord;
    int m_fullMode = 0;
    std::string m_visitorAbbr, m_homeAbbr;
    int m_prevHome = 0, m_prevVisitor = 0;
    int m_homeLeads = 0;
    int m_matchLargestHome = 0, m_matchLargestVisitor = 0;
    int m_matchHomeGains = 0, m_matchVisitorGains = 0, m_matchHomeTies = 0, m_matchVisitorTies = 0;
    int m_gameLargestHome = 0, m_gameLargestVisitor = 0;
    int m_gameHomeGains = 0, m_gameVisitorGains = 0, m_gameHomeTies = 0, m_gameVisitorTies = 0;
};

class CPlixPOPbpFull : public CPlixPOPbp {
public:
    explicit CPlixPOPbpFull(int reportId);
    ~CPlixPOPbpFull() override = default;

    void PrintEventRow(const CPlixEvent& event) override;
};
