#include "Volleyball/reports/conference/PlixHighLowLists.h"

#include <algorithm>

#include "Korvex/core/report/KorvexReportText.h"
#include "Platform/Format.h"

namespace {

// A figure kept as a whole number, when it is one.
bool WholeNumber(double v, int32_t& out) {
    if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != static_cast<double>(static_cast<int32_t>(v))) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

void CPlixHighLowLists::Open(SList& list, bool active) {
    list.active = active;
    list.collect = list.active;
    list.pruneAt = 2 * kListRows;
}

bool CPlixHighLowLists::CollectFrom(std::vector<SList>& lists, int i) const {
    const int count = static_cast<int>(lists.size());
    SList& list = lists[static_cast<size_t>(i)];
    // This list and the next ones not complete, while their rows fit.
    size_t rows = 0;
    for (int j = i; j < count; ++j) {
        SList& other = lists[static_cast<size_t>(j)];
        other.collect = false;
        if (!other.active || other.complete) continue;
        const size_t shown = static_cast<size_t>(ShownCount(j, other)) * RowWeight(static_cast<size_t>(j));
        if (j == i && shown > kPassRows) break;
        if (rows + shown > kPassRows) break;
        rows += shown;
        other.collect = true;
    }
    return list.collect;
}

CPlixHighLowLists::CPass::CPass(const CPlixHighLowLists& ranking, std::vector<SList>& lists, bool first)
    : m_ranking(ranking), m_lists(lists), m_first(first), m_minimums(lists.size()) {
    const CKorvexPOConfMainReport& report = ranking.m_mainReport;
    for (size_t i = 0; i < lists.size(); ++i) {
        const int sub = static_cast<int>(i);
        SMinimums& r = m_minimums[i];
        if (!Reads(i)) continue;
        const bool percent = report.IsPercentField(sub) != 0;
        if (report.GetMinAvgValue(sub) > 0.0) {
            r.average = report.GetMinAvgValue(sub);
            r.averageOn = percent ? (sub == kHitting ? 3 : -1) : 0;
        }
        if (percent && report.GetMinPercent(sub) > 0.0) r.percent = report.GetMinPercent(sub);
        if (!first) ranking.SetCut(sub, lists[i]);
    }
}

bool CPlixHighLowLists::CPass::Reads(size_t i) const {
    const SList& list = m_lists[i];
    return list.active && (m_first || list.collect);
}

bool CPlixHighLowLists::CPass::Wants(size_t i, const double row[4]) {
    SList& list = m_lists[i];
    const SMinimums& r = m_minimums[i];
    if (r.averageOn >= 0 && !(row[r.averageOn] >= r.average)) return false;
    if (r.percent > 0 && !(row[0] >= r.percent)) return false;
    const int sub = static_cast<int>(i);
    if (m_first) {
        ++list.counts[row[0]];
        if (!list.collect) return false;
        // A row that does not show by the final cut never will.
        if (list.finalCut && !m_ranking.ShowsByCut(sub, list, row[0])) return false;
    } else if (!m_ranking.ShowsByCut(sub, list, row[0])) {
        return false;
    }
    return true;
}

// The first pass keeps each list's rows while they fit: a list drops the
// rows that can no longer show each time it has doubled, and when the lists
// together hold more than a later pass may, the lists holding most give up
// theirs.
bool CPlixHighLowLists::CPass::Keep(size_t i, const double row[4], int64_t match, uint32_t who) {
    SList& list = m_lists[i];
    std::vector<SList>& lists = m_lists;
    size_t& kept = m_kept;
    const bool first = m_first;
    const int sub = static_cast<int>(i);
    auto weighed = [](const SList& l, size_t j) { return l.rows.size() * RowWeight(j); };
    if (match < 0 || match > static_cast<int64_t>(UINT32_MAX)) return false;
    SKeptRow read;
    read.match = static_cast<uint32_t>(match);
    read.who = who;
    if (i == static_cast<size_t>(kHitting)) {
        SHitting h;
        h.value = row[0];
        if (!WholeNumber(row[1], h.kills) || !WholeNumber(row[2], h.errors) || !WholeNumber(row[3], h.attempts))
            return false;
        list.hitting.push_back(h);
        read.value = 0;
    } else {
        read.value = static_cast<float>(row[0]);
        if (!(static_cast<double>(read.value) == row[0])) return false;
    }
    list.rows.push_back(read);
    kept += RowWeight(i);
    if (!first) return true;
    if (list.rows.size() >= list.pruneAt) {
        kept -= weighed(list, i);
        m_ranking.Prune(sub, list);
        kept += weighed(list, i);
        list.pruneAt = std::max(2 * kListRows, 2 * list.rows.size());
    }
    if (kept > kPassRows) {
        // Every list drops what can no longer show, then the lists holding
        // most give up theirs, down to three quarters of the rows a pass
        // keeps.
        kept = 0;
        for (size_t j = 0; j < lists.size(); ++j) {
            m_ranking.Prune(static_cast<int>(j), lists[j]);
            kept += weighed(lists[j], j);
        }
        while (kept > kPassRows / 4 * 3) {
            size_t most = 0;
            for (size_t j = 1; j < lists.size(); ++j)
                if (weighed(lists[j], j) > weighed(lists[most], most)) most = j;
            kept -= weighed(lists[most], most);
            lists[most].collect = false;
            std::vector<SKeptRow>().swap(lists[most].rows);
            std::vector<SHitting>().swap(lists[most].hitting);
        }
    }
    return true;
}

bool CPlixHighLowLists::CPass::End(bool failed) {
    std::vector<SList>& lists = m_lists;
    const bool first = m_first;
    if (failed) {
        // No list keeps a part of its rows.
        for (SList& list : lists) {
            if (!list.collect) continue;
            std::vector<SKeptRow>().swap(list.rows);
            std::vector<SHitting>().swap(list.hitting);
        }
        return false;
    }
    for (SList& list : lists) {
        if (first && list.active && list.collect) list.complete = true;
        if (!first && list.collect) list.complete = true;
    }
    return true;
}

bool CPlixHighLowLists::Better(int, double a, double b) const { return IsLowReport() ? a < b : a > b; }

std::string CPlixHighLowLists::FormatValue(int i, double v) const {
    return m_mainReport.IsPercentField(i) ? KorvexFormatDecimals(v, 3, true) : FormatNumber(v);
}

// The list shows its first rows, as many as asked (the first at least),
// then every row that reads as the last of them: so, sorted by value, all
// rows better than the n-th best value and all that read as it.
bool CPlixHighLowLists::CutValue(int i, const SList& list, double& cut) const {
    if (list.counts.empty()) return false;
    const long shown = std::max(m_mainReport.GetNumRecordsToShow(i), 1);
    long seen = 0;
    auto walk = [&](auto begin, auto end) {
        for (auto it = begin; it != end; ++it) {
            cut = it->first;
            if ((seen += it->second) >= shown) break;
        }
    };
    if (IsLowReport())
        walk(list.counts.begin(), list.counts.end());
    else
        walk(list.counts.rbegin(), list.counts.rend());
    return true;
}

bool CPlixHighLowLists::Shows(int i, double v, double cut, const std::string& cutText) const {
    return v == cut || Better(i, v, cut) || FormatValue(i, v) == cutText;
}

long CPlixHighLowLists::ShownCount(int i, const SList& list) const {
    double cut = 0;
    if (!CutValue(i, list, cut)) return 0;
    const std::string cutText = FormatValue(i, cut);
    long n = 0;
    for (const auto& [value, count] : list.counts)
        if (Shows(i, value, cut, cutText)) n += count;
    return n;
}

// Drops the rows kept that can no longer show: the cut only moves to
// better values as rows come, and the values that read alike are a range.
void CPlixHighLowLists::Prune(int i, SList& list) const {
    list.finalCut = SetCut(i, list);
    if (list.counts.empty()) return;
    const bool hitting = !list.hitting.empty();
    size_t to = 0;
    for (size_t from = 0; from < list.rows.size(); ++from) {
        if (!ShowsByCut(i, list, RowValue(list, from))) continue;
        list.rows[to] = list.rows[from];
        if (hitting) list.hitting[to] = list.hitting[from];
        ++to;
    }
    list.rows.resize(to);
    if (hitting) list.hitting.resize(to);
}

bool CPlixHighLowLists::SetCut(int i, SList& list) const {
    list.shows.clear();
    list.hasBelow = false;
    list.cut = 0;
    list.cutText.clear();
    if (!CutValue(i, list, list.cut)) return false;
    list.cutText = FormatValue(i, list.cut);
    long counted = 0;
    for (const auto& entry : list.counts) counted += entry.second;
    return counted >= std::max(m_mainReport.GetNumRecordsToShow(i), 1);
}

bool CPlixHighLowLists::ShowsByCut(int i, SList& list, double v) const {
    if (v == list.cut || Better(i, v, list.cut)) return true;
    // The values that show are those better than a bound: those that read
    // as the cut are a range next to it.
    if (list.hasBelow && !Better(i, v, list.below)) return false;
    auto [it, added] = list.shows.try_emplace(v, true);
    if (added) it->second = Shows(i, v, list.cut, list.cutText);
    if (!it->second) {
        list.below = v;
        list.hasBelow = true;
    }
    return it->second;
}

// The rows in the order of the list's own query: by value, the hitting
// percentage's attempts, then as `alike` orders them.
std::vector<uint32_t> CPlixHighLowLists::Shown(
    int i, SList& list, const std::function<bool(const SKeptRow&, const SKeptRow&)>& alike) const {
    const bool low = IsLowReport();
    const bool hitting = i == kHitting;
    auto less = [&](const SKeptRow& a, const SKeptRow& b, double aValue, double bValue, int32_t aAttempts,
                    int32_t bAttempts) {
        if (aValue != bValue) return low ? aValue < bValue : aValue > bValue;
        if (aAttempts != bAttempts) return aAttempts > bAttempts;
        return alike(a, b);
    };
    // The hitting percentage's rows are put in order through their places,
    // its kills, errors and attempts staying beside them.
    std::vector<uint32_t> order;
    if (hitting) {
        order.resize(list.rows.size());
        for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<uint32_t>(k);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return less(list.rows[a], list.rows[b], list.hitting[a].value, list.hitting[b].value,
                        list.hitting[a].attempts, list.hitting[b].attempts);
        });
    } else {
        std::sort(list.rows.begin(), list.rows.end(),
                  [&](const SKeptRow& a, const SKeptRow& b) { return less(a, b, a.value, b.value, 0, 0); });
    }
    const int shown = m_mainReport.GetNumRecordsToShow(i);
    std::string previous;
    int counter = 1;
    std::vector<uint32_t> places;
    for (size_t k = 0; k < list.rows.size(); ++k, ++counter) {
        const size_t at = hitting ? order[k] : k;
        const std::string value = FormatValue(i, RowValue(list, at));
        const bool tied = counter == 1 || value == previous;
        if (counter > shown && !tied) break;
        previous = value;
        places.push_back(static_cast<uint32_t>(at));
    }
    return places;
}
