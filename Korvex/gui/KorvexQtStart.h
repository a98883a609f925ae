#pragma once
// What a Qt program of Plix sets before its QApplication, so that a start
// prints only what the user needs to read: a private runtime folder where
// XDG_RUNTIME_DIR is unset (a virtual display, a container, su), removed
// again when the program exits; no warning from a platform plugin about a
// hint it cannot pass on (the offscreen platform cannot size a window to its
// hints, and says so for every window); and, where no display can be
// opened, a plain message and exit status 1 in place of Qt's abort.

#include <string>
#include <vector>

// Call before the QApplication is made; safe to call again.
void PrepareQtStart();

// The runtime folder PrepareQtStart made for this process, or nullptr when
// the environment gave one. It goes when the program exits, so a program
// started from this one (the browser) must not be handed it.
const char* OwnRuntimeFolder();

// Whether Qt will find a display for the command line's arguments (Qt's
// -platform among them) and the environment: DISPLAY or WAYLAND_DISPLAY
// for a desktop platform; any other platform (offscreen) needs none.
bool HasDisplay(const std::vector<std::string>& args);

// What a program says when it has no display: `why`, and how to give it one.
std::string NoDisplayMessage(const std::string& program, const std::string& why);
