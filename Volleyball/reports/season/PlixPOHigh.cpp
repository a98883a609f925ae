#include "Volleyball/reports/season/PlixPOHigh.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/season/PlixSeasonMatches.h"

CPlixPOHigh::CPlixPOHigh(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOHigh::~CPlixPOHigh() = default;

int CPlixPOHigh::ExportFile(int mode, TTmID team) { return CPlixPrintOut::ExportFile(mode, team) ? 1 : 0; }

void CPlixPOHigh::BuildQuery(CKorvexRecordSet& set, TTmID team) {
    const bool players = IsPlayerMode() || IsIndividualMode();
    // A row of the kept sums is one player's whole match, so the rows are
    // read as they stand: no grouping, no sort, no match joined to each
    // row. The team's match totals are summed here, the matches read apart
    // (ReadMatches), and the rows put in the lists' order here.
    for (const char* field : {"SEASON.COMPID", "SEASON.PLRID", "K", "E", "OA", "ASSIST", "DIG", "SA", "BS", "BA"})
        set.AddField(field, eSQLNone);
    if (players) {
        set.AddField("LASTNAME", eSQLNone);
        set.AddField("FIRSTNAME", eSQLNone);
    }
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "ROSTERS");
    set.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    // The whole season: every row's match is looked for among those read.
    if (!PlixWholeSeasonSelected(*this)) set.AddWhereCriteria(GetSelectedMatchesCriterion("SEASON"), 1);
    set.AddWhereCriteria(Format("%s.%s = %lu", "ROSTERS", "TMID", team.GetValue()), 1);
    if (IsIndividualMode()) set.AddWhereCriteria(Format("%s.%s = %lu", "SEASON", "PLRID", GetPlayer().GetValue()), 1);
}

void CPlixPOHigh::ReadMatches(TTmID team, const std::string& criterion,
                              std::unordered_map<unsigned long, size_t>& matchAt) {
    CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    for (const char* field : {"COMPETITIONS.COMPID", "DATE", "NUMPERIODS", "H_TMID"}) set.AddField(field, eSQLNone);
    set.AddTable(GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason()), "COMPETITIONS");
    set.AddTableOpponents(team.GetValue());
    set.AddWhereCriteria(criterion, 1);
    if (!set.OpenBuildString(EKorvexRead::ForwardOnly)) return;
    const int id = set.FindColumn("COMPETITIONS.COMPID"), date = set.FindColumn("DATE"),
              periods = set.FindColumn("NUMPERIODS"), home = set.FindColumn("H_TMID"),
              opponent = set.FindColumn("OPPTEAMSHORT");
    for (; !set.IsEOF(); set.MoveNext()) {
        if (!matchAt.try_emplace(static_cast<unsigned long>(set.GetColumnValue(id).AsInt64()), m_matches.size()).second)
            continue;
        SMatch m;
        m.dateNull = set.GetColumnValue(date).IsNull();
        m.date = set.GetColumnValue(date).AsString();
        m.opponent = set.GetColumnValue(opponent).AsString();
        m.homeTeam = static_cast<unsigned long>(set.GetColumnValue(home).AsInt64());
        m.periods = set.GetColumnValue(periods).AsDouble();
        m_matches.push_back(std::move(m));
    }
}

const std::vector<CPlixPOHigh::SRow>& CPlixPOHigh::QueryRows(TTmID team) {
    if (m_read) return m_rows;
    m_read = true;
    m_team = team.GetValue();
    const bool players = IsPlayerMode() || IsIndividualMode();
    CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    BuildQuery(set, team);
    // Read forward only: a season's player-match rows are not held twice.
    std::unordered_map<unsigned long, size_t> playerAt, teamRowAt;
    if (set.OpenBuildString(EKorvexRead::ForwardOnly)) {
        enum { eComp, ePlr, eK, eE, eOA, eAssist, eDig, eSA, eBS, eBA, eLast, eFirst };
        std::vector<int> col;
        for (const char* name : {"SEASON.COMPID", "SEASON.PLRID", "K", "E", "OA", "ASSIST", "DIG", "SA", "BS", "BA",
                                 "LASTNAME", "FIRSTNAME"})
            col.push_back(set.FindColumn(name));
        auto value = [&](int c) -> const CKorvexVariant& { return set.GetColumnValue(col[static_cast<size_t>(c)]); };
        for (; !set.IsEOF(); set.MoveNext()) {
            const auto compId = static_cast<unsigned long>(value(eComp).AsInt64());
            const auto plrId = static_cast<unsigned long>(value(ePlr).AsInt64());
            SRow* row = nullptr;
            if (players) {
                auto [player, newPlayer] = playerAt.try_emplace(plrId, m_players.size());
                if (newPlayer) m_players.push_back({value(eLast).AsString(), value(eFirst).AsString()});
                row = &m_rows.emplace_back();
                row->plrId = plrId;
                row->player = player->second;
            } else {
                // The team's total of the match: every player's row of it.
                auto [at, first] = teamRowAt.try_emplace(compId, m_rows.size());
                row = first ? &m_rows.emplace_back() : &m_rows[at->second];
            }
            row->compId = compId;
            row->k += value(eK).AsDouble();
            row->e += value(eE).AsDouble();
            row->oa += value(eOA).AsDouble();
            row->assists += value(eAssist).AsDouble();
            row->digs += value(eDig).AsDouble();
            row->aces += value(eSA).AsDouble();
            row->bs += value(eBS).AsDouble();
            row->ba += value(eBA).AsDouble();
        }
    }
    // The rows' matches: the team's, then, for a player's highs, any other
    // a player of its roster played in (one who came from another team).
    // The team's highs are its own matches: one it never played is no
    // match of its, and one player's figures are no team total. A row
    // whose match is not read is left out.
    std::unordered_map<unsigned long, size_t> matchAt;
    ReadMatches(
        team,
        Format("(%s.%s = %lu OR %s.%s = %lu)", "COMPETITIONS", "H_TMID", m_team, "COMPETITIONS", "V_TMID", m_team),
        matchAt);
    std::set<unsigned long> others;
    for (const SRow& r : m_rows)
        if (!matchAt.count(r.compId)) others.insert(r.compId);
    if (players && !others.empty()) {
        std::string list;
        for (unsigned long id : others) list += (list.empty() ? "" : ",") + std::to_string(id);
        ReadMatches(team, "COMPETITIONS.COMPID IN (" + list + ")", matchAt);
    }
    std::erase_if(m_rows, [&](const SRow& r) { return !matchAt.count(r.compId); });
    for (SRow& r : m_rows) r.match = matchAt.at(r.compId);
    // The figures as the stat formulas give them from the match's sums.
    for (SRow& r : m_rows) {
        r.periods = m_matches[r.match].periods;
        r.attempts = r.oa + r.k + r.e;
        r.pct = r.attempts == 0 ? 0 : (r.k - r.e) * 1.0 / r.attempts;
        r.blocks = players ? r.bs + r.ba : r.bs + r.ba * 1.0 / 2;
    }
    // Rows of equal value keep this order in every list: oldest match first
    // (a match without a date before any), then the match, then the player.
    std::vector<size_t> byDate(m_matches.size());
    for (size_t i = 0; i < byDate.size(); ++i) byDate[i] = i;
    std::vector<unsigned long> matchId(m_matches.size());
    for (const auto& [id, at] : matchAt) matchId[at] = id;
    std::sort(byDate.begin(), byDate.end(), [&](size_t a, size_t b) {
        const SMatch& x = m_matches[a];
        const SMatch& y = m_matches[b];
        if (x.dateNull != y.dateNull) return x.dateNull;
        if (!x.dateNull && x.date != y.date) return x.date < y.date;
        return matchId[a] < matchId[b];
    });
    std::vector<size_t> place(m_matches.size());
    for (size_t i = 0; i < byDate.size(); ++i) place[byDate[i]] = i;
    std::sort(m_rows.begin(), m_rows.end(), [&](const SRow& a, const SRow& b) {
        return place[a.match] != place[b.match] ? place[a.match] < place[b.match] : a.plrId < b.plrId;
    });
    m_labels.assign(m_rows.size(), std::string());
    return m_rows;
}

std::string CPlixPOHigh::GetRowLabel(const SRow& row) {
    std::string label;
    if (IsPlayerMode() && !IsIndividualMode()) {
        const SPlayer& p = m_players[row.player];
        label = HtmlEscape(p.lastName + "," + p.firstName);
    } else if (!IsIndividualMode()) {
        if (m_teamShort.empty()) m_teamShort = TTmID(m_team).GetShortName();
        label = HtmlEscape(m_teamShort);
    }
    // The match's home team and date come with the row.
    const SMatch& m = m_matches[row.match];
    label += FormatString(m.homeTeam == m_team ? " vs " : " at ", 5, 0) + HtmlEscape(m.opponent);
    label += " (" + KorvexFormatDate(m.date, "%b %d , %Y") + ")";
    return label;
}

std::string CPlixPOHigh::Caption() const {
    if (SetCountFilter == 0) return std::string();
    return Format(GetShowSetsRule() == 1 ? "%d - SETS" : "%d - GAMES", SetCountFilter);
}

std::string CPlixPOHigh::Suffix(const SRow& row, bool brackets) const {
    if (SetCountFilter != 0) return std::string();
    const bool sets = GetShowSetsRule() == 1;
    return KorvexFormatValue(brackets ? (sets ? "(%.0fset)" : "(%.0fg)") : (sets ? "%.0fset" : "%.0fg"), row.periods);
}

void CPlixPOHigh::PrintList(TTmID team, const std::string& heading, int span, bool setCounts,
                            const std::function<double(const SRow&)>& order,
                            const std::function<bool(const SRow&)>& shown,
                            const std::function<std::string(const SRow&)>& value) {
    // The first RowLimit shown rows by the ordering value, highest first,
    // rows of equal value in the query's order: kept as the rows pass, each
    // placed after those of its value or higher.
    std::vector<std::pair<double, const SRow*>> rows;
    const size_t limit = RowLimit > 0 ? static_cast<size_t>(RowLimit) : 0;
    rows.reserve(limit + 1);
    for (const SRow& r : QueryRows(team)) {
        if (!(setCounts ? (SetCountFilter == 0 ? r.periods > 0 : r.periods == SetCountFilter)
                        : (!(IsPlayerMode() || IsIndividualMode()) || r.k >= MinimumKills)) ||
            limit == 0)
            continue;
        const double key = order(r);
        if (rows.size() == limit && !(key > rows.back().first)) continue;
        if (!shown(r)) continue;
        auto at = std::find_if(rows.begin(), rows.end(), [key](const auto& kept) { return key > kept.first; });
        rows.insert(at, {key, &r});
        if (rows.size() > limit) rows.pop_back();
    }

    // The list is written whole: a heading row, the shown rows (value and
    // label), the closing row; the same markup as rows and cells written one
    // by one.
    const CKorvexStringGeneratorHTML& html = Html();
    if (m_rowStart.empty()) {
        m_rowStart = html.RowStart("LEFT", "", 0);
        m_valueStart = html.CellStart("center", "TOP", 1, 1, 2, 1, 0, "");
        m_labelStart = html.CellStart("left", "TOP", 1, 1, 2, 1, 0, "");
        m_cellEnd = html.CellEnd();
        m_rowEnd = html.RowEnd();
    }
    std::string& headingStart = m_headingStart[span];
    if (headingStart.empty()) headingStart = html.CellStart("center", "TOP", 1, span, 2, 1, 0, "");
    m_list.clear();
    m_list.append(m_rowStart).append(headingStart).append(heading).append(m_cellEnd).append(m_rowEnd);
    for (const auto& [key, row] : rows) {
        // A row's label is the same in every list that shows it.
        std::string& label = m_labels[static_cast<size_t>(row - m_rows.data())];
        if (label.empty()) label = GetRowLabel(*row);
        m_list.append(m_rowStart).append(m_valueStart).append(value(*row)).append(m_cellEnd);
        m_list.append(m_labelStart).append(label).append(m_cellEnd).append(m_rowEnd);
    }
    // The heading, the values and the labels are text (escaped where they
    // were made): those rows pass the nesting filter unchanged where a table
    // is open; the closing row's break goes through it.
    WriteRow(m_list, true);
    m_list.clear();
    m_list.append(m_rowStart).append(m_labelStart).append("<br>").append(m_cellEnd).append(m_rowEnd);
    Write(m_list);
}

namespace {

std::string Counts(double k, double e, double attempts) {
    return CKorvexPrint::FormatString(
        KorvexFormatValue("(%.0f", k) + KorvexFormatValue("-%.0f", e) + KorvexFormatValue("-%.0f)", attempts), 14, 1);
}

}  // namespace

void CPlixPOHigh::PrintAttackPercent(TTmID team) {
    PrintList(
        team, "ATTACK PERCENT (K-E-TA) " + Format("minimum %d Kills", MinimumKills), 2, false,
        [](const SRow& r) { return r.pct; }, [](const SRow& r) { return r.pct > 0; },
        [](const SRow& r) {
            return FormatString(ExtractLeadingZero(KorvexFormatValue("%.3f", r.pct)), 4, 2) +
                   Counts(r.k, r.e, r.attempts);
        });
}

void CPlixPOHigh::PrintKills(TTmID team) {
    PrintList(
        team, "KILLS " + Caption() + " (K-E-TA)", 2, true, [](const SRow& r) { return r.k; },
        [](const SRow& r) { return r.k > 0 || r.e > 0 || r.attempts > 0; },
        [this](const SRow& r) {
            return FormatString(KorvexFormatValue("%.0f", r.k), 4, 2) + Counts(r.k, r.e, r.attempts) +
                   FormatString(Suffix(r, false), 4, 1);
        });
}

void CPlixPOHigh::PrintTotalAttempts(TTmID team) {
    PrintList(
        team, "TOTAL ATTEMPTS " + Caption() + " (K-E-TA)", 2, true, [](const SRow& r) { return r.attempts; },
        [](const SRow& r) { return r.k > 0 || r.e > 0 || r.attempts > 0; },
        [this](const SRow& r) {
            return FormatString(KorvexFormatValue("%.0f", r.attempts), 4, 2) + Counts(r.k, r.e, r.attempts) +
                   FormatString(Suffix(r, false), 4, 1);
        });
}

void CPlixPOHigh::PrintAssists(TTmID team) {
    PrintList(
        team, "ASSISTS " + Caption(), 3, true, [](const SRow& r) { return r.assists; },
        [](const SRow& r) { return r.assists > 0; },
        [this](const SRow& r) { return KorvexFormatValue("%.0f", r.assists) + "&nbsp;&nbsp;" + Suffix(r, true); });
}

void CPlixPOHigh::PrintDigs(TTmID team) {
    PrintList(
        team, "DIGS " + Caption(), 3, true, [](const SRow& r) { return r.digs; },
        [](const SRow& r) { return r.digs > 0; },
        [this](const SRow& r) { return KorvexFormatValue("%.0f", r.digs) + "&nbsp;&nbsp;" + Suffix(r, true); });
}

void CPlixPOHigh::PrintAces(TTmID team) {
    PrintList(
        team, "ACES ", 3, true, [](const SRow& r) { return r.aces; }, [](const SRow& r) { return r.aces > 0; },
        [](const SRow& r) { return KorvexFormatValue("%.0f", r.aces); });
}

void CPlixPOHigh::PrintBlocks(TTmID team) {
    const char* form = IsPlayerMode() || IsIndividualMode() ? "%.0f" : "%.1f";
    PrintList(
        team, "BLOCKS ", 3, true, [](const SRow& r) { return r.blocks; }, [](const SRow& r) { return r.blocks > 0; },
        [form](const SRow& r) { return KorvexFormatValue(form, r.blocks); });
}

namespace {

// A writer for all matches, then for 3-, 4- and 5-set matches.
template <class Write>
void AllSetCounts(int& filter, Write write) {
    for (int count : {0, 3, 4, 5}) {
        filter = count;
        write();
    }
}

}  // namespace

void CPlixPOHigh::PrintKillsAllSetCounts(TTmID team) {
    AllSetCounts(SetCountFilter, [&] { PrintKills(team); });
}

void CPlixPOHigh::PrintTotalAttemptsAllSetCounts(TTmID team) {
    AllSetCounts(SetCountFilter, [&] { PrintTotalAttempts(team); });
}

void CPlixPOHigh::PrintAssistsAllSetCounts(TTmID team) {
    AllSetCounts(SetCountFilter, [&] { PrintAssists(team); });
}

void CPlixPOHigh::PrintDigsAllSetCounts(TTmID team) {
    AllSetCounts(SetCountFilter, [&] { PrintDigs(team); });
}

void CPlixPOHigh::PrintCategories(TTmID team) {
    PrintAttackPercent(team);
    PrintKillsAllSetCounts(team);
    PrintTotalAttemptsAllSetCounts(team);
    PrintAssistsAllSetCounts(team);
    PrintDigsAllSetCounts(team);
    SetCountFilter = 0;
    PrintAces(team);
    PrintBlocks(team);
}

// ---------------------------------------------------------------- the reports

CPlixPOHighTeam::~CPlixPOHighTeam() = default;

int CPlixPOHighTeam::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] { PrintBody(team); });
}

void CPlixPOHighTeam::PrintBody(TTmID team) {
    SetPlayerMode(0);
    RowLimit = 5;
    StartTable("60%", 0, 0, 0, 0);
    MinimumKills = 5;
    PrintCategories(team);
    EndTable();
}

CPlixPOHighPlayer::~CPlixPOHighPlayer() = default;

int CPlixPOHighPlayer::ExportFile(int mode, TTmID team) {
    // Named with the team like the other two, so that one team's page does
    // not replace another's in the same run.
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] { PrintBody(team); });
}

void CPlixPOHighPlayer::PrintBody(TTmID team) {
    SetPlayerMode(1);
    StartTable("60%", 0, 0, 0, 0);
    StartRow("LEFT", "", 0);
    AddCell("INDIVIDUAL MATCH HIGHS", "CENTER", 1, 1, "TOP", 2, 1, "");
    EndRow();
    StartRow("LEFT", "", 0);
    AddCell("<br>", "left", 1, 1, "TOP", 2, 1, "");
    EndRow();
    EndTable();
    RowLimit = 5;
    StartTable("60%", 0, 0, 0, 0);
    MinimumKills = 5;
    PrintCategories(team);
    EndTable();
}

CPlixPOHighIndividual::~CPlixPOHighIndividual() = default;

int CPlixPOHighIndividual::ExportFile(int mode, TTmID team) {
    SetErrorPrefix("Unable To Create Individual High Report:");
    return RunPlayerExport(mode, team, false, [&] { PrintBody(team); });
}

void CPlixPOHighIndividual::PrintBody(TTmID team) {
    SetIndividualMode(1);
    const CKorvexDBPlayerRec& player = GetPlayerRecord();
    StartTable("60%", 0, 0, 0, 0);
    StartRow("", "", 0);
    AddBoldCell(HtmlEscape("# " + player.NUMBER + " " + player.LASTNAME + " , " + player.FIRSTNAME), "CENTER", 1, 1,
                "TOP", "");
    EndRow();
    EndTable();
    Write(Html().Break());
    RowLimit = 5;
    StartTable("60%", 0, 0, 0, 0);
    MinimumKills = 5;
    PrintCategories(team);
    EndTable();
}
