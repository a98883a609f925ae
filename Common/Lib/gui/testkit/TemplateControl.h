#pragma once
// A control of a dialog or property page made from a template, found among
// a window's children by its id (each such control is named by its id), as
// a test reaches it when it holds only the window: a page of a library's
// own, shown by a frame. Null when the window has none of that id and type.

#include <QString>
#include <QWidget>

template <class T = QWidget>
T* FindControl(const QWidget* window, int id) {
    return window->findChild<T*>(QString::number(id));
}
