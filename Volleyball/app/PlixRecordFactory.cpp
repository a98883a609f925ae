/*
 * Supplies the volleyball match record and report factory, each newly made and owned by the
 * caller.
 */
#include "Volleyball/app/PlixRecordFactory.h"

#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/stats/PlixCompRec.h"

std::unique_ptr<CKorvexDBCompRec> CPlixRecordFactory::NewCompetitionRecord() {
    return std::make_unique<CPlixCompRec>();
}

std::unique_ptr<CKorvexPOReportFactory> CPlixRecordFactory::NewReportFactory() {
    return std::make_unique<CPlixPOReportFactory>();
}
