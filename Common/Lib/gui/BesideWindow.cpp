#include "Common/Lib/gui/BesideWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <thread>

bool RunBesideWindow(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(const std::atomic<bool>& stop)>& work, std::chrono::milliseconds limit) {
    // The bar's steps while it shows the time waited.
    constexpr int kSteps = 1000;
    std::atomic<bool> stop{false}, done{false};
    std::thread worker([&] {
        work(stop);
        done = true;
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
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
            if (done) {
                progress.accept();
                return;
            }
            // Set on the bar itself: the dialog's own setValue would run the
            // event loop inside this timer.
            if (timed && bar)
                bar->setValue(
                    static_cast<int>(std::min<qint64>(kSteps - 1, waited.elapsed() * kSteps / limit.count())));
        });
        poll.start();
        if (!done) progress.exec();
        cancelled = !done;
    }
    if (cancelled) {
        // The worker lets go soon after the flag: the window paints meanwhile,
        // but takes no input, which could close what asked for the work.
        stop = true;
        QEventLoop wait;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
            if (done) wait.quit();
        });
        poll.start();
        if (!done) wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    return !cancelled;
}
