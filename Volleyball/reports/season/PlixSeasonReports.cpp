/*
 * Fills the report factory with the season, match-by-match and match-high reports. Each id is
 * mapped to a lambda that makes a new report object and passes it the id it is asked for. Some
 * classes are registered under more than one id: the pass-rating class under 405 and 408, the
 * serving class under 406 and 407. Each such object receives the id it was made for. The season
 * results class also takes a leading 0 or 1, for 302 and 303.
 */
#include "Volleyball/reports/season/PlixSeasonReports.h"

#include <memory>

#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/season/PlixPOCatLeaders.h"
#include "Volleyball/reports/season/PlixPOHigh.h"
#include "Volleyball/reports/season/PlixPOMatchByMatch.h"
#include "Volleyball/reports/season/PlixPOMbmTeamComp.h"
#include "Volleyball/reports/season/PlixPOMbyM.h"
#include "Volleyball/reports/season/PlixPOSdHsSeason.h"
#include "Volleyball/reports/season/PlixPOSeasonBox.h"
#include "Volleyball/reports/season/PlixPOSeasonPassRating.h"
#include "Volleyball/reports/season/PlixPOSeasonResults.h"
#include "Volleyball/reports/season/PlixPOSeasonServe.h"
#include "Volleyball/reports/season/PlixPOTeamStats.h"

// Each call pairs an id with a maker. A maker builds its report only when invoked, not during
// registration.
void PlixRegisterSeasonReports() {
    CPlixPOReportFactory::RegisterReport(300, [](int id) { return std::make_unique<CPlixPOSeasonBox>(id); });
    CPlixPOReportFactory::RegisterReport(301, [](int id) { return std::make_unique<CPlixPODetailSeasonBox>(id); });
    // Both results reports share one class. The first argument, 0 here and 1 for 303, is the only
    // difference in how they are made.
    CPlixPOReportFactory::RegisterReport(302, [](int id) { return std::make_unique<CPlixPOSeasonResults>(0, id); });
    CPlixPOReportFactory::RegisterReport(303, [](int id) { return std::make_unique<CPlixPOSeasonResults>(1, id); });
    CPlixPOReportFactory::RegisterReport(304, [](int id) { return std::make_unique<CPlixPOTeamStats>(id); });
    CPlixPOReportFactory::RegisterReport(305, [](int id) { return std::make_unique<CPlixPOCatLeaders>(id); });
    CPlixPOReportFactory::RegisterReport(306, [](int id) { return std::make_unique<CPlixPOSeasonPassRating>(id); });
    CPlixPOReportFactory::RegisterReport(307, [](int id) { return std::make_unique<CPlixPOSeasonServe>(id); });
    CPlixPOReportFactory::RegisterReport(308, [](int id) { return std::make_unique<CPlixPOSdHsSeason>(id); });
    CPlixPOReportFactory::RegisterReport(400, [](int id) { return std::make_unique<CPlixPOMbmTeam>(id); });
    CPlixPOReportFactory::RegisterReport(401, [](int id) { return std::make_unique<CPlixPOMbmOpponents>(id); });
    CPlixPOReportFactory::RegisterReport(402, [](int id) { return std::make_unique<CPlixPOMbmPlayer>(id); });
    CPlixPOReportFactory::RegisterReport(403, [](int id) { return std::make_unique<CPlixPOMbmIndividual>(id); });
    CPlixPOReportFactory::RegisterReport(404, [](int id) { return std::make_unique<CPlixPOMbmTeamComp>(id); });
    CPlixPOReportFactory::RegisterReport(405, [](int id) { return std::make_unique<CPlixPOMbyMPassRating>(id); });
    // 406 and 407 make the same class, as 405 and 408 do. Only the id given to the constructor
    // differs.
    CPlixPOReportFactory::RegisterReport(406, [](int id) { return std::make_unique<CPlixPOMbyMServe>(id); });
    CPlixPOReportFactory::RegisterReport(407, [](int id) { return std::make_unique<CPlixPOMbyMServe>(id); });
    CPlixPOReportFactory::RegisterReport(408, [](int id) { return std::make_unique<CPlixPOMbyMPassRating>(id); });
    CPlixPOReportFactory::RegisterReport(500, [](int id) { return std::make_unique<CPlixPOHighTeam>(id); });
    CPlixPOReportFactory::RegisterReport(501, [](int id) { return std::make_unique<CPlixPOHighPlayer>(id); });
    CPlixPOReportFactory::RegisterReport(502, [](int id) { return std::make_unique<CPlixPOHighIndividual>(id); });
}
