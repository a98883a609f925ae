#include "Volleyball/reports/season/PlixPOMbmTeamComp.h"

#include <array>
#include <cstdint>
#include <map>
#include <tuple>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"

namespace {

using TSide = CPlixPOMbmTeamComp::TSide;
// The places of the cells of one side.
constexpr size_t kSideK = 0, kSideE = 1, kSideTA = 2, kSidePct = 3, kSideBlocks = 12, kSideBHE = 13;
constexpr size_t kSideStatCount = std::tuple_size_v<TSide>;

// The columns summed of each row of a player's match, in the order read.
const char* const kRowColumns[] = {"K", "E", "OA", "ASSIST", "SA", "SE", "RE", "DIG", "BS", "BA", "BE", "BHE"};
constexpr size_t kRowColumnCount = std::size(kRowColumns);
enum : size_t { eK, eE, eOA, eAssist, eSA, eSE, eRE, eDig, eBS, eBA, eBE, eBHE };
using TRowSums = std::array<int64_t, kRowColumnCount>;

// A side's values in a match from its rows' sums, with the figures the
// statistics formulas give: attempts K + E + OA, the attack percentage
// (K - E) / attempts (0 without attempts), blocks BS + BA / 2.
TSide SideOf(const TRowSums& sums) {
    const int64_t attempts = sums[eOA] + sums[eK] + sums[eE];
    TSide side{};
    side[kSideK] = static_cast<double>(sums[eK]);
    side[kSideE] = static_cast<double>(sums[eE]);
    side[kSideTA] = static_cast<double>(attempts);
    side[kSidePct] = attempts == 0 ? 0.0 : static_cast<double>(sums[eK] - sums[eE]) / static_cast<double>(attempts);
    size_t next = kSidePct + 1;
    for (size_t c : {eAssist, eSA, eSE, eRE, eDig, eBS, eBA, eBE}) side[next++] = static_cast<double>(sums[c]);
    side[kSideBlocks] = static_cast<double>(sums[eBS]) + static_cast<double>(sums[eBA]) / 2;
    side[kSideBHE] = static_cast<double>(sums[eBHE]);
    return side;
}

// A fraction's pair part without its leading zero.
std::string Fraction(const char* form, double value) {
    return CKorvexPrint::ExtractLeadingZero(KorvexFormatValue(form, value == 0 ? 0.0 : value));
}

}  // namespace

CPlixPOMbmTeamComp::~CPlixPOMbmTeamComp() = default;

int CPlixPOMbmTeamComp::ExportFile(int mode, TTmID team) {
    return RunExport(mode, team, static_cast<int>(team.GetValue()), -1, [&] {
        // A line break between the tables (the generator's separator is the
        // one between links).
        PrintTitleTable(HtmlEscape(team.GetAbbr()));
        Write(Html().Break());
        PrintTable(team);
        Write(Html().Break());
        Write(Html().RowStart("", "", 0));
        Value("Note: Stats are displayed in the format TEAM/OPPONENT", "LEFT");
        Write(Html().RowEnd());
    });
}

void CPlixPOMbmTeamComp::PrintTable(TTmID team) {
    Write(Html().TableStart("100%", 0, 0, 0));
    PrintHeadings(1, CKorvexDBPlayerRec());
    std::map<unsigned long, TSide> ownRows, oppRows;
    ReadSides(team, ownRows, oppRows);
    PrintBody(ownRows, oppRows, team);
    Write(Html().TableEnd());
}

void CPlixPOMbmTeamComp::ReadSides(TTmID team, std::map<unsigned long, TSide>& own,
                                   std::map<unsigned long, TSide>& opponents) {
    // The rows of both sides of the team's matches, read once in match order
    // (each match's rows side by side in the kept sums' index by match) and
    // summed here by match and side: the team's own players and the players
    // who faced it. The page pairs the sides by match in the order of the
    // team's matches, with the names and dates of its own list, so the query
    // joins no match or team.
    CKorvexRecordSet rows(GetSelSeason(), GKorvexNameGenerator::GetCommonKorvexAppPath());
    rows.AddField(Format("%s.%s", "SEASON", "COMPID"), eSQLNone);
    rows.AddField(Format("%s.%s", "ROSTERS", "TMID"), eSQLNone);
    for (const char* column : kRowColumns) rows.AddField(Format("%s.%s", "SEASON", column), eSQLNone);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    rows.AddTable(db, "ROSTERS");
    rows.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    rows.AddWhereCriteria(Format("%s.%s in (%s)", "SEASON", "COMPID", GetTeamCompIDString(team).c_str()), 1);
    std::map<unsigned long, TRowSums> ownSums, oppSums;
    if (rows.OpenBuildString(EKorvexRead::ForwardOnly))
        for (; !rows.IsEOF(); rows.MoveNext()) {
            // A player of no team is on neither side.
            if (rows.GetColumnValue(1).IsNull()) continue;
            const bool ownSide = static_cast<unsigned long>(rows.GetColumnValue(1).AsInt64()) == team.GetValue();
            TRowSums& sums =
                (ownSide ? ownSums : oppSums)[static_cast<unsigned long>(rows.GetColumnValue(0).AsInt64())];
            for (size_t i = 0; i < kRowColumnCount; ++i)
                sums[i] += rows.GetColumnValue(static_cast<int>(i + 2)).AsInt64();
        }
    for (const auto& [match, sums] : ownSums) own[match] = SideOf(sums);
    for (const auto& [match, sums] : oppSums) opponents[match] = SideOf(sums);
}

void CPlixPOMbmTeamComp::PrintBody(const std::map<unsigned long, TSide>& ownRows,
                                   const std::map<unsigned long, TSide>& oppRows, TTmID team) {
    TSide ownTotal{}, oppTotal{};
    std::string scratch;
    const TSide none{};
    // Paired by match, in date order: a side without rows in a match reads 0.
    for (const CPlixSelectedMatches::SMatch* m : SelectedMatches().TeamMatches(team)) {
        const auto o = ownRows.find(m->Id());
        const auto p = oppRows.find(m->Id());
        if (o == ownRows.end() && p == oppRows.end()) continue;
        const TSide& a = o == ownRows.end() ? none : o->second;
        const TSide& b = p == oppRows.end() ? none : p->second;
        for (size_t i = 0; i < kSideStatCount; ++i) {
            ownTotal[i] += a[i];
            oppTotal[i] += b[i];
        }
        m_compRec = m->rec;
        Write(Html().RowStart("", "", 0));
        Value(HtmlEscape(m->rec.H_TMID == team.GetValue() ? m->visitorShort : m->homeShort), "LEFT");
        PrintSetsCells(scratch, team);
        for (size_t i : {kSideK, kSideE, kSideTA}) PrintRow(a[i], b[i], 3);
        Value(Fraction("%.3f", a[kSidePct]) + "/" + Fraction("%.3f", b[kSidePct]), "CENTER");
        for (size_t i = kSidePct + 1; i < kSideBlocks; ++i) PrintRow(a[i], b[i], 3);
        Value(KorvexFormatValue("%.1f", a[kSideBlocks]) + "/" + KorvexFormatValue("%.1f", b[kSideBlocks]), "CENTER");
        Value(KorvexFormatValue("%.0f", a[kSideBHE]) + "/" + KorvexFormatValue("%.0f", b[kSideBHE]), "CENTER");
        Write(Html().RowEnd());
    }

    Rule();
    Write(Html().RowStart("", "", 0));
    Value("Totals", "LEFT");
    Value(KorvexFormatValue("%.0f", SetsWon) + "-" + KorvexFormatValue("%.0f", SetsLost), "CENTER");
    Value(KorvexFormatValue("%.0f", TotalSets), "CENTER");
    for (size_t i : {kSideK, kSideE, kSideTA}) PrintRow(ownTotal[i], oppTotal[i], 3);
    auto pct = [](const TSide& t, const char* form) {
        return t[kSideTA] == 0 ? Fraction("%.1f", 0) : Fraction(form, (t[kSideK] - t[kSideE]) / t[kSideTA]);
    };
    Value(pct(ownTotal, "%.3f") + "/" + pct(oppTotal, "%.3f"), "CENTER");
    for (size_t i = kSidePct + 1; i < kSideBlocks; ++i) PrintRow(ownTotal[i], oppTotal[i], 3);
    Value(KorvexFormatValue("%.1f", ownTotal[kSideBlocks]) + "/" + KorvexFormatValue("%.1f", oppTotal[kSideBlocks]),
          "CENTER");
    Value(KorvexFormatValue("%.0f", ownTotal[kSideBHE]) + "/" + KorvexFormatValue("%.0f", oppTotal[kSideBHE]),
          "CENTER");
    Write(Html().RowEnd());
    Rule();
}
