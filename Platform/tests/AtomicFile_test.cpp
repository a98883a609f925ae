#include "Platform/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

#include "Platform/TempFolder.h"
#include "Platform/testkit/AtomicFileFault.h"
#include "Platform/testkit/ChildProcess.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/LinkReplacingFoldersScope.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes `bytes` piece by piece through a CAtomicFileWriter: 1, or 0 with
// the first failure's reason.
int WriteInPieces(const std::string& path, const std::string& bytes, std::string* error) {
    CAtomicFileWriter writer;
    if (!writer.Open(path, error)) return 0;
    for (size_t at = 0; at < bytes.size(); at += 50000)
        if (!writer.Write(std::string_view(bytes).substr(at, 50000), error)) return 0;
    return writer.Commit(error);
}

// Text whose every part shows where it came from, larger than one buffer of
// the stream writer.
std::string Contents(char tag, size_t size) {
    std::string s;
    while (s.size() < size) s += std::string(1, tag) + std::to_string(s.size()) + "\n";
    return s;
}

}  // namespace

// Whatever fails, and wherever: the target keeps its old contents (or stays
// missing), no temporary file is left, and the message names the file and
// the reason.
TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
    const struct {
        const char* name;
        SAtomicFileFault fault;
        int reason;  // errno
    } faults[] = {
        {"full disk at once", {0, false, false}, ENOSPC},
        {"full disk part way", {70000, false, false}, ENOSPC},
        {"sync", {-1, true, false}, EIO},
        {"rename", {-1, false, true}, EIO},
    };
    const std::string fresh = Contents('n', 200000);
    for (const auto& f : faults) {
        for (bool existing : {true, false}) {
            for (const char* way : {"text", "stream", "pieces"}) {
                SCOPED_TRACE(std::string(f.name) + (existing ? ", existing, " : ", new, ") + way);
                const std::string how = way;
                TempFolder dir;
                const std::string path = dir.File("match.plx");
                if (existing) WriteFileText(path, "old contents\n");
                std::string error;
                int ok;
                {
                    CAtomicFileFaultScope scope(f.fault);
                    if (how == "stream")
                        ok = WriteFileAtomic(
                            path, [&](std::ostream& out) { return static_cast<bool>(out << fresh); }, &error);
                    else if (how == "pieces")
                        ok = WriteInPieces(path, fresh, &error);
                    else
                        ok = WriteFileAtomic(path, fresh, &error);
                }
                EXPECT_EQ(ok, 0);
                EXPECT_NE(error.find(path), std::string::npos) << error;
                EXPECT_NE(error.find(std::strerror(f.reason)), std::string::npos) << error;
                EXPECT_EQ(NamesIn(dir.Path()),
                          existing ? std::vector<std::string>{"match.plx"} : std::vector<std::string>{});
                if (existing) {
                    EXPECT_EQ(ReadFileText(path), "old contents\n");
                }
                // Cleared, the same write goes through.
                ASSERT_EQ(WriteFileAtomic(path, fresh, &error), 1) << error;
                EXPECT_EQ(ReadFileText(path), fresh);
            }
        }
    }
}

// Several files written as one: all land with their contents and modes and
// the staging folder goes; a fault in writing or syncing leaves every
// target as it was (and no staging folder); a target that is not a file
// refuses the whole write before anything is written.
TEST(AtomicFile, SeveralFilesLandTogetherOrLeaveEveryTargetAsItWas) {
    TempFolder dir;
    fs::create_directory(dir.Path() / "other");
    const std::vector<std::pair<std::string, std::string>> files = {
        {dir.File("a.xml"), Contents('a', 100000)},
        {dir.File("b.xml"), Contents('b', 10)},
        {(dir.Path() / "other" / "c.xml").string(), std::string()},
    };
    WriteFileText(files[0].first, "old a\n");
    std::string error;
    const struct {
        const char* name;
        SAtomicFileFault fault;
        int reason;
    } faults[] = {
        {"full disk part way", {50000, false, false}, ENOSPC},
        {"full disk in the second file", {static_cast<long long>(files[0].second.size()) + 5, false, false}, ENOSPC},
        {"sync", {-1, true, false}, EIO},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        CAtomicFileFaultScope scope(f.fault);
        EXPECT_EQ(WriteFilesAtomic(files, &error), 0);
        EXPECT_NE(error.find(std::strerror(f.reason)), std::string::npos) << error;
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.xml", "other"}));
        EXPECT_TRUE(fs::is_empty(dir.Path() / "other"));
        EXPECT_EQ(ReadFileText(files[0].first), "old a\n");
    }

    ASSERT_EQ(WriteFilesAtomic(files, &error, 0640), 1) << error;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const auto& [path, bytes] : files) {
        EXPECT_EQ(ReadFileText(path), bytes) << path;
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640 & ~mask)) << path;
    }
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.xml", "b.xml", "other"}));
    EXPECT_EQ(NamesIn(dir.Path() / "other"), std::vector<std::string>{"c.xml"});

    fs::create_directory(dir.Path() / "d.xml");
    EXPECT_EQ(WriteFilesAtomic({{dir.File("b.xml"), "new b"}, {dir.File("d.xml"), "x"}}, &error), 0);
    EXPECT_NE(error.find("d.xml is not a file"), std::string::npos) << error;
    EXPECT_EQ(ReadFileText(dir.File("b.xml")), files[1].second);
}

// Files staged one by one: no target changes until Commit, which puts every
// staged file in place and leaves no staging folder; the batch then stages
// anew. A file that could not be staged is left out and the rest still
// land; a failed sync or rename names the targets that kept their old
// contents; a discarded batch leaves nothing behind.
TEST(AtomicFile, ABatchPutsItsFilesInPlaceOnlyWhenCommitted) {
    TempFolder dir;
    WriteFileText(dir.File("a.html"), "old a\n");
    fs::create_directory(dir.Path() / "folder.html");
    CAtomicFileBatch batch;
    std::string error;
    ASSERT_EQ(batch.Stage(dir.File("a.html"), "new a", &error), 1) << error;
    ASSERT_EQ(batch.Stage(dir.File("b.html"), Contents('b', 300000), &error), 1) << error;
    EXPECT_EQ(batch.Stage(dir.File("folder.html"), "x", &error), 0);
    EXPECT_NE(error.find("folder.html is not a file"), std::string::npos) << error;
    {
        CAtomicFileFaultScope full({10, false, false});
        EXPECT_EQ(batch.Stage(dir.File("c.html"), "more than ten bytes", &error), 0);
        EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    }
    EXPECT_EQ(batch.GetCount(), 2u);
    EXPECT_EQ(ReadFileText(dir.File("a.html")), "old a\n");
    EXPECT_FALSE(fs::exists(dir.File("b.html")));

    std::vector<std::string> kept;
    ASSERT_EQ(batch.Commit(&error, &kept), 1) << error;
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(ReadFileText(dir.File("a.html")), "new a");
    EXPECT_EQ(ReadFileText(dir.File("b.html")), Contents('b', 300000));
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.html", "b.html", "folder.html"}));

    for (const SAtomicFileFault fault : {SAtomicFileFault{-1, true, false}, SAtomicFileFault{-1, false, true}}) {
        SCOPED_TRACE(fault.failSync ? "sync" : "rename");
        ASSERT_EQ(batch.Stage(dir.File("a.html"), "newer a", &error), 1) << error;
        ASSERT_EQ(batch.Stage(dir.File("c.html"), "c", &error), 1) << error;
        CAtomicFileFaultScope scope(fault);
        kept.clear();
        EXPECT_EQ(batch.Commit(&error, &kept), 0);
        EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
        EXPECT_EQ(kept, (std::vector<std::string>{dir.File("a.html"), dir.File("c.html")}));
        EXPECT_EQ(ReadFileText(dir.File("a.html")), "new a");
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.html", "b.html", "folder.html"}));
        EXPECT_EQ(batch.GetCount(), 0u);
    }

    ASSERT_EQ(batch.Stage(dir.File("c.html"), "c", &error), 1) << error;
    batch.Discard();
    EXPECT_EQ(batch.Commit(&error), 1);
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.html", "b.html", "folder.html"}));

    // What a crashed batch left is removed by the next batch staging in the
    // folder; a live batch's staging folder is not.
    fs::create_directory(dir.Path() / ".export.Ab12Cd");
    WriteFileText((dir.Path() / ".export.Ab12Cd" / "0").string(), "a page never put in place");
    CAtomicFileBatch live;
    ASSERT_EQ(live.Stage(dir.File("d.html"), "d", &error), 1) << error;
    EXPECT_EQ(NamesIn(dir.Path()).size(), 4u);  // a, b, folder and the live batch's
    ASSERT_EQ(batch.Stage(dir.File("e.html"), "e", &error), 1) << error;
    ASSERT_EQ(live.Commit(&error), 1) << error;
    ASSERT_EQ(batch.Commit(&error), 1) << error;
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.html", "b.html", "d.html", "e.html", "folder.html"}));
}

TEST(AtomicFile, WritesFromTextOrStream) {
    TempFolder dir;
    const std::string path = dir.File("export.txt");
    WriteFileText(path, "old\n");
    const std::string big = Contents('s', 300000);  // several buffers
    std::string error;
    ASSERT_EQ(WriteFileAtomic(
                  path, [&](std::ostream& out) { return static_cast<bool>(out << big << "tail\n"); }, &error),
              1)
        << error;
    EXPECT_EQ(ReadFileText(path), big + "tail\n");

    // The writer gives up part way: nothing of it lands.
    EXPECT_EQ(WriteFileAtomic(
                  path,
                  [](std::ostream& out) {
                      out << "half";
                      return false;
                  },
                  &error),
              0);
    EXPECT_NE(error.find("was not written"), std::string::npos) << error;
    EXPECT_EQ(ReadFileText(path), big + "tail\n");

    ASSERT_EQ(WriteFileAtomic(path, std::string(), &error), 1);
    EXPECT_EQ(ReadFileText(path), "");
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"export.txt"});

    // Piece by piece: the file keeps its old contents until the commit; one
    // dropped (or abandoned) leaves it so and no temporary file behind.
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        WriteFileText(path, "old\n");
        CAtomicFileWriter writer;
        ASSERT_EQ(writer.Open(path, &error), 1) << error;
        ASSERT_EQ(writer.Write(big, &error), 1) << error;
        ASSERT_EQ(writer.Write("tail\n", &error), 1) << error;
        EXPECT_EQ(ReadFileText(path), "old\n");
        if (commit) {
            ASSERT_EQ(writer.Commit(&error), 1) << error;
            EXPECT_FALSE(writer.IsOpen());
        } else {
            writer.Discard();
        }
        EXPECT_EQ(ReadFileText(path), commit ? big + "tail\n" : "old\n");
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"export.txt"});
    }
}

TEST(AtomicFile, PermissionsLinksAndWhatIsNotAFile) {
    TempFolder dir;
    std::string error;
    const std::string secret = dir.File("secret.ini");
    ASSERT_EQ(WriteFileAtomic(secret, "pw=1\n", &error, 0600), 1);
    struct stat st;
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Through a link: the file it names changes, the link stays.
    WriteFileText(dir.File("real.txt"), "a");
    fs::create_symlink(dir.File("real.txt"), dir.File("link.txt"));
    ASSERT_EQ(WriteFileAtomic(dir.File("link.txt"), "b", &error), 1) << error;
    EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
    EXPECT_EQ(ReadFileText(dir.File("real.txt")), "b");

    // Refused, and left as they are.
    WriteFileText(dir.File("ro.txt"), "keep");
    ::chmod(dir.File("ro.txt").c_str(), 0444);
    EXPECT_EQ(WriteFileAtomic(dir.File("ro.txt"), "x", &error), 0);
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(ReadFileText(dir.File("ro.txt")), "keep");

    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    EXPECT_EQ(WriteFileAtomic(dir.File("pipe"), "x", &error), 0);
    EXPECT_NE(error.find("is not a file"), std::string::npos) << error;

    EXPECT_EQ(WriteFileAtomic(dir.File("no/such/folder.txt"), "x", &error), 0);
    EXPECT_NE(error.find(dir.File("no/such")), std::string::npos) << error;
}

// In a folder whose links are replaced, every way of writing puts a file in
// place of the link, and the file the link named (or the place a dangling
// one points to) stays as it was; beside it, a link is written through.
TEST(AtomicFile, InAFolderOfTheProgramsOwnALinkIsReplacedNotWrittenThrough) {
    TempFolder dir;
    fs::create_directories(dir.Path() / "own");
    const std::string own = (dir.Path() / "own").string();
    const CLinkReplacingFoldersScope replacing([own](const std::string& folder) { return folder == own; });
    struct SWriter {
        const char* name;
        std::function<int(const std::string& path, std::string* error)> write;
    };
    const SWriter writers[] = {
        {"whole", [](const std::string& p, std::string* e) { return WriteFileAtomic(p, "new", e); }},
        {"stream",
         [](const std::string& p, std::string* e) {
             return WriteFileAtomic(
                 p, [](std::ostream& out) { return static_cast<bool>(out << "new"); }, e);
         }},
        {"piece by piece",
         [](const std::string& p, std::string* e) {
             CAtomicFileWriter w;
             return w.Open(p, e) && w.Write("new", e) && w.Commit(e) ? 1 : 0;
         }},
        {"several",
         [](const std::string& p, std::string* e) {
             return WriteFilesAtomic({{p, "new"}}, e);
         }},
        {"batch",
         [](const std::string& p, std::string* e) {
             CAtomicFileBatch b;
             return b.Stage(p, "new", e) && b.Commit(e) ? 1 : 0;
         }},
    };
    for (const SWriter& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string named = dir.File("named.txt"), nowhere = dir.File("nowhere.txt");
        WriteFileText(named, "keep");
        ::chmod(named.c_str(), 0444);  // read-only: no reason to refuse the link's own place
        for (const std::string& to : {named, nowhere}) {
            const std::string link = own + "/page.html";
            fs::remove(link);
            fs::create_symlink(to, link);
            std::string error;
            ASSERT_EQ(w.write(link, &error), 1) << error;
            EXPECT_FALSE(fs::is_symlink(link));
            EXPECT_EQ(ReadFileText(link), "new");
        }
        EXPECT_EQ(ReadFileText(named), "keep");
        EXPECT_FALSE(fs::exists(nowhere));
        ::chmod(named.c_str(), 0644);

        // Outside those folders a link still leads the write.
        const std::string outside = dir.File("link.txt");
        fs::remove(outside);
        fs::create_symlink(named, outside);
        std::string error;
        ASSERT_EQ(w.write(outside, &error), 1) << error;
        EXPECT_TRUE(fs::is_symlink(outside));
        EXPECT_EQ(ReadFileText(named), "new");
    }
}

// Temporary files of crashed saves go with the next write of the same file;
// a save that is still running (it holds the lock on its file) keeps its own,
// and nothing else in the folder is touched.
TEST(AtomicFile, RemovesOnlyStaleTemporariesOfItsTarget) {
    TempFolder dir;
    const std::vector<std::string> others = {".t.dat.lock",  ".t.dat.ABCDEFG", ".t.dat.AB-DEF",
                                             "t.dat.ABCDEF", ".u.dat.ABCDEF",  ".t.dat.ABCDE"};
    for (const std::string& n : others) WriteFileText(dir.File(n), "x");
    WriteFileText(dir.File(".t.dat.Ab12Cd"), "crashed");
    WriteFileText(dir.File(".t.dat.0000zz"), "crashed");
    WriteFileText(dir.File(".t.dat.Live01"), "in progress");
    int live = ::open(dir.File(".t.dat.Live01").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    std::string error;
    ASSERT_EQ(WriteFileAtomic(dir.File("t.dat"), "new", &error), 1) << error;
    std::vector<std::string> expected = others;
    expected.push_back(".t.dat.Live01");
    expected.push_back("t.dat");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(dir.Path()), expected);

    ::close(live);  // the save "crashes"
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.File("t.dat")), 1);
    EXPECT_FALSE(fs::exists(dir.File(".t.dat.Live01")));
}

// A write reads its folder for leftovers only when something other than this
// process's writes changed it since; leftovers still go with the next write
// of their target: one of another target seen when the folder was read, one
// of a save that was live then and crashed since (which changes nothing in
// the folder), and one another program left after this process's writes.
TEST(AtomicFile, LeftoversGoWithTheNextWriteOfTheirTargetThoughTheFolderIsReadOnlyWhenChanged) {
    TempFolder dir;
    WriteFileText(dir.File(".u.dat.Ab12Cd"), "crashed");
    WriteFileText(dir.File(".t.dat.Live01"), "in progress");
    int live = ::open(dir.File(".t.dat.Live01").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    auto write = [&](const char* name, const char* text) {
        std::string error;
        ASSERT_EQ(WriteFileAtomic(dir.File(name), text, &error), 1) << error;
        EXPECT_EQ(ReadFileText(dir.File(name)), text);
    };

    write("t.dat", "1");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{".t.dat.Live01", ".u.dat.Ab12Cd", "t.dat"}));
    write("u.dat", "1");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{".t.dat.Live01", "t.dat", "u.dat"}));
    write("t.dat", "2");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{".t.dat.Live01", "t.dat", "u.dat"}));
    ::close(live);  // the save "crashes"
    write("t.dat", "3");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"t.dat", "u.dat"}));

    // Another program's save crashes a while after this process's last
    // write (past the tick of a coarse file-system clock).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WriteFileText(dir.File(".v.dat.Zz9900"), "crashed");
    write("t.dat", "4");
    write("v.dat", "1");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"t.dat", "u.dat", "v.dat"}));
}

// Two programs writing the same file at once, without an update lock: every
// write succeeds and lands whole (the last one wins). Each writer also clears
// leftovers, and must never take the other's live temporary file for one.
TEST(AtomicFile, TwoProcessesWritingOneFileEachLandWhole) {
    TempFolder dir(TempFolder::MemoryBase());
    const std::string path = dir.File("shared.txt");
    const int kWrites = 300;
    auto writer = [&](char tag) {
        return [&, tag] {
            for (int i = 0; i < kWrites; ++i)
                if (!WriteFileAtomic(path, Contents(tag, 4000 + i))) return 1;
            return 0;
        };
    };
    for (const SChildEnd& end : RunTogether({writer('a'), writer('b')}, 30000))
        EXPECT_TRUE(end.exited && end.code == 0);
    const std::string last = ReadFileText(path);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last, Contents(last[0], 4000 + kWrites - 1));
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"shared.txt"});
}
