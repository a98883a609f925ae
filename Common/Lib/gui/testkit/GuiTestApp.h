#pragma once
// The application of the webcast screens' tests: offscreen (the tests set
// QT_QPA_PLATFORM), in the Fusion style, so that pixels and sizes do not
// depend on the machine's own style.

#include <QStyleFactory>

#include "Korvex/gui/testkit/QtTestApp.h"

inline void UseFusion() {
    QtTestApp();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
}

// A member placed before any widget member: the application comes first.
struct SQtApp {
    SQtApp() { UseFusion(); }
};
