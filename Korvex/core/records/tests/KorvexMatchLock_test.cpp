// One program enters a match at a time: the lock beside the match file, who
// is told about its holder, and a holder that died.

#include "Korvex/core/records/KorvexMatchLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/TempFolder.h"
#include "Platform/testkit/ChildProcess.h"

namespace {

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

TEST(MatchLock, OneHolderAtATimeAndTheOtherLearnsWhoAndSinceWhen) {
    TempFolder dir;
    const std::string file = (dir.Path() / "pbp" / "7.plx").string();  // the folder is made
    CKorvexMatchLock first, second;
    SKorvexMatchHolder holder;
    std::string why;
    ASSERT_EQ(first.Take(file, &holder, &why), CKorvexMatchLock::kHeld) << why;
    EXPECT_TRUE(first.IsHeld());

    // A second hold in the same program is refused as another program's is.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(second.Take(file, &holder, &why), CKorvexMatchLock::kTakenByOther);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(holder.host, HostName());
    EXPECT_EQ(holder.pid, static_cast<long>(getpid()));
    EXPECT_LE(holder.since, before);
    EXPECT_GT(holder.since, before - 60);
    const std::string said = CKorvexMatchLock::Describe(holder);
    EXPECT_NE(said.find("host " + HostName() + ", process " + std::to_string(getpid()) + ", since "), std::string::npos)
        << said;

    // Let go, it is the next one's.
    first.Release();
    EXPECT_EQ(second.Take(file, &holder, &why), CKorvexMatchLock::kHeld);
    EXPECT_EQ(first.Take(file, &holder, &why), CKorvexMatchLock::kTakenByOther);
}

TEST(MatchLock, AHolderKilledWithoutWarningLeavesTheMatchToTheNextProgram) {
    TempFolder dir;
    const std::string file = dir.File("3.plx");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = StartChild([&] {
        CKorvexMatchLock held;
        if (held.Take(file, nullptr, nullptr) != CKorvexMatchLock::kHeld) return 2;
        if (write(ready[1], "h", 1) != 1) return 3;
        for (;;) pause();
    });
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);

    CKorvexMatchLock lock;
    SKorvexMatchHolder holder;
    std::string why;
    ASSERT_EQ(lock.Take(file, &holder, &why), CKorvexMatchLock::kTakenByOther);
    EXPECT_EQ(holder.pid, static_cast<long>(child));

    kill(child, SIGKILL);
    const SChildEnd end = WaitForChild(child, 10000);
    EXPECT_EQ(end.signal, SIGKILL);
    ASSERT_EQ(lock.Take(file, &holder, &why), CKorvexMatchLock::kHeld) << why;
    // The file names the new holder.
    std::ifstream in(CKorvexMatchLock::LockPathFor(file));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("pid=" + std::to_string(getpid()) + "\n"), std::string::npos) << text;
}

TEST(MatchLock, AMatchWhoseLockCannotBeMadeIsNotTakenAndSaysWhy) {
    TempFolder dir;
    { std::ofstream notAFolder(dir.File("pbp")); }
    CKorvexMatchLock lock;
    std::string why;
    EXPECT_EQ(lock.Take(dir.File("pbp/4.plx"), nullptr, &why), CKorvexMatchLock::kFailed);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_NE(why.find("4.plx.lock"), std::string::npos) << why;
}

// Looking at a lock takes nothing and makes no file; the holder's file is
// rewritten in place (what a crashed holder left, longer, leaves nothing
// behind) and removed when the holder lets go.
TEST(MatchLock, LookingTakesNothingAndLettingGoRemovesTheFile) {
    TempFolder dir;
    const std::string file = dir.File("5.plx"), lockFile = CKorvexMatchLock::LockPathFor(file);
    SKorvexMatchHolder holder;
    std::string why;
    EXPECT_EQ(CKorvexMatchLock::Probe(file, &holder, &why), CKorvexMatchLock::kFree);
    EXPECT_FALSE(std::filesystem::exists(lockFile));

    {
        std::ofstream left(lockFile);
        left << "host=crashed\npid=1\nsince=1\n" << std::string(500, 'x');
    }
    CKorvexMatchLock lock;
    ASSERT_EQ(lock.Take(file, &holder, &why), CKorvexMatchLock::kHeld) << why;
    std::ifstream in(lockFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("host=" + HostName() + "\npid=" + std::to_string(getpid()) + "\nsince=", 0), 0u) << text;
    EXPECT_EQ(text.find('x'), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');

    ASSERT_EQ(CKorvexMatchLock::Probe(file, &holder, &why), CKorvexMatchLock::kTakenByOther);
    EXPECT_EQ(holder.pid, static_cast<long>(getpid()));
    lock.Release();
    EXPECT_FALSE(std::filesystem::exists(lockFile));
    EXPECT_EQ(CKorvexMatchLock::Probe(file, &holder, &why), CKorvexMatchLock::kFree);
}

}  // namespace
