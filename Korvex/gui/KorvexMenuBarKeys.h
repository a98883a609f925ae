#pragma once
// Keeps the keyboard off a main window's menu bar once no menu of it is
// open. The class library leaves the bar holding the keyboard after a menu
// closes with Esc, after a menu opened with Alt and a letter closes in any
// way, and after Alt is pressed alone: the next letters typed then open
// menus and Enter runs their items. During a match every letter is a play
// key (E is a service error, and E, V, G, C, T, W, H, F are the menu titles'
// letters), so once the last menu has closed the keyboard goes back to the
// widget of the window that had it before, else to the window's view.
// User-interface thread.

#include <QObject>
#include <QPointer>
#include <functional>

class QMainWindow;
class QMenu;
class QWidget;

class CKorvexMenuBarKeys : public QObject {
public:
    // home gives the widget that takes the keyboard when the one that had it
    // before is gone (the view shown); it may give none.
    CKorvexMenuBarKeys(QMainWindow* window, std::function<QWidget*()> home);

    // A menu of the bar: its closing hands the keyboard back.
    void Watch(QMenu* menu);

private:
    void HandBackLater();
    void HandBack();

    QMainWindow* m_window;
    std::function<QWidget*()> m_home;
    // The last widget of the window other than the menu bar that had the
    // keyboard.
    QPointer<QWidget> m_last;
    bool m_pending = false;
};
