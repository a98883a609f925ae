#pragma once
// The program's application object on the core's: start-up in its order,
// the names the core needs (sport code, abbreviation, interface program,
// rule keys), the first-start move of old settings, the help commands and
// the sport hooks the core calls. The import and export hooks and the
// print-outs dialog answer through the program's parts that provide them
// (PlixAppLinks); until a part is there, its commands are disabled.
// User-interface thread.

#include <memory>

#include "Korvex/gui/KorvexApp.h"

class CPlixFFFactory;

class CPlixApp : public CKorvexApp {
public:
    // The document template of the program.
    static constexpr const char* kDocTemplate = "Plix\n\nPlix\nPlix Files (*.plx)\n.plx\nPlix.Document\nPlix Document";

    CPlixApp();
    ~CPlixApp() override;

    int InitInstance() override;

    int FillInGameReportListBox(QListWidget& list) override;
    int FillInGameReportComboBox(QComboBox& combo) override;
    int GetInGameReportTitles(std::vector<std::string>& titles) override;
    int GetPlayerPositions(std::vector<std::string>& positions) override;
    int DoMatchDialog(int mode, const std::string& season, unsigned long compId, QWidget* parent) override;
    void GetDefaultStatColumns(CKorvexColumnArray& columns) override;
    int CompleteMatchScore(int winnerCode, int resultKind, std::vector<uint32_t>& first, std::vector<uint32_t>& second,
                           const std::string& season) override;
    void DoPrintOutsDialog() override;
    void DoEditMatchDialog(const std::string& season, unsigned long compId) override;
    void DoNewMatchDialog(const std::string& season) override;

    // The import and export hooks: each runs one driver built for the call.
    int ExportKorvexCompetitionFile(const std::string& path, TCompID match) override;
    int ExportKorvexPackedCompetitionFile(const std::string& path, TCompID match) override;
    int ExportMaxPrepsCompetitionFile(const std::string& path, TCompID match, TTmID team) override;
    int ImportCompetitionFile(const std::string& path) override;
    int ImportVbgameFile(const std::string& path, int value) override;

private:
    std::unique_ptr<CPlixFFFactory> m_factory;
};
