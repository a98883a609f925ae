/*
 * Implements the match-report fixture on top of the generated-season fixture. SetUp registers the
 * match reports once the base has copied and opened the season, and TearDown unregisters them
 * before the base closes it. The match, game filter and set rule are stored where the reports read
 * them, so a test sets them before calling Export. The query helpers read the open season database
 * directly, giving values to compare with the page's cells.
 */
#include "Volleyball/reports/testkit/PlixMatchReportSeason.h"

#include <charconv>

#include "Korvex/core/report/KorvexPrint.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixRules.h"
#include "Volleyball/reports/PlixMatchReports.h"
#include "Volleyball/reports/PlixPOReportFactory.h"

void PlixMatchReportSeason::SetUp() {
    PlixReportSeason::SetUp();
    PlixRegisterMatchReports();
}

void PlixMatchReportSeason::TearDown() {
    CPlixPOReportFactory::UnregisterAll();
    PlixReportSeason::TearDown();
}

void PlixMatchReportSeason::SelectMatch(unsigned long match) { CKvRegistry().PoSetSelComp(match); }

void PlixMatchReportSeason::SetGames(const std::string& filter) { CKvRegistry().PoSetPeriodSelect(filter); }

void PlixMatchReportSeason::SetShowSets(bool sets) {
    CPlixRules rules;
    rules.LoadRules(kSeason);
    // A result of 1 from SetBoolRule is success; otherwise the failure is recorded and this helper
    // returns at once.
    ASSERT_EQ(rules.SetBoolRule(CPlixRules::kShowSets, sets ? 1 : 0), 1);
}

std::string PlixMatchReportSeason::Export(int id) {
    std::unique_ptr<CKorvexPrint> report = CPlixPOReportFactory().CreateNewReport(id);
    // A missing catalogue entry and a failed export both give an empty string; the empty TTmID is
    // passed because the match comes from the selection.
    if (!report || !report->ExportFile(0, TTmID())) return std::string();
    return report->GetFilePath();
}

std::vector<std::vector<std::string>> PlixMatchReportSeason::Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    CKorvexStatement st(Db(), sql);
    while (st.Step()) {
        std::vector<std::string> row;
        // Every column is read as text, so numbers go through Real before they are compared.
        for (int c = 0; c < st.ColumnCount(); ++c) row.push_back(st.ColumnText(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

unsigned long PlixMatchReportSeason::HomeOf(unsigned long match) {
    // Scalar gives -1 when no row matches, and the cast turns that into the largest unsigned long.
    return static_cast<unsigned long>(Scalar(Format("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)));
}

unsigned long PlixMatchReportSeason::VisitorOf(unsigned long match) {
    return static_cast<unsigned long>(Scalar(Format("SELECT V_TMID FROM COMPETITIONS WHERE COMPID = %lu", match)));
}

double PlixMatchReportSeason::Real(const std::string& text) {
    double value = 0;
    // from_chars ignores the locale and stops at the first character it cannot parse; when nothing
    // parses, value stays 0, so "" reads as 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

const std::vector<PlixMatchReportSeason::STiedNumbers>& PlixMatchReportSeason::TiedNumbers() {
    // The first case is a true tie, so the player added last is listed first. In the second, 'B'
    // has code 66 and 'a' has code 97, so the first player's "7B" comes first.
    static const std::vector<STiedNumbers> cases = {{"99", "99", true}, {"7B", "7a", false}};
    return cases;
}

std::vector<std::string> PlixMatchReportSeason::GiveNumbers(const STiedNumbers& c,
                                                            const std::vector<std::string>& first,
                                                            const std::vector<std::string>& second) {
    // Column 0 of each row is the PLRID and column 1 the name; the number is written quoted, so a
    // text value such as "7a" is stored as written.
    Db().ExecuteRaw(Format("UPDATE ROSTERS SET NUMBER = '%s' WHERE PLRID = %s", c.first, first.at(0).c_str()));
    Db().ExecuteRaw(Format("UPDATE ROSTERS SET NUMBER = '%s' WHERE PLRID = %s", c.second, second.at(0).c_str()));
    return c.lastAddedFirst ? std::vector<std::string>{second.at(1), first.at(1)}
                            : std::vector<std::string>{first.at(1), second.at(1)};
}
