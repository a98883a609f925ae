/*
 * Registers the conference report classes with the report factory, each under fixed ids, so the
 * factory can build a report from its id.
 */
#include "Volleyball/reports/conference/PlixConferenceReports.h"

#include <memory>

#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/conference/PlixPOConfHighLow.h"
#include "Volleyball/reports/conference/PlixPOConfIndividual.h"
#include "Volleyball/reports/conference/PlixPOConfStandings.h"
#include "Volleyball/reports/conference/PlixPOConfTeam.h"

namespace {

// Registers a creator that builds a new Report, passing it the id the factory is asked for.
template <class Report>
void Register(int id) {
    CPlixPOReportFactory::RegisterReport(id, [](int reportId) { return std::make_unique<Report>(reportId); });
}

}  // namespace

void PlixRegisterConferenceReports() {
    Register<CPlixPOConfTeam>(1000);
    Register<CPlixPOConfIndividual>(1001);
    Register<CPlixPOConfTeamVsOpp>(1002);
    // Ids 1003 and 1004 build the same class, each instance told its own id.
    Register<CPlixPOConfStandings>(1003);
    Register<CPlixPOConfStandings>(1004);
    // Ids 1005 to 1008 inclusive, four in all, each build a high-low report.
    for (int id = 1005; id <= 1008; ++id) Register<CPlixPOConfHighLow>(id);
}
