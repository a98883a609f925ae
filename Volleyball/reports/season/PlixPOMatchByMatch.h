#pragma once
// The match-by-match reports: one row per selected match the report team
// played, with the team's (400), its opponents' (401), each of its players'
// (402, a block per player) or one player's (403) statistics in that match,
// then the totals and the averages per set (or game). The team and opponent
// reports count each match's sets from its game scores ("set-count mode");
// the player reports take the sets the player played ("played mode").
// Report 404, the comparison of the team with its opponents, takes the
// headings and the set counting from here (PlixPOMbmTeamComp.h).
//
// Only the selected matches the report team played are listed: the
// opponents of 401 are the players who faced the team, never the players of
// a match between two other teams.

#include <functional>
#include <string>

#include "Korvex/core/records/KorvexDBRecord.h"
#include "Volleyball/reports/PlixPrintOut.h"

class CKorvexRecordSet;

class CPlixPOMatchByMatch : public CPlixPrintOut {
public:
    explicit CPlixPOMatchByMatch(int reportId);
    ~CPlixPOMatchByMatch() override;

    // The text of the first heading cell over a player's table: " ".
    virtual std::string GetPlayerNote(CKorvexDBPlayerRec player);

protected:
    // A one-cell table holding the text (HTML) in bold.
    void PrintTitleTable(const std::string& html);
    // The two heading rows and the rule of the 17 columns: "Date",
    // "Opponent", sets, ... or, with scoreVariant, "Opponent", "Score",
    // sets, ...
    void PrintHeadings(int scoreVariant, const CKorvexDBPlayerRec& player);
    // The per-match query of the team's players (ownSide 1), of the players
    // who faced it (0), or of one player (a valid player), over the selected
    // matches the team played, a row per match in date order.
    void BuildQuery(CKorvexRecordSet& set, TTmID team, int ownSide, TPlrID player);
    // Opens the query and writes its rows, the totals, the averages and, in
    // set-count mode, the team's record block.
    void PrintBody(CKorvexRecordSet& set, int setCount, TTmID team);
    // The same from the open query's current row while take holds (one
    // player's rows of a query over the whole team).
    void PrintRows(CKorvexRecordSet& set, int setCount, TTmID team,
                   const std::function<bool(const CKorvexRecordSet&)>& take);
    // The set cells of the match in m_compRec: sets won and lost by the team
    // ("3-1", comparison only) and the sets decided, counted into the
    // running totals. A game counts when both teams have its score and one
    // is higher.
    void PrintSetsCells(std::string& scratch, TTmID team);
    // The same cells appended to out, for the match given (none counts no set).
    void AppendSetsCells(std::string& out, TTmID team, const CPlixSelectedMatches::SMatch* match);

    // A value cell and a bold cell, as every table here writes them
    // ("LEFT" or "CENTER" value cells).
    void Value(const std::string& html, const char* align);
    void AppendValue(std::string& out, const std::string& html, const char* align);
    void Bold(const std::string& html, const char* align, int span);
    // The rule across the 17 columns.
    void Rule();
    // The block total is a team's (solo blocks plus half the assists, one
    // decimal) in 400, 401 and 404, a player's (solo plus assists) otherwise.
    bool TeamBlocks() const;

    // BuildQuery reads all the team's players listed in the player report
    // (active, not the team player): a row per player and match, by jersey
    // number, player, then date.
    bool m_allPlayers = false;
    std::string m_leftValueStart, m_centerValueStart;
    std::string m_headings[2], m_headingsNote[2];  // made once per variant (and note)

    // Running totals of every match written by this report (never reset).
    double TotalSets = 0;
    int IsComparison = 0;
    double SetsWon = 0;
    double SetsLost = 0;
};

// 400: the report team's players.
class CPlixPOMbmTeam : public CPlixPOMatchByMatch {
public:
    explicit CPlixPOMbmTeam(int reportId) : CPlixPOMatchByMatch(reportId) {}
    ~CPlixPOMbmTeam() override;
    int ExportFile(int mode, TTmID team) override;
};

// 401: the players who faced the report team.
class CPlixPOMbmOpponents : public CPlixPOMatchByMatch {
public:
    explicit CPlixPOMbmOpponents(int reportId) : CPlixPOMatchByMatch(reportId) {}
    ~CPlixPOMbmOpponents() override;
    int ExportFile(int mode, TTmID team) override;
};

// 402: a block per player of the report team, in jersey-number order, all
// drawn from one query of the team's players.
class CPlixPOMbmPlayer : public CPlixPOMatchByMatch {
public:
    explicit CPlixPOMbmPlayer(int reportId) : CPlixPOMatchByMatch(reportId) {}
    ~CPlixPOMbmPlayer() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void PrintTable(TTmID team);
    // The player's block from the rows of the team's query.
    void PrintPlayerBlock(CKorvexDBPlayerRec player, TTmID team, CKorvexRecordSet& rows);
};

// 403: one player of the report team, the one chosen for the report (the
// report options' player, else the user's pick; none writes nothing).
class CPlixPOMbmIndividual : public CPlixPOMatchByMatch {
public:
    explicit CPlixPOMbmIndividual(int reportId) : CPlixPOMatchByMatch(reportId) {}
    ~CPlixPOMbmIndividual() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void PrintTable(TTmID team);
};
