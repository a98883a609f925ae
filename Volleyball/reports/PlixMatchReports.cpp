#include "Volleyball/reports/PlixMatchReports.h"

#include <memory>

#include "Volleyball/reports/PlixPOPassRating.h"
#include "Volleyball/reports/PlixPOReportFactory.h"

void PlixRegisterMatchReports() {
    CPlixPOReportFactory::RegisterReport(105, [](int id) { return std::make_unique<CPlixPOPassRating>(id); });
}
