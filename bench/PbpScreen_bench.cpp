// Entering one play by keys on the play-by-play screen, with a five-game
// match of about 450 plays open in the real main window (offscreen), until
// every list of the screen is updated (/0), and until the window has also
// been repainted and the menus updated (/1); beside it, measured in the same run,
// the same ace handed to the play mediator with no screens (EnterPlay with
// its statistics and the match-file save). The play is taken out again
// between iterations, outside the timing.
//
// The screen benchmark takes the match from the shared mediator for the
// program's window, and the window closes the season when it goes: the
// mediator's benchmark opens them again and reads the match file the
// window saved, so that the two may run in any order (random interleaving).

// Before any Qt header: its "slots" keyword would break the match builder.
#include "Volleyball/model/testkit/RandomMatch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <memory>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Volleyball/app/MainFrame.h"
#include "Volleyball/app/PlixApp.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "tools/SampleSeason.h"

namespace {

const char* const kSeason = "Bench";

// A key pressed and released on a widget, as the keyboard delivers it.
void Key(QWidget* w, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::vector<TPlrID> Roster(unsigned long team) {
    std::vector<TPlrID> out;
    for (unsigned long p : SampleSeasonRoster(team)) out.emplace_back(p);
    return out;
}

// The season, with the match entered through a mediator without screens.
struct SBench {
    SBench() : uiScope(ui) {
        App();
        GKorvexNameGenerator::SetDataRoot((dir.Path() / "data").string());
        GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
        ids = CreateSampleSeason(kSeason);
        GKorvexActiveCompClient::OpenComp(ids.compId);
        GPlixRulesClient::GetRules().LoadRules(kSeason);
        GPlixRulesClient::RebuildRallyModeCache();
        home = Roster(ids.homeTeam);
        visitor = Roster(ids.visitorTeam);
        doc.NewDocument(ids.compId);
        med.SetDocument(&doc);
        med.SetCheckerFactory(PlixDocumentCheckerFactory());
        GKorvexEditorClient::SetEditor(med.GetEditor());
        CRandomMatch match(med, TTmID(ids.homeTeam), TTmID(ids.visitorTeam), home, visitor, 450, {5, 26, false});
        while (match.Step()) {
        }
        // The last rally is over: the next play is a serve.
        if (!GetRallyOver()) (void)med.EnterPlay(new CPlixSegment(TTmID(med.GetActiveTeam()), CPlixSegment::kPoint, 0));
    }
    bool GetRallyOver() {
        CKorvexSegment* last = med.GetCurrentSegment();
        return !last || !last->ContinuesRally();
    }
    // The season, the match and the shared mediator on the match file as it
    // stands, whatever ran before; false when they cannot be had.
    bool Reattach() {
        if (GKorvexSeasonDBClient::GetOpenSeasonName() != kSeason && GKorvexSeasonDBClient::OpenSeason(kSeason) != 1)
            return false;
        if (GKorvexActiveCompClient::GetOpenCompIDValue() != ids.compId &&
            GKorvexActiveCompClient::OpenComp(ids.compId) != 1)
            return false;
        GPlixRulesClient::GetRules().LoadRules(kSeason);
        GPlixRulesClient::RebuildRallyModeCache();
        if (med.GetDocument() != &doc) {
            if (!doc.OpenDocument(GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId))) return false;
            med.SetDocument(&doc);
            GKorvexEditorClient::SetEditor(med.GetEditor());
            med.RestoreState();
        }
        return true;
    }
    // An ace by the team with the serve.
    int EnterAce() {
        const TTmID team(med.GetActiveTeam());
        TPlrID server = med.GetServer();
        if (!server.IsValid() || server.GetTeam() != team)
            server = (team.GetValue() == ids.homeTeam ? home : visitor)[0];
        const auto& others = team.GetValue() == ids.homeTeam ? visitor : home;
        auto* ace = new CPlixSegment(team, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError);
        ace->SetPlayer(1, server.GetValue());
        ace->SetPlayer(2, others[1].GetValue());
        last = ace;
        return med.EnterPlay(ace);
    }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope uiScope;
    SSampleSeason ids;
    std::vector<TPlrID> home, visitor;
    CKorvexPbpDoc doc;
    CPlixPbpMediator med;
    CKorvexSegment* last = nullptr;
};

SBench& Bench() {
    static SBench bench;
    return bench;
}

void BM_EnterAce_MediatorWithoutScreens(benchmark::State& state) {
    SBench& b = Bench();
    if (!b.Reattach()) {
        state.SkipWithError("the season or the match could not be opened again");
        return;
    }
    for (auto _ : state) {
        if (!b.EnterAce()) {
            state.SkipWithError("the play was not entered");
            break;
        }
        state.PauseTiming();
        (void)b.med.RemovePlay(b.last);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnterAce_MediatorWithoutScreens)->Unit(benchmark::kMillisecond);

void BM_EnterAce_ByKeysOnTheScreen(benchmark::State& state) {
    SBench& b = Bench();
    GKorvexEditorClient::SetEditor(nullptr);
    b.med.SetDocument(nullptr);
    CPlixApp app;
    app.SetCommandLine({"--season", kSeason});
    if (app.InitInstance() != 1) {
        state.SkipWithError("the program did not start");
        return;
    }
    auto& frame = *static_cast<CMainFrame*>(app.GetMainFrame());
    if (frame.OpenCompetitionById(b.ids.compId) != 1) {
        state.SkipWithError("the match did not open");
        return;
    }
    auto* view = dynamic_cast<CPlixViewPbp*>(frame.GetView());
    frame.show();
    frame.activateWindow();
    QCoreApplication::processEvents();
    CPlixPlayEntryDialog& panel = view->GetPanel();
    CPlixPbpMediator& med = view->GetMediator();
    state.counters["plays"] = 0;
    for (CKorvexPeriod* g = view->GetDocument()->GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
            state.counters["plays"] += e->NumberOfSegments();
    auto focus = [&] {
        QWidget* w = panel.focusWidget();
        return w ? w : static_cast<QWidget*>(&panel);
    };
    for (auto _ : state) {
        state.PauseTiming();
        panel.SwitchState(ePlixEntryServe);
        panel.GetOffensiveField().setFocus();
        const bool homeServes = GActiveTeam::GetActiveTMID().GetValue() == b.ids.homeTeam;
        const TPlrID receiver(view->GetCourtList(!homeServes).GetPlayer(1));
        const QString number = QString::fromStdString(receiver.GetTrimmedJerseyNumber());
        CKorvexSegment* before = med.GetCurrentSegment();
        state.ResumeTiming();
        Key(focus(), Qt::Key_A, "a");
        Key(focus(), Qt::Key_Tab, "\t");
        for (QChar c : number) Key(focus(), static_cast<Qt::Key>(Qt::Key_0 + c.digitValue()), QString(c));
        Key(focus(), Qt::Key_Return, "\r");
        // With arg 1 the timing includes the event loop's turn after the
        // play: the repaint of the window and the menus' update.
        if (state.range(0)) QCoreApplication::processEvents();
        state.PauseTiming();
        QCoreApplication::processEvents();
        CKorvexSegment* entered = med.GetCurrentSegment();
        if (entered == before || entered->GetPlayType() != CPlixSegment::kServiceAce) {
            state.SkipWithError("the ace was not entered");
            break;
        }
        (void)med.RemovePlay(entered);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    app.ExitInstance();
}
BENCHMARK(BM_EnterAce_ByKeysOnTheScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
