// One match, one scorer: a second program that opens a match being entered
// elsewhere gets it read-only and is told who holds it; once the holder is
// killed it takes the match over, and file and season agree. A match file
// written behind the program's back is never overwritten.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <fstream>
#include <iterator>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexMatchFiles.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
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
};

// The first program enters both lineups and an ace and stays with the match
// open until it is killed; the second (this one) opens the same match.
TEST_F(OneScorer, TheSecondProgramGetsTheMatchReadOnlyAndTakesItOverOnceTheFirstIsKilled) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        close(ready[0]);
        Start();
        if (Frame().OpenCompetitionById(ids.compId) != 1) _exit(3);
        auto* view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
        if (!view) _exit(4);
        CPlixPbpMediator& med = view->GetMediator();
        const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam),
                                         vp = SampleSeasonRoster(ids.visitorTeam);
        for (const auto& [team, players] : {std::pair{ids.homeTeam, hp}, std::pair{ids.visitorTeam, vp}})
            for (size_t i = 0; i < 6; ++i) {
                auto* s = new CPlixSegment(TTmID(team), kSubOrStarter, kSubStarter);
                s->SetPlayer(kSlotIn, players[i]);
                s->SetPlayer(kSlotPosition, i);
                if (!med.EnterPlay(s)) _exit(5);
            }
        med.SetActiveTeam(ids.homeTeam);
        auto* ace = new CPlixSegment(TTmID(ids.homeTeam), kServiceAce, kSubAceReceptionError);
        ace->SetPlayer(kSlotLead, hp[0]);
        ace->SetPlayer(kSlotDefender, vp[1]);
        if (!med.EnterPlay(ace)) _exit(6);
        if (write(ready[1], "r", 1) != 1) _exit(7);
        for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the first program did not get its match entered";
    close(ready[0]);
    struct SKillFirst {
        pid_t pid;
        ~SKillFirst() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } killFirst{first};

    Start();
    CPlixViewPbp* view = OpenMatch();
    ASSERT_NE(view, nullptr);
    // One message naming the holder.
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string reason = ui.messages[0].text;
    EXPECT_NE(reason.find("host " + HostName() + ", process " + std::to_string(first) + ", since "), std::string::npos)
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
    kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    killFirst.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status));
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

// Another program writes the match file while this one has it open: the
// next entry is refused and nothing of file or season changes.
TEST_F(OneScorer, AMatchFileWrittenBehindTheProgramsBackIsNeverOverwritten) {
    Start();
    CPlixViewPbp* view = OpenMatch();
    ASSERT_NE(view, nullptr);
    const std::vector<unsigned long> hp = SampleSeasonRoster(ids.homeTeam), vp = SampleSeasonRoster(ids.visitorTeam);
    // Both lineups, by keys.
    ASSERT_TRUE(Frame().RunCommand(ID_GAME_SUBSTITUTIONS));
    for (int i = 0; i < 6; ++i) {
        Type(*view, TPlrID(hp[static_cast<size_t>(i)]));
        Key(*view, Qt::Key_Tab);
    }
    Key(*view, Qt::Key_X);
    for (int i = 0; i < 6; ++i) {
        Type(*view, TPlrID(vp[static_cast<size_t>(i)]));
        Key(*view, Qt::Key_Tab);
    }
    ASSERT_TRUE(view->GetMediator().LineupsComplete());
    view->GetTeamButton(true).click();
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

}  // namespace
