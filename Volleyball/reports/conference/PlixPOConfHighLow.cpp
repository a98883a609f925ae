#include "Volleyball/reports/conference/PlixPOConfHighLow.h"

#include <algorithm>
#include <unordered_set>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Ascii.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/stats/PlixConstants.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// The position of the hitting percentage, whose minimum average is on
// attempts.
constexpr int kHitting = CPlixHighLowLists::kHitting;

// The column of a field of the open query, -1 if it has none.
int ColumnOf(const CKorvexRecordSet& set, const std::string& field) {
    const std::string name = set.GetAggrName(field);
    for (int c = 0; c < set.GetColumnCount(); ++c)
        if (EqualsNoCase(set.GetColumnName(c), name)) return c;
    return -1;
}

}  // namespace

CPlixPOConfHighLow::CPlixPOConfHighLow(int reportId) : CPlixPOConfPrintOut(reportId), m_mainReport(reportId) {
    const char* const* keys = nullptr;
    const char* const* titles = nullptr;
    if (IsTeamReport()) {
        keys = ConfTeamHighLowCategoryKeys;
        titles = ConfTeamHighLowCategoryTitles;
    } else if (IsIndividualReport()) {
        keys = ConfIndividualHighLowCategoryKeys;
        titles = ConfIndividualHighLowCategoryTitles;
    }
    for (int i = 0; keys && keys[i][0]; ++i) m_mainReport.AddSubReport(keys[i], i == kHitting ? 1 : 0, titles[i]);
}

CPlixPOConfHighLow::~CPlixPOConfHighLow() = default;

int CPlixPOConfHighLow::ExportFile(int mode, TTmID) {
    return RunConferenceExport(
        mode,
        [&](std::string& reason) {
            m_mainReport.LoadSettings("");
            return LoadConference(reason);
        },
        [&] {
            StartTable("95%", 0, 0, 0, 0);
            PrintHeadings();
            PrintSubReports();
            EndTable();
            Write(Html().Break());
        });
}

int CPlixPOConfHighLow::LoadConference(std::string& reason) {
    if (!m_conference.SetFromReportOptions(GetSelSeason(), &reason)) return 0;
    m_teamIdList = m_conference.GetTeamIdArrayAsString();
    m_matchCriterion = " (" + GetSelectedMatchesCriterion("SEASON") + ") ";
    m_teamCriterion = Format(" (%s.%s in (%s)) ", "ROSTERS", "TMID", m_teamIdList.c_str());
    return 1;
}

void CPlixPOConfHighLow::PrintHeadings() {
    StartRow("LEFT", "", 0);
    AddTableHeading("Description", "LEFT", 1, 2);
    AddTableHeading("Number", "RIGHT", 1, 2);
    AddTableHeading("&nbsp;", "CENTER", 1, 2);
    AddTableHeading(std::string("G") + "&nbsp;", "LEFT", 1, 2);
    if (IsIndividualReport()) AddTableHeading("Player(s)", "LEFT", 1, 2);
    AddTableHeading("Team", "LEFT", 1, 2);
    AddTableHeading("vs Opponent", "LEFT", 1, 2);
    AddTableHeading("Date", "RIGHT", 1, 2);
    EndRow();
    AddHorizontalRule(IsIndividualReport() ? 8 : 7, 1, 1, 0);
}

void CPlixPOConfHighLow::PrintSubReports() {
    CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    m_matchIndex.clear();
    m_nameIndex.clear();
    m_matches.clear();
    m_names.clear();
    m_nameHtml.clear();
    m_nameNull.clear();
    m_ids.clear();
    m_teams.clear();
    m_namesLoaded = false;
    m_periods.clear();
    m_shortNames.clear();
    m_markup = SRowMarkup();
    // One pass over the season counts every list's values and keeps the few
    // rows of each that may show; a list with more rows to show (a low list
    // of many zeros) has them kept by a later pass, with the lists after it
    // that fit, or, when even alone it shows too many, sorted by SQLite.
    const int count = m_mainReport.GetNumSubReports();
    std::vector<SList> lists(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        CPlixHighLowLists::Open(lists[static_cast<size_t>(i)],
                                m_mainReport.GetIncludeInOverallReport(i) && !ValueKeys(i).empty());
    }
    const bool read = std::any_of(lists.begin(), lists.end(), [](const SList& l) { return l.active; }) &&
                      ReadPass(set, lists, true) && !HasFailed();
    for (int i = 0; i < count && !HasFailed(); ++i) {
        SList& list = lists[static_cast<size_t>(i)];
        if (!list.active) continue;
        if (!read) {
            PrintSubReport(i, set);
            continue;
        }
        if (!list.complete) {
            if (!m_lists.CollectFrom(lists, i) || !ReadPass(set, lists, false)) {
                PrintSubReport(i, set, &list);
                continue;
            }
        }
        if (!PrintKeptRows(i, list, set) && !HasFailed()) PrintSubReport(i, set, &list);
        std::vector<SKeptRow>().swap(list.rows);
        std::vector<SHitting>().swap(list.hitting);
    }
}

void CPlixPOConfHighLow::PrintSubReport(int i, CKorvexRecordSet& set, const SList* counted) {
    if (!m_mainReport.GetIncludeInOverallReport(i)) return;
    BuildQuery(i, set);
    // With the list's values counted, SQLite sorts only the rows that may
    // show: those up to the last value shown, with a margin far below the
    // step between two figures (rows past the last one shown are not read).
    double cut = 0;
    if (counted && m_valueColumn >= 0 && m_lists.CutValue(i, *counted, cut)) {
        const std::string cutText = m_lists.FormatValue(i, cut);
        double last = cut;
        for (const auto& [value, count] : counted->counts)
            if (m_lists.Shows(i, value, cut, cutText) && m_lists.Better(i, last, value)) last = value;
        const double margin = 1e-9;
        set.AddHavingCriteria(m_fieldNames[static_cast<size_t>(m_valueColumn)],
                              IsLowReport() ? " <= " : " >= ", IsLowReport() ? last + margin : last - margin, 1);
    }
    PrintRows(i, set);
}

void CPlixPOConfHighLow::AddValueField(CKorvexRecordSet& set, const std::string& key, int aggregate) {
    const std::string& formula = GetStatFormula(key);
    set.AddField(key, formula.empty() ? aggregate : eSQLNone, formula);
    m_fieldNames.push_back(key);
}

std::vector<std::string> CPlixPOConfHighLow::ValueKeys(int i) const {
    switch (i) {
        case 0:
            return {PlixStatKey::TotRallyPoints};
        case 1:
            return {"K"};
        case kHitting:
            return {PlixStatKey::AttacksPct, "K", "E", PlixStatKey::TotAttacks};
        case 3:
            return {PlixStatKey::TotAttacks};
        case 4:
            return {"ASSIST"};
        case 5:
            return {"DIG"};
        case 6:
            return {"SA"};
        case 7:
            // A team counts an assisted block half, a player whole.
            return {IsTeamReport() ? PlixStatKey::TotBlocksTeam : PlixStatKey::TotBlocksInd};
        default:
            return {};
    }
}

void CPlixPOConfHighLow::AddCommonParts(CKorvexRecordSet& set, bool shown) {
    m_fieldNames.clear();
    m_valueColumn = -1;
    set.Close();
    set.ResetAll();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    if (shown)
        for (const char* field : {"DATE", "V_TMID", "H_TMID"}) set.AddField(field, eSQLFirst);
    set.AddField("SEASON.COMPID", eSQLNone);
    if (IsIndividualReport() && shown)
        set.AddField(PlixStatKey::NameLastFirst, eSQLNone, GetStatFormula(PlixStatKey::NameLastFirst));
    set.AddTable(db, "ROSTERS");
    set.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    // The pass reads no match's own columns: the selected matches are all
    // in the season.
    if (shown) set.AddTableComp();
    // A player's match is one row of the kept sums (a player is on one
    // roster), so the pass, which sorts its rows itself, groups them in the
    // order it reads them (a team's players, each player's matches) and
    // SQLite sorts nothing; the lists' own queries keep their grouping,
    // whose order their sort keeps for rows alike.
    const bool readOrder = !shown && IsIndividualReport();
    if (!readOrder) set.AddGroupByField("COMPID", "SEASON");
    set.AddWhereCriteria(m_matchCriterion, 1);
    set.AddField("ROSTERS.TMID", eSQLNone);
    set.AddWhereCriteria(m_teamCriterion, 1);
    set.AddGroupByField("TMID", "ROSTERS");
    if (readOrder) {
        set.AddGroupByField("PLRID", "ROSTERS");
        set.AddGroupByField("COMPID", "SEASON");
    }
    if (IsIndividualReport()) {
        if (!readOrder) set.AddGroupByField("PLRID", "SEASON");
        // The team's own roster row carries team statistics, not a player's.
        set.AddWhereCriteria(std::string("NUMBER") + " <> '" + "TM" + "'", 1);
    } else {
        set.AddTable(db, "TEAMS", "TMID", "ROSTERS", "TMID");
        if (shown) set.AddField("TEAMSHORT", eSQLFirst);
    }
}

void CPlixPOConfHighLow::BuildQuery(int i, CKorvexRecordSet& set) {
    AddCommonParts(set, true);
    m_fieldNames.push_back(m_mainReport.GetSubReportDescription(i));
    const std::vector<std::string> keys = ValueKeys(i);
    if (keys.empty()) return;
    for (const std::string& key : keys) AddValueField(set, key, eSQLSum);
    m_valueColumn = 1;
    if (m_mainReport.GetMinAvgValue(i) > 0.0) AddMinAverageCriterion(i, set);
    if (m_mainReport.GetMinPercent(i) > 0.0) AddMinPercentCriterion(i, set);
    set.AddOrderByField(m_fieldNames[static_cast<size_t>(m_valueColumn)], IsLowReport() ? 1 : 0);
    if (i == kHitting) set.AddOrderByField(PlixStatKey::TotAttacks, 0);
    set.AddOrderByField(IsIndividualReport() ? PlixStatKey::NameLastFirst : "TEAMSHORT", 1);
}

// Every team's (or player's) match of the lists, once: the same groups and
// sums as each list's own query, with the minimums of each list applied
// here as its query's HAVING would. The pass reads no more than it must
// (the matches' and names' texts are looked up for the rows kept only):
// its grouping sorts every row of the season.
bool CPlixPOConfHighLow::ReadPass(CKorvexRecordSet& set, std::vector<SList>& lists, bool first) {
    // The rows kept name their team or player by its place in the names.
    if (!LoadNames(set)) return false;
    AddCommonParts(set, false);
    if (IsIndividualReport()) set.AddField("SEASON.PLRID", eSQLNone);
    std::vector<std::string> added;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (!lists[i].active || (!first && !lists[i].collect)) continue;
        for (const std::string& key : ValueKeys(static_cast<int>(i)))
            if (std::find(added.begin(), added.end(), key) == added.end()) {
                AddValueField(set, key, eSQLSum);
                added.push_back(key);
            }
    }
    if (!set.OpenBuildString(EKorvexRead::ForwardOnly)) return false;

    struct SReader {
        int values[4] = {-1, -1, -1, -1};
    };
    std::vector<SReader> readers(lists.size());
    auto column = [&](const std::string& field) { return ColumnOf(set, field); };
    const int matchColumn = column("SEASON.COMPID"), teamColumn = column("ROSTERS.TMID");
    const int playerColumn = IsIndividualReport() ? column("SEASON.PLRID") : -2;
    if (matchColumn < 0 || teamColumn < 0 || playerColumn == -1) return false;
    CPlixHighLowLists::CPass pass(m_lists, lists, first);
    for (size_t i = 0; i < lists.size(); ++i) {
        const int sub = static_cast<int>(i);
        SReader& r = readers[i];
        if (!pass.Reads(i)) continue;
        const std::vector<std::string> keys = ValueKeys(sub);
        for (size_t k = 0; k < keys.size(); ++k)
            if ((r.values[k] = column(keys[k])) < 0) return false;
    }

    bool unfit = false;
    for (; !set.IsEOF() && !unfit; set.MoveNext()) {
        double row[4] = {0, 0, 0, 0};
        int64_t match = 0;
        uint32_t who = 0;
        bool ids = false;
        for (size_t i = 0; i < lists.size() && !unfit; ++i) {
            const SReader& r = readers[i];
            if (!pass.Reads(i)) continue;
            for (int k = 0; k < 4; ++k) row[k] = r.values[k] < 0 ? 0 : set.GetColumnValue(r.values[k]).AsDouble();
            if (!pass.Wants(i, row)) continue;
            if (!ids) {
                ids = true;
                // A match or a name the kept rows cannot hold leaves the
                // lists to their own queries.
                match = set.GetColumnValue(matchColumn).AsInt64();
                const int64_t team = set.GetColumnValue(teamColumn).AsInt64();
                const auto found =
                    m_nameIndex.find(playerColumn >= 0 ? set.GetColumnValue(playerColumn).AsInt64() : team);
                if (found == m_nameIndex.end() || m_teams[found->second] != team) {
                    unfit = true;
                    break;
                }
                who = found->second;
            }
            if (!pass.Keep(i, row, match, who)) unfit = true;
        }
    }
    return pass.End(unfit || HasFailed());
}

// The names the lists sort by, by player (or team): the same expression as
// the lists' own queries, NULL kept apart from "".
bool CPlixPOConfHighLow::LoadNames(CKorvexRecordSet& set) {
    if (m_namesLoaded) return true;
    set.Close();
    set.ResetAll();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "ROSTERS");
    if (IsIndividualReport()) {
        set.AddField("ROSTERS.PLRID", eSQLNone);
        set.AddField(PlixStatKey::NameLastFirst, eSQLNone, GetStatFormula(PlixStatKey::NameLastFirst));
        set.AddField("ROSTERS.TMID", eSQLFirst);
        set.AddGroupByField("PLRID", "ROSTERS");
    } else {
        set.AddTable(db, "TEAMS", "TMID", "ROSTERS", "TMID");
        set.AddField("ROSTERS.TMID", eSQLNone);
        set.AddField("TEAMSHORT", eSQLFirst);
        set.AddGroupByField("TMID", "ROSTERS");
    }
    set.AddWhereCriteria(m_teamCriterion, 1);
    if (!set.OpenBuildString(EKorvexRead::ForwardOnly)) return false;
    const int key = ColumnOf(set, IsIndividualReport() ? "ROSTERS.PLRID" : "ROSTERS.TMID");
    const int name = ColumnOf(set, IsIndividualReport() ? PlixStatKey::NameLastFirst : "TEAMSHORT");
    const int team = IsIndividualReport() ? ColumnOf(set, "ROSTERS.TMID") : key;
    if (key < 0 || name < 0 || team < 0) return false;
    for (; !set.IsEOF(); set.MoveNext()) {
        const CKorvexVariant& v = set.GetColumnValue(name);
        m_nameIndex.emplace(set.GetColumnValue(key).AsInt64(), static_cast<uint32_t>(m_names.size()));
        m_ids.push_back(set.GetColumnValue(key).AsInt64());
        m_teams.push_back(set.GetColumnValue(team).AsInt64());
        m_nameNull.push_back(v.IsNull());
        m_names.push_back(v.IsNull() ? std::string() : v.AsString());
        m_nameHtml.emplace_back();
    }
    m_namesLoaded = !HasFailed();
    return m_namesLoaded;
}

// The date and sides of the matches of rows kept not looked up yet.
bool CPlixPOConfHighLow::LoadMatches(CKorvexRecordSet& set, const std::vector<SKeptRow>& rows) {
    std::unordered_set<int64_t> unseen;
    for (const SKeptRow& r : rows)
        if (m_matchIndex.find(r.match) == m_matchIndex.end()) unseen.insert(r.match);
    if (unseen.empty()) return true;
    std::vector<int64_t> missing(unseen.begin(), unseen.end());
    std::sort(missing.begin(), missing.end());
    std::string ids;
    for (int64_t id : missing) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    set.Close();
    set.ResetAll();
    set.AddTable(GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason()), "COMPETITIONS");
    for (const char* field : {"COMPID", "DATE", "V_TMID", "H_TMID"}) set.AddField(field, eSQLNone);
    set.AddWhereCriteria("COMPID in (" + ids + ")", 1);
    if (!set.OpenBuildString(EKorvexRead::ForwardOnly)) return false;
    for (; !set.IsEOF(); set.MoveNext()) {
        m_matchIndex.emplace(set.GetFieldValueAsInt("COMPID"), static_cast<uint32_t>(m_matches.size()));
        m_matches.push_back({set.GetFieldValueAsString("DATE", 0, kKorvexShortDate), set.GetFieldValueAsInt("H_TMID"),
                             set.GetFieldValueAsInt("V_TMID")});
    }
    return !HasFailed();
}

// The minimums are numbers (the settings are read as numbers), written into
// the query by the program; a match must reach them in the low reports too.
void CPlixPOConfHighLow::AddMinAverageCriterion(int i, CKorvexRecordSet& set) {
    std::string column;
    if (m_mainReport.IsPercentField(i))
        column = i == kHitting ? PlixStatKey::TotAttacks : "";
    else if (m_valueColumn >= 0)
        column = m_fieldNames[static_cast<size_t>(m_valueColumn)];
    if (!column.empty()) set.AddHavingCriteria(column, " >= ", m_mainReport.GetMinAvgValue(i), 1);
}

void CPlixPOConfHighLow::AddMinPercentCriterion(int i, CKorvexRecordSet& set) {
    if (!m_mainReport.IsPercentField(i) || m_valueColumn < 0) return;
    set.AddHavingCriteria(m_fieldNames[static_cast<size_t>(m_valueColumn)], " >= ", m_mainReport.GetMinPercent(i), 1);
}

std::string CPlixPOConfHighLow::GetMinimumsCaption(int i) const {
    // The numbers as the settings hold them ("10.5" stays "10.5": the
    // caption must not promise less than the query asks).
    const std::string average = m_mainReport.GetMinAvgValue(i) > 0.0 ? m_mainReport.GetMinAvgValueAsString(i) : "";
    // A percentage minimum applies to the hitting percentage only.
    const std::string percent = m_mainReport.IsPercentField(i) && m_mainReport.GetMinPercent(i) > 0.0
                                    ? m_mainReport.GetMinPercentAsString(i)
                                    : "";
    if (!percent.empty() && !average.empty()) return "&nbsp;(Min " + percent + " and " + average + ")";
    if (!percent.empty() || !average.empty()) return "&nbsp;(Min " + percent + average + ")";
    return std::string();
}

void CPlixPOConfHighLow::PrintRows(int i, CKorvexRecordSet& set) {
    if (m_valueColumn < 0) return;
    const int shown = m_mainReport.GetNumRecordsToShow(i);
    // Read forward only: of the many rows (one per player and match), the
    // list shows the first few.
    if (!set.OpenBuildString(EKorvexRead::ForwardOnly) || set.IsEOF()) return;
    const std::string& valueName = m_fieldNames[static_cast<size_t>(m_valueColumn)];
    const bool percent = m_mainReport.IsPercentField(i) != 0;
    std::string previous;
    for (int counter = 1; !set.IsEOF(); set.MoveNext(), ++counter) {
        const double v = set.GetFieldValueAsDouble(valueName);
        const std::string value = m_lists.FormatValue(i, v);
        // Rows tied with the last one shown are shown too.
        const bool tied = counter == 1 || value == previous;
        if (counter > shown && !tied) break;
        previous = value;
        SShownRow row;
        row.value = v;
        if (percent && m_fieldNames.size() > static_cast<size_t>(m_valueColumn) + 3) {
            const size_t c = static_cast<size_t>(m_valueColumn);
            row.kills = set.GetFieldValueAsDouble(m_fieldNames[c + 1]);
            row.errors = set.GetFieldValueAsDouble(m_fieldNames[c + 2]);
            row.attempts = set.GetFieldValueAsDouble(m_fieldNames[c + 3]);
        }
        row.match = set.GetFieldValueAsInt("COMPID");
        row.home = set.GetFieldValueAsInt("H_TMID");
        row.visitor = set.GetFieldValueAsInt("V_TMID");
        row.team = set.GetFieldValueAsInt("TMID");
        const std::string player =
            IsIndividualReport() ? HtmlEscape(set.GetFieldValueAsString(PlixStatKey::NameLastFirst)) : std::string();
        const std::string date = set.GetFieldValueAsString("DATE", 0, kKorvexShortDate);
        row.player = player;
        row.date = date;
        PrintRow(i, counter, value, row);
    }
}

// The rows in the order of the list's own query: by value, the hitting
// percentage's attempts, the name (NULL first, then byte by byte), and rows
// alike in all of these in the order SQLite grouped them, which its sort
// keeps. It groups by match, team (and player) ascending, but, when the
// ORDER BY has as many terms as the GROUP BY, in the directions of the
// ORDER BY's terms, place by place.
bool CPlixPOConfHighLow::PrintKeptRows(int i, SList& list, CKorvexRecordSet& set) {
    if (!LoadNames(set) || !LoadMatches(set, list.rows)) return false;
    for (const SKeptRow& r : list.rows)
        if (r.who >= m_names.size() || m_matchIndex.find(r.match) == m_matchIndex.end()) return false;
    const bool low = IsLowReport();
    const bool hitting = i == kHitting;
    if (hitting && list.hitting.size() != list.rows.size()) return false;
    const bool individual = IsIndividualReport();
    const int orderTerms = hitting ? 3 : 2, groupTerms = individual ? 3 : 2;
    bool descending[3] = {false, false, false};
    if (orderTerms == groupTerms) {
        descending[0] = !low;
        descending[1] = hitting;
    }
    auto before = [](int64_t a, int64_t b, bool down) { return down ? a > b : a < b; };
    auto alike = [&](const SKeptRow& a, const SKeptRow& b) {
        const bool aNull = m_nameNull[a.who], bNull = m_nameNull[b.who];
        if (aNull != bNull) return aNull;
        if (const int c = m_names[a.who].compare(m_names[b.who]); c != 0) return c < 0;
        if (a.match != b.match) return before(a.match, b.match, descending[0]);
        if (m_teams[a.who] != m_teams[b.who]) return before(m_teams[a.who], m_teams[b.who], descending[1]);
        return individual && before(m_ids[a.who], m_ids[b.who], descending[2]);
    };
    int counter = 1;
    for (const uint32_t at : m_lists.Shown(i, list, alike)) {
        const SKeptRow& kept = list.rows[at];
        const double v = CPlixHighLowLists::RowValue(list, at);
        const std::string value = m_lists.FormatValue(i, v);
        const SMatchInfo& match = m_matches[m_matchIndex.find(kept.match)->second];
        SShownRow row;
        row.value = v;
        if (hitting) {
            row.kills = list.hitting[at].kills;
            row.errors = list.hitting[at].errors;
            row.attempts = list.hitting[at].attempts;
        }
        row.match = kept.match;
        row.home = match.home;
        row.visitor = match.visitor;
        row.team = m_teams[kept.who];
        if (individual) {
            std::string& html = m_nameHtml[kept.who];
            if (html.empty() && !m_names[kept.who].empty()) html = HtmlEscape(m_names[kept.who]);
            row.player = html;
        }
        row.date = match.date;
        PrintRow(i, counter++, value, row);
    }
    return true;
}

int CPlixPOConfHighLow::Periods(int64_t match) {
    auto [it, added] = m_periods.emplace(match, 0);
    if (added) it->second = TCompID(static_cast<unsigned long>(match)).NumberOfPeriods();
    return it->second;
}

const std::string& CPlixPOConfHighLow::ShortName(int64_t team) {
    auto [it, added] = m_shortNames.emplace(team, std::string());
    if (added) it->second = HtmlEscape(TTmID(static_cast<unsigned long>(team)).GetShortName());
    return it->second;
}

// A row is written whole, as its cells would be one by one, from the
// markup of its row and cells made once an export (a long list writes
// tens of thousands of rows).
void CPlixPOConfHighLow::PrintRow(int i, int counter, const std::string& value, const SShownRow& row) {
    if (m_markup.rowStart.empty()) {
        const CKorvexStringGeneratorHTML& html = Html();
        const std::string top = "TOP", none;
        m_markup.rowStart = html.RowStart("LEFT", none, 0);
        m_markup.rowEnd = html.RowEnd();
        html.AppendCellStart(m_markup.left, "LEFT", top, 1, 1, 0, none);
        html.AppendCellStart(m_markup.right, "RIGHT", top, 1, 1, 0, none);
        html.AppendCellStart(m_markup.center, "CENTER", top, 1, 1, 0, none);
        m_markup.cellEnd = html.CellEnd();
    }
    std::string& out = m_markup.row;
    out = m_markup.rowStart;
    auto cell = [&](std::string_view text, const std::string& start) {
        out.append(start).append(text).append(m_markup.cellEnd);
    };
    if (counter == 1)
        cell(HtmlEscape(m_mainReport.GetSubReportDescription(i)) + GetMinimumsCaption(i), m_markup.left);
    else
        cell("&nbsp;", m_markup.left);
    cell(value, m_markup.right);
    if (m_mainReport.IsPercentField(i)) {
        cell("&nbsp;(" + FormatNumber(row.kills) + "-" + FormatNumber(row.errors) + "-" + FormatNumber(row.attempts) +
                 ")",
             m_markup.center);
    } else {
        cell("&nbsp;", m_markup.center);
    }
    cell(std::to_string(Periods(row.match)), m_markup.left);
    if (IsIndividualReport()) {
        out.append(m_markup.left).append("&nbsp;").append(row.player).append(m_markup.cellEnd);
    }
    // A neutral-site match reads as the listed home team's home match.
    const bool atHome = static_cast<unsigned long>(row.team) == static_cast<unsigned long>(row.home);
    const int64_t own = atHome ? row.home : row.visitor, other = atHome ? row.visitor : row.home;
    cell(ShortName(own), m_markup.left);
    out.append(m_markup.left)
        .append(atHome ? "&nbsp;vs " : "&nbsp;at ")
        .append(ShortName(other))
        .append(m_markup.cellEnd);
    cell(row.date, m_markup.right);
    out += m_markup.rowEnd;
    Write(out);
}
