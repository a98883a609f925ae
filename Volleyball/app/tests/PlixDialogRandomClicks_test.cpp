// Every dialog of the main window's menus, worked by a random user: clicks
// on enabled buttons, choices in lists and tables, typed text, Esc and
// Enter, a few hundred actions from a fixed seed, the dialog opened again
// from its menu whenever an action closed it. Each run is a child process
// of its own on a fresh copy of the sample season, so a crash or a hang is
// reported with the dialog, the seed and the last actions taken.
//
// More seeds by hand, e.g. 100 seeds of 400 actions each:
//   PLIX_RANDOM_CLICK_SEEDS=100-199 PLIX_RANDOM_CLICK_ACTIONS=400
//   vb_app_tests --gtest_filter='Every/DialogRandomClicks.*'
// (the two variables set in the environment of the second line).

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Platform/Com/ComRuntime.h"
#include "Platform/Format.h"
#include "Platform/testkit/ChildProcess.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace dialog_random_clicks {

namespace fs = std::filesystem;

struct SDialog {
    const char* name;  // the test's name
    int command;       // the menu command that opens it
    bool matchOpen;    // opened with the sample match open for entry
};

void PrintTo(const SDialog& d, std::ostream* out) { *out << d.name; }

const SDialog kDialogs[] = {
    {"NewMatch", ID_FILE_NEW_MATCH, false},
    {"OpenMatch", ID_FILE_OPEN_MATCH, false},
    {"ExportSeasonToDate", ID_FILE_EXPORT_SEASON_TO_DATE, false},
    {"PrintInGame", ID_FILE_PRINT_IN_GAME, true},
    {"PrintSeason", ID_FILE_PRINT_SEASON, false},
    {"CareerReports", ID_FILE_CAREER_REPORTS, false},
    {"Balance", ID_GAME_BALANCE, true},
    {"Configurations", ID_CONFIG_CONFIGURATIONS, true},
    {"SeasonAndSystemPreferences", ID_CONFIG_SEASON, false},
    {"MatchesAndGames", ID_CONFIG_MATCHES, false},
    {"MatchesAndGamesDuringAMatch", ID_CONFIG_MATCHES, true},
    {"Teams", ID_CONFIG_TEAMS, false},
    {"Rosters", ID_CONFIG_ROSTERS, false},
    {"Conferences", ID_CONFIG_CONFERENCES, false},
    {"RulesConfiguration", ID_CONFIG_RULES, false},
    {"TweetTemplates", ID_CONFIG_TWEET_TEMPLATES, false},
    {"TeamButtonColors", ID_CONFIG_TEAM_BUTTON_COLORS, false},
    {"PlayEntryButtonColors", ID_CONFIG_PLAY_BUTTON_COLORS, false},
    {"WebcastSettings", CKorvexMainFrame::kIdWebCastSettings, true},
};

// The runs of the suite: seeds `first` to `last`, `actions` actions each.
// Two seeds of 150 actions a dialog keep the suite within about two minutes
// on a loaded two-core machine; PLIX_RANDOM_CLICK_SEEDS ("first-last") and
// PLIX_RANDOM_CLICK_ACTIONS run more by hand.
struct SRuns {
    unsigned first = 1, last = 2;
    int actions = 150;
};
SRuns Runs() {
    SRuns runs;
    if (const char* seeds = std::getenv("PLIX_RANDOM_CLICK_SEEDS")) {
        unsigned a = 0, b = 0;
        char dash = 0;
        std::istringstream in(seeds);
        if (in >> a) {
            runs.first = runs.last = a;
            if (in >> dash >> b && dash == '-' && b >= a) runs.last = b;
        }
    }
    if (const char* actions = std::getenv("PLIX_RANDOM_CLICK_ACTIONS"))
        if (const int n = std::atoi(actions); n > 0) runs.actions = n;
    return runs;
}

// How a child ends besides a crash or a hang.
enum EChildCode { kFinished = 0, kCommandDisabled = 2, kNoDialog = 3, kMatchNotOpen = 4, kNoFolder = 5 };

// Texts a user may type: numbers in and out of range, names, quotes,
// format directives, markup, accents, times and dates, a long text.
const char* const kTexts[] = {"7",
                              "12",
                              "0",
                              "-1",
                              "99999999999",
                              "Ridgeview",
                              "H",
                              "O'Neil \"Jo\"",
                              "%s%d%n",
                              "<b>Bold</b>",
                              "\xC3\x9C"
                              "ber Stra\xC3\x9F"
                              "e",
                              " ",
                              "12:30",
                              "25:99",
                              "2026-10-03",
                              "1,5",
                              "a;DROP TABLE TEAMS"};
const Qt::Key kListKeys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Space};

// The random user: one action at a time on the topmost modal window, in
// every modal loop the dialog runs.
class CRandomUser : public QObject {
public:
    CRandomUser(unsigned seed, int actions, int logFd) : m_rng(seed), m_left(actions), m_log(logFd) { Next(); }
    bool Done() const { return m_left <= 0; }
    int DialogsSeen() const { return m_seen; }

private:
    unsigned Pick(size_t n) { return n == 0 ? 0 : static_cast<unsigned>(m_rng() % n); }
    void Log(const std::string& line) {
        const std::string text = Format("[%d] ", m_done) + line + "\n";
        if (m_log >= 0 && ::write(m_log, text.data(), text.size()) < 0) m_log = -1;
    }
    static std::string Name(const QWidget* w) {
        std::string name = w->metaObject()->className();
        if (!w->objectName().isEmpty()) name += " '" + w->objectName().toStdString() + "'";
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) name += " \"" + b->text().toStdString() + "\"";
        return name;
    }
    static void Close(QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }

    // The next action, from a timer of its own: a timer whose slot runs a
    // modal loop (an action that opened a picker) does not fire in it.
    void Next() {
        QTimer::singleShot(0, this, [this] { Act(); });
    }

    void Act() {
        Next();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            Log("closes the popup " + Name(popup));
            popup->close();
            return;
        }
        QWidget* top = QApplication::activeModalWidget();
        if (!top) return;  // between two runs of the command
        if (top != m_last) {
            m_last = top;
            ++m_seen;
        }
        if (Done()) {
            Close(top);  // the runs are over: every window goes as Esc takes it
            return;
        }
        --m_left;
        ++m_done;
        // Qt's own pickers and questions are answered here: no path leaves
        // the test's folder, a color or a text may be taken.
        if (qobject_cast<QFileDialog*>(top) || qobject_cast<QMessageBox*>(top)) {
            Log("cancels " + Name(top));
            Close(top);
            return;
        }
        if (qobject_cast<QColorDialog*>(top) || qobject_cast<QInputDialog*>(top)) {
            const bool take = Pick(2) == 0;
            Log((take ? "accepts " : "cancels ") + Name(top));
            if (take)
                static_cast<QDialog*>(top)->accept();
            else
                Close(top);
            return;
        }
        const unsigned roll = Pick(100);
        if (roll < 3) {
            Key(top, Qt::Key_Escape);
        } else if (roll < 6) {
            Key(top, Qt::Key_Return);
        } else if (roll < 10) {
            Key(top, Qt::Key_Tab);
        } else {
            Widget(top);
        }
    }

    void Key(QWidget* top, Qt::Key key) {
        QWidget* target = top->focusWidget() ? top->focusWidget() : top;
        Log(Format("key %s on ", QKeySequence(key).toString().toStdString().c_str()) + Name(target));
        QTest::keyClick(target, key);
    }

    // A random enabled widget of the window the user can work.
    void Widget(QWidget* top) {
        std::vector<QWidget*> usable;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || w->window() != top) continue;
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                qobject_cast<QTabBar*>(w))
                usable.push_back(w);
        }
        if (usable.empty()) {
            Key(top, Qt::Key_Escape);
            return;
        }
        QWidget* w = usable[Pick(usable.size())];
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            const int tab = static_cast<int>(Pick(static_cast<size_t>(tabs->count())));
            Log(Format("clicks tab %d of ", tab) + Name(w));
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            Log("clicks " + Name(button));
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setFocus();
            if (combo->isEditable() && Pick(3) == 0) {
                Type(combo->lineEdit());
            } else {
                const Qt::Key key = kListKeys[Pick(std::size(kListKeys) - 1)];
                Log(Format("key %s in ", QKeySequence(key).toString().toStdString().c_str()) + Name(combo));
                QTest::keyClick(combo, key);
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            Cell(view);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            const Qt::Key key = Pick(2) == 0 ? Qt::Key_Up : Qt::Key_Down;
            if (Pick(2) == 0) {
                Log(Format("key %s in ", QKeySequence(key).toString().toStdString().c_str()) + Name(spin));
                spin->setFocus();
                QTest::keyClick(spin, key);
            } else {
                Type(spin);
            }
        } else {
            Type(w);
        }
    }

    // Text typed into an edit, over what it held or after it.
    void Type(QWidget* edit) {
        const std::string text = Pick(12) == 0 ? std::string(300, 'x') : kTexts[Pick(std::size(kTexts))];
        const bool over = Pick(2) == 0;
        Log(Format("types \"%s\"%s into ", text.size() > 40 ? "x * 300" : text.c_str(), over ? " over" : "") +
            Name(edit));
        edit->setFocus();
        if (over) QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(text.c_str()));
        if (Pick(4) == 0) QTest::keyClick(edit, Qt::Key_Return);
    }

    // A click, double click or key on a random cell of a list or table.
    void Cell(QAbstractItemView* view) {
        QAbstractItemModel* model = view->model();
        const int rows = model ? model->rowCount(view->rootIndex()) : 0;
        const int columns = model ? model->columnCount(view->rootIndex()) : 0;
        const unsigned how = Pick(4);
        if (rows == 0 || columns == 0 || how == 3) {
            const Qt::Key key = Pick(3) == 0 ? Qt::Key_Delete : kListKeys[Pick(std::size(kListKeys))];
            Log(Format("key %s in ", QKeySequence(key).toString().toStdString().c_str()) + Name(view));
            view->setFocus();
            QTest::keyClick(view, key);
            return;
        }
        const QModelIndex index = model->index(static_cast<int>(Pick(static_cast<size_t>(rows))),
                                               static_cast<int>(Pick(static_cast<size_t>(columns))), view->rootIndex());
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        Log(Format("%s row %d column %d of ", how == 0 ? "double-clicks" : "clicks", index.row(), index.column()) +
            Name(view));
        if (how == 0)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    std::mt19937 m_rng;
    int m_left;
    int m_done = 0;
    int m_seen = 0;
    int m_log;
    QPointer<QWidget> m_last;
};

// The program's own questions get one of the buttons they offer, and its
// prompts a text or Cancel, at random.
class CRandomAnswers : public CScriptedUIService {
public:
    explicit CRandomAnswers(unsigned seed) : m_rng(seed * 7919u + 1u) {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
        messages.push_back({text, caption, type});
        switch (type & 0xF) {
            case MB_OKCANCEL:
                return m_rng() % 2 ? IDOK : IDCANCEL;
            case MB_YESNO:
                return m_rng() % 2 ? IDYES : IDNO;
            case MB_YESNOCANCEL: {
                const int answers[] = {IDYES, IDNO, IDCANCEL};
                return answers[m_rng() % 3];
            }
            default:
                return IDOK;
        }
    }
    int PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                     size_t maxLength) override {
        prompts.push_back({caption, prompt, text, maxLength});
        if (m_rng() % 3 == 0) return 0;
        text = kTexts[m_rng() % std::size(kTexts)];
        if (maxLength > 0 && text.size() > maxLength) text.resize(maxLength);
        return 1;
    }

private:
    std::mt19937 m_rng;
};

class DialogRandomClicks : public AppFixture, public ::testing::WithParamInterface<SDialog> {
protected:
    // One run, in the child: a fresh season and settings folder, the
    // program started on it, the dialog's command run until the actions
    // are spent.
    int Run(unsigned seed, int actions, const std::string& log) {
        const SDialog& d = GetParam();
        const fs::path root = dir.Path() / Format("run%u", seed);
        fs::create_directories(root);
        // A path typed into a field lands in the run's folder.
        if (::chdir(root.c_str()) != 0) return kNoFolder;
        GKorvexNameGenerator::SetDataRoot((root / "data").string());
        GKorvexNameGenerator::SetConfigRoot((root / "config").string());
        ids = CreateSampleSeason(kSeason);
        GKorvexSeasonDBClient::CloseSeason();
        CWebCastServerHost host;
        if (!host.Register() || ComRegisterServer(PLIX_ZORWEBCASTPAGES_LIBRARY, false) != S_OK) return kNoFolder;
        // Qt's own file and color pickers, which the user answers here,
        // rather than the desktop's, which a test cannot reach.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        CRandomAnswers answers(seed);
        SetUIService(&answers);
        Start();
        if (d.matchOpen && Frame().OpenCompetitionById(ids.compId) != 1) return kMatchNotOpen;
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        CRandomUser user(seed, actions, fd);
        while (!user.Done()) {
            Frame().UpdateCommandUI();
            QAction* action = Frame().GetCommandAction(d.command);
            if (!action || !action->isEnabled()) return kCommandDisabled;
            const int seen = user.DialogsSeen();
            action->trigger();
            if (user.DialogsSeen() == seen) return kNoDialog;
        }
        return kFinished;
    }
};

// Set in a run's own process: "seed actions log".
constexpr char kRunVariable[] = "PLIX_RANDOM_CLICK_RUN";

TEST_P(DialogRandomClicks, NeitherCrashesNorHangs) {
    const SDialog& d = GetParam();
    // A run's own process: the program started afresh for this test alone.
    if (const char* one = std::getenv(kRunVariable)) {
        unsigned seed = 0;
        int actions = 0;
        std::string log;
        std::istringstream in(one);
        if (!(in >> seed >> actions >> std::ws) || !std::getline(in, log)) std::_Exit(kNoFolder);
        const int code = Run(seed, actions, log);
        std::error_code ec;
        fs::remove_all(dir.Path(), ec);
        std::_Exit(code);
    }
    const SRuns runs = Runs();
    // Each run is this test program started again for this one test, not a
    // fork of this process: a fork keeps none of the threads earlier tests
    // in the same process left running, and a lock one of them held at the
    // fork would stay held in the child for ever. The environment is made
    // here, since only exec may be called in the child.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string program = "/proc/self/exe";
    for (unsigned seed = runs.first; seed <= runs.last; ++seed) {
        const std::string log = (dir.Path() / Format("clicks%u.log", seed)).string();
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "GTEST_", 6) != 0 && std::strncmp(*e, kRunVariable, sizeof kRunVariable - 1) != 0)
                env.push_back(*e);
        env.push_back(Format("%s=%u %d %s", kRunVariable, seed, runs.actions, log.c_str()));
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {program.data(), filter.data(), nullptr};
        const SChildEnd end = RunInChild(
            [&] {
                ::execve(argv[0], argv, envp.data());
                return kNoFolder;
            },
            120000);
        if (end.exited && end.code == kFinished) continue;
        std::string how;
        if (end.timedOut)
            how = "hangs (still running after the time limit)";
        else if (end.signal)
            how = Format("crashes (signal %d, %s)", end.signal, strsignal(end.signal));
        else if (end.code == kCommandDisabled)
            how = "cannot start: its command is disabled";
        else if (end.code == kNoDialog)
            how = "cannot start: its command showed no dialog";
        else if (end.code == kMatchNotOpen)
            how = "cannot start: the sample match did not open";
        else if (end.code == kNoFolder)
            how = "cannot start: no season folder or webcast engine for the run";
        else
            how = Format("ends with code %d", end.code);
        // The last actions, the one that failed at the end.
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::string tail;
        for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
        ADD_FAILURE() << d.name << " with seed " << seed << " (" << runs.actions << " actions) " << how
                      << "; its last actions:\n"
                      << tail;
    }
}

INSTANTIATE_TEST_SUITE_P(Every, DialogRandomClicks, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<SDialog>& p) { return std::string(p.param.name); });

}  // namespace dialog_random_clicks
