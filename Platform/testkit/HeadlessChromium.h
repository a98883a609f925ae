#pragma once
// Headless Chromium for tests that look at pages as a browser builds them:
// always run cut off from the network (in a network namespace of its own:
// as root, or inside a user namespace) and in a temporary profile, with
// background networking, sync and updates off. Runs take turns (at most
// two at a time among the test programs of a build tree), so that a loaded
// machine slows each run down less; the time limit counts from the run's
// turn.

#include <string>

// Whether it can run here: installed, and a network namespace can be made.
bool HeadlessChromiumAvailable();
// Runs it with the arguments (already quoted for the shell) and gives its
// standard output; *ok when it exited with 0 within `seconds` (times the
// tests' slowness factor). When not, *why (if given) says how it ended and
// what it printed on its error output.
std::string RunHeadlessChromium(const std::string& arguments, bool* ok, int seconds = 60, std::string* why = nullptr);
// The text as one shell word.
std::string ShellQuote(const std::string& text);
