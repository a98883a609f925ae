// The lock file beside a match file, as a user meets it through the start
// screen: whatever else is planted at its path (a link, a second name, a
// named pipe, a folder) is refused by name and left alone, with the match
// open read-only; a folder whose file system cannot lock opens the match for
// entry with a warning; and the lock file goes when its match is closed or
// the program exits.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <string>

#include "Korvex/core/records/KorvexMatchLock.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Korvex/gui/KorvexStatusBar.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Platform/testkit/FileLockFault.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace lockfiles_test {

namespace fs = std::filesystem;

const char kNoLockWarning[] =
    "This folder's file system cannot tell whether another program has the match open; enter this match on one "
    "computer only.";

class MatchLockFiles : public AppFixture {
protected:
    std::string MatchFile() const { return GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId); }
    std::string LockFile() const { return CKorvexMatchLock::LockPathFor(MatchFile()); }
    // Picks the match on the start screen and presses Open.
    bool OpenFromStartScreen() { return OpenMatchFromStartScreen(ids.compId); }
};

// Each thing planted at the lock file's path: the match opens read-only,
// the one message names the path and what is there, and the file a link or
// a second name leads to is byte for byte as it was (a dangling link makes
// no file where it points).
TEST_F(MatchLockFiles, AnythingButItsOwnLockFileIsRefusedByNameAndLeftAlone) {
    const std::string victim = dir.File("scorebook.txt"), nowhere = dir.File("nowhere.txt");
    const std::string kept = "Week 3: 25-19, 23-25, 25-21\n";
    struct SCase {
        const char* name;
        const char* kind;  // as the message says it
        std::function<int(const std::string& lock)> plant;
    };
    const SCase cases[] = {
        {"link to a file", "a symbolic link",
         [&](const std::string& lock) { return symlink(victim.c_str(), lock.c_str()); }},
        {"dangling link", "a symbolic link",
         [&](const std::string& lock) { return symlink(nowhere.c_str(), lock.c_str()); }},
        {"second name", "a file with 2 names (hard links)",
         [&](const std::string& lock) { return link(victim.c_str(), lock.c_str()); }},
        {"named pipe", "a named pipe (FIFO)", [](const std::string& lock) { return mkfifo(lock.c_str(), 0666); }},
        {"folder", "a folder", [](const std::string& lock) { return mkdir(lock.c_str(), 0777); }},
    };
    Start();
    fs::create_directories(fs::path(LockFile()).parent_path());
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(victim, kept);
        ASSERT_EQ(c.plant(LockFile()), 0) << std::strerror(errno);
        ui.messages.clear();
        ASSERT_TRUE(OpenFromStartScreen());
        EXPECT_TRUE(GKorvexActiveCompClient::IsCompReadOnly());
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string said = ui.messages[0].text;
        EXPECT_NE(said.find("\"" + LockFile() + "\" is " + c.kind), std::string::npos) << said;
        EXPECT_NE(said.find("read-only"), std::string::npos) << said;
        Frame().UpdateCommandUI();
        EXPECT_EQ(Frame().GetKorvexStatusBar()->GetReadOnlyNotice(), said);
        EXPECT_EQ(ReadFileText(victim), kept);
        EXPECT_FALSE(fs::exists(nowhere));
        ASSERT_TRUE(Frame().RunCommand(ID_FILE_CLOSE_MATCH));
        // Closing lets go of nothing that was not this program's.
        std::error_code ec;
        EXPECT_TRUE(fs::symlink_status(LockFile(), ec).type() != fs::file_type::not_found);
        fs::remove(LockFile(), ec);
    }
}

// Where the file system cannot lock, the match is entered all the same:
// the user is told once, and the status bar keeps the warning while the
// match is open.
TEST_F(MatchLockFiles, AFolderThatCannotLockOpensTheMatchForEntryWithAWarningOnce) {
    for (int error : {ENOLCK, EOPNOTSUPP, EINVAL}) {
        SCOPED_TRACE(error);
        Start();
        {
            const CFileLockFaultScope noLocking(error);
            ui.messages.clear();
            ASSERT_TRUE(OpenFromStartScreen());
            EXPECT_FALSE(GKorvexActiveCompClient::IsCompReadOnly());
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text.find(kNoLockWarning), 0u) << ui.messages[0].text;
            Frame().UpdateCommandUI();
            EXPECT_EQ(Frame().GetKorvexStatusBar()->GetLockWarning(), kNoLockWarning);
            EXPECT_EQ(Frame().GetKorvexStatusBar()->GetReadOnlyNotice(), "");

            // A point, entered as a scorer does.
            auto* view = dynamic_cast<CPlixViewPbp*>(Frame().GetView());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->GetPanel().IsPlayEntryEnabled(), 1);
            EXPECT_TRUE(Frame().QueryCommand(ID_GAME_POINT).IsEnabled());
            EXPECT_TRUE(Frame().RunCommand(ID_GAME_POINT));
            EXPECT_TRUE(ui.exceptions.empty()) << ui.exceptions.front();
            EXPECT_TRUE(fs::exists(MatchFile()));

            // Closed and opened again: no second message; the warning is back.
            ASSERT_TRUE(Frame().RunCommand(ID_FILE_CLOSE_MATCH));
            EXPECT_EQ(Frame().GetKorvexStatusBar()->GetLockWarning(), "");
            ASSERT_TRUE(OpenFromStartScreen());
            EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
            Frame().UpdateCommandUI();
            EXPECT_EQ(Frame().GetKorvexStatusBar()->GetLockWarning(), kNoLockWarning);
        }
        Stop();
    }
}

// The lock file is there while the match is open, names this program, and
// goes when the match is closed (File > Close Match) and when the program
// exits (File > Exit).
TEST_F(MatchLockFiles, TheLockFileGoesWhenTheMatchClosesAndWhenTheProgramExits) {
    Start();
    ASSERT_TRUE(OpenFromStartScreen());
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompReadOnly());
    EXPECT_NE(ReadFileText(LockFile()).find("pid=" + std::to_string(getpid()) + "\n"), std::string::npos);
    ASSERT_TRUE(Frame().RunCommand(ID_FILE_CLOSE_MATCH));
    EXPECT_FALSE(fs::exists(LockFile()));

    ASSERT_TRUE(OpenFromStartScreen());
    EXPECT_TRUE(fs::exists(LockFile()));
    Frame().UpdateCommandUI();
    ASSERT_TRUE(Frame().RunCommand(CKorvexMainFrame::kIdAppExit));
    EXPECT_FALSE(fs::exists(LockFile()));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

}  // namespace lockfiles_test
