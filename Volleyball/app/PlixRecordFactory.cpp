#include "Volleyball/app/PlixRecordFactory.h"

#include "Volleyball/stats/PlixCompRec.h"

std::unique_ptr<CKorvexDBCompRec> CPlixRecordFactory::NewCompetitionRecord() {
    return std::make_unique<CPlixCompRec>();
}
