// One match, one scorer: a second program that opens a match being entered
// elsewhere gets it read-only and is told who holds it; once the holder is
// killed it takes the match over, and file and season agree. A match file
// written behind the program's back is never overwritten; one deleted is
// written again, one that is no match file at all is kept aside and the
// match written again, and one that cannot be read has the match kept
// beside it when it closes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexMatchFiles.h"
#include "Korvex/core/records/KorvexMatchLock.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Platform/Format.h"
#include "Platform/testkit/ChildProcess.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixRemoteStatsPortEx.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

using namespace PlixPlay;

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int CountPlays(const CKorvexCompetition& match) {
    int plays = 0;
    for (CKorvexPeriod* g = match.GetHeadPeriod(); g; g = g->GetNextPeriod())
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) plays += e->GetChildCount();
    return plays;
}

class OneScorer : public AppFixture {
protected:
    // Another program, forked from this test, with the match open in its own
    // main window once work has run there; killed with SIGKILL when it goes.
    struct SOtherProgram {
        pid_t pid = -1;
        void Kill() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status));
            pid = -1;
        }
        ~SOtherProgram() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    };
    // pid -1 when the other program did not get the match open and worked.
    void StartOtherProgram(SOtherProgram& other, const std::function<bool(CPlixViewPbp&)>& work) {
        StartOtherProgramOn(other, ids.compId, [&] {
            auto* view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
            return view && work(*view);
        });
    }
    // The same with the given match, work run once it is open.
    void StartOtherProgramOn(SOtherProgram& other, unsigned long compId, const std::function<bool()>& work) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            Start();
            if (Frame().OpenCompetitionById(compId) != 1) _exit(3);
            if (!work()) _exit(4);
            if (write(ready[1], "r", 1) != 1) _exit(5);
            for (;;) pause();
        }
        other.pid = pid;
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "the other program did not get its match open";
        close(ready[0]);
    }
    CPlixViewPbp* OpenMatch() {
        if (Frame().OpenCompetitionById(ids.compId) != 1) return nullptr;
        auto* view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
        if (!view) return nullptr;
        Frame().show();
        Frame().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
        view->GetPanel().setFocus();
        return view;
    }
    QWidget* Focus(CPlixViewPbp& view) {
        QWidget* w = QApplication::focusWidget();
        return w ? w : &view.GetPanel();
    }
    void Key(CPlixViewPbp& view, Qt::Key key) {
        QTest::keyClick(Focus(view), key);
        QCoreApplication::processEvents();
    }
    void Type(CPlixViewPbp& view, TPlrID p) {
        QTest::keyClicks(Focus(view), QString::fromStdString(p.GetTrimmedJerseyNumber()));
    }
    // The match open, both lineups entered by keys, the home team serving;
    // null when any of it failed.
    CPlixViewPbp* OpenMatchWithLineups(const std::vector<unsigned long>& hp, const std::vector<unsigned long>& vp) {
        CPlixViewPbp* view = OpenMatch();
        if (!view || !Frame().RunCommand(ID_GAME_SUBSTITUTIONS)) return nullptr;
        for (int i = 0; i < 6; ++i) {
            Type(*view, TPlrID(hp[static_cast<size_t>(i)]));
            Key(*view, Qt::Key_Tab);
        }
        Key(*view, Qt::Key_X);
        for (int i = 0; i < 6; ++i) {
            Type(*view, TPlrID(vp[static_cast<size_t>(i)]));
            Key(*view, Qt::Key_Tab);
        }
        if (!view->GetMediator().LineupsComplete()) return nullptr;
        view->GetTeamButton(true).click();
        return view;
    }
    std::string MatchFile() const { return GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId); }
    // Every SEASON and PERIODS cell of the match, as text.
    std::string MatchRows() {
        std::string out;
        for (const char* table : {"SEASON", "PERIODS"}) {
            CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                                std::string("SELECT * FROM ") + table + " WHERE COMPID = ? ORDER BY 1, 2, 3");
            st.Bind(1, static_cast<int64_t>(ids.compId));
            while (st.Step()) {
                for (int c = 0; c < st.ColumnCount(); ++c) out += std::to_string(st.ColumnInt(c)) + ",";
                out += "\n";
            }
        }
        return out;
    }
    // The home team's score in game 1, as the season holds it.
    int64_t HomeScore() {
        return Scalar("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND COMPID = " + std::to_string(ids.compId) +
                      " AND TMID = " + std::to_string(ids.homeTeam));
    }
    int64_t Aces() { return Scalar("SELECT SUM(SA) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId)); }
    // File and season agree: the file is the one the season last recorded,
    // and crediting every play of it again (Rebuild Stats) changes nothing.
    void ExpectFileAndSeasonAgree(int plays) {
        CKorvexPbpDoc onDisk;
        ASSERT_EQ(onDisk.OpenDocument(MatchFile()), 1);
        EXPECT_EQ(CountPlays(*onDisk.GetCompetition()), plays);
        EXPECT_EQ(GetMatchFileChange(ids.compId), static_cast<int64_t>(onDisk.GetChangeNumber()));
        const std::string before = MatchRows();
        Frame().UpdateCommandUI();
        ASSERT_TRUE(Frame().RunCommand(ID_EDIT_REBUILD_STATS));
        EXPECT_EQ(MatchRows(), before);
    }
    // The match opened again from its file: it holds `plays` plays, the
    // home team's `home` points in game 1, and what the season counts.
    CPlixViewPbp* ReopenedHolds(int plays, int64_t home) {
        CPlixViewPbp* view = OpenMatch();
        if (!view) {
            ADD_FAILURE() << "the match did not open again";
            return nullptr;
        }
        EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), plays);
        EXPECT_EQ(HomeScore(), home);
        ExpectFileAndSeasonAgree(plays);
        return view;
    }
};

// The first program enters both lineups and an ace and stays with the match
// open until it is killed; the second (this one) opens the same match.
TEST_F(OneScorer, TheSecondProgramGetsTheMatchReadOnlyAndTakesItOverOnceTheFirstIsKilled) {
    SOtherProgram first;
    StartOtherProgram(first, [this](CPlixViewPbp& view) {
        CPlixPbpMediator& med = view.GetMediator();
        const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam),
                                         vp = SampleSeasonRoster(ids.visitorTeam);
        for (const auto& [team, players] : {std::pair{ids.homeTeam, hp}, std::pair{ids.visitorTeam, vp}})
            for (size_t i = 0; i < 6; ++i) {
                auto* s = new CPlixSegment(TTmID(team), kSubOrStarter, kSubStarter);
                s->SetPlayer(kSlotIn, players[i]);
                s->SetPlayer(kSlotPosition, i);
                if (!med.EnterPlay(s)) return false;
            }
        med.SetActiveTeam(ids.homeTeam);
        auto* ace = new CPlixSegment(TTmID(ids.homeTeam), kServiceAce, kSubAceReceptionError);
        ace->SetPlayer(kSlotLead, hp[0]);
        ace->SetPlayer(kSlotDefender, vp[1]);
        return med.EnterPlay(ace) != 0;
    });
    ASSERT_GT(first.pid, 0);

    Start();
    CPlixViewPbp* view = OpenMatch();
    ASSERT_NE(view, nullptr);
    // One message naming the holder.
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string reason = ui.messages[0].text;
    EXPECT_NE(reason.find("host " + HostName() + ", process " + std::to_string(first.pid) + ", since "),
              std::string::npos)
        << reason;
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;

    // It sees the match as entered there, and may print it.
    EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), 13);
    EXPECT_EQ(Aces(), 1);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().QueryCommand(ID_FILE_PRINT_IN_GAME).IsEnabled());
    EXPECT_TRUE(Frame().QueryCommand(ID_EDIT_CHECK_ERRORS).IsEnabled());

    // Nothing can be entered or changed, and every such command says why.
    const std::string rows = MatchRows(), file = FileBytes(MatchFile());
    for (int id : {ID_GAME_POINT, ID_GAME_SIDE_OUT, ID_GAME_SUBSTITUTIONS, ID_EDIT_REMOVE_LAST_PLAY,
                   ID_EDIT_DELETE_PLAY, ID_EDIT_REBUILD_STATS, ID_GAME_START_NEXT_GAME, ID_GAME_MATCH_FINISHED}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Frame().QueryCommand(id).IsEnabled());
        EXPECT_FALSE(Frame().GetCommandAction(id)->isEnabled());
        EXPECT_EQ(Frame().GetCommandAction(id)->toolTip().toStdString(), reason);
        EXPECT_FALSE(Frame().RunCommand(id));
    }
    EXPECT_EQ(Frame().GetKorvexStatusBar()->GetReadOnlyNotice(), reason);
    EXPECT_EQ(view->GetPanel().IsPlayEntryEnabled(), 0);
    // The keys a scorer would use.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_F8, Qt::Key_F7}) Key(*view, key);
    QTest::keyClick(Focus(*view), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(MatchRows(), rows);
    EXPECT_EQ(FileBytes(MatchFile()), file);
    EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), 13);
    EXPECT_EQ(ui.messages.size(), 1u);

    // The first program dies; opening the match again takes it over, without
    // a word.
    first.Kill();
    view = OpenMatch();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
    EXPECT_FALSE(GKorvexActiveCompClient::IsCompReadOnly());
    Frame().UpdateCommandUI();
    EXPECT_EQ(Frame().GetKorvexStatusBar()->GetReadOnlyNotice(), "");
    EXPECT_TRUE(Frame().QueryCommand(ID_EDIT_REBUILD_STATS).IsEnabled());
    EXPECT_NE(Frame().GetCommandAction(ID_EDIT_REBUILD_STATS)->toolTip().toStdString(), reason);
    EXPECT_EQ(view->GetPanel().IsPlayEntryEnabled(), 1);

    // The home team scores the next point: F8, here.
    view->GetTeamButton(true).click();
    Key(*view, Qt::Key_F8);
    EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), 14);
    EXPECT_EQ(Scalar("SELECT SCORE FROM PERIODS WHERE COMPID = " + std::to_string(ids.compId) +
                     " AND PERIODNUM = 1 AND TMID = " + std::to_string(ids.homeTeam)),
              2);
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
    ExpectFileAndSeasonAgree(14);
    EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
}

// Configure > Matches and Games in the read-only program shows the open
// match but cannot change it, saying why; other matches stay editable, and
// once the match is taken over it can be edited there too.
TEST_F(OneScorer, ConfigureMatchesCannotChangeTheOpenMatchAnotherProgramHolds) {
    SOtherProgram holder;
    StartOtherProgram(holder, [](CPlixViewPbp&) { return true; });
    ASSERT_GT(holder.pid, 0);
    Start();
    ASSERT_NE(OpenMatch(), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string reason = ui.messages[0].text;
    // The dialog's fields, as a user finds them on choosing a match in it.
    struct SSeen {
        bool shown = false, saveEnabled = false, arenaEnabled = false, deleteEnabled = false, noteShown = false;
        std::string saveTip, note;
    };
    // Opens Configure > Matches and Games..., chooses the match, types an
    // arena and clicks Save when it can, and closes the dialog.
    const auto editInDialog = [&](unsigned long match, const std::string& arena) {
        SSeen seen;
        WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
            seen.shown = true;
            dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(match)));
            seen.saveEnabled = dlg->m_save->isEnabled();
            seen.arenaEnabled = dlg->m_arena->isEnabled();
            seen.deleteEnabled = dlg->m_delete->isEnabled();
            seen.saveTip = dlg->m_save->toolTip().toStdString();
            auto* note = dlg->findChild<QLabel*>("heldNote");
            seen.noteShown = note && note->isVisible();
            seen.note = note ? note->text().toStdString() : "";
            dlg->m_arena->selectAll();
            QTest::keyClicks(dlg->m_arena, QString::fromStdString(arena));
            QTest::mouseClick(dlg->m_save, Qt::LeftButton);
            QTest::mouseClick(dlg->m_close, Qt::LeftButton);
        });
        Frame().UpdateCommandUI();
        EXPECT_TRUE(Frame().QueryCommand(ID_CONFIG_MATCHES).IsEnabled());
        EXPECT_TRUE(Frame().RunCommand(ID_CONFIG_MATCHES));
        EXPECT_TRUE(seen.shown);
        return seen;
    };
    const auto arenaOf = [&](unsigned long match) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), "SELECT ARENA FROM COMPETITIONS WHERE COMPID = ?");
        st.Bind(1, static_cast<int64_t>(match));
        return st.Step() ? Trim(st.ColumnText(0)) : std::string("(no match)");
    };

    const std::string rows = MatchRows(), file = FileBytes(MatchFile()), arena = arenaOf(ids.compId);
    SSeen held = editInDialog(ids.compId, "Hall B");
    EXPECT_FALSE(held.saveEnabled);
    EXPECT_FALSE(held.arenaEnabled);
    EXPECT_FALSE(held.deleteEnabled);
    EXPECT_EQ(held.saveTip, reason);
    EXPECT_TRUE(held.noteShown);
    EXPECT_EQ(held.note, reason);
    EXPECT_EQ(arenaOf(ids.compId), arena);
    EXPECT_EQ(MatchRows(), rows);
    EXPECT_EQ(FileBytes(MatchFile()), file);
    EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;

    // Another match of the season is this program's to edit.
    const unsigned long other = AddMatch(1, 0);
    SSeen free = editInDialog(other, "Hall C");
    EXPECT_TRUE(free.saveEnabled);
    EXPECT_EQ(free.saveTip, "");
    EXPECT_FALSE(free.noteShown);
    EXPECT_EQ(arenaOf(other), "Hall C");

    // Taken over, the open match is this program's too.
    holder.Kill();
    ASSERT_NE(OpenMatch(), nullptr);
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompReadOnly());
    SSeen taken = editInDialog(ids.compId, "Hall D");
    EXPECT_TRUE(taken.saveEnabled);
    EXPECT_FALSE(taken.noteShown);
    EXPECT_EQ(arenaOf(ids.compId), "Hall D");
    EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
}

// A second program, with no match open, meets a match another program is
// entering in Configure > Matches and Games: its fields, Save and Delete
// are disabled, with the holder and since when beside them, and Save
// changes nothing.
TEST_F(OneScorer, ConfigureMatchesInAnotherProgramLeavesTheMatchBeingEnteredAsItIs) {
    SOtherProgram holder;
    StartOtherProgram(holder, [](CPlixViewPbp&) { return true; });
    ASSERT_GT(holder.pid, 0);
    Start();
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompOpen());
    const std::string rows = MatchRows();
    bool shown = false;
    WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
        shown = true;
        dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(ids.compId)));
        for (QWidget* w : std::initializer_list<QWidget*>{dlg->m_home, dlg->m_visitor, dlg->m_arena, dlg->m_entryMode,
                                                          dlg->m_save, dlg->m_delete})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        auto* note = dlg->findChild<QLabel*>("heldNote");
        EXPECT_TRUE(note->isVisible());
        const std::string said = note->text().toStdString();
        EXPECT_NE(said.find("being entered by another program (host " + HostName() + ", process " +
                            std::to_string(holder.pid) + ", since "),
                  std::string::npos)
            << said;
        EXPECT_EQ(dlg->m_save->toolTip().toStdString(), said);
        QTest::mouseClick(dlg->m_save, Qt::LeftButton);
        QTest::mouseClick(dlg->m_delete, Qt::LeftButton);
        QTest::mouseClick(dlg->m_close, Qt::LeftButton);
    });
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Frame().RunCommand(ID_CONFIG_MATCHES));
    EXPECT_TRUE(shown);
    EXPECT_EQ(MatchRows(), rows);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)), 1);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

// A second program that opens a box-score match another program is
// entering gets it read-only and leaves the remote-stats port alone: the
// station's lines are the entering program's, which must be able to open the
// port when its scorer allows remote entry (a read-only program refuses every
// line it hears).
TEST_F(OneScorer, AProgramWithTheMatchReadOnlyLeavesTheRemoteStatsPortToTheOneEnteringIt) {
    // A port of the loopback that is free now.
    const auto bindUdp = [](int port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
            if (fd >= 0) close(fd);
            return -1;
        }
        return fd;
    };
    const int probe = bindUdp(0);
    ASSERT_GE(probe, 0);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(0, getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &length));
    const int port = ntohs(bound.sin_port);
    close(probe);
    CKvRegistry settings;
    ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Address", "127.0.0.1"));
    ASSERT_EQ(1, settings.SetIniString("Remote Stats", "Port", std::to_string(port)));
    ASSERT_EQ(1, settings.SetAllowRemoteStatsEntry(0));  // the entering program's scorer has not allowed it yet
    ASSERT_EQ(1, GKorvexSeasonDBClient::OpenSeason(kSeason));
    const unsigned long match = AddMatch(1, 1);
    GKorvexSeasonDBClient::CloseSeason();

    SOtherProgram holder;
    StartOtherProgramOn(holder, match, [this] { return dynamic_cast<CPlixViewBox*>(Frame().GetView()) != nullptr; });
    ASSERT_GT(holder.pid, 0);

    ASSERT_EQ(1, settings.SetAllowRemoteStatsEntry(1));
    Start();
    ASSERT_EQ(1, Frame().OpenCompetitionById(match));
    ASSERT_TRUE(GKorvexActiveCompClient::IsCompReadOnly());
    auto* view = dynamic_cast<CPlixViewBox*>(Frame().GetView());
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0, view->RemoteStatsPort().IsOpen());
    const int entering = bindUdp(port);  // the port as the entering program opens it
    EXPECT_GE(entering, 0) << "the read-only program holds the remote-stats port";
    if (entering >= 0) close(entering);
    ASSERT_EQ(1u, ui.messages.size());  // that the match is held, and nothing of the port
}

// A program takes a match while the dialog of another shows it as free:
// the change of teams saved then, and the delete, are refused with the
// holder's name and change nothing. The holder's file says who it is in
// markup: the dialog shows the host name's own characters only, as text.
TEST_F(OneScorer, AMatchTakenWhileTheDialogShowsItRefusesAChangeOfTeamsAndADelete) {
    Start();
    const unsigned long match = AddMatch(1, 0);
    const std::string file = GKorvexNameGenerator::GetPbpFilePath(kSeason, match);
    // Another program takes the match and writes its own holder text.
    const auto takeMatch = [&] {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t pid = StartChild([&] {
            CKorvexMatchLock held;
            if (held.Take(file, nullptr, nullptr) != CKorvexMatchLock::kHeld) return 2;
            const std::string text = "host=box7<img src=x>\npid=" + std::to_string(getpid()) + "\nsince=1700000000\n";
            const int fd = open(CKorvexMatchLock::LockPathFor(file).c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 3;
            if (write(ready[1], "h", 1) != 1) return 4;
            for (;;) pause();
        });
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        close(ready[1]);
        return pid;
    };
    const auto release = [](pid_t pid) {
        kill(pid, SIGKILL);
        EXPECT_EQ(WaitForChild(pid, 10000).signal, SIGKILL);
    };
    const auto teams = [&] {
        return Scalar(Format("SELECT V_TMID * 1000000 + H_TMID FROM COMPETITIONS WHERE COMPID = %lu", match));
    };
    const int64_t before = teams();
    const std::string rows = MatchRows();
    std::vector<std::string> notes;
    pid_t taker = -1;
    WhenShown<CPlixDlgMatchFull>([&](CPlixDlgMatchFull* dlg) {
        auto* note = dlg->findChild<QLabel*>("heldNote");
        EXPECT_EQ(note->textFormat(), Qt::PlainText);
        dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(match)));
        EXPECT_TRUE(dlg->m_save->isEnabled());
        // The teams swap sides; another program takes the match; Save.
        const int home = dlg->m_home->currentIndex();
        dlg->m_home->setCurrentIndex(dlg->m_visitor->currentIndex());
        dlg->m_visitor->setCurrentIndex(home);
        taker = takeMatch();
        QTest::mouseClick(dlg->m_save, Qt::LeftButton);
        EXPECT_FALSE(dlg->m_save->isEnabled());
        EXPECT_FALSE(dlg->m_home->isEnabled());
        notes.push_back(note->text().toStdString());
        release(taker);

        // Free again, shown free; taken again before Delete is answered.
        dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(ids.compId)));
        dlg->m_matchSelect->setCurrentIndex(dlg->m_matchSelect->findData(static_cast<qulonglong>(match)));
        EXPECT_TRUE(dlg->m_delete->isEnabled());
        taker = takeMatch();
        ui.answers.push_back(IDYES);
        QTest::mouseClick(dlg->m_delete, Qt::LeftButton);
        EXPECT_FALSE(dlg->m_delete->isEnabled());
        release(taker);
        QTest::mouseClick(dlg->m_close, Qt::LeftButton);
    });
    ASSERT_TRUE(Frame().RunCommand(ID_CONFIG_MATCHES));
    EXPECT_EQ(teams(), before);
    EXPECT_EQ(MatchRows(), rows);
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM COMPETITIONS WHERE COMPID = %lu", match)), 1);
    std::vector<std::string> refusals;
    for (const auto& m : ui.messages)
        if (m.text.find("being entered by another program") != std::string::npos) refusals.push_back(m.text);
    ASSERT_EQ(refusals.size(), 2u);
    ASSERT_EQ(notes.size(), 1u);
    for (const std::string& said : {refusals[0], refusals[1], notes[0]}) {
        EXPECT_NE(said.find("(host box7, process "), std::string::npos) << said;
        EXPECT_EQ(said.find('<'), std::string::npos) << said;
    }
}

// Another program writes the match file while this one has it open: the
// next entry is refused and nothing of file or season changes.
TEST_F(OneScorer, AMatchFileWrittenBehindTheProgramsBackIsNeverOverwritten) {
    Start();
    const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam), vp = SampleSeasonRoster(ids.visitorTeam);
    CPlixViewPbp* view = OpenMatchWithLineups(hp, vp);
    ASSERT_NE(view, nullptr);
    const int plays = CountPlays(*view->GetDocument()->GetCompetition());

    // Someone else's save of the match, with a change number of its own.
    CKorvexPbpDoc other;
    ASSERT_EQ(other.OpenDocument(MatchFile()), 1);
    other.SaveChange(MatchFile(), other.GetChangeNumber() + 7);
    const std::string rows = MatchRows(), file = FileBytes(MatchFile());

    view->GetPanel().GetOffensiveField().setFocus();
    Type(*view, TPlrID(hp[0]));
    Key(*view, Qt::Key_Tab);
    Type(*view, TPlrID(vp[1]));
    Key(*view, Qt::Key_Return);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("was changed by another program"), std::string::npos) << ui.exceptions[0];
    EXPECT_EQ(MatchRows(), rows);
    EXPECT_EQ(FileBytes(MatchFile()), file);
    EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), plays);
}

// The match file deleted while the match is open: nothing is left there to
// keep, so the next point goes in and writes the match whole again, told
// once; closed and opened again, the match has every play.
TEST_F(OneScorer, AMatchFileDeletedWhileTheMatchIsOpenIsWrittenAgainWithEveryPlay) {
    Start();
    const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam), vp = SampleSeasonRoster(ids.visitorTeam);
    CPlixViewPbp* view = OpenMatchWithLineups(hp, vp);
    ASSERT_NE(view, nullptr);
    const int plays = CountPlays(*view->GetDocument()->GetCompetition());
    ASSERT_TRUE(std::filesystem::remove(MatchFile()));
    ui.messages.clear();
    // Two points for the home team serving: F8.
    for (int point = 0; point < 2; ++point) Key(*view, Qt::Key_F8);
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The match file \"" + MatchFile() +
                                       "\" was deleted or moved away while the match was open. It was written "
                                       "again, with every play of the match.");
    EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), plays + 2);
    EXPECT_EQ(Scalar("SELECT SCORE FROM PERIODS WHERE PERIODNUM = 1 AND COMPID = " + std::to_string(ids.compId) +
                     " AND TMID = " + std::to_string(ids.homeTeam)),
              2);
    ExpectFileAndSeasonAgree(plays + 2);

    ui.messages.clear();
    Menu(ID_FILE_CLOSE_MATCH);
    view = OpenMatch();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), plays + 2);

    // Deleted again, and the match closed before the next point: it is
    // written again as it closes, and opens with every point.
    ASSERT_TRUE(std::filesystem::remove(MatchFile()));
    Menu(ID_FILE_CLOSE_MATCH);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The match file \"" + MatchFile() +
                                       "\" was deleted or moved away while the match was open. It was written "
                                       "again, with every play of the match.");
    ui.messages.clear();
    ASSERT_NE(ReopenedHolds(plays + 2, 2), nullptr);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

// The match file made, behind the program's back, into something that is
// no match file at all: each time the next point goes in, the file found is
// kept beside the match file under a name of its own (numbered once the
// first is taken) and the match written again whole, told once naming both
// files. Damaged once more and closed before any point, the match is
// written again as it closes. Opened again, it has every point typed, as
// the season counts them.
TEST_F(OneScorer, AMatchFileThatIsNoMatchFileIsKeptAsideAndTheMatchWrittenAgain) {
    Start();
    const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam), vp = SampleSeasonRoster(ids.visitorTeam);
    CPlixViewPbp* view = OpenMatchWithLineups(hp, vp);
    ASSERT_NE(view, nullptr);
    const int plays = CountPlays(*view->GetDocument()->GetCompetition());
    // Points typed, each the home team's (F8 while it serves).
    int points = 0;
    const auto point = [&] {
        view->GetTeamButton(true).click();
        Key(*view, Qt::Key_F8);
        ++points;
    };
    point();
    const auto told = [&](const std::string& aside) {
        return "The match file \"" + MatchFile() +
               "\" could not be read as a match file (it was damaged, or replaced by another program's file). "
               "That file was kept as \"" +
               aside + "\", and the match was written again at \"" + MatchFile() + "\", with every play of the match.";
    };
    struct SCase {
        const char* name;
        std::function<std::string(const std::string& file)> planted;
    };
    const SCase cases[] = {
        {"garbage bytes", [](const std::string&) { return std::string("\x13\x37garbage\0\xff", 11); }},
        {"cut short", [](const std::string& file) { return file.substr(0, file.size() / 2); }},
        {"emptied", [](const std::string&) { return std::string(); }},
        {"an XML file of another program",
         [](const std::string&) { return std::string("<?xml version=\"1.0\"?>\n<match><game no=\"1\"/></match>\n"); }},
    };
    int n = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string planted = c.planted(FileBytes(MatchFile()));
        std::ofstream(MatchFile(), std::ios::binary | std::ios::trunc) << planted;
        ASSERT_EQ(FileBytes(MatchFile()), planted);
        const std::string aside = MatchFile() + ".damaged" + (++n == 1 ? "" : "." + std::to_string(n));
        ui.messages.clear();
        ui.exceptions.clear();
        point();
        EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, told(aside));
        EXPECT_EQ(FileBytes(aside), planted);
        EXPECT_EQ(HomeScore(), points);
        ExpectFileAndSeasonAgree(plays + points);
    }

    // Damaged again, and the match closed before the next point.
    const std::string planted = "not a match";
    std::ofstream(MatchFile(), std::ios::binary | std::ios::trunc) << planted;
    ui.messages.clear();
    Menu(ID_FILE_CLOSE_MATCH);
    const std::string aside = MatchFile() + ".damaged." + std::to_string(++n);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, told(aside));
    EXPECT_EQ(FileBytes(aside), planted);

    ASSERT_NE(ReopenedHolds(plays + 5, 5), nullptr);
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
    EXPECT_EQ(ui.messages.size(), 1u);
}

// A valid match file of a newer program's format is another scorer's
// file: refused, never moved aside.
TEST_F(OneScorer, AMatchFileOfANewerProgramIsNeitherMovedNorWritten) {
    Start();
    const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam), vp = SampleSeasonRoster(ids.visitorTeam);
    CPlixViewPbp* view = OpenMatchWithLineups(hp, vp);
    ASSERT_NE(view, nullptr);
    const int plays = CountPlays(*view->GetDocument()->GetCompetition());
    std::string newer = FileBytes(MatchFile());
    ASSERT_GT(newer.size(), 8u);
    newer[4] = static_cast<char>(CKorvexPbpDoc::kFormatVersion + 1);
    std::ofstream(MatchFile(), std::ios::binary | std::ios::trunc) << newer;
    const std::string rows = MatchRows();
    ui.exceptions.clear();
    view->GetTeamButton(true).click();
    Key(*view, Qt::Key_F8);
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find(MatchFile()), std::string::npos) << ui.exceptions[0];
    EXPECT_EQ(MatchRows(), rows);
    EXPECT_EQ(FileBytes(MatchFile()), newer);
    EXPECT_FALSE(std::filesystem::exists(MatchFile() + ".damaged"));
    EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), plays);
}

// Root reads every file whatever its permissions; for as long as this
// lives, the calling thread (the program's) does not, as a user would not.
class CWithoutReadingEveryFile {
public:
    CWithoutReadingEveryFile() {
        if (syscall(SYS_capget, &m_header, m_data) != 0) return;
        __user_cap_data_struct less[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(m_data), std::end(m_data), less);
        less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, less) == 0;
    }
    ~CWithoutReadingEveryFile() {
        if (m_dropped) syscall(SYS_capset, &m_header, m_data);
    }
    bool Dropped() const { return m_dropped; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_data[_LINUX_CAPABILITY_U32S_3] = {};
    bool m_dropped = false;
};

// The match file made unreadable (its permissions taken away): each next
// point is refused, naming the file, as before. Closing the match then
// keeps it, with every play held, in a new file beside the unreadable one,
// which stays as it is; put in place of that file, it opens with every
// point the season counts.
TEST_F(OneScorer, AMatchFileThatCannotBeReadHasTheMatchKeptBesideItAtClose) {
    Start();
    const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam), vp = SampleSeasonRoster(ids.visitorTeam);
    CPlixViewPbp* view = OpenMatchWithLineups(hp, vp);
    ASSERT_NE(view, nullptr);
    const int plays = CountPlays(*view->GetDocument()->GetCompetition());
    for (int point = 0; point < 2; ++point) Key(*view, Qt::Key_F8);
    ASSERT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
    const std::string held = FileBytes(MatchFile()), kept = MatchFile() + ".kept";
    std::filesystem::permissions(MatchFile(), std::filesystem::perms::none);
    {
        CWithoutReadingEveryFile user;
        if (!user.Dropped()) GTEST_SKIP() << "the capabilities to read every file could not be set aside";
        const std::string rows = MatchRows();
        Key(*view, Qt::Key_F8);
        ASSERT_EQ(ui.exceptions.size(), 1u);
        // The system's words for the error, in the user's language.
        const std::string denied = "it cannot be read (" + std::string(std::strerror(EACCES)) + ")";
        EXPECT_NE(ui.exceptions[0].find("The match could not be saved to \"" + MatchFile() + "\": " + denied),
                  std::string::npos)
            << ui.exceptions[0];
        EXPECT_EQ(MatchRows(), rows);
        EXPECT_FALSE(std::filesystem::exists(MatchFile() + ".damaged"));

        ui.messages.clear();
        Menu(ID_FILE_CLOSE_MATCH);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "The match file \"" + MatchFile() + "\" cannot hold the match any more: " +
                                           denied + ". The match, with every play, was kept as \"" + kept +
                                           "\"; the file \"" + MatchFile() + "\" was left as it is.");
    }
    EXPECT_EQ(std::filesystem::status(MatchFile()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::none);
    EXPECT_EQ(FileBytes(MatchFile()), held);
    EXPECT_EQ(FileBytes(kept), held);

    // The user puts the kept match in place of the file that could not be
    // read, and opens the match.
    std::filesystem::rename(kept, MatchFile());
    ui.messages.clear();
    ASSERT_NE(ReopenedHolds(plays + 2, 2), nullptr);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

// The match file is replaced behind the program's back by a file of the
// same change number but other bytes, by a link to another file, or by a
// named pipe: each next entry is refused (never written through, never
// waiting), and file, link target and season stay as they were.
TEST_F(OneScorer, AMatchFileReplacedBehindTheProgramsBackIsNeverWrittenNorWaitedOn) {
    Start();
    const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam), vp = SampleSeasonRoster(ids.visitorTeam);
    CPlixViewPbp* view = OpenMatchWithLineups(hp, vp);
    ASSERT_NE(view, nullptr);
    const int plays = CountPlays(*view->GetDocument()->GetCompetition());
    const std::string rows = MatchRows(), original = FileBytes(MatchFile());
    const uint64_t change = view->GetDocument()->GetChangeNumber();
    const std::string victim = dir.File("elsewhere.plx");

    struct SCase {
        const char* name;
        std::function<void(const std::string& path)> plant;
        const char* said;
    };
    const SCase cases[] = {
        {"same number, other bytes",
         [&](const std::string& path) {
             CKorvexPbpDoc other;
             other.NewDocument(ids.compId);
             other.SaveChange(path, change);
         },
         "was changed by another program"},
        {"link to another file",
         [&](const std::string& path) {
             std::filesystem::remove(path);
             ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
         },
         "it is a symbolic link"},
        {"named pipe",
         [&](const std::string& path) {
             std::filesystem::remove(path);
             ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
         },
         "it is a named pipe (FIFO)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(victim, std::ios::binary);
            out << original;
        }
        c.plant(MatchFile());
        std::error_code ec;
        const bool isFile = std::filesystem::is_regular_file(std::filesystem::symlink_status(MatchFile(), ec));
        const std::string planted = isFile ? FileBytes(MatchFile()) : std::string();
        ui.exceptions.clear();
        // The home team's point: F8.
        view->GetTeamButton(true).click();
        Key(*view, Qt::Key_F8);
        ASSERT_EQ(ui.exceptions.size(), 1u);
        EXPECT_NE(ui.exceptions[0].find(MatchFile()), std::string::npos) << ui.exceptions[0];
        EXPECT_NE(ui.exceptions[0].find(c.said), std::string::npos) << ui.exceptions[0];
        EXPECT_EQ(MatchRows(), rows);
        EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), plays);
        EXPECT_EQ(FileBytes(victim), original);
        if (isFile) {
            EXPECT_EQ(FileBytes(MatchFile()), planted);
        }
        // The file as this program left it, for the next case.
        std::filesystem::remove(MatchFile());
        std::ofstream(MatchFile(), std::ios::binary) << original;
    }
    // Once the file is the program's own again, the point goes in.
    ui.exceptions.clear();
    view->GetTeamButton(true).click();
    Key(*view, Qt::Key_F8);
    EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
    EXPECT_EQ(CountPlays(*view->GetDocument()->GetCompetition()), plays + 1);
}

}  // namespace
