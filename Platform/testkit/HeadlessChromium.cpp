#include "Platform/testkit/HeadlessChromium.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/TempFolder.h"

namespace {

std::string ChromiumCommand() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return std::string();
}

const char* Isolate() { return ::geteuid() == 0 ? "unshare -n " : "unshare -rn "; }

}  // namespace

std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool HeadlessChromiumAvailable() {
    // Chromium runs only cut off from the network: where no network
    // namespace can be made, it is not run at all.
    static const bool available = [] {
        if (ChromiumCommand().empty() || ::access("/usr/bin/unshare", X_OK) != 0) return false;
        return std::system((std::string(Isolate()) + "true >/dev/null 2>&1").c_str()) == 0;
    }();
    return available;
}

std::string RunHeadlessChromium(const std::string& arguments, bool* ok) {
    *ok = false;
    const std::string chromium = ChromiumCommand();
    if (chromium.empty()) return std::string();
    TempFolder profile;
    const std::string command =
        "timeout 60 " + std::string(Isolate()) + ShellQuote(chromium) +
        " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" + ShellQuote(profile.Path().string()) +
        " --disable-background-networking --disable-sync --disable-component-update"
        " --disable-extensions --disable-default-apps --hide-scrollbars " +
        arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::string();
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *ok = ::pclose(pipe) == 0;
    return out;
}
