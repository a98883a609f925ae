// A user at Plix's window, for the memory bench: preloaded into the real
// program (LD_PRELOAD), it waits for the main window and, with
// PLIX_DRIVE=print, opens the print-outs dialog by its menu command, checks
// every match and team, picks the conference and player the bench names
// (PLIX_DRIVE_CONFERENCE, PLIX_DRIVE_PLAYER), selects every report of every
// list and presses Print; the questions the reports ask are closed
// unanswered, at once, as by the window's close button. The click on Print is
// timed, in wall and CPU time ("print_run_ms=", "print_run_cpu_ms="). With
// PLIX_DRIVE=idle it only waits. Either way, once the program has settled it
// writes the process's peak resident set ("peak_kB=") and what this library's
// own pages hold ("driver_kB=") to stdout and quits the program. Plain Qt
// calls only, so that its own footprint stays a few pages; a failure exits
// with 3 and says why on stderr, and PLIX_DRIVE_VERBOSE=1 tells each step
// there.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/ProcessCpu.h"

namespace {

// How long the program runs once its window is up before the print run and
// after it, so that what it does after showing the window (the match's
// screens filling in) is in the figure, as in the bench's own child.
constexpr int kSettleMs = 1500;
constexpr int kPollMs = 20;
const char kMenuText[] = "&Print Season...";
const char kPrintText[] = "&Print";

long StatusKb(const char* key) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, key, n) == 0 && std::sscanf(line + n, ": %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

// The resident pages of this library's own mappings.
long OwnMappingsKb() {
    std::FILE* maps = std::fopen("/proc/self/smaps", "r");
    if (!maps) return -1;
    char line[512];
    long kb = 0, rss = 0;
    bool ours = false;
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2 && std::strchr(line, ' ')) {
            ours = std::strstr(line, "plix_print_driver") != nullptr;
        } else if (ours && std::sscanf(line, "Rss: %ld kB", &rss) == 1) {
            kb += rss;
        }
    }
    std::fclose(maps);
    return kb;
}

// What the driver does, on stderr with PLIX_DRIVE_VERBOSE set.
template <typename... A>
void Note(const char* format, A... args) {
    if (!std::getenv("PLIX_DRIVE_VERBOSE")) return;
    std::fprintf(stderr, "print run driver: ");
    std::fprintf(stderr, format, args...);
    std::fprintf(stderr, "\n");
}

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "print run driver: %s\n", why);
    std::fflush(nullptr);
    std::_Exit(3);
}

unsigned long long EnvId(const char* name) {
    const char* text = std::getenv(name);
    return text ? std::strtoull(text, nullptr, 10) : 0;
}

// Picks the entry of a box that carries the id, when it has one.
void PickById(QComboBox* box, unsigned long long id) {
    if (!box || id == 0) return;
    const int at = box->findData(static_cast<qulonglong>(id));
    if (at >= 0) box->setCurrentIndex(at);
}

class CDriver : public QObject {
public:
    CDriver(bool print, QObject* parent) : QObject(parent), m_print(print) {
        connect(&m_poll, &QTimer::timeout, this, &CDriver::Step);
        m_poll.start(kPollMs);
        qApp->installEventFilter(this);
    }

protected:
    // A question shown during the run is closed as soon as the program has
    // shown it, from the next turn of its loop: a user who answers at once,
    // so that the run's time is the program's own and not the poll's.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_stage == eRunning && event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w != m_dialog && (w->isModal() || qobject_cast<QMenu*>(w)) &&
                !w->inherits("QProgressDialog"))
                QTimer::singleShot(0, w, [this, w] { CloseQuestion(w); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    enum EStage { eWindow, eSettling, eDialog, eRunning, eDone };

    void Step() {
        KeepPeakMaps();
        switch (m_stage) {
            case eWindow:
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* window = qobject_cast<QMainWindow*>(w); window && window->isVisible()) {
                        m_window = window;
                        m_stage = eSettling;
                        QTimer::singleShot(kSettleMs, this, m_print ? &CDriver::OpenDialog : &CDriver::Finish);
                        return;
                    }
                return;
            case eDialog:
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->inherits("CKorvexDlgPrintOuts") && w->isVisible()) {
                        m_dialog = qobject_cast<QDialog*>(w);
                        ChooseAll();
                        return;
                    }
                return;
            case eRunning:
                CloseQuestions();
                if (m_dialog && m_dialog->isVisible()) return;
                m_stage = eDone;
                std::printf("questions_closed=%d\n", m_closed);
                QTimer::singleShot(kSettleMs, this, &CDriver::Finish);
                return;
            case eSettling:
            case eDone:
                return;
        }
    }

    // The menu command, as a click on it: the dialog's exec() runs inside
    // the trigger, so it is started from a turn of its own and this poll goes
    // on in the dialog's loop.
    void OpenDialog() {
        QAction* command = nullptr;
        for (QAction* a : m_window->findChildren<QAction*>())
            if (a->text() == kMenuText) command = a;
        if (!command) Fail("the main window has no print season command");
        if (!command->isEnabled()) Fail("the print season command is disabled");
        m_stage = eDialog;
        QTimer::singleShot(0, command, &QAction::trigger);
    }

    void ChooseAll() {
        int reports = 0;
        for (QListWidget* list : m_dialog->findChildren<QListWidget*>()) {
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* item = list->item(i);
                if (item->data(Qt::CheckStateRole).isValid())
                    item->setCheckState(Qt::Checked);  // a match or a team: a box to tick
                else if (item->data(Qt::UserRole).isValid() && item->data(Qt::UserRole).toInt() >= 0)
                    item->setSelected(true), ++reports;  // a report
            }
        }
        // The conference first: the player box follows the teams.
        PickById(Labelled("C&onference:"), EnvId("PLIX_DRIVE_CONFERENCE"));
        PickById(Labelled("P&layer:"), EnvId("PLIX_DRIVE_PLAYER"));
        QAbstractButton* print = nullptr;
        for (QAbstractButton* b : m_dialog->findChildren<QAbstractButton*>())
            if (b->text() == kPrintText) print = b;
        if (!print) Fail("the print-outs dialog has no Print button");
        Note("%d reports chosen", reports);
        m_stage = eRunning;
        // Print runs the reports inside the click; the poll closes their
        // questions from the loops the run turns meanwhile.
        QTimer::singleShot(0, print, [this, print] {
            // How long the user waits from the click to the end of the run.
            const auto start = std::chrono::steady_clock::now();
            const long cpuBefore = ProcessCpuMs();
            print->click();
            const auto took = std::chrono::steady_clock::now() - start;
            std::printf("print_run_cpu_ms=%ld\n", ProcessCpuMs() - cpuBefore);
            std::printf("print_run_ms=%lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
            if (m_dialog && m_dialog->isVisible()) Fail("Print left the dialog open: the run did not end well");
        });
    }

    // The box a label of the dialog names.
    QComboBox* Labelled(const char* text) const {
        for (QLabel* label : m_dialog->findChildren<QLabel*>())
            if (label->text() == text) return qobject_cast<QComboBox*>(label->buddy());
        return nullptr;
    }

    // A modal window other than the dialog and the run's progress: a
    // report's question, closed as by its title bar's button; a menu a
    // report pops up (which player), closed as by Escape. The poll closes
    // what the event filter missed.
    void CloseQuestions() {
        if (QWidget* menu = QApplication::activePopupWidget()) CloseQuestion(menu);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_dialog && w->isModal() && !w->inherits("QProgressDialog")) CloseQuestion(w);
    }
    void CloseQuestion(QWidget* w) {
        if (!w->isVisible()) return;
        auto* box = qobject_cast<QMessageBox*>(w);
        Note("closing %s: %s", w->windowTitle().toLocal8Bit().constData(),
             box ? box->text().toLocal8Bit().constData() : w->metaObject()->className());
        w->close();
        ++m_closed;
    }

    // With PLIX_DRIVE_SMAPS naming a file: the process's mappings as they
    // stood when it was largest, as far as this poll sees it, to tell what
    // the peak is made of.
    void KeepPeakMaps() {
        static const char* const keep = std::getenv("PLIX_DRIVE_SMAPS");
        if (!keep) return;
        const long rss = StatusKb("VmRSS");
        if (rss < m_keptRss + 64) return;
        m_keptRss = rss;
        std::FILE* from = std::fopen("/proc/self/smaps", "r");
        std::FILE* to = std::fopen((std::string(keep) + (m_stage == eRunning ? "" : ".before")).c_str(), "w");
        char buffer[4096];
        for (size_t n; from && to && (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
            std::fwrite(buffer, 1, n, to);
        // What is on the screen then, each window's backing store the size
        // of its pixels: "class WxH" for each window shown.
        QString doing, shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(w)) doing = progress->labelText();
            if (w->isVisible())
                shown += QStringLiteral(" %1 %2x%3")
                             .arg(QString::fromLatin1(w->metaObject()->className()))
                             .arg(w->width() * w->devicePixelRatio())
                             .arg(w->height() * w->devicePixelRatio());
        }
        const QByteArray at = doing.simplified().toLocal8Bit(), windows = shown.toLocal8Bit();
        if (to)
            std::fprintf(to, "Stage: %d, at: %s, windows:%s\n", static_cast<int>(m_stage), at.constData(),
                         windows.constData()),
                std::fclose(to);
        if (std::FILE* log = std::fopen((std::string(keep) + ".log").c_str(), "a"))
            std::fprintf(log, "%ld %d %s |%s\n", rss, static_cast<int>(m_stage), at.constData(), windows.constData()),
                std::fclose(log);
        if (from) std::fclose(from);
    }

    void Finish() {
        std::printf("driver_kB=%ld\npeak_kB=%ld\n", OwnMappingsKb(), StatusKb("VmHWM"));
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    bool m_print;
    EStage m_stage = eWindow;
    QTimer m_poll;
    QPointer<QMainWindow> m_window;
    QPointer<QDialog> m_dialog;
    int m_closed = 0;
    long m_keptRss = 0;
};

void StartDriver() {
    const char* mode = std::getenv("PLIX_DRIVE");
    if (!mode) return;
    const bool print = std::strcmp(mode, "print") == 0;
    if (!print && std::strcmp(mode, "idle") != 0) Fail("PLIX_DRIVE is neither print nor idle");
    // Once the application's loop turns: the constructor is still running.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [print] { new CDriver(print, QCoreApplication::instance()); },
        Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
