#include "Volleyball/reports/season/PlixPOMatchByMatch.h"

#include <string_view>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/season/PlixOwnMatches.h"
#include "Volleyball/reports/season/PlixSeasonBlocks.h"
#include "Volleyball/reports/season/PlixSeasonMatches.h"
#include "Volleyball/reports/season/PlixSeasonText.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

constexpr int kColumnCount = 17;

// The statistics of a row after the sets, in column order; "Pct" stands
// between TA and A.
const char* const kStats[] = {"K",  "E",  PlixStatKey::TotAttacks,    "ASSIST", "SA", "SE", "RE", "DIG", "BS",
                              "BA", "BE", PlixStatKey::TotBlocksTeam, "BHE"};
constexpr size_t kStatCount = std::size(kStats);
constexpr size_t kK = 0, kE = 1, kTA = 2, kBlocks = 11;

}  // namespace

CPlixPOMatchByMatch::CPlixPOMatchByMatch(int reportId)
    : CPlixPrintOut(reportId), IsComparison(reportId == 404 ? 1 : 0) {}

CPlixPOMatchByMatch::~CPlixPOMatchByMatch() = default;

std::string CPlixPOMatchByMatch::GetPlayerNote(CKorvexDBPlayerRec) { return " "; }

bool CPlixPOMatchByMatch::TeamBlocks() const {
    const int id = GetReportID();
    return id == 400 || id == 401 || id == 404;
}

void CPlixPOMatchByMatch::Value(const std::string& html, const char* align) {
    std::string cell;
    AppendValue(cell, html, align);
    Write(cell);
}

void CPlixPOMatchByMatch::AppendValue(std::string& out, const std::string& html, const char* align) {
    // The tables hold thousands of these cells: their start is made once per
    // alignment (the markup AddCell writes).
    const bool left = std::string_view(align) == "LEFT";
    std::string& start = left ? m_leftValueStart : m_centerValueStart;
    if (start.empty()) start = Html().CellStart(left ? "LEFT" : "CENTER", "TOP", 1, 1, 2, 1, 0, "");
    out += start;
    out += html;
    out += Html().CellEnd();
}

void CPlixPOMatchByMatch::Bold(const std::string& html, const char* align, int span) {
    AddBoldCell(html, align, 1, span, "TOP", "");
}

void CPlixPOMatchByMatch::Rule() { AddHorizontalRule(kColumnCount, 1, 1, 0); }

void CPlixPOMatchByMatch::PrintTitleTable(const std::string& html) {
    Write(Html().TableStart("100%", 0, 0, 0));
    Write(Html().RowStart("", "", 0));
    Bold(html, "CENTER", 1);
    Write(Html().RowEnd());
    Write(Html().TableEnd());
}

void CPlixPOMatchByMatch::PrintHeadings(int scoreVariant, const CKorvexDBPlayerRec& player) {
    // The player report writes them over every block: made once, the same
    // markup as heading cells written one by one.
    const std::string note = GetPlayerNote(player);
    std::string& made = m_headings[scoreVariant ? 1 : 0];
    std::string& madeFor = m_headingsNote[scoreVariant ? 1 : 0];
    if (made.empty() || madeFor != note) {
        const CKorvexStringGeneratorHTML& html = Html();
        auto heading = [&](const std::string& text, const char* align, int span) {
            made += html.CellStart(align, "", 1, span, 2, 1, 1) + text + html.CellEnd(1);
        };
        made = html.RowStart("", "", 0);
        heading(note, "LEFT", 1);
        heading(" ", "LEFT", 2);
        const std::pair<const char*, int> groups[] = {{"ATTACK", 4}, {"SET", 1},   {"SERVE", 2}, {"PASS", 1},
                                                      {"DEF", 1},    {"BLOCK", 4}, {"GEN", 1}};
        for (const auto& [text, span] : groups) heading(text, "CENTER", span);
        made += html.RowEnd() + html.RowStart("", "", 0);
        if (!scoreVariant) heading("Date", "LEFT", 1);
        heading("Opponent", "LEFT", 1);
        if (scoreVariant) heading("Score", "CENTER", 1);
        heading(GetShowSetsRule() == 1 ? "SP" : "GP", "CENTER", 1);
        for (const char* text : {"K", "E", "TA", "Pct", "A", "SA", "SE", "RE", "DIG", "BS", "BA", "BE", "Total", "BHE"})
            heading(text, "CENTER", 1);
        made += html.RowEnd() + html.Rule(kColumnCount);
        madeFor = note;
    }
    Write(made);
}

void CPlixPOMatchByMatch::BuildQuery(CKorvexRecordSet& set, TTmID team, int ownSide, TPlrID player) {
    // A row is a match: of the team's side (its players' rows summed), or of
    // one player, whose match is one row of the kept sums (one a player's
    // match): a player's rows are read as they stand, no group made, and
    // each statistic's formula is taken of the row alone (the sums of one
    // row are its values). The match's columns are the same in every row
    // of a group: read as they stand, with no aggregate to carry them.
    const bool onlyTeamRows = player.IsValid() || m_allPlayers;
    const int sum = onlyTeamRows ? eSQLNone : eSQLSum;
    auto formula = [&](std::string_view key) {
        std::string text = GetStatFormula(key);
        if (!onlyTeamRows) return text;
        for (size_t at = text.find("SUM("); at != std::string::npos; at = text.find("SUM(", at)) text.erase(at, 3);
        return text;
    };
    set.AddField(Format("%s.%s", "SEASON", "COMPID"), eSQLNone);
    set.AddField("PLAYED", sum);
    set.AddField("DATE", eSQLNone);
    set.AddField("K", sum);
    set.AddField("E", sum);
    set.AddField(PlixStatKey::TotAttacks, eSQLNone, formula(PlixStatKey::TotAttacks));
    set.AddField(PlixStatKey::AttacksPct, eSQLNone, formula(PlixStatKey::AttacksPct));
    for (const char* field : {"ASSIST", "SA", "SE", "RE", "DIG", "BS", "BA"}) set.AddField(field, sum);
    set.AddField(PlixStatKey::TotBlocksTeam, eSQLNone,
                 formula(TeamBlocks() ? PlixStatKey::TotBlocksTeam : PlixStatKey::TotBlocksInd));
    set.AddField("BE", sum);
    set.AddField("BHE", sum);
    if (m_allPlayers) set.AddField(Format("%s.%s", "SEASON", "PLRID"), eSQLNone);

    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    set.AddTable(db, "ROSTERS");
    set.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    set.AddTableOpponents(team.GetValue());

    // The team's own matches: the opponents are the players who faced it.
    // Players' rows are in their team's matches only: their report reads no
    // match beforehand, and with the whole season selected no list at all
    // (the team's reports count the sets of the matches read here).
    // The team's own players are read player by player when most of the
    // season is selected (read match by match, the rows of both teams would
    // be read from the file), its opponents match by match, each match's
    // rows side by side in the kept sums' index of matches, so that their
    // groups come one after another.
    if (onlyTeamRows)
        PlixKeepSelectedMatches(*this, set, "SEASON");
    else if (ownSide)
        set.AddWhereCriteria(PlixOwnMatchesCriterion(*this, GetTeamCompIDString(team)), 1);
    else
        set.AddWhereCriteria(Format("%s.%s in (%s)", "SEASON", "COMPID", GetTeamCompIDString(team).c_str()), 1);
    if (player.IsValid())
        set.AddWhereCriteria(Format("%s.%s = %lu", "ROSTERS", "PLRID", player.GetValue()), 1);
    else
        set.AddWhereCriteria(Format("%s.%s %s %lu", "ROSTERS", "TMID", ownSide ? "=" : "<>", team.GetValue()), 1);
    if (m_allPlayers) {
        set.AddWhereCriteria(Format("%s.%s <> 0", "ROSTERS", "PLRACTIVE"), 1);
        set.AddWhereCriteria(Format("Trim(%s.%s) <> 'TM'", "ROSTERS", "NUMBER"), 1);
    }

    // A match has one date: the team's groups are the match's.
    if (!onlyTeamRows) set.AddGroupByField("COMPID", "SEASON");
    if (m_allPlayers) {
        set.AddOrderByField(Format("%s.%s", "ROSTERS", "NUMBER"), 1);
        set.AddOrderByField(Format("%s.%s", "SEASON", "PLRID"), 1);
    }
    set.AddOrderByField("DATE", 1);
    set.AddOrderByField(Format("%s.%s", "SEASON", "COMPID"), 1);
}

void CPlixPOMatchByMatch::PrintSetsCells(std::string& scratch, TTmID team) {
    scratch.clear();
    AppendSetsCells(scratch, team, SelectedMatches().Find(m_compRec.GetAutoNumber()));
    Write(scratch);
}

void CPlixPOMatchByMatch::AppendSetsCells(std::string& out, TTmID team, const CPlixSelectedMatches::SMatch* m) {
    int won = 0, lost = 0, begun = -1;
    if (m) {
        // A match in progress has played the sets begun, the one under way
        // included; it has won or lost only the finished ones. The scores
        // come by game: each game is looked at once.
        if (m->InProgress()) begun = m->GamesPlayed();
        bool first = true;
        int last = 0;
        for (const CPlixSelectedMatches::SGameScore& s : m->scores) {
            if (!first && s.game == last) continue;
            first = false;
            last = s.game;
            int64_t own = 0, other = 0;
            if (!m->GetGame(team, s.game, own, other)) continue;
            if (own > other) ++won;
            if (own < other) ++lost;
        }
    }
    // The sets played are those played; the comparison's score tells a
    // forfeit as Season Results does, by the sets of its result completed
    // for the forfeit's winner (by what was played alone the winner could
    // read as the loser).
    const int sets = begun >= 0 ? begun : won + lost;
    if (IsComparison && m && m->rec.FORFEIT != 0) {
        TPlixGameScores own, other;
        m->GetResultLists(team, own, other);
        won = lost = 0;
        for (size_t g = 0; g < own.size() && g < other.size(); ++g) {
            if (own[g] > other[g]) ++won;
            if (own[g] < other[g]) ++lost;
        }
    }
    SetsWon += won;
    SetsLost += lost;
    if (IsComparison) AppendValue(out, Format("%d-%d", won, lost), "CENTER");
    AppendValue(out, Format("%d", sets), "CENTER");
    TotalSets += sets;
}

void CPlixPOMatchByMatch::PrintBody(CKorvexRecordSet& set, int setCount, TTmID team) {
    set.OpenBuildString();
    PrintRows(set, setCount, team, [](const CKorvexRecordSet&) { return true; });
}

void CPlixPOMatchByMatch::PrintRows(CKorvexRecordSet& set, int setCount, TTmID team,
                                    const std::function<bool(const CKorvexRecordSet&)>& take) {
    const bool teamBlocks = TeamBlocks();
    const char* blockForm = teamBlocks ? "%.1f" : "%.0f";
    double totals[kStatCount] = {};
    double played = 0;
    const std::string rowStart = Html().RowStart("", "", 0), rowEnd = Html().RowEnd();
    std::string row;
    // Each statistic's column, found once for the rows (a field's column is
    // its place among the fields); one not found is read by its name.
    auto columnOf = [&](const char* field) {
        for (int i = 0; i < set.GetFieldCount() && i < set.GetColumnCount(); ++i)
            if (set.GetFieldName(i) == field) return i;
        return -1;
    };
    auto number = [&](int column, const char* field) {
        return column >= 0 ? set.GetColumnValue(column).AsDouble() : set.GetFieldValueAsDouble(field);
    };
    int statColumns[kStatCount];
    for (size_t i = 0; i < kStatCount; ++i) statColumns[i] = columnOf(kStats[i]);
    const int playedColumn = columnOf("PLAYED"), pctColumn = columnOf(PlixStatKey::AttacksPct);
    for (; !set.IsEOF() && take(set); set.MoveNext()) {
        // The match (its scores count the sets in set-count mode); a match
        // outside the selection counts none.
        const CPlixSelectedMatches::SMatch* match =
            setCount ? SelectedMatches().Find(static_cast<unsigned long>(set.GetFieldValueAsInt("SEASON.COMPID")))
                     : nullptr;
        // A row is written whole, past the nesting filter: its cells hold
        // escaped text and numbers, no tag.
        row = rowStart;
        AppendValue(row, HtmlEscape(set.GetFieldValueAsString("DATE", 0, kKorvexShortDate)), "LEFT");
        AppendValue(row, HtmlEscape(set.GetFieldValueAsString("OPPTEAMSHORT", 0)), "LEFT");
        if (setCount) {
            AppendSetsCells(row, team, match);
        } else {
            const double sets = number(playedColumn, "PLAYED");
            played += sets;
            AppendValue(row, PlixSeasonCount(sets), "CENTER");
        }
        for (size_t i = 0; i < kStatCount; ++i) {
            const double v = number(statColumns[i], kStats[i]);
            totals[i] += v;
            AppendValue(row, i == kBlocks ? KorvexFormatValue(blockForm, v) : PlixSeasonCount(v), "CENTER");
            if (i == kTA) AppendValue(row, PlixSeasonCut("%.3f", number(pctColumn, PlixStatKey::AttacksPct)), "CENTER");
        }
        row += rowEnd;
        WriteRow(row, true);
    }

    const double divisor = setCount ? TotalSets : played;
    Rule();
    row = rowStart;
    AppendValue(row, "TOTALS", "LEFT");
    AppendValue(row, " ", "CENTER");
    AppendValue(row, PlixSeasonCount(divisor), "CENTER");
    for (size_t i = 0; i < kStatCount; ++i) {
        AppendValue(row, i == kBlocks ? KorvexFormatValue(blockForm, totals[i]) : PlixSeasonCount(totals[i]), "CENTER");
        if (i == kTA)
            AppendValue(
                row,
                totals[kTA] == 0 ? std::string(".000") : PlixSeasonCut("%.3f", (totals[kK] - totals[kE]) / totals[kTA]),
                "CENTER");
    }
    Write(row + Html().RowEnd());

    // Averages per set: one decimal; the set-count reports drop the leading 0.
    // No sets averages to 0, written as any other 0 average of the report.
    row = Html().RowStart("", "", 0);
    AppendValue(row, GetShowSetsRule() == 1 ? "AVG / SET" : "AVG / GM", "LEFT");
    AppendValue(row, " ", "CENTER");
    AppendValue(row, "", "CENTER");
    for (size_t i = 0; i < kStatCount; ++i) {
        const double value = divisor == 0 ? 0.0 : totals[i] / divisor;
        const std::string average = setCount ? PlixSeasonCut("%.1f", value) : KorvexFormatValue("%.1f", value);
        AppendValue(row, average, "CENTER");
        if (i == kTA) AppendValue(row, "", "CENTER");
    }
    Write(row + Html().RowEnd());
    Rule();
    if (setCount) {
        // The record block across the table's columns.
        Write(Html().RowStart("", "", 0));
        StartCell("LEFT", kColumnCount);
        PrintTeamRecord(1, team);
        EndCell();
        Write(Html().RowEnd());
    }
}

// ---------------------------------------------------------------- the reports

CPlixPOMbmTeam::~CPlixPOMbmTeam() = default;

int CPlixPOMbmTeam::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] {
        PrintTitleTable(HtmlEscape(team.GetAbbr()));
        Write(Html().TableStart("100%", 0, 0, 0));
        PrintHeadings(0, CKorvexDBPlayerRec());
        CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
        BuildQuery(set, team, 1, TPlrID());
        PrintBody(set, 1, team);
        Write(Html().TableEnd());
    });
}

CPlixPOMbmOpponents::~CPlixPOMbmOpponents() = default;

int CPlixPOMbmOpponents::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] {
        PrintTitleTable(HtmlEscape(team.GetAbbr()) + "&nbsp;&nbsp;&nbsp;&nbsp;OPPONENTS");
        Write(Html().TableStart("100%", 0, 0, 0));
        PrintHeadings(0, CKorvexDBPlayerRec());
        CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
        BuildQuery(set, team, 0, TPlrID());
        PrintBody(set, 1, team);
        Write(Html().TableEnd());
    });
}

CPlixPOMbmPlayer::~CPlixPOMbmPlayer() = default;

int CPlixPOMbmPlayer::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] { PrintTable(team); });
}

void CPlixPOMbmPlayer::PrintTable(TTmID team) {
    Write(Html().TableStart("100%", 0, 0, 0));
    CKorvexRecordSet rows(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    m_allPlayers = true;
    BuildQuery(rows, team, 1, TPlrID());
    m_allPlayers = false;
    rows.OpenBuildString();
    for (const CKorvexDBPlayerRec& player : CKorvexDBPlayerRec::GetArray(team, 1, {"NUMBER"}, 1))
        PrintPlayerBlock(player, team, rows);
    Write(Html().TableEnd());
}

void CPlixPOMbmPlayer::PrintPlayerBlock(CKorvexDBPlayerRec player, TTmID team, CKorvexRecordSet& rows) {
    StartRow("LEFT", "", 0);
    Value("&nbsp;", "LEFT");
    EndRow();
    if (player.LASTNAME == "TEAM") return;
    Write(Html().RowStart("", "", 0));
    Bold(HtmlEscape(player.NUMBER + " " + player.FIRSTNAME + " " + player.LASTNAME), "LEFT", 3);
    Write(Html().RowEnd());
    PrintHeadings(0, player);
    const int64_t id = static_cast<int64_t>(player.GetAutoNumber());
    const std::string field = Format("%s.%s", "SEASON", "PLRID");
    PlixSeekBlock(rows, field, id);
    PrintRows(rows, 0, team, [&](const CKorvexRecordSet& set) { return set.GetFieldValueAsInt(field) == id; });
}

CPlixPOMbmIndividual::~CPlixPOMbmIndividual() = default;

int CPlixPOMbmIndividual::ExportFile(int mode, TTmID team) {
    SetErrorPrefix("Unable To Create Individual Match by Match Report:");
    return RunPlayerExport(mode, team, true, [&] { PrintTable(team); });
}

void CPlixPOMbmIndividual::PrintTable(TTmID team) {
    const CKorvexDBPlayerRec& player = GetPlayerRecord();
    Write(Html().TableStart("100%", 0, 0, 0));
    Write(Html().RowStart("", "", 0));
    Bold(HtmlEscape("# " + player.NUMBER + " " + player.LASTNAME + " , " + player.FIRSTNAME), "CENTER", 1);
    Write(Html().RowEnd());
    Write(Html().TableEnd());
    Write(Html().Break());
    Write(Html().TableStart("100%", 0, 0, 0));
    PrintHeadings(0, CKorvexDBPlayerRec());
    CKorvexRecordSet set(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    BuildQuery(set, team, 0, player.GetPLRID());
    PrintBody(set, 0, team);
    Write(Html().TableEnd());
}
