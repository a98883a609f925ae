#include "Volleyball/reports/conference/PlixPOConfHighLow.h"

#include "Korvex/core/db/KorvexRecordSet.h"
#include "Korvex/core/report/KorvexReportText.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Format.h"
#include "Platform/HtmlEscape.h"
#include "Volleyball/stats/PlixConstants.h"
#include "Volleyball/stats/PlixStatFormulas.h"

namespace {

// The position of the hitting percentage, whose minimum average is on
// attempts.
constexpr int kHitting = 2;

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
    for (int i = 0; i < m_mainReport.GetNumSubReports() && !HasFailed(); ++i) PrintSubReport(i, set);
}

void CPlixPOConfHighLow::PrintSubReport(int i, CKorvexRecordSet& set) {
    if (!m_mainReport.GetIncludeInOverallReport(i)) return;
    BuildQuery(i, set);
    PrintRows(i, set);
}

void CPlixPOConfHighLow::AddValueField(CKorvexRecordSet& set, const std::string& key, int aggregate) {
    const std::string& formula = GetStatFormula(key);
    set.AddField(key, formula.empty() ? aggregate : eSQLNone, formula);
    m_fieldNames.push_back(key);
}

void CPlixPOConfHighLow::BuildQuery(int i, CKorvexRecordSet& set) {
    m_fieldNames.clear();
    m_valueColumn = -1;
    set.Close();
    set.ResetAll();
    const std::string db = GKorvexNameGenerator::GetSeasonDBPath(GetSelSeason());
    for (const char* field : {"DATE", "V_TMID", "H_TMID"}) set.AddField(field, eSQLFirst);
    set.AddField("SEASON.COMPID", eSQLNone);
    if (IsIndividualReport())
        set.AddField(PlixStatKey::NameLastFirst, eSQLNone, GetStatFormula(PlixStatKey::NameLastFirst));
    set.AddTable(db, "ROSTERS");
    set.AddTableMatchSums(db, "PLRID", "ROSTERS", "PLRID");
    set.AddTableComp();
    set.AddGroupByField("COMPID", "SEASON");
    set.AddWhereCriteria(m_matchCriterion, 1);
    set.AddField("ROSTERS.TMID", eSQLNone);
    set.AddWhereCriteria(m_teamCriterion, 1);
    set.AddGroupByField("TMID", "ROSTERS");
    if (IsIndividualReport()) {
        set.AddGroupByField("PLRID", "SEASON");
        // The team's own roster row carries team statistics, not a player's.
        set.AddWhereCriteria(std::string("NUMBER") + " <> '" + "TM" + "'", 1);
    } else {
        set.AddTable(db, "TEAMS", "TMID", "ROSTERS", "TMID");
        set.AddField("TEAMSHORT", eSQLFirst);
    }

    m_fieldNames.push_back(m_mainReport.GetSubReportDescription(i));
    switch (i) {
        case 0:
            AddValueField(set, PlixStatKey::TotRallyPoints, eSQLSum);
            break;
        case 1:
            AddValueField(set, "K", eSQLSum);
            break;
        case kHitting:
            AddValueField(set, PlixStatKey::AttacksPct, eSQLSum);
            AddValueField(set, "K", eSQLSum);
            AddValueField(set, "E", eSQLSum);
            AddValueField(set, PlixStatKey::TotAttacks, eSQLSum);
            break;
        case 3:
            AddValueField(set, PlixStatKey::TotAttacks, eSQLSum);
            break;
        case 4:
            AddValueField(set, "ASSIST", eSQLSum);
            break;
        case 5:
            AddValueField(set, "DIG", eSQLSum);
            break;
        case 6:
            AddValueField(set, "SA", eSQLSum);
            break;
        case 7:
            // A team counts an assisted block half, a player whole.
            AddValueField(set, IsTeamReport() ? PlixStatKey::TotBlocksTeam : PlixStatKey::TotBlocksInd, eSQLSum);
            break;
        default:
            return;
    }
    m_valueColumn = 1;
    if (m_mainReport.GetMinAvgValue(i) > 0.0) AddMinAverageCriterion(i, set);
    if (m_mainReport.GetMinPercent(i) > 0.0) AddMinPercentCriterion(i, set);
    set.AddOrderByField(m_fieldNames[static_cast<size_t>(m_valueColumn)], IsLowReport() ? 1 : 0);
    if (i == kHitting) set.AddOrderByField(PlixStatKey::TotAttacks, 0);
    set.AddOrderByField(IsIndividualReport() ? PlixStatKey::NameLastFirst : "TEAMSHORT", 1);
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
    const bool percent = m_mainReport.IsPercentField(i) != 0;
    // Read forward only: of the many rows (one per player and match), the
    // list shows the first few.
    if (!set.OpenBuildString(kKorvexOpenForwardOnly, 0) || set.IsEOF()) return;
    const std::string& valueName = m_fieldNames[static_cast<size_t>(m_valueColumn)];
    auto cell = [&](const std::string& html, const char* align) { AddCell(html, align, 1, 1, "TOP", 2, 1, ""); };
    std::string previous;
    for (int counter = 1; !set.IsEOF(); set.MoveNext(), ++counter) {
        const double v = set.GetFieldValueAsDouble(valueName);
        const std::string value = percent ? KorvexFormatDecimals(v, 3, true) : FormatNumber(v);
        // Rows tied with the last one shown are shown too.
        const bool tied = counter == 1 || value == previous;
        if (counter > shown && !tied) break;
        previous = value;

        StartRow("LEFT", "", 0);
        cell(counter == 1 ? HtmlEscape(m_mainReport.GetSubReportDescription(i)) + GetMinimumsCaption(i) : "&nbsp;",
             "LEFT");
        cell(value, "RIGHT");
        if (percent) {
            auto whole = [&](size_t k) { return FormatNumber(set.GetFieldValueAsDouble(m_fieldNames[k])); };
            const size_t c = static_cast<size_t>(m_valueColumn);
            cell("&nbsp;(" + whole(c + 1) + "-" + whole(c + 2) + "-" + whole(c + 3) + ")", "CENTER");
        } else {
            cell("&nbsp;", "CENTER");
        }
        const TCompID match(static_cast<unsigned long>(set.GetFieldValueAsInt("COMPID")));
        cell(Format("%d", match.NumberOfPeriods()), "LEFT");
        if (IsIndividualReport())
            cell("&nbsp;" + HtmlEscape(set.GetFieldValueAsString(PlixStatKey::NameLastFirst)), "LEFT");
        const TTmID home(static_cast<unsigned long>(set.GetFieldValueAsInt("H_TMID")));
        const TTmID visitor(static_cast<unsigned long>(set.GetFieldValueAsInt("V_TMID")));
        // A neutral-site match reads as the listed home team's home match.
        const bool atHome = static_cast<unsigned long>(set.GetFieldValueAsInt("TMID")) == home.GetValue();
        const TTmID own = atHome ? home : visitor, other = atHome ? visitor : home;
        cell(HtmlEscape(own.GetShortName()), "LEFT");
        cell("&nbsp;" + std::string(atHome ? "vs " : "at ") + HtmlEscape(other.GetShortName()), "LEFT");
        cell(set.GetFieldValueAsString("DATE", 0, kKorvexShortDate), "RIGHT");
        EndRow();
    }
}
