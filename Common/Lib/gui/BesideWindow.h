#pragma once
// Work that may wait on a network, a server or another program, run on a
// thread of its own while the window keeps answering, behind a progress
// dialog with Cancel. User-interface thread.

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

class QWidget;

// Runs `work` on a worker thread and shows, over `parent`, a dialog titled
// `title` saying `text` with Cancel until it returns. Cancel raises the
// flag `work` is given and waits for `work` to return, which it must do
// soon after (a transfer given the flag as its stop flag does within a
// tenth of a second). True when the work ended by itself, false when
// cancelled. Whatever `work` writes is read only after it returned.
// With a `limit`, the longest the work may take, the dialog's bar fills
// with the time waited out of it, so the user sees the wait go on and how
// far it may go; without one the bar is the style's busy bar.
bool RunBesideWindow(QWidget* parent, const QString& title, const QString& text,
                     const std::function<void(const std::atomic<bool>& stop)>& work,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(0));
