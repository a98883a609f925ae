#pragma once
// The match highs: the best single matches over the selected matches in
// seven categories (attack percentage, kills, total attempts, assists,
// digs, aces, blocks), the middle four also for 3-, 4- and 5-set matches:
// nineteen lists of at most five rows. Report 500 lists the team's own
// match totals, 501 every player's matches in one list, 502 the matches of
// one player (the report options' player, else the user's pick).
//
// A row's statistics are summed over the games of its match; the kills
// minimum of the attack percentage (players only) is a minimum of the
// match's kills. The lists share one read of the rows (a player's match
// each, summed by match for the team) and the rows' matches: each list
// orders and filters them.

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Volleyball/reports/PlixPrintOut.h"

class CKorvexRecordSet;

class CPlixPOHigh : public CPlixPrintOut {
public:
    explicit CPlixPOHigh(int reportId);
    ~CPlixPOHigh() override;
    // The base export step only; each report writes its own page.
    int ExportFile(int mode, TTmID team) override;

    int IsPlayerMode() const { return PlayerMode; }
    int IsIndividualMode() const { return IndividualMode; }
    void SetPlayerMode(int on) { PlayerMode = on; }
    void SetIndividualMode(int on) { IndividualMode = on; }

protected:
    // A match of the rows: its columns, read once an export.
    struct SMatch {
        std::string date, opponent;
        bool dateNull = false;
        unsigned long homeTeam = 0;
        double periods = 0;
    };
    // A player of the rows: the names.
    struct SPlayer {
        std::string lastName, firstName;
    };
    // One row of the lists: a match of the team, or of one player.
    struct SRow {
        unsigned long compId = 0, plrId = 0;
        size_t match = 0, player = 0;  // in m_matches, m_players
        double k = 0, e = 0, oa = 0, attempts = 0, assists = 0, digs = 0, aces = 0, bs = 0, ba = 0, blocks = 0,
               periods = 0, pct = 0;
    };

    // The nineteen lists into the open table.
    void PrintCategories(TTmID team);
    void PrintAttackPercent(TTmID team);
    void PrintKills(TTmID team);
    void PrintTotalAttempts(TTmID team);
    void PrintAssists(TTmID team);
    void PrintDigs(TTmID team);
    void PrintAces(TTmID team);
    void PrintBlocks(TTmID team);
    void PrintKillsAllSetCounts(TTmID team);
    void PrintTotalAttemptsAllSetCounts(TTmID team);
    void PrintAssistsAllSetCounts(TTmID team);
    void PrintDigsAllSetCounts(TTmID team);

    // The common query of the lists: a row per player's match of the team
    // over the selected matches (the kept sums hold one a player's match).
    void BuildQuery(CKorvexRecordSet& set, TTmID team);
    // The row's label: the player's or team's name, " vs " or " at " the
    // opponent, and the match's date (HTML).
    std::string GetRowLabel(const SRow& row);

    // Each mode's body between the page head and foot.
    virtual void PrintBody(TTmID team) = 0;

    int PlayerMode = 0;
    int IndividualMode = 0;
    int SetCountFilter = 0;
    int RowLimit = 5;
    int MinimumKills = 5;

private:
    // The query's rows, read once per export.
    const std::vector<SRow>& QueryRows(TTmID team);
    // The matches of the criterion not read yet into m_matches, by id in
    // matchAt.
    void ReadMatches(TTmID team, const std::string& criterion, std::unordered_map<unsigned long, size_t>& matchAt);
    // One list: the heading row, at most RowLimit rows by the ordering
    // value (highest first) that pass the test, and the closing row.
    // setCounts: the rows are those of the set-count filter.
    void PrintList(TTmID team, const std::string& heading, int span, bool setCounts,
                   const std::function<double(const SRow&)>& order, const std::function<bool(const SRow&)>& shown,
                   const std::function<std::string(const SRow&)>& value);
    // "%.0fset" or "%.0fg" of the row's games when no set count is
    // filtered (in brackets with brackets), else empty.
    std::string Suffix(const SRow& row, bool brackets) const;
    std::string Caption() const;

    bool m_read = false;
    unsigned long m_team = 0;
    std::vector<SMatch> m_matches;
    std::vector<SPlayer> m_players;
    std::vector<SRow> m_rows;
    std::vector<std::string> m_labels;  // each row's label once made (by row)
    std::string m_teamShort;
    std::string m_rowStart, m_valueStart, m_labelStart, m_cellEnd, m_rowEnd;  // markup made once
    std::map<int, std::string> m_headingStart;                                // by span, once made
    std::string m_list;                                                       // the list being written
};

// 500: the team's match totals.
class CPlixPOHighTeam : public CPlixPOHigh {
public:
    explicit CPlixPOHighTeam(int reportId) : CPlixPOHigh(reportId) {}
    ~CPlixPOHighTeam() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void PrintBody(TTmID team) override;
};

// 501: the matches of every player of the team, named by the player.
class CPlixPOHighPlayer : public CPlixPOHigh {
public:
    explicit CPlixPOHighPlayer(int reportId) : CPlixPOHigh(reportId) {}
    ~CPlixPOHighPlayer() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void PrintBody(TTmID team) override;
};

// 502: the matches of the report's player.
class CPlixPOHighIndividual : public CPlixPOHigh {
public:
    explicit CPlixPOHighIndividual(int reportId) : CPlixPOHigh(reportId) {}
    ~CPlixPOHighIndividual() override;
    int ExportFile(int mode, TTmID team) override;

protected:
    void PrintBody(TTmID team) override;
};
