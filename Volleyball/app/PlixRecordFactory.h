#pragma once
// The volleyball record factory: the core builds every match record as a
// CPlixCompRec, and its report catalogue is the program's. The main window
// owns one and installs it.

#include "Korvex/core/shell/KorvexDBRecordFactory.h"

class CPlixRecordFactory : public CKorvexDBRecordFactory {
public:
    ~CPlixRecordFactory() override = default;
    std::unique_ptr<CKorvexDBCompRec> NewCompetitionRecord() override;
    std::unique_ptr<CKorvexPOReportFactory> NewReportFactory() override;
};
