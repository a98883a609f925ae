#pragma once
// What every conference report does on its print-out base: its export. A
// conference report reads the conference chosen for the reports; without
// one, or with one the season does not have, it writes nothing and says why
// in the base step's message.

#include <functional>
#include <string>

#include "Volleyball/reports/PlixPrintOut.h"

class CPlixPOConfPrintOut : public CPlixPrintOut {
public:
    using CPlixPrintOut::CPlixPrintOut;

protected:
    // The wait cursor, the base export step (for no team), then load, which
    // loads the conference (0 with the reason when it cannot), then the
    // report's file (its stem and ".html") written by body. 1 on success.
    // The load's and the body's reads share one read transaction, unless the
    // body writes to the season (bodyWrites): a write would end it, and the
    // body takes its own after the write.
    int RunConferenceExport(int mode, const std::function<int(std::string& reason)>& load,
                            const std::function<void()>& body, bool bodyWrites = false);
};
