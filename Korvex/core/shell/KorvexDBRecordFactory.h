#pragma once
// The records the core builds for a sport: a sport derives from this factory
// and returns its own record classes (its match record with the sport's
// columns). Whoever asks owns what is returned. The main window installs its
// factory as the one the open match's record is built with.

#include <memory>

#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Korvex/core/report/KorvexPOReportFactory.h"

class CKorvexDBRecordFactory {
public:
    virtual ~CKorvexDBRecordFactory() = default;

    virtual std::unique_ptr<CKorvexDBCompRec> NewCompetitionRecord() { return std::make_unique<CKorvexDBCompRec>(); }
    virtual std::unique_ptr<CKorvexDBPeriodRec> NewPeriodRecord() { return std::make_unique<CKorvexDBPeriodRec>(); }
    virtual std::unique_ptr<CKorvexDBPlayerRec> NewPlayerRecord() { return std::make_unique<CKorvexDBPlayerRec>(); }
    virtual std::unique_ptr<CKorvexDBTeamRec> NewTeamRecord() { return std::make_unique<CKorvexDBTeamRec>(); }
    // The report catalogue; the core's knows no report of its own.
    virtual std::unique_ptr<CKorvexPOReportFactory> NewReportFactory() {
        return std::make_unique<CKorvexPOReportFactory>();
    }

    // Makes this factory build the open match's record
    // (GKorvexActiveCompClient::SetCompRecFactory) until Uninstall.
    void Install();
    static void Uninstall();
};
