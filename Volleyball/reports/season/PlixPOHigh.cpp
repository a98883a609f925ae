#include "Volleyball/reports/season/PlixPOHigh.h"

#include <algorithm>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/season/PlixSeasonMatches.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

const char kBlockTotal[] = "Blocks";  // the block total, by the mode's formula

}  // namespace

CPlixPOHigh::CPlixPOHigh(int reportId) : CPlixPrintOut(reportId) {}

CPlixPOHigh::~CPlixPOHigh() = default;

int CPlixPOHigh::ExportFile(int mode, TTmID team) { return CPlixPrintOut::ExportFile(mode, team) ? 1 : 0; }

void CPlixPOHigh::BuildQuery(CKorvexRecordSet& set, TTmID team) {
    const bool players = IsPlayerMode() || IsIndividualMode();
    auto add = [&](const std::string& field, int aggregate, const std::string& formula = std::string()) {
        set.AddField(field, aggregate, formula, "", 0, "");
    };
    // The match's and the player's columns are the same in every row of a
    // group (a match, or a player's match): they are read as they stand,
    // with no aggregate to carry them.
    add(Format("%s.%s", "SEASON", "COMPID"), eSQLNone);
    add(Format("%s.%s", "ROSTERS", "TMID"), eSQLNone);
    add("DATE", eSQLNone);
    add("K", eSQLSum);
    add("E", eSQLSum);
    add(PlixStatKey::TotAttacks, eSQLNone, GetStatFormula(PlixStatKey::TotAttacks));
    add("ASSIST", eSQLSum);
    add("DIG", eSQLSum);
    add("SA", eSQLSum);
    add(kBlockTotal, eSQLNone, GetStatFormula(players ? PlixStatKey::TotBlocksInd : PlixStatKey::TotBlocksTeam));
    add("NUMPERIODS", eSQLNone);
    add("H_TMID", eSQLNone);  // the row's label says home or away
    add(PlixStatKey::AttacksPct, eSQLNone, GetStatFormula(PlixStatKey::AttacksPct));
    if (players) {
        add("LASTNAME", eSQLNone);
        add("FIRSTNAME", eSQLNone);
    }
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "ROSTERS");
    set.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    set.AddTable(db, "COMPETITIONS", "COMPID", "SEASON", "COMPID");
    set.AddTableOpponents(team.GetValue());
    set.AddTableComp();
    PlixKeepSelectedMatches(*this, set, "SEASON");
    set.AddWhereCriteria(Format("%s.%s = %lu", "ROSTERS", "TMID", team.GetValue()), 1);
    if (IsIndividualMode()) set.AddWhereCriteria(Format("%s.%s = %lu", "SEASON", "PLRID", GetPlayer().GetValue()), 1);
    // A player's matches are grouped by the roster's player (the same by the
    // join) and then the match: the rows come in that order (the team's
    // index, then the sums' key), so no sort groups them; the order below
    // names every row alone.
    if (players) {
        set.AddGroupByField("PLRID", "ROSTERS");
        set.AddGroupByField("COMPID", "SEASON");
    } else {
        set.AddGroupByField("COMPID", "SEASON");
    }
    // Rows of equal value keep this order in every list: oldest match first.
    set.AddOrderByField("DATE", 1);
    set.AddOrderByField(Format("%s.%s", "SEASON", "COMPID"), 1);
    if (players) set.AddOrderByField(Format("%s.%s", "SEASON", "PLRID"), 1);
}

const std::vector<CPlixPOHigh::SRow>& CPlixPOHigh::QueryRows(TTmID team) {
    if (m_read) return m_rows;
    m_read = true;
    CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    BuildQuery(set, team);
    // Read forward only: the rows are copied as they come, and a season's
    // player-match rows (12,000 for 400 matches, 1.3 MB) are not held twice.
    set.OpenBuildString(kKorvexOpenForwardOnly, 260);
    for (; !set.IsEOF(); set.MoveNext()) {
        SRow r;
        r.compId = static_cast<unsigned long>(set.GetFieldValueAsInt("SEASON.COMPID"));
        r.teamId = static_cast<unsigned long>(set.GetFieldValueAsInt("ROSTERS.TMID"));
        r.k = set.GetFieldValueAsDouble("K");
        r.e = set.GetFieldValueAsDouble("E");
        r.attempts = set.GetFieldValueAsDouble(PlixStatKey::TotAttacks);
        r.assists = set.GetFieldValueAsDouble("ASSIST");
        r.digs = set.GetFieldValueAsDouble("DIG");
        r.aces = set.GetFieldValueAsDouble("SA");
        r.blocks = set.GetFieldValueAsDouble(kBlockTotal);
        r.periods = set.GetFieldValueAsDouble("NUMPERIODS");
        r.pct = set.GetFieldValueAsDouble(PlixStatKey::AttacksPct);
        r.lastName = set.GetFieldValueAsString("LASTNAME");
        r.firstName = set.GetFieldValueAsString("FIRSTNAME");
        r.opponent = set.GetFieldValueAsString("OPPTEAMSHORT");
        r.date = set.GetFieldValueAsString("DATE");
        r.homeTeam = static_cast<unsigned long>(set.GetFieldValueAsInt("H_TMID"));
        m_rows.push_back(std::move(r));
    }
    m_labels.assign(m_rows.size(), std::string());
    return m_rows;
}

std::string CPlixPOHigh::GetRowLabel(const SRow& row) {
    std::string label;
    if (IsPlayerMode() && !IsIndividualMode()) {
        label = HtmlEscape(row.lastName + "," + row.firstName);
    } else if (!IsIndividualMode()) {
        if (m_teamShort.empty()) m_teamShort = TTmID(row.teamId).GetShortName();
        label = HtmlEscape(m_teamShort);
    }
    // The match's home team and date come with the row.
    label += FormatString(row.homeTeam == row.teamId ? " vs " : " at ", 5, 0) + HtmlEscape(row.opponent);
    label += " (" + KorvexFormatDate(row.date, "%b %d , %Y") + ")";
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
