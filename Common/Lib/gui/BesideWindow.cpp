#include "Common/Lib/gui/BesideWindow.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <thread>

bool RunBesideWindow(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(const std::atomic<bool>& stop)>& work) {
    std::atomic<bool> stop{false}, done{false};
    std::thread worker([&] {
        work(stop);
        done = true;
    });
    bool cancelled = false;
    {
        QProgressDialog progress(text, QObject::tr("Cancel"), 0, 0, parent);
        progress.setObjectName("besideWindowProgress");
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setMinimumDuration(0);
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &progress, [&] {
            if (done) progress.accept();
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
