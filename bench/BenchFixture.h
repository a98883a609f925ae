#pragma once
// What the benches of the program's own code set up the same way, so that
// each bench keeps only what it adds:
//   - CBenchImportSeason: the sample season "Bench" in a temporary data
//     folder, a scripted user interface that answers an import's questions,
//     and empty seasons made beside it to import into;
//   - SBenchMatchSeason: the sample season "Bench" in a temporary data
//     folder with one more match between its teams, for the benches of the
//     match screens;
//   - with Qt Widgets: the offscreen application object of those benches,
//     and the bare Qt window the start-up and memory benches measure the
//     program against.
// None of it is timed.

#include <cstdlib>
#include <memory>
#include <string>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/exchange/KorvexDlgResolveImport.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/ConfigFolder.h"
#include "Platform/Format.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Volleyball/stats/PlixCompRec.h"
#include "tools/SampleSeason.h"

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#endif

class CBenchImportSeason {
public:
    CBenchImportSeason() : m_uiScope(m_ui) {
        GKorvexNameGenerator::SetDataRoot(m_dir.Path().string());
        GKorvexNameGenerator::SetConfigRoot((m_dir.Path() / "config").string());
        m_ids = CreateSampleSeason("Bench");
    }
    ~CBenchImportSeason() {
        GKorvexSeasonDBClient::CloseSeason();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
    }
    CBenchImportSeason(const CBenchImportSeason&) = delete;
    CBenchImportSeason& operator=(const CBenchImportSeason&) = delete;

    bool OpenBench() {
        return GKorvexSeasonDBClient::GetOpenSeasonName() == "Bench" || GKorvexSeasonDBClient::OpenSeason("Bench");
    }
    // A new, empty season to import into: the import's questions about
    // the teams are answered "add new", and its messages start afresh.
    CKorvexDatabase& OpenEmptySeason() {
        if (!GKorvexSeasonDBClient::OpenSeason(Format("Empty%d", ++m_empties))) std::abort();
        m_ui.resolutions.assign(4, {CKorvexDlgResolveImport::eAddNew});
        m_ui.messages.clear();
        return *GKorvexSeasonDBClient::GetDatabase();
    }

protected:
    TempFolder m_dir;
    CScriptedUIService m_ui;
    CUIServiceScope m_uiScope;
    SSampleSeason m_ids;
    int m_empties = 0;
};

struct SBenchMatchSeason {
    SBenchMatchSeason() {
        GKorvexNameGenerator::SetDataRoot(dir.Path().string());
        SetPlixConfigFolder(dir.File("config"));
        GKorvexActiveCompClient::SetCompRecFactory([] { return std::make_unique<CPlixCompRec>(); });
        ids = CreateSampleSeason("Bench");
        CKorvexDatabase& db = *GKorvexSeasonDBClient::GetDatabase();
        CKorvexStatement(db,
                         Format("INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STATUS, ENTRYMODE, NUMPERIODS) VALUES "
                                "(%lu, %lu, '2026-10-01', 1, 1, 5)",
                                ids.visitorTeam, ids.homeTeam))
            .Run();
        match = static_cast<unsigned long>(db.LastInsertRowId());
        path = GKorvexNameGenerator::GetSeasonDBPath("Bench");
    }
    SBenchMatchSeason(const SBenchMatchSeason&) = delete;
    SBenchMatchSeason& operator=(const SBenchMatchSeason&) = delete;

    TempFolder dir;
    SSampleSeason ids;
    unsigned long match = 0;
    std::string path;

    // The match opened and a screen of it (the box-score view) made and
    // filled as the program shows it; false when the match does not open.
    template <class View>
    bool OpenScreen(View& view) const {
        if (!GKorvexActiveCompClient::OpenComp(match)) return false;
        view.Attach(nullptr, nullptr, 1);
        view.resize(1200, 700);
        view.OnInitialUpdate();
        return true;
    }
};

#ifdef QT_WIDGETS_LIB
// The application object of the benches of the match screens, offscreen,
// made on first use.
inline QApplication& BenchQtApp() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// A bare Qt program: an empty main window of the program's size shown,
// then quit after settleMs.
inline int RunBareQtWindow(int settleMs) {
    int argc = 1;
    char name[] = "bare";
    char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    QMainWindow window;
    window.resize(1100, 720);
    window.show();
    QTimer::singleShot(settleMs, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}
#endif
