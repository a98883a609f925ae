/*
 * Each match report id is registered with the report factory together with a maker that builds
 * that id's report object from the id passed to it. Ids 100 and 103 share the normal box score,
 * and 101 and 104 share the detailed one.
 */
#include "Volleyball/reports/PlixMatchReports.h"

#include <memory>

#include "Volleyball/reports/PlixPOBox.h"
#include "Volleyball/reports/PlixPOPassRating.h"
#include "Volleyball/reports/PlixPOPbp.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPOShortBox.h"

void PlixRegisterMatchReports() {
    for (int id : {100, 103})
        CPlixPOReportFactory::RegisterReport(id, [](int i) { return std::make_unique<CPlixPOBoxNorm>(i, 0); });
    for (int id : {101, 104})
        CPlixPOReportFactory::RegisterReport(id, [](int i) { return std::make_unique<CPlixPOBoxDetail>(i, 0); });
    // The short box takes 0 first and the id second, the reverse of the box scores' argument
    // order.
    CPlixPOReportFactory::RegisterReport(102, [](int id) { return std::make_unique<CPlixPOShortBox>(0, id); });
    CPlixPOReportFactory::RegisterReport(200, [](int id) { return std::make_unique<CPlixPOPbp>(id); });
    CPlixPOReportFactory::RegisterReport(201, [](int id) { return std::make_unique<CPlixPOPbpFull>(id); });
    CPlixPOReportFactory::RegisterReport(105, [](int id) { return std::make_unique<CPlixPOPassRating>(id); });
}
