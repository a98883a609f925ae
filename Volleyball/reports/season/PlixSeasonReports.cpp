#include "Volleyball/reports/season/PlixSeasonReports.h"

#include <memory>

#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/season/PlixPOSeasonBox.h"
#include "Volleyball/reports/season/PlixPOSeasonPassRating.h"
#include "Volleyball/reports/season/PlixPOSeasonResults.h"
#include "Volleyball/reports/season/PlixPOSeasonServe.h"
#include "Volleyball/reports/season/PlixPOTeamStats.h"

void PlixRegisterSeasonReports() {
    CPlixPOReportFactory::RegisterReport(300, [](int id) { return std::make_unique<CPlixPOSeasonBox>(id); });
    CPlixPOReportFactory::RegisterReport(301, [](int id) { return std::make_unique<CPlixPODetailSeasonBox>(id); });
    CPlixPOReportFactory::RegisterReport(302, [](int id) { return std::make_unique<CPlixPOSeasonResults>(0, id); });
    CPlixPOReportFactory::RegisterReport(303, [](int id) { return std::make_unique<CPlixPOSeasonResults>(1, id); });
    CPlixPOReportFactory::RegisterReport(304, [](int id) { return std::make_unique<CPlixPOTeamStats>(id); });
    CPlixPOReportFactory::RegisterReport(306, [](int id) { return std::make_unique<CPlixPOSeasonPassRating>(id); });
    CPlixPOReportFactory::RegisterReport(307, [](int id) { return std::make_unique<CPlixPOSeasonServe>(id); });
}
