#include "Volleyball/reports/season/PlixPOMbmTeamComp.h"

#include <array>

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/reports/season/PlixOwnMatches.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// The values of one side in one match, in the order of the cells.
const char* const kSideStats[] = {"K",
                                  "E",
                                  PlixStatKey::TotAttacks,
                                  PlixStatKey::AttacksPct,
                                  "ASSIST",
                                  "SA",
                                  "SE",
                                  "RE",
                                  "DIG",
                                  "BS",
                                  "BA",
                                  "BE",
                                  PlixStatKey::TotBlocksTeam,
                                  "BHE"};
constexpr size_t kSideStatCount = std::size(kSideStats);
constexpr size_t kSideK = 0, kSideE = 1, kSideTA = 2, kSidePct = 3, kSideBlocks = 12, kSideBHE = 13;
using TSide = std::array<double, kSideStatCount>;

// Each match's values of one side.
std::map<unsigned long, TSide> ReadSide(CKorvexRecordSet& set) {
    std::map<unsigned long, TSide> out;
    set.OpenBuildString(4, 260);
    for (; !set.IsEOF(); set.MoveNext()) {
        TSide& side = out[static_cast<unsigned long>(set.GetFieldValueAsInt("SEASON.COMPID"))];
        for (size_t i = 0; i < kSideStatCount; ++i) side[i] = set.GetFieldValueAsDouble(kSideStats[i]);
    }
    return out;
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
    const std::string common = GKorvexNameGenerator::GetCommonKorvexAppPath();
    CKorvexRecordSet own(GetSelSeason(), common), opponents(GetSelSeason(), common);
    BuildQueries(own, opponents, team);
    PrintBody(own, opponents, team);
    Write(Html().TableEnd());
}

void CPlixPOMbmTeamComp::BuildQueries(CKorvexRecordSet& own, CKorvexRecordSet& opponents, TTmID team) {
    // Each side's sums by match: the page pairs them by match in the order
    // of the team's matches, with the names and dates of its own list, so
    // the queries join no match or team.
    own.AddField(Format("%s.%s", "SEASON", "COMPID"), eSQLFirst);
    own.AddField("K", eSQLSum);
    own.AddField("E", eSQLSum);
    own.AddField(PlixStatKey::TotAttacks, eSQLNone, GetStatFormula(PlixStatKey::TotAttacks));
    own.AddField(PlixStatKey::AttacksPct, eSQLNone, GetStatFormula(PlixStatKey::AttacksPct));
    for (const char* field : {"ASSIST", "SA", "SE", "RE", "DIG", "BS", "BA", "BE"}) own.AddField(field, eSQLSum);
    own.AddField(PlixStatKey::TotBlocksTeam, eSQLNone, GetStatFormula(PlixStatKey::TotBlocksTeam));
    own.AddField("BHE", eSQLSum);
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    own.AddTable(db, "ROSTERS");
    own.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    // Both sides over the team's own matches: its opponents are the players
    // who faced it.
    opponents = own;
    const std::string matches = GetTeamCompIDString(team);
    own.AddWhereCriteria(PlixOwnMatchesCriterion(*this, matches), 1);
    opponents.AddWhereCriteria(Format("%s.%s in (%s)", "SEASON", "COMPID", matches.c_str()), 1);
    const std::string teamField = Format("%s.%s ", "ROSTERS", "TMID");
    own.AddWhereCriteria(teamField, "=", static_cast<double>(team.GetValue()), 1, 0);
    own.AddGroupByField("COMPID", "SEASON");
    opponents.AddWhereCriteria(teamField, "<>", static_cast<double>(team.GetValue()), 1, 0);
    opponents.AddGroupByField("COMPID", "SEASON");
}

void CPlixPOMbmTeamComp::PrintBody(CKorvexRecordSet& own, CKorvexRecordSet& opponents, TTmID team) {
    const std::map<unsigned long, TSide> ownRows = ReadSide(own), oppRows = ReadSide(opponents);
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
