#pragma once
// Headless Chromium for tests that look at pages as a browser builds them:
// always run cut off from the network (in a network namespace of its own:
// as root, or inside a user namespace) and in a temporary profile, with
// background networking, sync and updates off.

#include <string>

// Whether it can run here: installed, and a network namespace can be made.
bool HeadlessChromiumAvailable();
// Runs it with the arguments (already quoted for the shell) and gives its
// standard output; *ok when it exited with 0.
std::string RunHeadlessChromium(const std::string& arguments, bool* ok);
// The text as one shell word.
std::string ShellQuote(const std::string& text);
