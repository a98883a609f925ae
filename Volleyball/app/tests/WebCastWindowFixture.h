#pragma once
// The live webcast run from the main window, offscreen, for the webcast
// tests: the program started on the sample season with its first match
// open on the play-by-play screen, the server engine registered for the
// test, Webcast Settings typed into, real servers on 127.0.0.1.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "Common/Dll/ZorWebCast/gui/PPKorvexTidelink.h"
#include "Common/Dll/ZorWebCast/gui/PPKorvexWebCast.h"
#include "Common/Dll/ZorWebCast/gui/PPPlaywire.h"
#include "Common/Dll/ZorWebCast/gui/PPWebCastCSTV.h"
#include "Common/Dll/ZorWebCast/testkit/TestServers.h"
#include "Common/Lib/gui/PropertyFrame.h"
#include "Common/Lib/gui/testkit/TemplateControl.h"
#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Korvex/core/webcast/clients/KorvexWebCastEngineClient.h"
#include "Platform/ProgramFolder.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"

// A listening socket on 127.0.0.1 that is never accepted from: a
// connection is made, and no answer ever comes.
class CSilentServer {
public:
    CSilentServer() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_socket, 8) != 0)
            return;
        socklen_t length = sizeof(address);
        if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~CSilentServer() {
        if (m_socket >= 0) ::close(m_socket);
    }
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;
    int Port() const { return m_port; }  // 0 when it could not listen

private:
    int m_socket;
    int m_port = 0;
};

// The longest the window's event loop went without running a 10 ms timer,
// from Start on.
class CStallMeter {
public:
    CStallMeter() {
        m_clock.start();
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        m_last = m_clock.elapsed();
        m_ticker.start(10);
    }
    qint64 Stop() {
        Tick();
        m_ticker.stop();
        return m_longest;
    }
    qint64 Now() const { return m_clock.elapsed(); }

private:
    void Tick() {
        m_longest = std::max(m_longest, m_clock.elapsed() - m_last);
        m_last = m_clock.elapsed();
    }
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_last = 0, m_longest = 0;
};

class WebCastWindow : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        host = std::make_unique<CWebCastServerHost>(EWebCastHostProgram::kPlix);
        // The program as the build tree holds it, engines beside it.
        SetProgramFolder(PLIX_PROGRAM_FOLDER);
        Start();
        ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
        view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
        ASSERT_NE(view, nullptr);
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
        for (unsigned long p : SampleSeasonRoster(ids.homeTeam)) h.emplace_back(p);
        for (unsigned long p : SampleSeasonRoster(ids.visitorTeam)) v.emplace_back(p);
    }
    void TearDown() override {
        AppFixture::Stop();
        SetProgramFolder("");
        host.reset();
        AppFixture::TearDown();
    }

    bool Run(int id) { return Frame().RunCommand(id); }
    // The scorer back at the play-by-play screen after a dialog.
    void BackToTheWindow() {
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
        view->GetPanel().setFocus();
    }
    // The points of a game in the line score, as "visitors-home".
    std::string LineScore(int game) {
        using L = CKorvexLineScoreListCtrl;
        CKorvexLineScoreListCtrl& line = view->GetLineScore();
        const auto cell = [&](int row) {
            const std::string text = line.GetItemText(row, game);
            return text.empty() ? std::string("0") : text;
        };
        return cell(L::kVisitorRow) + "-" + cell(L::kHomeRow);
    }
    QWidget* Focus() {
        QWidget* w = QApplication::focusWidget();
        return w ? w : &view->GetPanel();
    }

    // The settings pages, whose controls the tests name.
    using Web = CPPKorvexWebCast;
    using Cstv = CPPWebCastCSTV;
    using Sync = CPPKorvexTidelink;
    using Feed = CPPPlaywire;

    // Webcast > Webcast Settings: `fill` types into the pages, then OK.
    void Settings(const std::function<void(CPropertyFrame&)>& fill) {
        bool shown = false;
        WhenShown<CPropertyFrame>([&](CPropertyFrame* frame) {
            shown = true;
            // The dialog has the keyboard, as it has for the user: a box
            // typed into has the focus, and leaving it is noticed.
            frame->activateWindow();
            EXPECT_TRUE(WaitFor([frame] { return QApplication::activeWindow() == frame; }, std::chrono::seconds(30)));
            fill(*frame);
            frame->OkButton()->click();
        });
        ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastSettings));
        ASSERT_TRUE(shown);
    }
    // OK clicked in the settings with a box the pages refuse: whether the
    // dialog stayed open, the messages said meanwhile (read by a
    // CMessageBoxReader) added to `said`.
    template <class BoxReader>
    static bool OkKeptOpen(CPropertyFrame& frame, BoxReader& boxes, QStringList& said) {
        QTest::mouseClick(frame.OkButton(), Qt::LeftButton);
        return WaitFor(
                   [&] {
                       said += boxes.Take();
                       return !said.isEmpty() || !frame.isVisible();
                   },
                   std::chrono::seconds(10)) &&
               frame.isVisible();
    }
    // The page that holds a control, chosen as its tab would be.
    static QWidget* PageWith(CPropertyFrame& frame, int id) {
        for (int i = 0; i < frame.Tabs()->count(); ++i) {
            frame.Tabs()->setCurrentIndex(i);
            if (FindControl(frame.Tabs()->widget(i), id)) return frame.Tabs()->widget(i);
        }
        ADD_FAILURE() << "no page has control " << id;
        return &frame;
    }
    static void TypeInto(QWidget* page, int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(page, id);
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_TRUE(edit->isEnabled()) << id;
        // Back in the dialog after a message box, as the user is.
        if (QApplication::activeWindow() != edit->window()) {
            edit->window()->activateWindow();
            ASSERT_TRUE(
                WaitFor([edit] { return QApplication::activeWindow() == edit->window(); }, std::chrono::seconds(30)));
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // The user leaves a box for the next one (Tab).
    static void LeaveBox(QWidget* page, int id) {
        auto* edit = FindControl<QLineEdit>(page, id);
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_TRUE(edit->hasFocus()) << id;
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_FALSE(edit->hasFocus()) << id;
    }
    static void Tick(QWidget* page, int id, bool on) {
        auto* box = FindControl<QAbstractButton>(page, id);
        ASSERT_NE(box, nullptr) << id;
        ASSERT_TRUE(box->isEnabled()) << id;
        if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_EQ(box->isChecked(), on) << id;
    }
    // The web output (its pages) to an FTP folder, with an account.
    static void WebOutput(CPropertyFrame& frame, const std::string& url, int port) {
        QWidget* web = PageWith(frame, Web::IDC_ENABLE);
        Tick(web, Web::IDC_ENABLE, true);
        Tick(web, Web::IDC_OUTPUT_XML, false);    // the pages, not the XML form
        Tick(web, Web::IDC_DEFAULT_PORT, false);  // Default Port: the port is typed
        TypeInto(web, Web::IDC_URL, QString::fromStdString(url));
        TypeInto(web, Web::IDC_PORT, QString::number(port));
        Tick(web, Web::IDC_ANONYMOUS, false);
        TypeInto(web, Web::IDC_USERNAME, "cast");
        TypeInto(web, Web::IDC_PASSWORD, "ftp secret");
    }

    // The game XML to the CSTV service: an FTP file on this port, with an
    // account.
    static void CstvOutput(CPropertyFrame& frame, int port) {
        QWidget* cstv = PageWith(frame, Cstv::IDC_ENABLE);
        Tick(cstv, Cstv::IDC_ENABLE, true);
        TypeInto(cstv, Cstv::IDC_URL, "ftp://127.0.0.1/cstv/game.xml");
        Tick(cstv, Cstv::IDC_DEFAULT_PORT, false);
        TypeInto(cstv, Cstv::IDC_PORT, QString::number(port));
        Tick(cstv, Cstv::IDC_ANONYMOUS, false);
        TypeInto(cstv, Cstv::IDC_USERNAME, "cast");
        TypeInto(cstv, Cstv::IDC_PASSWORD, "ftp secret");
    }

    // Waits, with the window running, for a condition.
    template <class F>
    static bool WaitFor(F condition, std::chrono::milliseconds limit) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < TestBoundMs(static_cast<int>(limit.count()))) {
            if (condition()) return true;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    // The starting lineups of both teams, typed after Substitutions as the
    // scorer types them: the home team's six, X, the visitors' six.
    void EnterStarters() {
        BackToTheWindow();
        ASSERT_TRUE(Run(ID_GAME_SUBSTITUTIONS));
        for (const auto* team : {&h, &v}) {
            for (size_t i = 0; i < 6; ++i) {
                QTest::keyClicks(Focus(), QString::fromStdString((*team)[i].GetTrimmedJerseyNumber()));
                QTest::keyClick(Focus(), Qt::Key_Tab);
            }
            if (team == &h) QTest::keyClick(Focus(), Qt::Key_X);
        }
    }
    // A point for a team: its button, then F8.
    void Point(bool home) {
        view->GetTeamButton(home).click();
        QTest::keyClick(&Frame(), Qt::Key_F8);
    }

    int64_t GameScore(int game, unsigned long team) {
        return Scalar("SELECT SCORE FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId) +
                      " AND PERIODNUM = " + std::to_string(game) + " AND TMID = " + std::to_string(team));
    }
    // The engine's log, when this test's folder holds it: the log is opened
    // once per process, so a test run after others in one process finds it
    // in the first one's folder (and its lines are lost) and gets "".
    std::string LogOfThisTest() const { return ReadFileText(host->LogPath()); }
    std::string Messages() const {
        std::string all;
        for (const auto& m : ui.messages) all += m.text + "\n";
        return all;
    }

    std::unique_ptr<CWebCastServerHost> host;
    CPlixViewPbp* view = nullptr;
    std::vector<TPlrID> h, v;
};

// The message boxes of the settings pages (the pages' library shows its
// own, which would wait for an answer): each is read and closed.
class CMessageBoxReader {
public:
    CMessageBoxReader() {
        QObject::connect(&m_closer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    m_texts << box->text();
                    box->accept();
                }
        });
        m_closer.start(20);
    }
    // The texts read so far, then forgotten.
    QStringList Take() {
        QStringList texts;
        texts.swap(m_texts);
        return texts;
    }

private:
    QTimer m_closer;
    QStringList m_texts;
};
