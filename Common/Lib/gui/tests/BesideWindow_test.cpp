#include "Common/Lib/gui/BesideWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/testkit/Slowness.h"

namespace {

// Counts the ticks of the timers of no owner that the window's thread is
// woken for (a timer that polls for the work's end is one).
class CTimerTicks : public QObject {
public:
    CTimerTicks() { qApp->installEventFilter(this); }
    ~CTimerTicks() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) && !watched->parent()) ++ticks;
        return false;
    }
    int ticks = 0;
};

// While the work goes on the window's thread sleeps until the work returns
// (its end is a signal, not a flag looked at again and again), and the
// dialog goes with the work.
TEST(BesideWindow, TheWindowSleepsUntilTheWorkReturns) {
    QtTestApp();
    std::atomic<bool> release{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release = true;
    });
    CTimerTicks ticks;
    bool workSawStop = true;
    const bool ended = RunBesideWindow(nullptr, "Waiting", "Asking the host...", [&](const std::atomic<bool>& stop) {
        while (!release && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        workSawStop = stop;
    });
    releaser.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(workSawStop);
    EXPECT_EQ(ticks.ticks, 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "besideWindowProgress" && w->isVisible());
}

// Cancel raises the work's stop flag and waits for the work to let go.
TEST(BesideWindow, CancelStopsTheWorkAndWaitsForIt) {
    QtTestApp();
    std::atomic<bool> stopped{false};
    QTimer press;
    press.setInterval(20);
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
                if (auto* cancel = d->findChild<QPushButton*>()) {
                    press.stop();
                    cancel->click();
                }
    });
    press.start();
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(TestBoundMs(20000));
    const bool ended = RunBesideWindow(nullptr, "Waiting", "Asking the host...", [&](const std::atomic<bool>& stop) {
        while (!stop && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // letting go takes a moment
        stopped = stop.load();
    });
    EXPECT_FALSE(ended);
    EXPECT_TRUE(stopped);
}

}  // namespace
