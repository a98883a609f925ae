#include "Korvex/gui/KorvexMenuBarKeys.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

CKorvexMenuBarKeys::CKorvexMenuBarKeys(QMainWindow* window, std::function<QWidget*()> home)
    : QObject(window), m_window(window), m_home(std::move(home)) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || now->window() != m_window) return;
        if (now == m_window->menuWidget())
            HandBackLater();
        else
            m_last = now;
    });
}

void CKorvexMenuBarKeys::Watch(QMenu* menu) {
    connect(menu, &QMenu::aboutToHide, this, [this] { HandBackLater(); });
}

void CKorvexMenuBarKeys::HandBackLater() {
    // Once the key or click that closed the menu has been handled: the bar
    // takes the keyboard after its menu has gone.
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] { HandBack(); });
}

void CKorvexMenuBarKeys::HandBack() {
    m_pending = false;
    QWidget* bar = m_window->menuWidget();
    // Another menu open (the next one, or a submenu's parent) or a dialog a
    // command opened: they have the keyboard while they are shown.
    if (!bar || QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
    if (QApplication::focusWidget() != bar && m_window->focusWidget() != bar) return;
    QWidget* to = m_last;
    if (!to || !to->isVisible() || !to->isEnabled() || to->window() != m_window) to = m_home ? m_home() : nullptr;
    // Taking the focus away ends the bar's keyboard navigation.
    if (to)
        to->setFocus(Qt::OtherFocusReason);
    else
        bar->clearFocus();
}
