#pragma once
// The ranked lists of the conference high and low reports
// (PlixPOConfHighLow.h), one per sub-report: the count of each value that
// meets the sub-report's minimums, the cut its rows end at (the n-th best
// value, and every value that reads as it), and the rows a pass over the
// season keeps for it, 12 bytes each, within a budget over all the lists.
// A list whose rows do not fit (more than a pass keeps, or a match or a
// figure the 12 bytes cannot hold) is left to its own query: the report's
// reading of the season and its printing are the report's.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Korvex/core/report/KorvexPOConfMainReport.h"

class CPlixHighLowLists {
public:
    // The position of the hitting percentage, whose minimum average is on
    // attempts.
    static constexpr int kHitting = 2;
    // In the first pass a list drops the rows that can no longer show once it
    // holds twice kListRows (then twice what it kept). The rows kept over all
    // lists stay within kPassRows of 12 bytes (512 kB, the run's own sort
    // memory; a row of the hitting percentage counts three times, its value,
    // kills, errors and attempts beside it): a list that shows more than that
    // alone is sorted by SQLite.
    static constexpr size_t kListRows = 256;
    static constexpr size_t kPassRows = 512 * 1024 / 12;
    static size_t RowWeight(size_t list) { return list == static_cast<size_t>(kHitting) ? 3 : 1; }

    // A team's (or player's) match kept for a list: its value (a whole or
    // half number, held exactly), its match and the team or player by its
    // place in the export's names (12 bytes: the low lists of thousands of
    // zeros fit beside the other lists).
    struct SKeptRow {
        float value = 0;
        uint32_t match = 0, who = 0;
    };
    // The hitting percentage's value, kills, errors and attempts of a row
    // kept, beside it.
    struct SHitting {
        double value = 0;
        int32_t kills = 0, errors = 0, attempts = 0;
    };
    // One sub-report's share of a pass over the season: the count of each
    // value that meets the minimums, and the rows it may show.
    struct SList {
        bool active = false, complete = false, collect = false;
        std::map<double, long> counts;
        // The cut the list's rows were last pruned to (final once at least
        // as many rows as the list shows were counted: it then only moves to
        // better values), and whether a value shows by it, by value.
        bool finalCut = false;
        double cut = 0;
        std::string cutText;
        std::unordered_map<double, bool> shows;
        // The best value found not to show: no worse one shows either.
        bool hasBelow = false;
        double below = 0;
        std::vector<SKeptRow> rows;
        std::vector<SHitting> hitting;  // the hitting percentage's, row by row
        size_t pruneAt = 0;
    };

    // The lists of the report's sub-reports: their rows to show and which
    // are percentages from `report`; the smallest values first when `low`.
    CPlixHighLowLists(const CKorvexPOConfMainReport& report, bool low) : m_mainReport(report), m_low(low) {}

    bool IsLowReport() const { return m_low; }
    // A list the report prints (active) collects its rows from the first
    // pass on.
    static void Open(SList& list, bool active);
    // Marks list i and the next lists not complete to be collected by a
    // later pass, while their rows fit in one; false when list i alone shows
    // more rows than a pass keeps: it is left to its own query.
    bool CollectFrom(std::vector<SList>& lists, int i) const;

    // One pass over the season's rows: the first counts every active list's
    // values and keeps, while they stay few, the rows each may show; a later
    // one keeps every row that shows of the lists marked to collect. The
    // lists' minimums are applied here (at least, in the low lists too).
    class CPass {
    public:
        CPass(const CPlixHighLowLists& ranking, std::vector<SList>& lists, bool first);
        // Whether list i reads this pass's rows.
        bool Reads(size_t i) const;
        // Whether list i keeps a row of these figures (the value, then the
        // hitting percentage's kills, errors and attempts): it meets the
        // list's minimums and may show. The first pass counts it.
        bool Wants(size_t i, const double row[4]);
        // Keeps the row for list i, the match and the team or player by its
        // place in the names; false when the row does not fit 12 bytes (the
        // pass then keeps nothing).
        bool Keep(size_t i, const double row[4], int64_t match, uint32_t who);
        // Ends the pass; false when it failed (`failed`, or a row that did
        // not fit), the lists keeping none of the rows it read.
        bool End(bool failed);

    private:
        struct SMinimums {
            double average = 0, percent = 0;
            int averageOn = -1;  // 0 the value, 3 the attempts, -1 none
        };
        const CPlixHighLowLists& m_ranking;
        std::vector<SList>& m_lists;
        bool m_first;
        std::vector<SMinimums> m_minimums;
        size_t m_kept = 0;
    };

    bool Better(int i, double a, double b) const;
    std::string FormatValue(int i, double v) const;
    // The value of the last row a list must show (the n-th best), from its
    // counts; false for an empty list.
    bool CutValue(int i, const SList& list, double& cut) const;
    // Whether a row of that value shows, the list cut at `cut`.
    bool Shows(int i, double v, double cut, const std::string& cutText) const;
    long ShownCount(int i, const SList& list) const;
    void Prune(int i, SList& list) const;
    // The value of a list's row k.
    static double RowValue(const SList& list, size_t k) {
        return list.hitting.empty() ? list.rows[k].value : list.hitting[k].value;
    }
    // Sets the list's cut from its counts; false for an empty list.
    bool SetCut(int i, SList& list) const;
    // Whether a row of that value shows by the list's cut.
    bool ShowsByCut(int i, SList& list, double v) const;
    // The places of the rows a complete list shows, in order: by value, the
    // hitting percentage's attempts, then `alike` for rows equal in both;
    // its first rows, as many as it shows, and the rows tied with the last.
    std::vector<uint32_t> Shown(int i, SList& list,
                                const std::function<bool(const SKeptRow&, const SKeptRow&)>& alike) const;

private:
    const CKorvexPOConfMainReport& m_mainReport;
    bool m_low;
};
