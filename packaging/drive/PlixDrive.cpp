// Loaded into the installed program by the install tests (LD_PRELOAD), so
// that they can work a program they did not build as a user would: once
// the main window is up, the steps in $PLIX_DRIVE_STEPS run one after the
// other, then the window is closed. What the window shows is written to
// $PLIX_DRIVE_REPORT, one "key=value" line at a time.
//
// Steps, separated by ';':
//   report            the window title, the view on screen, the status bar
//                     (its message, then each pane: "pane=<text>")
//   menu:File>Export  triggers the menu command (texts without their '&')
//   wait:N            lets the program run N milliseconds
//   waitfor:N:PATH    lets it run until the file PATH exists, N ms at most
// and, in the dialog on top (a settings sheet, say), as a user fills it in:
//   page:Local Webcast  shows the tab of that title
//   set:Username=plix   types into the field beside or below that label
//   check:Live Score    ticks a box (uncheck: clears it), as a click does
//   click:OK            presses a button
// Boxes and dialogs that come up are answered: a message box with its
// default button ("message=<text>" in the report); an item picker with the
// item named in $PLIX_DRIVE_PICK ("Title=index,...") or else cancelled
// ("items=<title>:<item>|<item>..." in the report).

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct SDrive {
    QStringList steps;
    int next = 0;
    qint64 waitUntil = 0;
    QString waitFile;  // with waitUntil: the file that ends the wait early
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

// A label's text as a user reads it: no mnemonic, no trailing colon.
QString LabelText(const QString& text) {
    QString plain = Plain(text).trimmed();
    if (plain.endsWith(':')) plain.chop(1);
    return plain;
}

// The dialog on top, else the main window.
QWidget* Top(QMainWindow* main) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return main;
}

// Among the visible widgets of `top`, the first of type T whose text is `text`.
template <typename T>
T* FindByText(QWidget* top, const QString& text) {
    for (T* w : top->findChildren<T*>())
        if (w->isVisible() && LabelText(w->text()) == text) return w;
    return nullptr;
}

// The field a label names: the label's buddy, else the nearest field on the
// label's row to its right, else the nearest below it.
QLineEdit* FieldOf(QWidget* top, const QString& label) {
    QLabel* l = FindByText<QLabel>(top, label);
    if (!l) return nullptr;
    if (auto* buddy = qobject_cast<QLineEdit*>(l->buddy())) return buddy;
    const QRect at(l->mapTo(top, QPoint(0, 0)), l->size());
    QLineEdit *right = nullptr, *below = nullptr;
    int rightGap = 0, belowGap = 0;
    for (QLineEdit* e : top->findChildren<QLineEdit*>()) {
        if (!e->isVisible()) continue;
        const QRect r(e->mapTo(top, QPoint(0, 0)), e->size());
        if (r.top() <= at.center().y() && r.bottom() >= at.center().y() && r.left() >= at.right()) {
            const int gap = r.left() - at.right();
            if (!right || gap < rightGap) right = e, rightGap = gap;
        } else if (r.top() >= at.bottom() && r.left() <= at.center().x() && r.right() >= at.left()) {
            const int gap = r.top() - at.bottom();
            if (!below || gap < belowGap) below = e, belowGap = gap;
        }
    }
    return right ? right : below;
}

// One step in the dialog on top; false when the step is of another kind.
bool DialogStep(QMainWindow* main, const QString& step) {
    const int colon = step.indexOf(':');
    if (colon < 0) return false;
    const QString kind = step.left(colon), what = step.mid(colon + 1);
    QWidget* top = Top(main);
    if (kind == "page") {
        for (QTabWidget* tabs : top->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (LabelText(tabs->tabText(i)) == what) {
                    tabs->setCurrentIndex(i);
                    Report("page", what);
                    return true;
                }
        Report("missing", step);
        return true;
    }
    if (kind == "set") {
        const int eq = what.indexOf('=');
        QLineEdit* field = eq > 0 ? FieldOf(top, what.left(eq)) : nullptr;
        if (!field) {
            Report("missing", step);
        } else if (!field->isEnabled()) {
            Report("disabled", step);
        } else {
            // As typed: the edit's own signals tell the page it changed.
            field->setFocus();
            field->selectAll();
            field->insert(what.mid(eq + 1));
            Report("set", what.left(eq));
        }
        return true;
    }
    if (kind == "check" || kind == "uncheck" || kind == "click") {
        QAbstractButton* button = FindByText<QAbstractButton>(top, what);
        if (!button) {
            Report("missing", step);
        } else if (!button->isEnabled()) {
            Report("disabled", step);
        } else if (kind == "click") {
            Report("click", what);
            // Queued: a button that closes a modal dialog returns from its
            // event loop, which must not happen inside this tick.
            QTimer::singleShot(0, button, [button] { button->click(); });
        } else {
            if (button->isChecked() != (kind == "check")) button->click();
            Report(kind, what);
        }
        return true;
    }
    return false;
}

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
    if (d.clock.elapsed() < d.waitUntil && (d.waitFile.isEmpty() || !QFileInfo::exists(d.waitFile))) return;
    if (!d.waitFile.isEmpty()) {
        Report("waited", QFileInfo::exists(d.waitFile) ? d.waitFile : "timeout " + d.waitFile);
        d.waitFile.clear();
        d.waitUntil = 0;
    }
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
        // And what the status bar shows for good (its panes).
        if (main->statusBar())
            for (QLabel* pane : main->statusBar()->findChildren<QLabel*>())
                if (pane->isVisible() && !pane->text().isEmpty()) Report("pane", pane->text());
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
    } else if (step.startsWith("waitfor:")) {
        const int colon = step.indexOf(':', 8);
        d.waitUntil = d.clock.elapsed() + step.mid(8, colon - 8).toLongLong();
        d.waitFile = step.mid(colon + 1);
    } else if (!step.isEmpty() && !DialogStep(main, step)) {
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
