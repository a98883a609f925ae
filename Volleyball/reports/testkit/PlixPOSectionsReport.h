#pragma once
// A report family of the framework's own, for its tests: one report that
// prints every shared section for its team (its name, the set scores of its
// matches, a two-level table of its players per match with a totals row,
// its sets played and the three team record layouts). It is registered
// under a catalogue id the test names, the way a family registers its
// reports at start-up.

#include "Volleyball/reports/PlixPrintOut.h"

class CPlixPOSectionsReport : public CPlixPrintOut {
public:
    explicit CPlixPOSectionsReport(int reportId) : CPlixPrintOut(reportId) {}
    int ExportFile(int mode, TTmID team) override;
    bool CanHandlePeriodSelectFilter() const override { return true; }

    // A query the body runs that fails (the report must leave no file).
    static bool s_breakQuery;

private:
    void PrintBody(TTmID team);
    void PrintPlayerTable(TTmID team);
};

// Registers the report under the id.
void PlixRegisterSectionsReport(int id);
