// A scorer at the real main window on a real X server with a window manager
// (scripts/with-x-desktop): every key is typed through the X server with
// xdotool and goes wherever the keyboard focus really is, and the match is
// opened every way a scorer opens one. What was typed must be in the season
// and in the match file, credited to the player the test's own tally of the
// rotation names. Offscreen, with no X server, these tests are skipped: the
// offscreen platform has no real focus.

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexDlgOpenMatch.h"
#include "Korvex/gui/KorvexPbpTreeCtrl.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Korvex/gui/KorvexTabListGroup.h"
#include "Platform/testkit/ProgramFolderScope.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/model/PlixSegment.h"

namespace scorer_on_x {

using PlixPlay::kKill;
using PlixPlay::kServiceError;

class ScorerOnX : public AppFixture {
protected:
    void SetUp() override {
        if (QtTestApp().platformName() != "xcb" || QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "needs an X server with a window manager and xdotool: scripts/with-x-desktop";
        AppFixture::SetUp();
        // College rules: rally scoring, so that every rally scores a point.
        ASSERT_EQ(SetCollegeRules(kSeason), 1);
        GKorvexSeasonDBClient::CloseSeason();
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
    // The chord that opened the loop may still be held: xdotool lets go of
    // ctrl a little after the x of ctrl+x opened a box, later still on a
    // loaded machine, and a Return typed while ctrl is down is ctrl+Return,
    // which a box ignores. So the tool starts once the X server says no
    // modifier is down.
    static void XToolLater(const QStringList& args) {
        auto* wait = new QTimer;
        QElapsedTimer since;
        since.start();
        QObject::connect(wait, &QTimer::timeout, [wait, args, since] {
            if (QGuiApplication::queryKeyboardModifiers() != Qt::NoModifier && since.elapsed() < TestBoundMs(10000))
                return;
            wait->stop();
            wait->deleteLater();
            auto* tool = new QProcess;
            QObject::connect(tool, &QProcess::finished, tool, &QObject::deleteLater);
            tool->start("xdotool", args);
        });
        wait->start(10);
    }
    void Keys(const QStringList& keys) { XTool(QStringList{"key", "--delay", "25"} + keys); }
    void TypeText(const QString& text) { XTool({"type", "--delay", "25", text}); }
    void Jersey(TPlrID p) { TypeText(QString::fromStdString(p.GetTrimmedJerseyNumber())); }
    // Clicks at a point of a widget, placed relative to its window, which
    // the window manager may have moved since it was shown.
    void Click(QWidget* w, QPoint at, int times = 1, const char* button = "1") {
        XTool(PointAt(w, at));
        XTool({"click", "--repeat", QString::number(times), "--delay", "120", button});
    }
    // The pointer moved to a point of a widget, placed relative to its window.
    static QStringList PointAt(QWidget* w, QPoint at) {
        QWidget* top = w->window();
        const QPoint p = w->mapTo(top, at);
        return {"mousemove", "--window", QString::number(top->winId()), QString::number(p.x()), QString::number(p.y())};
    }
    // A box, dialog or menu answered from inside its modal loop that is
    // still shown a while later fails the test, and is closed, rather than
    // leave the test waiting for ever.
    static void CloseIfStillShown(QWidget* w, std::string what) {
        QTimer::singleShot(TestBoundMs(30000), w, [w, what] {
            if (!w->isVisible()) return;
            ADD_FAILURE() << what << " was not answered";
            if (auto* dlg = qobject_cast<QDialog*>(w))
                dlg->reject();
            else
                w->close();
        });
    }
    // The same click, sent from inside a modal loop (a box, a popup menu).
    static void ClickLater(QWidget* w, QPoint at) { XToolLater(PointAt(w, at) + QStringList{"click", "1"}); }
    // Runs act on the next message box once the window manager has made it
    // the active window, as the scorer reads it before answering.
    void WhenBoxActive(std::function<void(QMessageBox*)> act) {
        WhenShown<QMessageBox>([act](QMessageBox* box) {
            if (!QTest::qWaitForWindowActive(box, TestBoundMs(30000))) {
                box->reject();
                return;
            }
            act(box);
            CloseIfStillShown(box, "the box \"" + box->text().toStdString() + "\"");
        });
    }
    // The same for the next popup menu, once it is on the screen.
    void WhenMenuShown(std::function<void(QMenu*)> act) {
        WhenShown<QMenu>([act](QMenu* menu) {
            if (!QTest::qWaitForWindowExposed(menu, TestBoundMs(30000))) {
                menu->close();
                return;
            }
            Settle();
            act(menu);
            CloseIfStillShown(menu, "the popup menu");
        });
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
    // The score of game 1 as the season has it.
    int64_t Score(bool homeTeam) {
        return Scalar("SELECT COALESCE(SUM(SCORE), 0) FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PERIODNUM = 1 AND TMID = " + std::to_string(homeTeam ? ids.homeTeam : ids.visitorTeam));
    }
    // The last row of the play-by-play list, and what it shows.
    QModelIndex LastListIndex() {
        QAbstractItemModel* m = view->GetTree().model();
        QModelIndex at;
        while (m->rowCount(at) > 0) at = m->index(m->rowCount(at) - 1, 0, at);
        return at;
    }
    QString LastListRow() { return LastListIndex().data().toString(); }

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
        // Rally scoring: the receivers take the point.
        ++points[!servingHome];
        EXPECT_EQ(Score(true), points[true]);
        EXPECT_EQ(Score(false), points[false]);
        const QString row = LastListRow();
        EXPECT_TRUE(row.contains(QString::fromStdString(server.GetLastName()))) << row.toStdString();
        SideOut();
    }
    // The last service error taken back: the serve goes back to its server.
    void ServiceErrorTakenBack() {
        servingHome = !servingHome;
        --turns[!servingHome];
        --points[!servingHome];
        --errors;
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
    std::map<bool, int64_t> points{{true, 0}, {false, 0}};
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
        if (!QTest::qWaitForWindowActive(dlg, TestBoundMs(30000))) {
            dlg->reject();
            return;
        }
        XToolLater({"key", "Return"});
        CloseIfStillShown(dlg, "the Open Match dialog");
    });
    Keys({"ctrl+o"});
    MatchUp();
    TypeServiceError("Ctrl+O and Enter");

    // ---- A dialog opened and closed with Esc while the match is open.
    WhenShown<CPlixDlgRulesCfg>([](CPlixDlgRulesCfg* dlg) {
        if (!QTest::qWaitForWindowActive(dlg, TestBoundMs(30000))) {
            dlg->reject();
            return;
        }
        XToolLater({"key", "Escape"});
        CloseIfStillShown(dlg, "the Rules dialog");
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

// The program's own boxes and popup menus, shown by the window and answered
// through the X server, for as long as it lives.
class CShownQuestions {
public:
    CShownQuestions(QWidget& window, IUIService& after) : m_after(after) {
        m_shown.SetParent(&window);
        SetUIService(&m_shown);
    }
    ~CShownQuestions() { SetUIService(&m_after); }
    CShownQuestions(const CShownQuestions&) = delete;
    CShownQuestions& operator=(const CShownQuestions&) = delete;

private:
    CKorvexQtUIService m_shown;
    IUIService& m_after;
};

// A question the program asks during entry (Ctrl+X's "remove the last
// play?", a substitution refused) answered with Enter, with Esc or with a
// click on its button: the next rally's keys, "e" and Enter, enter a
// service error, credited to the server the tally names.
TEST_F(ScorerOnX, AQuestionAnsweredLeavesTheNextRallysKeysToThePanel) {
    FirstRallyTyped();
    const CShownQuestions shown(Frame(), ui);
    const auto press = [](const char* key) { return [key](QMessageBox*) { XToolLater({"key", key}); }; };
    const auto click = [](QMessageBox::StandardButton which) {
        return [which](QMessageBox* box) {
            QAbstractButton* b = box->button(which);
            if (b)
                ClickLater(b, b->rect().center());
            else
                box->reject();
        };
    };
    // Each box answered in turn; what each said is kept.
    using FAnswer = std::function<void(QMessageBox*)>;
    std::vector<std::string> told;
    std::function<void(std::vector<FAnswer>)> answerBoxes = [&](std::vector<FAnswer> answers) {
        if (answers.empty()) return;
        WhenBoxActive([&, answers](QMessageBox* box) {
            told.push_back(box->text().toStdString());
            // The next box is looked for once this one is answered.
            QObject::connect(box, &QDialog::finished, box,
                             [&, answers] { answerBoxes(std::vector<FAnswer>(answers.begin() + 1, answers.end())); });
            answers.front()(box);
        });
    };
    struct SAnswer {
        const char* how;
        std::vector<FAnswer> answers;
        bool removed;  // the last rally taken back
    };
    // The last play is a service error, the whole of its rally: a second
    // question says so.
    const std::string removeQuestion = "Are you sure you want to remove the last play?";
    const std::vector<SAnswer> removeLast = {
        {"Enter: No, the default", {press("Return")}, false},
        {"Esc", {press("Escape")}, false},
        {"No clicked", {click(QMessageBox::No)}, false},
        {"Yes clicked, the whole rally cancelled with Esc", {click(QMessageBox::Yes), press("Escape")}, false},
        {"Yes clicked, the whole rally taken with Enter", {click(QMessageBox::Yes), press("Return")}, true},
        {"Yes clicked, OK clicked", {click(QMessageBox::Yes), click(QMessageBox::Ok)}, true},
    };
    for (const SAnswer& a : removeLast) {
        SCOPED_TRACE(std::string("Remove Last Play, ") + a.how);
        told.clear();
        answerBoxes(a.answers);
        Keys({"ctrl+x"});
        ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; })) << "a box stays open";
        ASSERT_EQ(told.size(), a.answers.size());
        EXPECT_EQ(told[0], removeQuestion);
        if (told.size() > 1) {
            EXPECT_NE(told[1].find("its whole event goes with it"), std::string::npos) << told[1];
        }
        if (a.removed) ServiceErrorTakenBack();
        EXPECT_EQ(Score(true), points[true]);
        EXPECT_EQ(Score(false), points[false]);
        WindowUp();
        TypeServiceError(a.how);
    }

    // F2, a player of the team's court typed as coming in: refused.
    const std::vector<SAnswer> refused = {{"Enter", {press("Return")}, false},
                                          {"Esc", {press("Escape")}, false},
                                          {"OK clicked", {click(QMessageBox::Ok)}, false}};
    for (const SAnswer& a : refused) {
        SCOPED_TRACE(std::string("a substitution refused, ") + a.how);
        const bool homeActive = GActiveTeam::GetActiveTMID() == home;
        const std::vector<TPlrID>& court = homeActive ? h : v;
        told.clear();
        answerBoxes(a.answers);
        Keys({"F2"});
        Jersey(court[1]);
        Keys({"Tab"});
        Jersey(court[0]);
        Keys({"Return"});
        ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; })) << "the box stays open";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], court[1].GetLastName() + " Is Already In The Game And Can Not Be Subbed In");
        // Esc drops the substitution typed, Esc again leaves Subs.
        Keys({"Escape"});
        Keys({"Escape"});
        TypeServiceError(a.how);
    }
}

// The popup menus of the court lists and of the statistics list, opened
// with the right button and closed with Esc or by choosing an item: the
// next rally's keys enter a service error.
TEST_F(ScorerOnX, APopupMenuClosedLeavesTheNextRallysKeysToThePanel) {
    FirstRallyTyped();
    const CShownQuestions shown(Frame(), ui);
    // The court list's first player offered (its id is his); the
    // statistics list's "Set to Quick Player 1".
    const auto firstPlayer = [](QMenu* menu) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->isEnabled() && a->data().toInt() > 4) return a;
        return nullptr;
    };
    const auto quickPlayer1 = [](QMenu* menu) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text().startsWith("Set to Quick Player 1")) return a;
        return nullptr;
    };
    struct SMenu {
        const char* how;
        std::function<QTableWidget*()> list;
        std::function<QAction*(QMenu*)> choose;  // none: Esc
    };
    const std::vector<SMenu> menus = {
        {"the home court list, Esc", [&] { return &view->GetCourtList(true); }, nullptr},
        {"the visitors' court list, a substitute chosen", [&] { return &view->GetCourtList(false); }, firstPlayer},
        {"the statistics list, Esc", [&] { return &view->GetStatList(true); }, nullptr},
        {"the statistics list, a quick player chosen", [&] { return &view->GetStatList(true); }, quickPlayer1},
    };
    for (const SMenu& m : menus) {
        SCOPED_TRACE(m.how);
        QTableWidget* list = m.list();
        ASSERT_TRUE(list->isVisible());
        auto* players = dynamic_cast<CKorvexListCtrl*>(list);
        ASSERT_NE(players, nullptr);
        // The row of a player who does not serve next.
        int row = -1;
        for (int r = 0; r < list->rowCount() && row < 0; ++r) {
            const TPlrID p(players->GetItemData(r));
            if (p.IsValid() && !p.IsTeamPlayer() && p != NextServer()) row = r;
        }
        ASSERT_GE(row, 0);
        const TPlrID out(players->GetItemData(row));
        TPlrID chosen;
        bool opened = false;
        WhenMenuShown([&](QMenu* menu) {
            opened = true;
            QAction* item = m.choose ? m.choose(menu) : nullptr;
            if (!m.choose) {
                XToolLater({"key", "Escape"});
            } else if (item) {
                chosen = TPlrID(static_cast<unsigned long>(item->data().toInt()));
                ClickLater(menu, menu->actionGeometry(item).center());
            } else {
                menu->close();
            }
        });
        Click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center(), 1, "3");
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; })) << "the menu stays open";
        ASSERT_TRUE(opened) << "no menu opened";
        if (m.choose && list == &view->GetCourtList(false)) {
            // The substitute takes the place of the player he replaced.
            ASSERT_TRUE(chosen.IsValid());
            EXPECT_EQ(TPlrID(view->GetCourtList(false).GetItemData(row)), chosen);
            std::iter_swap(std::find(v.begin(), v.end(), out), std::find(v.begin(), v.end(), chosen));
        }
        TypeServiceError(m.how);
    }
}

// The box score shown from the View menu and the play-by-play again, and
// the statistics lists' tabs clicked: the next rally's keys enter a service
// error, and nothing lands in the tweet bar.
TEST_F(ScorerOnX, AViewSwitchedBackOrATabClickedLeavesTheNextRallysKeysToThePanel) {
    FirstRallyTyped();
    QWidget* tweet = Frame().findChild<QWidget*>("tweetText");
    ASSERT_NE(tweet, nullptr);
    const auto tweetText = [&] { return Frame().GetTwitterBar()->GetTwitterText(); };
    const auto pbpBack = [&] {
        ASSERT_TRUE(WaitFor([&] { return dynamic_cast<CPlixViewPbp*>(Frame().GetView()) == nullptr; }))
            << "the box score did not show";
        Keys({"alt+v"});
        Keys({"p"});
        MatchUp();
    };
    const auto clickTab = [&](int index) {
        QTabBar* tabs = view->GetTabs().GetTabBar();
        Click(tabs, tabs->tabRect(index).center());
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Box Score by Match and back",
         [&] {
             Keys({"alt+v"});
             Keys({"x"});
             pbpBack();
         }},
        {"Box Score by Game and back",
         [&] {
             Keys({"alt+v"});
             Keys({"o"});
             pbpBack();
         }},
        {"the visitors' tab clicked", [&] { clickTab(1); }},
        {"the home tab clicked", [&] { clickTab(0); }},
        // The message copied between rallies, to be posted elsewhere.
        {"the tweet bar's Copy clicked",
         [&] {
             auto* copy = Frame().findChild<QPushButton*>("tweetCopy");
             ASSERT_NE(copy, nullptr);
             Click(copy, copy->rect().center());
         }},
    };
    for (const auto& [how, step] : ways) {
        SCOPED_TRACE(how);
        const std::string before = tweetText();
        step();
        TypeServiceError(how);
        EXPECT_FALSE(tweet->hasFocus()) << "the keys went to the tweet bar";
        EXPECT_EQ(tweetText(), before);
    }
}

// A dialog opened in the middle of a rally, after the serve and before the
// rally's end, and closed: the rally goes on as typed, one kill and one
// point for the receivers, and the serve goes to them.
TEST_F(ScorerOnX, ADialogOpenedInTheMiddleOfARallyLeavesTheRallyToGoOnOnce) {
    FirstRallyTyped();
    // The dialog closed once the window manager has made it the active
    // window: with Esc, or with a click on its OK button.
    const auto closeDialog = [&](int id, bool ok) {
        bool closed = false;
        WhenShown<QDialog>([&, ok](QDialog* dlg) {
            auto* buttons = dlg->findChild<QDialogButtonBox*>();
            QPushButton* okButton = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (!QTest::qWaitForWindowActive(dlg, TestBoundMs(30000)) || (ok && !okButton)) {
                dlg->reject();
                return;
            }
            if (ok)
                ClickLater(okButton, okButton->rect().center());
            else
                XToolLater({"key", "Escape"});
            CloseIfStillShown(dlg, "the dialog");
            closed = true;
        });
        Menu(id);
        ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; })) << "the dialog stays open";
        EXPECT_TRUE(closed) << "the dialog was not closed as the scorer closes it";
        WindowUp();
    };
    struct SWhen {
        const char* how;
        bool serveEntered;  // the reception entered, the rally open
        int dialog;
        bool ok;  // closed with OK rather than Esc
    };
    const std::vector<SWhen> whens = {
        {"the rally open, Rules, Esc", true, ID_CONFIG_RULES, false},
        {"the rally open, Rosters, OK", true, ID_CONFIG_ROSTERS, true},
        {"the rally open, Configurations, OK", true, ID_CONFIG_CONFIGURATIONS, true},
        {"the receiver typed, Rules, Esc", false, ID_CONFIG_RULES, false},
        {"the receiver typed, Teams, OK", false, ID_CONFIG_TEAMS, true},
        {"the receiver typed, Configurations, OK", false, ID_CONFIG_CONFIGURATIONS, true},
    };
    int64_t kills = 0;
    for (const SWhen& w : whens) {
        SCOPED_TRACE(w.how);
        const bool receiversHome = !servingHome;
        const std::vector<TPlrID>& receivers = receiversHome ? h : v;
        const TPlrID receiver = receivers[2], attacker = receivers[3];
        const int64_t attackerKills = Served(attacker, "K");
        Keys({"Tab"});
        Jersey(receiver);
        if (w.serveEntered) Keys({"Return"});
        closeDialog(w.dialog, w.ok);
        if (!w.serveEntered) Keys({"Return"});
        Jersey(attacker);
        Keys({"k", "Return"});
        EXPECT_TRUE(WaitFor([&] { return Served(attacker, "K") == attackerKills + 1; }))
            << "no kill credited to #" << attacker.GetTrimmedJerseyNumber();
        ++kills;
        int64_t all = 0;
        for (const auto& team : {h, v})
            for (TPlrID p : team) all += Served(p, "K");
        EXPECT_EQ(all, kills);
        EXPECT_EQ(LastPlayInFile(), std::make_pair(int(kKill), attacker));
        ++points[receiversHome];
        EXPECT_EQ(Score(true), points[true]);
        EXPECT_EQ(Score(false), points[false]);
        SideOut();
        TypeServiceError(w.how);
    }
}

// A rally of the play-by-play list clicked, with the left or the right
// button, and left with Esc as the scorer leaves a play shown there: the
// next rally's keys enter a new service error, and the rally clicked is
// left as it was.
TEST_F(ScorerOnX, ARallyClickedInThePlayByPlayListAndLeftWithEscLeavesTheNextRallysKeysToThePanel) {
    FirstRallyTyped();
    for (const char* button : {"1", "3"}) {
        SCOPED_TRACE(std::string("button ") + button);
        CKorvexPbpTreeCtrl& list = view->GetTree();
        const QModelIndex last = LastListIndex();
        ASSERT_TRUE(last.isValid());
        list.scrollTo(last);
        Click(list.viewport(), list.visualRect(last).center(), 1, button);
        if (QApplication::activePopupWidget()) Keys({"Escape"});
        Keys({"Escape"});
        EXPECT_FALSE(view->GetPanel().GetEditMode()) << "Esc left the play shown";
        TypeServiceError(button);
    }
}

}  // namespace scorer_on_x
