// Opening a season for entry: a file that cannot be written is refused with
// a message that names it and says why, rather than opened to fail every
// play that follows.

#include "Korvex/core/db/KorvexSeasonDB.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Platform/TempFolder.h"
#include "Platform/UIService.h"
#include "Platform/testkit/ChildProcess.h"
#include "Platform/testkit/MountNamespace.h"
#include "Platform/testkit/ScriptedUIService.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class OpeningSeasons : public SeasonFolderFixture {
protected:
    // Makes a season and closes it again.
    void MakeSeason(const std::string& season) {
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(season), 1);
        GKorvexSeasonDBClient::CloseSeason();
    }
};

bool WriteAll(int fd, const std::string& text) { return write(fd, text.data(), text.size()) == ssize_t(text.size()); }

// A season on a disk that became read-only, and a new season there: neither
// is opened, and the message says which file and that the disk refuses. Run
// in a child process that mounts the disk in a namespace of its own (the
// tests run as root, for whom file permissions refuse nothing).
TEST_F(OpeningSeasons, ASeasonOnAReadOnlyDiskIsNotOpened) {
    const std::string root = dir.File("disk");
    std::filesystem::create_directories(root);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = StartChild([&] {
        close(out[0]);
        if (!OwnMountNamespace() || mount("tmpfs", root.c_str(), "tmpfs", 0, "size=8m") != 0) return 77;
        GKorvexNameGenerator::SetDataRoot(root);
        CScriptedUIService childUi;
        CUIServiceScope scope(childUi);
        if (!GKorvexSeasonDBClient::OpenSeason("Kept")) return 3;
        GKorvexSeasonDBClient::CloseSeason();
        if (mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 77;
        std::string report;
        for (const char* season : {"Kept", "New"}) {
            childUi.exceptions.clear();
            const int opened = GKorvexSeasonDBClient::OpenSeason(season);
            report += std::to_string(opened) + "\x1f" + (childUi.exceptions.empty() ? "" : childUi.exceptions[0]) +
                      "\x1f" + GKorvexNameGenerator::GetSeasonDBPath(season) + "\x1f";
            GKorvexSeasonDBClient::CloseSeason();
        }
        return WriteAll(out[1], report) ? 0 : 4;
    });
    ASSERT_GE(pid, 0);
    close(out[1]);
    std::string report;
    char buf[1024];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
    close(out[0]);
    const SChildEnd end = WaitForChild(pid, 10000);
    ASSERT_TRUE(end.exited);
    if (end.code == 77) GTEST_SKIP() << "no mount namespace here to make a read-only disk";
    ASSERT_EQ(end.code, 0);

    std::vector<std::string> parts;
    for (size_t from = 0, at; (at = report.find('\x1f', from)) != std::string::npos; from = at + 1)
        parts.push_back(report.substr(from, at - from));
    ASSERT_EQ(parts.size(), 6u) << report;
    const std::string kept = parts[2], created = parts[5];
    EXPECT_EQ(parts[0], "0");
    EXPECT_TRUE(Contains(parts[1], "The season file " + kept + " is read-only")) << parts[1];
    EXPECT_TRUE(Contains(parts[1], "the disk or mount it is on is read-only")) << parts[1];
    EXPECT_EQ(parts[3], "0");
    EXPECT_TRUE(Contains(parts[4], "cannot be written (the disk or mount it is on is read-only)")) << parts[4];
    EXPECT_TRUE(Contains(parts[4], created)) << parts[4];
}

// SQLite opens a file it may only read without complaint: here a file
// system that hands out the season file read-only, or refuses writes to its
// journal. Either way the season is refused when opened, not at the first
// play.
struct SRefusingDisk {
    enum EMode { kReadOnlyFile, kRefusedWrites };

    explicit SRefusingDisk(EMode m) {
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = "kx_refusing_disk";
        vfs.xOpen = &Open;
        mode = m;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~SRefusingDisk() {
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(real, 1);
    }

    static bool Ours(const char* name) { return name && Contains(name, "/Refused/season.sqlite"); }
    static int RefuseWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        if (mode == kReadOnlyFile && Ours(name) && (flags & SQLITE_OPEN_MAIN_DB))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        const int rc = real->xOpen(real, name, file, flags, outFlags);
        if (rc == SQLITE_OK && mode == kRefusedWrites && Ours(name) && (flags & SQLITE_OPEN_WAL) && file->pMethods) {
            static sqlite3_io_methods refusing;
            refusing = *file->pMethods;
            refusing.xWrite = &RefuseWrite;
            file->pMethods = &refusing;
        }
        return rc;
    }

    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs;
    static inline EMode mode = kReadOnlyFile;
};

TEST_F(OpeningSeasons, AFileTheSystemWillNotLetBeWrittenIsNotOpened) {
    MakeSeason("Refused");
    const std::string path = GKorvexNameGenerator::GetSeasonDBPath("Refused");
    for (auto mode : {SRefusingDisk::kReadOnlyFile, SRefusingDisk::kRefusedWrites}) {
        ui.exceptions.clear();
        {
            SRefusingDisk disk(mode);
            EXPECT_EQ(GKorvexSeasonDBClient::OpenSeason("Refused"), 0) << mode;
        }
        EXPECT_FALSE(GKorvexSeasonDBClient::IsSeasonOpen());
        ASSERT_EQ(ui.exceptions.size(), 1u) << mode;
        EXPECT_TRUE(Contains(ui.exceptions[0], "The season file " + path)) << ui.exceptions[0];
        EXPECT_TRUE(Contains(ui.exceptions[0], "so the season was not opened")) << ui.exceptions[0];
    }
    ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason("Refused"), 1);  // the disk as it should be
}

}  // namespace
