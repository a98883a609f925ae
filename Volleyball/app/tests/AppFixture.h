#pragma once
// The program started offscreen on a temporary copy of the sample season,
// with test views standing in for the in-game views.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Korvex/gui/KorvexView.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/MountNamespace.h"
#include "Platform/testkit/ScriptedUIService.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/MainFrame.h"
#include "Volleyball/app/PlixApp.h"
#include "Volleyball/app/PlixAppLinks.h"
#include "Volleyball/app/PlixFrameView.h"
#include "Volleyball/app/PlixRemoteStatsData.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewFactory.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "tools/SampleSeason.h"

// An in-game view that records what the main window asks of it.
class CTestFrameView : public CKorvexView, public IPlixFrameView {
public:
    explicit CTestFrameView(EKind kind) : m_kind(kind) {}
    EKind GetFrameViewKind() const override { return m_kind; }
    void ApplyRemoteStats(CPlixRemoteStatsData& data) override { applied.push_back(data.Command); }
    int EnableRemoteStats(int enable) override {
        remoteStats.push_back(enable);
        return 1;
    }
    void OnMatchFinished() override { ++finished; }
    void CheckForErrors() override { ++checked; }
    void OnConfigurationChanged() override { ++configured; }

    std::vector<std::string> applied;
    std::vector<int> remoteStats;
    int finished = 0, checked = 0, configured = 0;

private:
    EKind m_kind;
};

class AppFixture : public ::testing::Test {
protected:
    static constexpr const char* kSeason = "Sample";

    void SetUp() override {
        QtTestApp();
        GKorvexNameGenerator::SetDataRoot((dir.Path() / "data").string());
        GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
        ids = CreateSampleSeason(kSeason);
        ASSERT_NE(ids.compId, 0u);
        GKorvexSeasonDBClient::CloseSeason();
    }
    void TearDown() override {
        Stop();
        CPlixViewFactory::RegisterViewClass("CPlixViewBox", nullptr);
        CPlixViewFactory::RegisterViewClass("CPlixViewPbp", nullptr);
        PlixAppLinks() = SPlixAppLinks();
        GKorvexNameGenerator::SetDataRoot("");
        GKorvexNameGenerator::SetConfigRoot("");
    }

    // Starts the program as its command line would.
    CMainFrame& Start(std::vector<std::string> args = {"--season", kSeason}) {
        app = std::make_unique<CPlixApp>();
        app->SetCommandLine(std::move(args));
        EXPECT_EQ(app->InitInstance(), 1);
        // The offscreen screen is 800x600, which the program's window keeps
        // inside; the screens' tests were written for the default size.
        // (ScorerOnX checks the placement on a real screen.)
        if (QGuiApplication::platformName() == "offscreen") Frame().resize(1100, 720);
        return Frame();
    }
    void Stop() {
        if (app) app->ExitInstance();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CMainFrame& Frame() { return *static_cast<CMainFrame*>(app->GetMainFrame()); }
    // Whether a menu item is offered now: its state brought up to date, as
    // a menu's opening does.
    bool Offered(int id) {
        Frame().UpdateCommandUI();
        QAction* action = Frame().GetCommandAction(id);
        return action && action->isEnabled();
    }
    // A menu item chosen as the user chooses it: it must be offered.
    void Menu(int id) {
        Frame().UpdateCommandUI();
        QAction* action = Frame().GetCommandAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::processEvents();
    }
    // Runs the event loop until done() holds: a bound that only catches a
    // hang (a sanitized build on a loaded machine takes seconds for what
    // takes milliseconds otherwise).
    template <class Done>
    bool Until(Done done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < TestBoundMs(20000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // Configure > Teams...: a team's abbreviation typed over and OK clicked,
    // as the user renames one mid-match.
    void RenameAbbreviation(unsigned long team, const std::string& abbreviation) {
        bool shown = false;
        WhenShown<CKorvexDlgTeams>([&](CKorvexDlgTeams* dlg) {
            shown = true;
            QTableWidget* t = dlg->GetTable();
            for (int r = 0; r < t->rowCount(); ++r)
                if (t->item(r, 0)->data(Qt::UserRole).toULongLong() == team)
                    t->item(r, 2)->setText(QString::fromStdString(abbreviation));
            dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        Menu(ID_CONFIG_TEAMS);
        ASSERT_TRUE(shown);
    }

    // The in-game views are test views.
    void UseTestViews() {
        CPlixViewFactory::RegisterViewClass(
            "CPlixViewBox", [] { return std::make_unique<CTestFrameView>(IPlixFrameView::kBoxScoreView); });
        CPlixViewFactory::RegisterViewClass(
            "CPlixViewPbp", [] { return std::make_unique<CTestFrameView>(IPlixFrameView::kPlayByPlayView); });
    }
    CTestFrameView* TestView() { return dynamic_cast<CTestFrameView*>(Frame().GetView()); }
    // The match picked on the start screen and Open pressed, as the user
    // opens it; whether it is open now.
    bool OpenMatchFromStartScreen(unsigned long compId) {
        auto* welcome = dynamic_cast<CKorvexViewWelcome*>(Frame().GetView());
        if (!welcome) return false;
        welcome->Refresh();
        welcome->SelectMatch(compId);
        QTest::mouseClick(welcome->findChild<QPushButton*>("openMatch"), Qt::LeftButton);
        // The match's screen is shown once the event loop runs again, as it
        // does for the user at once.
        QCoreApplication::processEvents();
        return GKorvexActiveCompClient::GetOpenCompIDValue() == compId;
    }

    // A match of the open season between the sample teams.
    unsigned long AddMatch(int entryMode, int status) {
        CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        CKorvexStatement st(*db,
                            "INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STATUS, ENTRYMODE, NUMPERIODS) "
                            "VALUES (?, ?, '2026-09-12', ?, ?, 3)");
        st.Bind(1, static_cast<int64_t>(ids.visitorTeam)).Bind(2, static_cast<int64_t>(ids.homeTeam));
        st.Bind(3, status).Bind(4, entryMode).Run();
        return static_cast<unsigned long>(db->LastInsertRowId());
    }
    // The team the play-by-play view's line score marks as serving; none
    // when it marks both or neither.
    TTmID ServeMarkOf(CPlixViewPbp& view) {
        CKorvexLineScoreListCtrl& ls = view.GetLineScore();
        const bool homeMarked = ls.GetItemImage(CKorvexLineScoreListCtrl::kHomeRow) == 0;
        const bool visitorMarked = ls.GetItemImage(CKorvexLineScoreListCtrl::kVisitorRow) == 0;
        if (homeMarked == visitorMarked) return TTmID();
        return TTmID(homeMarked ? ids.homeTeam : ids.visitorTeam);
    }
    int64_t Scalar(const std::string& sql) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), sql);
        return st.Step() ? st.ColumnInt(0) : -1;
    }

    TempFolder dir;
    CScriptedUIService ui;
    CUIServiceScope uiScope{ui};
    SSampleSeason ids;
    std::unique_ptr<CPlixApp> app;
};

// The program started on a season whose data folder is a small disk of its
// own (a tmpfs in the test's own mount namespace), for the tests of a disk
// that fills; skipped where no mount namespace can be had.
class AppOnASmallDisk : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        if (!OwnMountNamespace()) GTEST_SKIP() << "no mount namespace here to make a small disk";
        MoveOntoSmallDisk(DataFolder(), "16m", disk);
        ASSERT_EQ(disk.error, "");
    }
    std::string DataFolder() const { return (dir.Path() / "data").string(); }

    SSmallDisk disk;
};
