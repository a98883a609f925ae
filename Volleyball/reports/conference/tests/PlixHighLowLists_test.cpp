#include "Volleyball/reports/conference/PlixHighLowLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Format.h"

namespace high_low_lists_test {

using SList = CPlixHighLowLists::SList;
using SKeptRow = CPlixHighLowLists::SKeptRow;

constexpr int kPoints = 0, kHitting = CPlixHighLowLists::kHitting, kBlocks = 7;

// A team's (or player's) match as the report's pass reads it: the list's
// figure (for the hitting percentage its kills, errors and attempts, the
// figure worked from them), the match and the team or player by its place
// in the names.
struct SRow {
    uint32_t who;
    int64_t match;
    double value, kills = 0, errors = 0, attempts = 0;
};

struct SCase {
    const char* what;
    int sub;
    bool low;
    int rows;  // rows to show
    double minAverage, minPercent;
    std::vector<SRow> read;
    // The rows shown, in order ("value@match/who"); none when the list
    // cannot be kept in memory and is left to its own query.
    bool kept;
    std::vector<std::string> shown;
};

SRow Hitting(uint32_t who, int64_t match, int kills, int errors, int attempts) {
    return {who, match, (kills - errors) * 1.0 / attempts, double(kills), double(errors), double(attempts)};
}

// The lists of a report with `c`'s list alone printed, read as the report
// reads them: one pass, then another for a list the first could not keep
// whole; rows equal in value (and attempts) by match, then team or player.
std::vector<std::string> Rank(const SCase& c, bool& kept) {
    CKorvexPOConfMainReport report(c.low ? 1006 : 1005);
    for (int i = 0; i < 8; ++i) report.AddSubReport(Format("Sub %d", i), i == kHitting ? 1 : 0, "");
    report.SetNumRecordsToShow(c.sub, c.rows);
    report.SetMinAvgValue(c.sub, c.minAverage);
    report.SetMinPercent(c.sub, c.minPercent);
    const CPlixHighLowLists ranking(report, c.low);
    std::vector<SList> lists(8);
    for (int i = 0; i < 8; ++i) CPlixHighLowLists::Open(lists[static_cast<size_t>(i)], i == c.sub);
    const size_t sub = static_cast<size_t>(c.sub);
    auto pass = [&](bool first) {
        CPlixHighLowLists::CPass p(ranking, lists, first);
        bool unfit = false;
        for (const SRow& r : c.read) {
            const double row[4] = {r.value, r.kills, r.errors, r.attempts};
            if (!p.Reads(sub)) break;
            if (p.Wants(sub, row) && !p.Keep(sub, row, r.match, r.who)) {
                unfit = true;
                break;
            }
        }
        return p.End(unfit);
    };
    SList& list = lists[sub];
    kept = pass(true) && (list.complete || (ranking.CollectFrom(lists, c.sub) && pass(false)));
    std::vector<std::string> out;
    if (!kept) return out;
    auto alike = [](const SKeptRow& a, const SKeptRow& b) {
        return a.match != b.match ? a.match < b.match : a.who < b.who;
    };
    for (uint32_t at : ranking.Shown(c.sub, list, alike))
        out.push_back(Format("%s@%u/%u", ranking.FormatValue(c.sub, CPlixHighLowLists::RowValue(list, at)).c_str(),
                             list.rows[at].match, list.rows[at].who));
    return out;
}

// `n` rows of 0 (a low list of aces or blocks): matches 1, 2, ... of ten
// players each.
std::vector<SRow> Zeros(size_t n) {
    std::vector<SRow> rows;
    for (size_t k = 0; k < n; ++k) rows.push_back({uint32_t(k % 10), int64_t(k / 10 + 1), 0});
    return rows;
}

// Each case worked by hand from the rules of the lists: a list shows as many
// rows as asked (the first at least) and every row that reads as the last of
// them; a match counts when it reaches the minimums (at least, in the low
// lists too; the hitting percentage's average on attempts); a row is kept in
// 12 bytes (a match of 32 bits, a figure a float holds exactly), within a
// budget over all lists, or the list goes to its query.
TEST(HighLowLists, RankAsWorkedByHand) {
    const size_t budget = CPlixHighLowLists::kPassRows;
    const SCase cases[] = {
        {"ties at the cut",
         kPoints,
         false,
         2,
         0,
         0,
         {{1, 1, 5}, {2, 1, 7}, {3, 2, 9}, {1, 2, 7}, {2, 3, 7}, {3, 3, 6.5}},
         true,
         {"9@2/3", "7@1/2", "7@2/1", "7@3/2"}},
        {"the low list: the smallest first",
         kPoints,
         true,
         2,
         0,
         0,
         {{1, 1, 5}, {2, 1, 7}, {3, 2, 9}, {1, 2, 6.5}},
         true,
         {"5@1/1", "6.5@2/1"}},
        {"rows asked for below 1 show the first and its ties",
         kBlocks,
         false,
         0,
         0,
         0,
         {{1, 1, 2.5}, {2, 1, 2.5}, {3, 2, 2}},
         true,
         {"2.5@1/1", "2.5@1/2"}},
        {"a minimum is reached at least, in a low list too",
         kPoints,
         true,
         2,
         4,
         0,
         {{1, 1, 2}, {2, 1, 9}, {3, 2, 4}, {1, 2, 5}, {2, 3, 3.5}},
         true,
         {"4@2/3", "5@2/1"}},
        {"percentages that read alike tie",
         kHitting,
         false,
         1,
         0,
         0,
         {Hitting(1, 1, 3, 0, 10), Hitting(2, 1, 333, 0, 1000), Hitting(3, 2, 2, 1, 3)},
         true,
         {".333@2/3", ".333@1/2"}},
        {"the same percentage: more attempts first",
         kHitting,
         false,
         2,
         0,
         0,
         {Hitting(1, 1, 1, 0, 4), Hitting(2, 1, 5, 0, 20), Hitting(3, 2, 2, 0, 10)},
         true,
         {".250@1/2", ".250@1/1"}},
        {"the hitting percentage's minimums: attempts and the percentage",
         kHitting,
         false,
         5,
         10,
         .2,
         {Hitting(1, 1, 5, 0, 20), Hitting(2, 1, 3, 0, 5), Hitting(3, 2, 2, 1, 10), Hitting(1, 2, 4, 0, 10)},
         true,
         {".400@2/1", ".250@1/1"}},
        {"a match beyond 32 bits goes to the query",
         kPoints,
         false,
         3,
         0,
         0,
         {{1, 1, 5}, {2, 5000000000, 7}},
         false,
         {}},
        {"a figure a float cannot hold goes to the query",
         kPoints,
         false,
         3,
         0,
         0,
         {{1, 1, 5}, {2, 2, 16777217}},
         false,
         {}},
        {"no row reaches the minimum", kPoints, false, 3, 100, 0, {{1, 1, 5}}, true, {}},
    };
    for (const SCase& c : cases) {
        bool kept = false;
        const auto shown = Rank(c, kept);
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }

    // The row budget: a low list of zeros all tied at the cut is kept in
    // memory up to the budget's rows (a hitting percentage's row counting
    // three), and goes to its query one row beyond.
    struct SBudget {
        int sub;
        size_t rows;
        bool kept;
    };
    const SBudget budgets[] = {{kBlocks, budget, true},
                               {kBlocks, budget + 1, false},
                               {kHitting, budget / 3, true},
                               {kHitting, budget / 3 + 1, false}};
    for (const SBudget& b : budgets) {
        SCase c{"zeros", b.sub, true, 1, 0, 0, Zeros(b.rows), b.kept, {}};
        if (b.sub == kHitting)
            for (SRow& r : c.read) r = Hitting(r.who, r.match, 0, 0, 4);
        bool kept = false;
        const auto shown = Rank(c, kept);
        EXPECT_EQ(kept, b.kept) << b.sub << " " << b.rows;
        EXPECT_EQ(shown.size(), b.kept ? b.rows : 0u) << b.sub << " " << b.rows;
        if (!shown.empty()) {
            EXPECT_EQ(shown.front(), b.sub == kHitting ? ".000@1/0" : "0@1/0");
            EXPECT_EQ(shown.back(),
                      Format("%s@%zu/%zu", b.sub == kHitting ? ".000" : "0", (b.rows - 1) / 10 + 1, (b.rows - 1) % 10));
        }
    }
}

}  // namespace high_low_lists_test
