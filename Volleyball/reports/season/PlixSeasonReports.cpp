#include "Volleyball/reports/season/PlixSeasonReports.h"

#include <memory>

#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/season/PlixPOSeasonBox.h"

void PlixRegisterSeasonReports() {
    CPlixPOReportFactory::RegisterReport(300, [](int id) { return std::make_unique<CPlixPOSeasonBox>(id); });
    CPlixPOReportFactory::RegisterReport(301, [](int id) { return std::make_unique<CPlixPODetailSeasonBox>(id); });
}
