// The wait for a helper process's first line: what the tests' servers and
// second programs print once they are ready. A process that ends first is
// reported at once, with how it ended and what it printed.

#include "Platform/testkit/ReadyLine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "Platform/TempFolder.h"
#include "Platform/testkit/Slowness.h"

extern char** environ;

namespace {

struct SCase {
    const char* name;
    const char* script;  // run by /bin/sh, its error output to a file
    bool ready;
    const char* line;                   // when ready
    std::vector<const char*> errorHas;  // when not
};

void PrintTo(const SCase& c, std::ostream* os) { *os << c.name; }

class ReadyLineTest : public ::testing::TestWithParam<SCase> {};

TEST_P(ReadyLineTest, ReportsTheLineOrHowTheProcessEnded) {
    const SCase& c = GetParam();
    TempFolder dir;
    const std::string errors = dir.File("errors.txt");
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const int errorFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    char sh[] = "/bin/sh", dashC[] = "-c";
    std::string script = c.script;
    char* argv[] = {sh, dashC, script.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(errorFd);

    const auto start = std::chrono::steady_clock::now();
    const SReadyLine r = WaitForReadyLine(out[0], pid, "the test's line", errors);
    const auto took = std::chrono::steady_clock::now() - start;
    ::close(out[0]);
    if (!r.reaped) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(r.ready, c.ready) << r.error;
    if (c.ready) {
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.error, "");
    }
    for (const char* text : c.errorHas) EXPECT_NE(r.error.find(text), std::string::npos) << text << " in " << r.error;
    // Nothing here waits out the minute allowed for a slow start.
    EXPECT_LT(took, TestBound(std::chrono::seconds(30)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadyLineTest,
    ::testing::Values(
        SCase{"ready", "echo 'PORT 2121'; sleep 30", true, "PORT 2121", {}},
        SCase{"slowAndInPieces", "printf 'PO'; sleep 1; printf 'RT 7\\nmore\\n'; sleep 30", true, "PORT 7", {}},
        SCase{"endsFirst",
              "echo 'No module named pyftpdlib' >&2; exit 3",
              false,
              "",
              {"waited for the test's line", "exited with status 3 before it printed it", "No module named pyftpdlib"}},
        SCase{"killed", "printf 'half a line'; kill -9 $$", false, "", {"killed by signal 9", "half a line"}},
        SCase{"closesItsOutput",
              "exec >&-; echo 'closed' >&2; sleep 30",
              false,
              "",
              {"closed its output before it printed it", "closed"}}),
    [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

}  // namespace
