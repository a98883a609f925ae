/*
 * Runs headless Chromium as a shell command for tests, wrapped in timeout and unshare so it has no
 * network, with its profile in a temporary folder. A CTurn flock held across popen and pclose
 * bounds how many runs in one build tree overlap. Availability is checked once per process, and a
 * failed run reports the tail of Chromium's error file.
 */
#include "Platform/testkit/HeadlessChromium.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/TempFolder.h"
#include "Platform/testkit/Slowness.h"

namespace {

std::string ChromiumCommand() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return std::string();
}

// As root, a network namespace alone can be made; otherwise -r first makes a user namespace that
// maps the caller to root.
const char* Isolate() { return ::geteuid() == 0 ? "unshare -n " : "unshare -rn "; }

// At most two Chromium runs at a time among the test programs of one build
// tree (one lock file per slot in the tree): held while a run lasts. Another
// build tree's runs (another checkout's suite) do not hold these up.
class CTurn {
public:
    CTurn() {
        const std::string base = std::string(PLIX_TEST_LOCK_DIR) + "/plix-test-chromium-";
        // Tries slot 0, then slot 1, without blocking; a slot whose file cannot be opened or is
        // already locked is skipped.
        for (int slot = 0; slot < 2 && m_fd < 0; ++slot) {
            const int fd = Open(base + std::to_string(slot) + ".lock");
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                m_fd = fd;
            else if (fd >= 0)
                ::close(fd);
        }
        if (m_fd >= 0) return;
        // Both taken: wait for one of them.
        m_fd = Open(base + std::to_string(::getpid() % 2) + ".lock");
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0) {
            }
    }
    ~CTurn() {
        // Closing the descriptor releases the flock and with it the slot.
        if (m_fd >= 0) ::close(m_fd);
    }
    CTurn(const CTurn&) = delete;
    CTurn& operator=(const CTurn&) = delete;

private:
    // O_CLOEXEC keeps the lock's descriptor out of the shell that popen starts, so only this
    // object holds the slot.
    static int Open(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); }

    int m_fd = -1;
};

}  // namespace

std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    // Each quote becomes '\'' (end the word, an escaped quote, start again): it's gives 'it'\''s'.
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

std::string RunHeadlessChromium(const std::string& arguments, bool* ok, int seconds, std::string* why) {
    *ok = false;
    const std::string chromium = ChromiumCommand();
    if (chromium.empty()) {
        if (why) *why = "Chromium is not installed";
        return std::string();
    }
    TempFolder profile;
    const std::string errors = profile.File("chromium-errors.txt");
    // The bound's count divided by 1000 gives whole seconds for timeout; 60 s at a factor of 1
    // gives 60.
    const long long limit = TestBound(std::chrono::seconds(seconds)).count() / 1000;
    const std::string command = "timeout -k 10 " + std::to_string(limit) + " " + std::string(Isolate()) +
                                ShellQuote(chromium) +
                                " --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=" +
                                ShellQuote((profile.Path() / "profile").string()) +
                                " --disable-background-networking --disable-sync --disable-component-update"
                                " --disable-extensions --disable-default-apps --hide-scrollbars " +
                                arguments + " 2>" + ShellQuote(errors);
    // The turn is taken only here, after the command is built, so time spent waiting for a slot
    // does not count against timeout's limit.
    CTurn turn;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (why) *why = "Chromium could not be started";
        return std::string();
    }
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    *ok = status == 0;
    if (!*ok && why) {
        std::ifstream in(errors, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string printed = text.str();
        // Keeps only the last 4000 bytes, marked by a leading "...".
        if (printed.size() > 4000) printed = "..." + printed.substr(printed.size() - 4000);
        // timeout exits with 124 when it stopped the command for running too long; -1 means the
        // shell did not exit normally.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        *why = (code == 124 ? "Chromium did not finish within " + std::to_string(limit) + " s"
                            : "Chromium ended with status " + std::to_string(code)) +
               "; on its error output: \"" + printed + "\"";
    }
    return out;
}
