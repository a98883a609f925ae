#pragma once
// What the Qt tests share: one application object per test program, and a
// way to answer a modal box or dialog once it is on screen.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// The test program's application object, made on first use (offscreen:
// the tests set QT_QPA_PLATFORM=offscreen).
inline QApplication& QtTestApp() {
    static int argc = 1;
    static char name[] = "plix-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs act on the next visible top-level widget of type W (a message box,
// a dialog) once it is shown by a modal loop that starts after this call.
template <class W>
void WhenShown(std::function<void(W*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(found);
                return;
            }
    });
    poll->start(5);
}
