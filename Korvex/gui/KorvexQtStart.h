#pragma once
// What a Qt program of Plix sets before its QApplication, so that a start
// prints only what the user needs to read: a private runtime folder where
// XDG_RUNTIME_DIR is unset (a virtual display, a container, su), and no
// warning from a platform plugin about a hint it cannot pass on (the
// offscreen platform cannot size a window to its hints, and says so for
// every window).

// Call before the QApplication is made; safe to call again.
void PrepareQtStart();
