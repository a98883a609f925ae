// A scorer at the real main window on a real X server with a window manager
// (scripts/with-x-desktop): every key is typed through the X server with
// xdotool and goes wherever the keyboard focus really is, and the match is
// opened every way a scorer opens one. What was typed must be in the season
// and in the match file, credited to the player the test's own tally of the
// rotation names. Offscreen, with no X server, these tests are skipped: the
// offscreen platform has no real focus.

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/gui/KorvexDlgOpenMatch.h"
#include "Platform/testkit/ProgramFolderScope.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/model/PlixSegment.h"

namespace scorer_on_x {

using PlixPlay::kServiceError;

class ScorerOnX : public AppFixture {
protected:
    void SetUp() override {
        if (QtTestApp().platformName() != "xcb" || QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "needs an X server with a window manager and xdotool: scripts/with-x-desktop";
        AppFixture::SetUp();
        home = TTmID(ids.homeTeam);
        visitor = TTmID(ids.visitorTeam);
    }
    // The rosters, read once the program has the season open.
    void ReadRosters() {
        for (unsigned long p : SampleSeasonRoster(ids.homeTeam)) h.emplace_back(p);
        for (unsigned long p : SampleSeasonRoster(ids.visitorTeam)) v.emplace_back(p);
        ASSERT_GE(h.size(), 6u);
        ASSERT_GE(v.size(), 6u);
    }

    // ---- Real input, through the X server.
    // Runs xdotool and lets the program handle what it sent.
    void XTool(const QStringList& args) {
        QProcess tool;
        tool.start("xdotool", args);
        ASSERT_TRUE(tool.waitForStarted());
        while (tool.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        Settle();
    }
    // The same, started from inside a modal loop, which must go on running.
    static void XToolLater(const QStringList& args) {
        auto* tool = new QProcess;
        QObject::connect(tool, &QProcess::finished, tool, &QObject::deleteLater);
        tool->start("xdotool", args);
    }
    void Keys(const QStringList& keys) { XTool(QStringList{"key", "--delay", "25"} + keys); }
    void TypeText(const QString& text) { XTool({"type", "--delay", "25", text}); }
    void Jersey(TPlrID p) { TypeText(QString::fromStdString(p.GetTrimmedJerseyNumber())); }
    // Clicks at a point of a widget, placed relative to its window, which
    // the window manager may have moved since it was shown.
    void Click(QWidget* w, QPoint at, int times = 1) {
        QWidget* top = w->window();
        const QPoint p = w->mapTo(top, at);
        XTool({"mousemove", "--window", QString::number(top->winId()), QString::number(p.x()), QString::number(p.y())});
        XTool({"click", "--repeat", QString::number(times), "--delay", "120", "1"});
    }
    // What a tool of the X desktop prints.
    static QString XOutput(const QString& program, const QStringList& args) {
        QProcess tool;
        tool.start(program, args);
        if (!tool.waitForFinished(TestBoundMs(10000))) return {};
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    // A top-level window's place and size with the window manager's frame,
    // as the X server has them: the client area's place on the screen, less
    // the frame's extents.
    static QRect FrameOf(const QString& window) {
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : XOutput("xwininfo", {"-id", window}).split('\n')) {
            const QString t = line.trimmed();
            const int value = t.section(':', 1).trimmed().toInt();
            if (t.startsWith("Absolute upper-left X:")) x = value;
            if (t.startsWith("Absolute upper-left Y:")) y = value;
            if (t.startsWith("Width:")) w = value;
            if (t.startsWith("Height:")) h = value;
        }
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const QStringList e = XOutput("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',');
        if (e.size() != 4 || w == 0) return {};
        const int l = e[0].trimmed().toInt(), r = e[1].trimmed().toInt(), t = e[2].trimmed().toInt(),
                  b = e[3].trimmed().toInt();
        return QRect(x - l, y - t, w + l + r, h + t + b);
    }
    static std::string Describe(const QRect& r) {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
    // The main window's frame as the X server has it.
    QRect ShownFrame() { return FrameOf(QString::number(Frame().winId())); }
    // A point on the main window's title bar.
    QPoint OnTitleBar() {
        const QRect f = ShownFrame();
        return {f.left() + f.width() / 2, f.top() + 6};
    }
    // Drags the main window by its title bar until its frame's top left
    // corner is at `to`.
    void DragTitleBarTo(QPoint to) {
        const QPoint grab = OnTitleBar(), from = ShownFrame().topLeft();
        const QPoint drop = grab + to - from;
        XTool({"mousemove", QString::number(grab.x()), QString::number(grab.y())});
        XTool({"mousedown", "1"});
        XTool({"mousemove", QString::number(grab.x() + 20), QString::number(grab.y() + 20)});
        XTool({"mousemove", QString::number(drop.x()), QString::number(drop.y())});
        XTool({"mouseup", "1"});
        WaitFor([&] { return ShownFrame().topLeft() == to; });
    }
    void DoubleClickTitleBar() {
        const QPoint at = OnTitleBar();
        XTool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        XTool({"click", "--repeat", "2", "--delay", "80", "1"});
    }
    // X events reach the program a little after xdotool has sent them.
    static void Settle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    template <class Pred>
    static bool WaitFor(Pred pred) {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > TestBoundMs(10000)) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    // The window is up and the window manager has made it the active one:
    // nothing in the test gives any widget the focus.
    void WindowUp() {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
        Settle();
        view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
    }
    // The match is open in its play-by-play view, the window active.
    void MatchUp() {
        ASSERT_TRUE(WaitFor([&] { return dynamic_cast<CPlixViewPbp*>(Frame().GetView()) != nullptr; }))
            << "the match did not open";
        WindowUp();
    }
    // The start screen's Open Match button clicked: the match opens.
    void OpenFromStartScreen() {
        auto* open = Frame().GetView()->findChild<QPushButton*>("openMatch");
        ASSERT_NE(open, nullptr);
        Click(open, open->rect().center());
        MatchUp();
    }
    void Menu(int id) {
        AppFixture::Menu(id);
        Settle();
    }

    // ---- What is stored.
    int64_t Served(TPlrID p, const char* column) {
        return Scalar("SELECT COALESCE(SUM(" + std::string(column) + "), 0) FROM SEASON WHERE COMPID = " +
                      std::to_string(ids.compId) + " AND PLRID = " + std::to_string(p.GetValue()));
    }
    // The match file's last play: its type and the player who made it.
    std::pair<int, TPlrID> LastPlayInFile() {
        CKorvexPbpDoc reread;
        const std::string path = GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId);
        if (!reread.OpenDocument(path)) return {};
        CKorvexSegment* last = nullptr;
        for (CKorvexPeriod* g = reread.GetCompetition()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
                if (e->GetTailSegment()) last = e->GetTailSegment();
        if (!last) return {};
        return {last->GetPlayType(), TPlrID(last->GetPlayer(CPlixSegment::kSlotLead))};
    }
    TTmID ServeMark() { return ServeMarkOf(*view); }

    // ---- The scorer's tally of the rotation: starting lineups as typed, a
    // team turns one place each time it wins the serve back.
    TPlrID NextServer() const {
        const std::vector<TPlrID>& team = servingHome ? h : v;
        return team[static_cast<size_t>(turns.at(servingHome)) % 6];
    }
    // A service error: the receivers win the serve and turn.
    void SideOut() {
        servingHome = !servingHome;
        ++turns[servingHome];
    }
    // Types "e" Return, a service error, and checks it against the tally.
    void TypeServiceError(const char* how) {
        SCOPED_TRACE(how);
        const TPlrID server = NextServer();
        const int64_t before = Served(server, "SE");
        Keys({"e", "Return"});
        const bool credited = WaitFor([&] { return Served(server, "SE") == before + 1; });
        EXPECT_TRUE(credited) << "no service error credited to #" << server.GetTrimmedJerseyNumber();
        // A rally that did not land leaves the tally as the program has it.
        if (!credited) return;
        ++errors;
        int64_t all = 0;
        for (const auto& team : {h, v})
            for (TPlrID p : team) all += Served(p, "SE");
        EXPECT_EQ(all, errors);
        EXPECT_EQ(LastPlayInFile(), std::make_pair(int(kServiceError), server));
        SideOut();
    }
    // F2, the home starters, X, the visitors' starters: the visitors serve.
    void TypeLineups() {
        Keys({"F2"});
        for (int i = 0; i < 6; ++i) {
            Jersey(h[static_cast<size_t>(i)]);
            Keys({"Tab"});
        }
        Keys({"x"});
        for (int i = 0; i < 6; ++i) {
            Jersey(v[static_cast<size_t>(i)]);
            Keys({"Tab"});
        }
        servingHome = false;
    }
    // The program started, the match opened from the start screen, the
    // lineups typed and a first rally entered from the keyboard.
    void FirstRallyTyped() {
        Start();
        ReadRosters();
        WindowUp();
        OpenFromStartScreen();
        TypeLineups();
        TypeServiceError("the lineups typed");
    }
    void CloseMatch() {
        Menu(ID_FILE_CLOSE_MATCH);
        ASSERT_EQ(Frame().GetView()->findChild<QTableWidget*>("matchList") != nullptr, true);
    }
    // The start screen's row of the match.
    QRect MatchRow(QTableWidget*& list) {
        list = Frame().GetView()->findChild<QTableWidget*>("matchList");
        if (!list) return {};
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->data(Qt::UserRole).toULongLong() == ids.compId)
                return list->visualItemRect(list->item(r, 2));
        return {};
    }

    CPlixViewPbp* view = nullptr;
    TTmID home, visitor;
    std::vector<TPlrID> h, v;
    bool servingHome = false;
    std::map<bool, int> turns{{true, 0}, {false, 0}};
    int64_t errors = 0;
};

// The match opened each way a scorer opens it, in progress, and a rally
// typed at once with no click: it lands, credited to the rotation's server.
TEST_F(ScorerOnX, EveryWayOfOpeningAMatchTakesTheNextRallyFromTheKeyboard) {
    Start();
    ReadRosters();
    WindowUp();
    // ---- The start screen's Open Match button.
    OpenFromStartScreen();
    TypeLineups();
    // Before the first serve the mark is by the team whose server is offered.
    EXPECT_EQ(view->GetPanel().GetOffensiveField().GetPlayerID(0), v[0]);
    EXPECT_EQ(ServeMark(), visitor);
    TypeServiceError("the start screen's Open Match, then the lineups");

    // ---- A double-click on the match in the start screen's list.
    CloseMatch();
    QTableWidget* list = nullptr;
    const QRect row = MatchRow(list);
    ASSERT_TRUE(row.isValid());
    Click(list->viewport(), row.center(), 2);
    MatchUp();
    TypeServiceError("a double-click on the start screen");

    // ---- Ctrl+O, the match chosen with Enter.
    CloseMatch();
    WhenShown<CKorvexDlgOpenMatch>([](CKorvexDlgOpenMatch* dlg) {
        if (QTest::qWaitForWindowActive(dlg, TestBoundMs(30000))) XToolLater({"key", "Return"});
    });
    Keys({"ctrl+o"});
    MatchUp();
    TypeServiceError("Ctrl+O and Enter");

    // ---- A dialog opened and closed with Esc while the match is open.
    WhenShown<CPlixDlgRulesCfg>([](CPlixDlgRulesCfg* dlg) {
        if (QTest::qWaitForWindowActive(dlg, TestBoundMs(30000))) XToolLater({"key", "Escape"});
    });
    Menu(ID_CONFIG_RULES);
    MatchUp();
    TypeServiceError("after the Rules dialog closed");

    // ---- Recent Matches, from the keyboard: File, Recent Matches, the first.
    CloseMatch();
    Keys({"alt+f"});
    Keys({"m"});
    Keys({"1"});
    MatchUp();
    TypeServiceError("File > Recent Matches");

    // ---- The program started again on the match file.
    const std::string file = GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId);
    Stop();
    Start({"--season", kSeason, file});
    MatchUp();
    TypeServiceError("started on the match file");

    // F1, from wherever the focus is: the user's guide.
    {
        const CProgramFolderScope buildTree(PLIX_PROGRAM_FOLDER);
        ui.opened.clear();
        Keys({"F1"});
        EXPECT_TRUE(WaitFor([&] { return !ui.opened.empty(); })) << "F1 opened nothing";
        if (!ui.opened.empty()) {
            EXPECT_EQ(std::filesystem::path(ui.opened[0]).filename(), "users-guide.html");
        }
    }
}

// A menu looked into and closed, however it was opened (a click on its
// title, Alt and its letter) and closed (Esc, a click elsewhere, a command
// run from it with the mouse or its letter), leaves the keyboard to the
// entry panel: the next rally's keys, "e" and Enter, enter a service error.
// The menu titles' letters are play keys: none of them opens a menu then,
// and no command runs but the one chosen.
TEST_F(ScorerOnX, AMenuClosedLeavesTheNextRallysKeysToThePanel) {
    FirstRallyTyped();

    // Every command a menu item or key runs, as it runs.
    std::vector<int> ran;
    for (int id : Frame().GetCommandIds())
        QObject::connect(Frame().GetCommandAction(id), &QAction::triggered, &Frame(),
                         [&ran, id] { ran.push_back(id); });
    QMenuBar* bar = Frame().menuBar();
    QMenu* game = Frame().GetMenu("&Game Control");
    QMenu* edit = Frame().GetMenu("&Edit");
    QMenu* configure = Frame().GetMenu("&Configure");
    QMenu* viewMenu = Frame().GetMenu("&View");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(configure, nullptr);
    ASSERT_NE(viewMenu, nullptr);
    const auto clickTitle = [&](QMenu* menu) {
        Click(bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); })) << menu->title().toStdString() << " did not open";
    };
    const auto pressAlt = [&](const char* keys, QMenu* menu) {
        Keys({keys});
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); })) << keys << " opened no menu";
    };
    // Somewhere on the window that takes no keys: the status bar.
    const auto clickElsewhere = [&] {
        QStatusBar* status = Frame().statusBar();
        Click(status, QPoint(status->width() / 2, status->height() / 2));
    };
    QAction* rebuildStats = Frame().GetCommandAction(ID_EDIT_REBUILD_STATS);
    struct SWay {
        const char* how;
        std::function<void()> openAndClose;
        std::vector<int> runs;
    };
    const std::vector<SWay> ways = {
        {"Game Control clicked, Esc",
         [&] {
             clickTitle(game);
             Keys({"Escape"});
         },
         {}},
        {"Alt+G, Esc",
         [&] {
             pressAlt("alt+g", game);
             Keys({"Escape"});
         },
         {}},
        {"Game Control clicked, a click elsewhere",
         [&] {
             clickTitle(game);
             clickElsewhere();
         },
         {}},
        {"Alt+G, a click elsewhere",
         [&] {
             pressAlt("alt+g", game);
             clickElsewhere();
         },
         {}},
        {"Alt+G, Right to the next menu, Esc",
         [&] {
             pressAlt("alt+g", game);
             Keys({"Right"});
             Keys({"Escape"});
         },
         {}},
        {"Edit clicked, Rebuild Stats clicked",
         [&] {
             clickTitle(edit);
             Click(edit, edit->actionGeometry(rebuildStats).center());
         },
         {ID_EDIT_REBUILD_STATS}},
        {"Alt+E, R: Rebuild Stats",
         [&] {
             pressAlt("alt+e", edit);
             Keys({"r"});
         },
         {ID_EDIT_REBUILD_STATS}},
        {"Alt pressed and let go", [&] { Keys({"Alt_L"}); }, {}},
        // The panel's field titles underline letters of the menus' (Re&ception
        // By, Ser&ve By): the menu opens at each press all the same.
        {"Alt+C, Esc, twice",
         [&] {
             for (int i = 0; i < 2; ++i) {
                 pressAlt("alt+c", configure);
                 Keys({"Escape"});
             }
         },
         {}},
        {"Alt+V, Esc, twice",
         [&] {
             for (int i = 0; i < 2; ++i) {
                 pressAlt("alt+v", viewMenu);
                 Keys({"Escape"});
             }
         },
         {}},
    };
    for (const SWay& way : ways) {
        SCOPED_TRACE(way.how);
        ran.clear();
        way.openAndClose();
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; })) << "a menu stays open";
        EXPECT_EQ(ran, way.runs);
        ran.clear();
        TypeServiceError(way.how);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the rally's keys opened a menu";
        EXPECT_EQ(ran, std::vector<int>{}) << "the rally's keys ran a command";
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.back().text;
        if (QApplication::activePopupWidget()) Keys({"Escape", "Escape"});
    }
}

// The window opens inside the screen's available area and comes back where
// and as large as it was left, maximised or not: maximised and un-maximised
// with a double-click on its title bar, it goes back where it was left.
TEST_F(ScorerOnX, TheWindowOpensOnTheScreenAndKeepsItsPlaceAcrossRuns) {
    Start();
    WindowUp();
    const QRect area = Frame().screen()->availableGeometry();
    EXPECT_TRUE(area.contains(ShownFrame())) << Describe(ShownFrame());
    // Sized by the window manager and dragged by its title bar.
    XTool({"windowsize", "--sync", QString::number(Frame().winId()), "900", "560"});
    ASSERT_TRUE(WaitFor([&] { return Frame().size() == QSize(900, 560); }));
    DragTitleBarTo(QPoint(40, 30));
    const QRect left = ShownFrame();
    ASSERT_EQ(left.topLeft(), QPoint(40, 30)) << Describe(left);
    const auto expectLeftPlace = [&](const char* after) {
        EXPECT_TRUE(WaitFor([&] { return ShownFrame() == left && Frame().size() == QSize(900, 560); }))
            << after << ": " << Describe(ShownFrame()) << " inside " << Frame().width() << "x" << Frame().height();
    };
    const auto restart = [&] {
        Frame().close();
        Stop();
        Start();
        WindowUp();
    };
    restart();
    expectLeftPlace("started again");
    EXPECT_FALSE(Frame().isMaximized());

    // Left maximised: maximised again, its place kept beneath, also when it
    // is left maximised again after a start maximised.
    for (const int starts : {1, 2}) {
        SCOPED_TRACE(starts);
        DoubleClickTitleBar();
        ASSERT_TRUE(WaitFor([&] { return Frame().isMaximized(); }));
        for (int i = 0; i < starts; ++i) {
            restart();
            EXPECT_TRUE(WaitFor([&] { return Frame().isMaximized(); }));
        }
        DoubleClickTitleBar();
        ASSERT_TRUE(WaitFor([&] { return !Frame().isMaximized(); }));
        expectLeftPlace("un-maximised after starts maximised");
    }
}

// A second program started on the match this one is entering: it says who
// holds the match before its window shows, and its window then opens where
// it was left (here the screen's top left corner, where a title bar is the
// first thing to go off the screen), with its title bar on the screen.
TEST_F(ScorerOnX, ASecondProgramOnAHeldMatchOpensWhereItWasLeftWithItsTitleBarOnTheScreen) {
    // Left in the top left corner, dragged there.
    Start();
    WindowUp();
    const QRect screen = Frame().screen()->geometry();
    DragTitleBarTo(screen.topLeft());
    const QRect left = ShownFrame();
    ASSERT_EQ(left.topLeft(), screen.topLeft()) << Describe(left);
    Frame().close();
    Stop();

    // This program enters the match; a second one is started on its file.
    const std::string file = GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId);
    Start({"--season", kSeason, file});
    MatchUp();
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompReadOnly());
    QProcess plix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLIX_DATA_DIR", QString::fromStdString((dir.Path() / "data").string()));
    env.insert("PLIX_CONFIG_DIR", QString::fromStdString((dir.Path() / "config").string()));
    plix.setProcessEnvironment(env);
    plix.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    plix.start(QString(PLIX_PROGRAM_FOLDER) + "/Plix", {QString::fromStdString(file)});
    ASSERT_TRUE(plix.waitForStarted());
    const QString pid = QString::number(plix.processId());
    // The visible window of the second program with that title.
    const auto windowOf = [&](const QString& title) {
        QString found;
        WaitFor([&] {
            found = XOutput("xdotool", {"search", "--all", "--onlyvisible", "--pid", pid, "--name", title})
                        .split('\n', Qt::SkipEmptyParts)
                        .value(0);
            return !found.isEmpty();
        });
        return found;
    };
    // Its message says who holds the match; Enter answers it.
    const QString box = windowOf("^Plix$");
    EXPECT_FALSE(box.isEmpty()) << "the second program said nothing of the match being held";
    if (!box.isEmpty()) {
        XTool({"windowactivate", "--sync", box});
        Keys({"Return"});
    }
    const QString main = windowOf("^Korvex Volleyball");
    QRect frame;
    if (!main.isEmpty()) {
        Settle();
        frame = FrameOf(main);
    }
    plix.terminate();
    if (!plix.waitForFinished(TestBoundMs(10000))) plix.kill();
    ASSERT_TRUE(frame.isValid()) << "the second program's window did not show";
    EXPECT_GE(frame.top(), screen.top()) << "its title bar is above the screen: " << Describe(frame);
    EXPECT_TRUE(screen.contains(frame)) << Describe(frame);
    EXPECT_EQ(frame.topLeft(), left.topLeft()) << Describe(frame);
}

// The program itself at twice the scale on a 1920x1080 screen (the size
// scripts/with-x-desktop gives), its default window larger than the screen
// at that scale: it opens inside the screen all the same.
TEST_F(ScorerOnX, AtTwiceTheScaleTheWindowStillFitsTheScreen) {
    const QString program = QString(PLIX_PROGRAM_FOLDER) + "/Plix";
    QProcess plix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "2");
    env.insert("PLIX_DATA_DIR", QString::fromStdString((dir.Path() / "data").string()));
    env.insert("PLIX_CONFIG_DIR", QString::fromStdString((dir.Path() / "config").string()));
    plix.setProcessEnvironment(env);
    plix.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    plix.start(program, {"--season", kSeason});
    ASSERT_TRUE(plix.waitForStarted());
    // Its main window, once mapped: the visible window of its process with a title.
    QString found;
    EXPECT_TRUE(WaitFor([&] {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(plix.processId()), "--name", "."});
        search.waitForFinished();
        found = QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
        return !found.isEmpty();
    }));
    QRect shown;
    if (!found.isEmpty()) {
        Settle();
        QProcess geometry;
        geometry.start("xdotool", {"getwindowgeometry", "--shell", found});
        geometry.waitForFinished();
        std::map<QString, int> values;
        for (const QString& line : QString::fromUtf8(geometry.readAllStandardOutput()).split('\n')) {
            const QStringList kv = line.split('=');
            if (kv.size() == 2) values[kv[0]] = kv[1].toInt();
        }
        shown = QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
    }
    plix.terminate();
    if (!plix.waitForFinished(TestBoundMs(10000))) plix.kill();
    // The screen in device pixels, as the X server has it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(shown.isValid());
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                        << shown.height();
    EXPECT_GT(shown.width(), screen.width() / 2);
}

// The lists beside the panel clicked with the mouse, as a scorer clicks them
// to choose a rotation place or look at a player's figures: the next
// rally's keys, "e" and Enter, still enter a service error.
TEST_F(ScorerOnX, AListClickedLeavesTheNextRallysKeysToThePanel) {
    FirstRallyTyped();
    const std::vector<std::pair<const char*, QWidget*>> lists = {
        {"the home court list", &view->GetCourtList(true)},
        {"the visitors' court list", &view->GetCourtList(false)},
        {"the statistics list shown", &view->GetStatList(true)},
        {"the line score", &view->GetLineScore()}};
    for (const auto& [name, list] : lists) {
        ASSERT_TRUE(list->isVisible()) << name;
        // A row of players (the first below the header), left button.
        auto* table = dynamic_cast<QTableWidget*>(list);
        ASSERT_NE(table, nullptr) << name;
        Click(table->viewport(), table->visualRect(table->model()->index(0, 0)).center());
        TypeServiceError(name);
    }
}

// A Configure dialog opened in the middle of a match and closed with Esc,
// as a scorer looks at the rules or a roster between rallies: the next
// rally's keys, "e" and Enter, still enter a service error.
TEST_F(ScorerOnX, AConfigureDialogClosedLeavesTheNextRallysKeysToThePanel) {
    FirstRallyTyped();
    const std::vector<std::pair<const char*, int>> dialogs = {{"Configurations", ID_CONFIG_CONFIGURATIONS},
                                                              {"Teams", ID_CONFIG_TEAMS},
                                                              {"Rosters", ID_CONFIG_ROSTERS},
                                                              {"Rules", ID_CONFIG_RULES}};
    for (const auto& [name, id] : dialogs) {
        SCOPED_TRACE(name);
        // Esc once the window manager has made the dialog the active window.
        bool escaped = false;
        QElapsedTimer waited;
        waited.start();
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            QWidget* dlg = QApplication::activeModalWidget();
            if (!dlg) return;
            if (dlg->isActiveWindow()) {
                Keys({"Escape"});
                escaped = true;
            } else if (waited.elapsed() < TestBoundMs(30000)) {
                return;
            } else {
                dlg->close();
            }
            poll->stop();
            poll->deleteLater();
        });
        poll->start(20);
        Menu(id);
        ASSERT_TRUE(escaped) << "the dialog never became the active window";
        ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << "Esc left the dialog open";
        WindowUp();
        TypeServiceError(name);
    }
}

}  // namespace scorer_on_x
