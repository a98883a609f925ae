// Loaded into the installed program by the install tests (LD_PRELOAD), so
// that they can work a program they did not build as a user would: once
// the main window is up, the steps in $PLIX_DRIVE_STEPS run one after the
// other, then the window is closed. What the window shows is written to
// $PLIX_DRIVE_REPORT, one "key=value" line at a time.
//
// Steps, separated by ';':
//   report            the window title, the view on screen, the status bar
//   menu:File>Export  triggers the menu command (texts without their '&')
//   wait:N            lets the program run N milliseconds
// Boxes and dialogs that come up are answered: a message box with its
// default button ("message=<text>" in the report); an item picker with the
// item named in $PLIX_DRIVE_PICK ("Title=index,...") or else cancelled
// ("items=<title>:<item>|<item>..." in the report).

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct SDrive {
    QStringList steps;
    int next = 0;
    qint64 waitUntil = 0;
    std::FILE* report = nullptr;
    QElapsedTimer clock;
};

SDrive& Drive() {
    static SDrive drive;
    return drive;
}

void Report(const QString& key, const QString& value) {
    if (!Drive().report) return;
    QString line = value;
    line.replace('\n', ' ');
    std::fprintf(Drive().report, "%s=%s\n", key.toUtf8().constData(), line.toUtf8().constData());
    std::fflush(Drive().report);
}

QMainWindow* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w); main && main->isVisible()) return main;
    return nullptr;
}

QString Plain(QString text) { return text.remove('&'); }

QAction* FindCommand(QMainWindow* main, const QStringList& path) {
    QList<QAction*> actions = main->menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& part : path) {
        found = nullptr;
        for (QAction* a : actions)
            if (Plain(a->text()) == part) {
                found = a;
                break;
            }
        if (!found) return nullptr;
        if (found->menu()) {
            emit found->menu()->aboutToShow();  // menus fill and update their commands when opened
            actions = found->menu()->actions();
        }
    }
    return found;
}

int PickFor(const QString& title) {
    const QStringList picks = QString::fromUtf8(qgetenv("PLIX_DRIVE_PICK")).split(',', Qt::SkipEmptyParts);
    for (const QString& p : picks) {
        const int eq = p.indexOf('=');
        if (eq > 0 && p.left(eq) == title) return p.mid(eq + 1).toInt();
    }
    return -1;
}

// Answers the box or dialog on screen, if any. True when one was answered.
bool AnswerDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            Report("message", box->text());
            if (QAbstractButton* b = box->defaultButton())
                b->click();
            else
                box->reject();
            return true;
        }
        if (auto* input = qobject_cast<QInputDialog*>(w)) {
            const int pick = PickFor(input->windowTitle());
            const QStringList items = input->comboBoxItems();
            if (pick >= 0 && pick < items.size()) {
                input->setTextValue(items[pick]);
                input->accept();
            } else {
                Report("items", input->windowTitle() + ":" + items.join('|'));
                input->reject();
            }
            return true;
        }
    }
    return false;
}

void Tick() {
    SDrive& d = Drive();
    if (AnswerDialogs()) return;
    QMainWindow* main = MainWindow();
    if (!main) return;
    if (d.clock.elapsed() < d.waitUntil) return;
    if (d.next >= d.steps.size()) {
        Report("done", "yes");
        main->close();
        QCoreApplication::quit();
        return;
    }
    const QString step = d.steps[d.next++].trimmed();
    if (step == "report") {
        Report("title", main->windowTitle());
        QWidget* view = main->centralWidget();
        Report("view", view ? QString::fromLatin1(view->metaObject()->className()) : QString());
        Report("status", main->statusBar() ? main->statusBar()->currentMessage() : QString());
    } else if (step.startsWith("menu:")) {
        const QStringList path = step.mid(5).split('>');
        QAction* action = FindCommand(main, path);
        if (!action) {
            Report("missing", step.mid(5));
        } else if (!action->isEnabled()) {
            Report("disabled", step.mid(5));
        } else {
            Report("command", step.mid(5));
            // Queued, so that a dialog it opens is answered by the next tick.
            QTimer::singleShot(0, action, [action] { action->trigger(); });
        }
    } else if (step.startsWith("wait:")) {
        d.waitUntil = d.clock.elapsed() + step.mid(5).toLongLong();
    } else if (!step.isEmpty()) {
        Report("unknown", step);
    }
}

void Start() {
    SDrive& d = Drive();
    const QByteArray report = qgetenv("PLIX_DRIVE_REPORT");
    if (!report.isEmpty()) d.report = std::fopen(report.constData(), "w");
    d.steps = QString::fromUtf8(qgetenv("PLIX_DRIVE_STEPS")).split(';', Qt::SkipEmptyParts);
    d.clock.start();
    // Once the event loop runs (a modal box during start-up runs one too).
    QMetaObject::invokeMethod(
        qApp,
        [] {
            auto* timer = new QTimer(qApp);
            QObject::connect(timer, &QTimer::timeout, Tick);
            timer->start(50);
        },
        Qt::QueuedConnection);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
