// Takes the screenshots of the user's guide from the real program: Plix
// started offscreen on a sample season of its own in a temporary folder,
// driven through its menus and keys as a scorer would, each window grabbed
// into a PNG file of the folder given.
//
//   plix_manual_shots <folder>

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/gui/KorvexQtStart.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/ProgramFolder.h"
#include "Platform/TempFolder.h"
#include "Volleyball/app/MainFrame.h"
#include "Volleyball/app/PlixApp.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "tools/SampleSeason.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSeason = "Sample Season";

fs::path g_folder;
int g_failures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "plix_manual_shots: %s\n", what.c_str());
    ++g_failures;
}

void Save(QWidget* w, const char* name) {
    QApplication::processEvents();
    const QString path = QString::fromStdString((g_folder / name).string());
    if (!w || !w->grab().save(path, "PNG")) Fail(std::string("could not write ") + name);
}

// Runs a command whose window is modal and grabs that window once shown.
void ShotOfDialog(CMainFrame& frame, int command, const char* name,
                  const std::function<void(QDialog*)>& before = nullptr) {
    bool taken = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QDialog*>(w);
            if (!dlg || !dlg->isVisible()) continue;
            poll.stop();
            if (before) before(dlg);
            Save(dlg, name);
            taken = true;
            dlg->reject();
            return;
        }
    });
    poll.start(20);
    if (!frame.RunCommand(command)) Fail(std::string("the command for ") + name + " did not run");
    if (!taken) Fail(std::string("no window for ") + name);
}

// Each key as a scorer types it: the window has taken the one before.
void Keys(const QString& text) {
    if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, text);
    QApplication::processEvents();
}
void Key(Qt::Key key) {
    if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, key);
    QApplication::processEvents();
}
QString Number(unsigned long player) { return QString::fromStdString(TPlrID(player).GetTrimmedJerseyNumber()); }

// Both starting lineups and the first rallies of game 1, by keys.
void EnterOpening(CMainFrame& frame, const SSampleSeason& ids) {
    const std::vector<unsigned long> home = SampleSeasonRoster(ids.homeTeam);
    const std::vector<unsigned long> visitor = SampleSeasonRoster(ids.visitorTeam);
    if (home.size() < 7 || visitor.size() < 7) return Fail("the sample rosters are short");
    frame.RunCommand(ID_GAME_SUBSTITUTIONS);  // F2: the starting lineups
    for (int i = 0; i < 6; ++i) {
        Keys(Number(home[static_cast<size_t>(i)]));
        Key(Qt::Key_Tab);
    }
    Key(Qt::Key_X);
    for (int i = 0; i < 6; ++i) {
        Keys(Number(visitor[static_cast<size_t>(i)]));
        Key(Qt::Key_Tab);
    }
    // The team that serves first, and its opponents.
    const bool homeServes = GActiveTeam::GetActiveTMID().GetValue() == ids.homeTeam;
    const std::vector<unsigned long>& serving = homeServes ? home : visitor;
    const std::vector<unsigned long>& receiving = homeServes ? visitor : home;
    // A serve received; rally entry starts in the attack field (the
    // program's default): the receivers kill it.
    Keys(Number(serving[0]));
    Key(Qt::Key_Tab);
    Keys(Number(receiving[1]));
    Key(Qt::Key_Return);
    Keys(Number(receiving[3]));
    Key(Qt::Key_K);
    Key(Qt::Key_Return);
    // The receivers' first server misses: a side out.
    Key(Qt::Key_E);
    Key(Qt::Key_Return);
}

}  // namespace

int main(int argc, char** argv) {
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (argc != 2 || help || argv[1][0] == '-') {
        std::fprintf(help ? stdout : stderr,
                     "Usage: plix_manual_shots FOLDER\n"
                     "Takes the screenshots of the user's guide from the real program (offscreen, on a\n"
                     "sample season in a temporary folder) and writes them as PNG files into FOLDER.\n"
                     "  -h, --help  print this help and exit\n");
        return help ? 0 : 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareQtStart();
    // The program's own tree, whose lib/plix holds the webcast engines the
    // program registers as it starts.
    SetProgramFolder(PLIX_PROGRAM_FOLDER);
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Plix");
    g_folder = fs::absolute(argv[1]);
    std::error_code ec;
    fs::create_directories(g_folder, ec);

    TempFolder dir;
    GKorvexNameGenerator::SetDataRoot((dir.Path() / "data").string());
    GKorvexNameGenerator::SetConfigRoot((dir.Path() / "config").string());
    const SSampleSeason ids = CreateSampleSeason(kSeason);
    if (ids.compId == 0) {
        std::fprintf(stderr, "plix_manual_shots: the sample season could not be made\n");
        return 1;
    }
    // The rules scripts/run's sample season has (rally scoring), so that the
    // pictures show what a newcomer sees.
    if (!SetCollegeRules(kSeason)) Fail("the sample season keeps the default rules");
    GKorvexSeasonDBClient::CloseSeason();
    {
        CPlixApp app;
        app.SetCommandLine({"--season", kSeason});
        if (!app.InitInstance()) {
            std::fprintf(stderr, "plix_manual_shots: Plix did not start\n");
            return 1;
        }
        auto& frame = *static_cast<CMainFrame*>(app.GetMainFrame());
        frame.resize(1200, 780);
        frame.show();
        frame.activateWindow();
        if (!QTest::qWaitForWindowActive(&frame)) Fail("the main window did not come up");

        ShotOfDialog(frame, ID_CONFIG_TEAMS, "teams.png");
        ShotOfDialog(frame, ID_CONFIG_ROSTERS, "rosters.png");
        ShotOfDialog(frame, ID_CONFIG_MATCHES, "match-dialog.png");
        ShotOfDialog(frame, ID_CONFIG_RULES, "rules.png");

        // The match, entered play by play.
        if (!frame.OpenCompetitionById(ids.compId)) Fail("the sample match did not open");
        frame.activateWindow();
        if (!QTest::qWaitForWindowActive(&frame)) Fail("the main window lost the keyboard");
        // The keys go to the entry panel, where a scorer clicks first.
        if (auto* view = dynamic_cast<CPlixViewPbp*>(frame.GetView())) view->GetPanel().setFocus();
        EnterOpening(frame, ids);
        // The guide says the two rallies make it 1-1: the season must agree
        // before the window is taken, and the window must have caught up.
        if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase()) {
            CKorvexStatement st(*db, "SELECT GROUP_CONCAT(SCORE) FROM PERIODS WHERE PERIODNUM = 1 AND COMPID = ?");
            st.Bind(1, static_cast<int64_t>(ids.compId));
            const std::string score = st.Step() ? st.ColumnText(0) : std::string();
            if (score != "1,1") Fail("the opening rallies made " + score + ", not 1-1");
        }
        QTest::qWait(300);
        Save(&frame, "play-by-play.png");
        ShotOfDialog(frame, ID_FILE_PRINT_IN_GAME, "print-in-game.png");
        frame.RunCommand(ID_FILE_CLOSE_MATCH);

        // A second match, kept as box-score totals game by game.
        unsigned long box = 0;
        if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase()) {
            CKorvexStatement st(*db,
                                "INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STARTTIME, STATUS, ENTRYMODE, "
                                "NUMPERIODS) VALUES (?, ?, '2026-09-12', '18:00:00', 1, 1, 3)");
            st.Bind(1, static_cast<int64_t>(ids.homeTeam)).Bind(2, static_cast<int64_t>(ids.visitorTeam)).Run();
            box = static_cast<unsigned long>(db->LastInsertRowId());
        }
        if (!box || !frame.OpenCompetitionById(box)) Fail("the box-score match did not open");
        Save(&frame, "box-score.png");
        frame.RunCommand(ID_FILE_CLOSE_MATCH);

        if (auto* welcome = dynamic_cast<CKorvexViewWelcome*>(frame.GetView())) welcome->Refresh();
        Save(&frame, "start-screen.png");
        ShotOfDialog(frame, ID_CONFIG_TWEET_TEMPLATES, "tweet-templates.png");
        // Room for the report lists.
        ShotOfDialog(frame, ID_FILE_PRINT_SEASON, "print-season.png", [](QDialog* dlg) { dlg->resize(900, 780); });
        app.ExitInstance();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return g_failures == 0 ? 0 : 1;
}
