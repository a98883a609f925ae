#include "Common/Lib/gui/BesideWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <thread>

bool RunBesideWindow(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(const std::atomic<bool>& stop)>& work, std::chrono::milliseconds limit) {
    // The bar's steps while it shows the time waited.
    constexpr int kSteps = 1000;
    // How often the bar of a wait with a limit moves on.
    constexpr int kBarStepMs = 50;
    std::atomic<bool> stop{false}, returned{false};
    // On this thread: whether the work returned, and what then ends the wait
    // (the dialog, or the wait after Cancel). The worker tells it through
    // `finished`, whose call runs here once the work returned.
    bool done = false;
    std::function<void()> endWait;
    QObject finished;
    std::thread worker([&] {
        work(stop);
        returned = true;
        QMetaObject::invokeMethod(
            &finished,
            [&] {
                done = true;
                if (endWait) endWait();
            },
            Qt::QueuedConnection);
    });
    bool cancelled = false;
    {
        const bool timed = limit.count() > 0;
        QProgressDialog progress(text, QObject::tr("Cancel"), 0, timed ? kSteps : 0, parent);
        progress.setObjectName("besideWindowProgress");
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setMinimumDuration(0);
        QProgressBar* bar = progress.findChild<QProgressBar*>();
        if (timed && bar) bar->setValue(0);
        QElapsedTimer waited;
        waited.start();
        QTimer step;
        if (timed && bar) {
            step.setInterval(kBarStepMs);
            // Set on the bar itself: the dialog's own setValue would run the
            // event loop inside this timer.
            QObject::connect(&step, &QTimer::timeout, bar, [&] {
                bar->setValue(
                    static_cast<int>(std::min<qint64>(kSteps - 1, waited.elapsed() * kSteps / limit.count())));
            });
            step.start();
        }
        endWait = [&] { progress.accept(); };
        // Work that returned at once needs no dialog.
        if (!returned) progress.exec();
        endWait = nullptr;
        cancelled = !done && !returned;
    }
    if (cancelled) {
        // The worker lets go soon after the flag: the window paints meanwhile,
        // but takes no input, which could close what asked for the work.
        stop = true;
        QEventLoop wait;
        endWait = [&] { wait.quit(); };
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        endWait = nullptr;
    }
    worker.join();
    return !cancelled;
}
