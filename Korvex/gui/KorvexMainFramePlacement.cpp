// Where the main window opens: where and how large it was left, kept in the
// settings file, else a default size; always inside the screen's available
// area, whatever the scale factor or the screen it was left on.

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <string>

#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexMainFrame.h"

namespace {

const char kWindowSection[] = "Main Window";
// Room left for the window manager's frame and title bar, which the window's
// own size does not count.
constexpr int kFrameAllowanceX = 16;
constexpr int kFrameAllowanceY = 48;

QRect AvailableAt(QPoint where) {
    QScreen* screen = QGuiApplication::screenAt(where);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The window of that size and place pulled inside the area.
QRect Inside(const QRect& area, QPoint topLeft, QSize size) {
    size = size.boundedTo(
        QSize(std::max(200, area.width() - kFrameAllowanceX), std::max(150, area.height() - kFrameAllowanceY)));
    const int x = std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int y =
        std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height() - kFrameAllowanceY));
    return {QPoint(x, y), size};
}

}  // namespace

void CKorvexMainFrame::ShowPlaced(QSize defaultSize) {
    CKvRegistry settings;
    const int width = settings.GetInt(kWindowSection, "Width", 0);
    const int height = settings.GetInt(kWindowSection, "Height", 0);
    QRect placed;
    if (width > 0 && height > 0) {
        const QPoint at(settings.GetInt(kWindowSection, "Left", 0), settings.GetInt(kWindowSection, "Top", 0));
        placed = Inside(AvailableAt(at), at, QSize(width, height));
    } else {
        const QRect area = AvailableAt(QPoint());
        const QRect sized = Inside(area, area.topLeft(), defaultSize);
        placed = QRect(QPoint(area.left() + (area.width() - sized.width()) / 2,
                              area.top() + std::max(0, (area.height() - sized.height() - kFrameAllowanceY) / 2)),
                       sized.size());
    }
    // A window made before it is placed (a message shown over it while the
    // program starts, such as that another program holds the match) would
    // take the place as its inside's, its title bar above it: made anew,
    // the place is its frame's.
    if (testAttribute(Qt::WA_WState_Created) && !isVisible()) destroy();
    m_normalPlace = placed;
    resize(placed.size());
    move(placed.topLeft());
    if (settings.GetInt(kWindowSection, "Maximized", 0) == 1)
        showMaximized();
    else
        show();
    raise();
    activateWindow();
}

void CKorvexMainFrame::changeEvent(QEvent* event) {
    // The place it leaves as it is maximised, frame and all, while its
    // frame is still where it was.
    if (event->type() == QEvent::WindowStateChange && isVisible()) {
        const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        if (!(old & (large | Qt::WindowMinimized)) && (windowState() & large)) m_normalPlace = QRect(pos(), size());
    }
    QMainWindow::changeEvent(event);
}

void CKorvexMainFrame::SaveWindowPlacement() const {
    if (!isVisible()) return;
    // The place and size it has when not maximised, so that leaving the
    // maximised state later comes back to them. The class library's normal
    // geometry will not do: it is the inside's place once the window has
    // been shown, the frame's before.
    const QRect normal = isMaximized() || isFullScreen() ? m_normalPlace : QRect(pos(), size());
    if (!normal.isValid()) return;
    (void)CKvRegistry().SetIniValues({{kWindowSection, "Left", std::to_string(normal.x())},
                                      {kWindowSection, "Top", std::to_string(normal.y())},
                                      {kWindowSection, "Width", std::to_string(normal.width())},
                                      {kWindowSection, "Height", std::to_string(normal.height())},
                                      {kWindowSection, "Maximized", isMaximized() ? "1" : "0"}});
}
