#include "Volleyball/reports/conference/PlixPOConfPrintOut.h"

#include <optional>

int CPlixPOConfPrintOut::RunConferenceExport(int mode, const std::function<int(std::string& reason)>& load,
                                             const std::function<void()>& body, bool bodyWrites) {
    struct SWait {
        SWait() { GetUIService().SetWaitCursor(true); }
        ~SWait() { GetUIService().SetWaitCursor(false); }
    } wait;
    // The options and the season's rules as they stand at the start: the
    // files are looked at once, not at every read (a file the export itself
    // saves is looked at again).
    CKorvexIniFile::CReadOnceScope settings;
    if (!CPlixPrintOut::ExportFile(mode, TTmID())) return 0;
    std::optional<CReadSnapshot> reads;
    if (!bodyWrites) reads.emplace();
    std::string reason;
    if (!load(reason)) {
        GetUIService().MessageBox(GetErrorPrefix() + "\nError Creating Report Generator!\n" + reason, "",
                                  MB_OK | MB_ICONERROR);
        return 0;
    }
    return WriteReport(m_factory.GetReportFileName(GetReportID(), -1, -1, std::string()), body);
}
