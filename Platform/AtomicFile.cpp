#include "Platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Ascii.h"
#include "Platform/AtomicFileTemporary.h"
#include "Platform/ErrnoText.h"
#include "Platform/Failure.h"
#include "Platform/Format.h"

namespace fs = std::filesystem;
using atomic_file_detail::CTemporary;
using atomic_file_detail::LockFresh;
using atomic_file_detail::SFolderFd;

namespace {

std::mutex g_faultMutex;
SAtomicFileFault g_fault;

SAtomicFileFault CurrentFault() {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    return g_fault;
}

// The process's umask, read once without changing it.
unsigned ProcessUmask() {
    static const unsigned mask = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 6, "Umask:") == 0) {
                size_t at = 6;
                while (at < line.size() && IsAsciiSpace(line[at])) ++at;
                unsigned mask = 022u;
                std::from_chars(line.data() + at, line.data() + line.size(), mask, 8);
                return mask;
            }
        return 022u;
    }();
    return mask;
}

std::mutex g_linkRuleMutex;

std::function<bool(const std::string&)>& LinkRule() {
    static std::function<bool(const std::string&)> rule;
    return rule;
}

// Whether a link at `path` is replaced rather than written through.
bool ReplacesLink(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    if (ec) return false;
    std::lock_guard<std::mutex> lock(g_linkRuleMutex);
    return LinkRule() && LinkRule()(absolute.parent_path().string());
}

// The file a write of `path` replaces: the file a link names (unless the
// link is replaced itself), else the path.
fs::path TargetOf(const std::string& path) {
    std::error_code ec;
    fs::path target(path);
    if (fs::is_symlink(target, ec) && !ReplacesLink(path)) {
        fs::path real = fs::canonical(target, ec);
        if (!ec) return real;
    }
    return target;
}

fs::path FolderOf(const fs::path& target) {
    fs::path dir = target.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// Whether the entry is a temporary file of the target whose head is
// ".NAME.": the head followed by the six letters or digits mkstemp puts in.
// A folder of thousands of files is read entry by entry: nothing is built
// per entry.
bool IsTemporaryOf(std::string_view entry, std::string_view head) {
    if (entry.size() != head.size() + 6 || entry.compare(0, head.size(), head) != 0) return false;
    for (size_t i = head.size(); i < entry.size(); ++i)
        if (!IsAsciiAlnum(entry[i])) return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A folder as a stat shows it: any entry made, renamed or removed in it
// changes its time of last change.
struct SFolderStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {0, 0};
    bool operator==(const SFolderStamp& o) const {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

SFolderStamp StampOf(const struct stat& st) { return SFolderStamp{st.st_dev, st.st_ino, st.st_mtim}; }

bool StampFolder(int dirFd, SFolderStamp& stamp) {
    struct stat st;
    if (::fstat(dirFd, &st) != 0) return false;
    stamp = StampOf(st);
    return true;
}

// Whether the entry has the shape of any target's temporary file:
// ".NAME." and six letters or digits.
bool LooksTemporary(std::string_view entry) {
    if (entry.size() < 9 || entry[0] != '.' || entry[entry.size() - 7] != '.') return false;
    for (size_t i = entry.size() - 6; i < entry.size(); ++i)
        if (!IsAsciiAlnum(entry[i])) return false;
    return true;
}

// Removes the file when it is a temporary file no live save holds.
bool RemoveIfStale(const std::string& candidate) {
    int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // A live save holds the lock on its file; one that crashed holds none.
    struct stat held, named;
    const bool removed = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::stat(candidate.c_str(), &named) == 0 && SameFile(held, named) &&
                         ::unlink(candidate.c_str()) == 0;
    ::close(fd);
    return removed;
}

// What this process knows of each folder it writes into, so that a write
// reads the folder for leftovers of crashed saves only when something other
// than its own writes changed it: a print run puts thousands of pages into
// one folder, and reading the whole folder before each page cost more than
// the page. A folder is read on the first write into it of each run, and
// again whenever its stamp is not the one this process's last write left.
struct SFolderSeen {
    SFolderStamp stamp;  // as this process's last read or write left it
    // Its entries shaped like temporary files when it was read, leftovers
    // or saves still live then (which may have crashed since, which changes
    // nothing in the folder).
    std::vector<std::string> temporaries;
};
std::mutex g_foldersMutex;
std::map<std::string, SFolderSeen> g_folders;

// Reads the names shaped like temporary files out of the folder.
bool ReadTemporaries(const fs::path& dir, std::vector<std::string>& names) {
    names.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    while (struct dirent* e = ::readdir(d))
        if (LooksTemporary(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    return true;
}

// Removes the leftovers of crashed saves of target (the work of
// RemoveStaleTemporaryFiles), reading the folder only when it changed since
// this process last looked. Gives the folder's stamp as the sweep left it
// (false when the folder cannot be looked at): the write that follows
// passes it to NoteOwnWrite. dirFd: the folder, held open by the write.
bool SweepFolder(const fs::path& target, const fs::path& dir, int dirFd, SFolderStamp& seen) {
    const std::string head = "." + target.filename().string() + ".";
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    if (!StampFolder(dirFd, seen)) return false;
    SFolderSeen& folder = g_folders[dir.string()];
    if (!(folder.stamp == seen)) {
        if (!ReadTemporaries(dir, folder.temporaries)) {
            g_folders.erase(dir.string());
            return false;
        }
        folder.stamp = seen;
    }
    bool removed = false;
    for (auto it = folder.temporaries.begin(); it != folder.temporaries.end();) {
        if (!IsTemporaryOf(*it, head)) {
            ++it;
            continue;
        }
        const std::string candidate = (dir / *it).string();
        struct stat st;
        if (RemoveIfStale(candidate)) {
            removed = true;
            it = folder.temporaries.erase(it);
        } else if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) {
            it = folder.temporaries.erase(it);  // renamed into place, or removed by another
        } else {
            ++it;  // a save still running
        }
    }
    // The removals changed the folder: its next write reads it again.
    if (removed) folder.stamp = SFolderStamp();
    return !removed;
}

// A write of this process changed the folder from `before` (its stamp as the
// sweep left it) to `after` (an empty stamp when it is not known). The new
// stamp is kept unless another write of this process changed the folder
// meanwhile. What another program did in the folder while the write ran
// is taken for the write's own doing: a leftover it made then waits for a
// later change by another program, or for the next run.
void NoteOwnWrite(const fs::path& dir, const SFolderStamp& before, const SFolderStamp& after) {
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    auto it = g_folders.find(dir.string());
    if (it == g_folders.end()) return;
    it->second.stamp = it->second.stamp == before ? after : SFolderStamp();
}

// Whether a file may be put in place at `target`: nothing there yet, or a
// regular file that can be written; else the reason goes to `why`.
bool MayReplaceFile(const fs::path& target, const struct stat& st, SFailure& why) {
    if (!S_ISREG(st.st_mode)) {
        why = Format("%s is not a file.", target.c_str());
        return false;
    }
    // For its owner the owner's write bit decides, as access() would (a
    // read-only mount or an immutable file fails the rename instead).
    static const uid_t user = ::getuid();  // the program never changes it
    const bool own = st.st_uid == user && (st.st_mode & S_IWUSR) != 0;
    if ((st.st_mode & 0222) == 0 || (!own && ::access(target.c_str(), W_OK) != 0)) {
        why = Format("%s is read-only.", target.c_str());
        return false;
    }
    return true;
}

// (A target that is still a link is one replaced whole.)
bool MayReplace(const fs::path& target, SFailure& why) {
    struct stat st;
    return ::lstat(target.c_str(), &st) != 0 || S_ISLNK(st.st_mode) || MayReplaceFile(target, st, why);
}

// TargetOf and MayReplace with one look at a path that is not a link.
bool TargetToReplace(const std::string& path, fs::path& target, SFailure& why) {
    struct stat st;
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (there && S_ISLNK(st.st_mode)) {
        if (ReplacesLink(path)) {
            target = path;
            return true;
        }
        target = TargetOf(path);
        return MayReplace(target, why);
    }
    target = path;
    return !there || MayReplaceFile(target, st, why);
}

// Writes to the temporary file, counting bytes against the test fault.
class CSink {
public:
    CSink(int fd, long long budget) : m_fd(fd), m_budget(budget) {}

    bool Write(const char* data, size_t size) {
        if (m_error) return false;
        while (size > 0) {
            size_t chunk = size;
            if (m_budget >= 0 && static_cast<long long>(chunk) > m_budget - m_written) {
                chunk = static_cast<size_t>(m_budget - m_written);
                if (chunk == 0) {
                    m_error = ENOSPC;
                    return false;
                }
            }
            ssize_t n = ::write(m_fd, data, chunk);
            if (n < 0) {
                if (errno == EINTR) continue;
                m_error = errno;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
            m_written += n;
        }
        return true;
    }
    int Error() const { return m_error; }

private:
    int m_fd;
    long long m_budget;
    long long m_written = 0;
    int m_error = 0;
};

class CSinkBuf : public std::streambuf {
public:
    explicit CSinkBuf(CSink& sink) : m_sink(sink), m_buffer(new char[kSize]) {
        setp(m_buffer.get(), m_buffer.get() + kSize);
    }
    bool Flush() {
        bool ok = m_sink.Write(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(m_buffer.get(), m_buffer.get() + kSize);
        return ok;
    }

protected:
    int_type overflow(int_type c) override {
        if (!Flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Flush() ? 0 : -1; }

private:
    static constexpr size_t kSize = 65536;
    CSink& m_sink;
    std::unique_ptr<char[]> m_buffer;
};

}  // namespace

// One write of a file: the checks and the temporary file (Begin), the bytes
// (the sink), then the sync and the rename (Finish).
class CAtomicWrite {
public:
    // 1 with the temporary file made; 0 with the reason in why.
    int Begin(const std::string& path, unsigned mode, SFailure& why) {
        why = SFailure();
        if (path.empty()) {
            why = "No file name was given.";
            return 0;
        }
        if (!TargetToReplace(path, m_target, why)) return 0;
        m_dir = FolderOf(m_target);
        // Held open for the write: the temporary file is made, renamed and
        // the folder synced through it, not by the folder's path each time.
        m_folder.fd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder.fd < 0 && errno == EACCES) {
            m_folder.fd = ::open(m_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_folder.syncable = false;
        }
        if (m_folder.fd < 0) {
            why = ErrnoFailure("Cannot create a file in", m_dir.string(), errno);
            return 0;
        }
        m_swept = SweepFolder(m_target, m_dir, m_folder.fd, m_before);

        m_fault = CurrentFault();
        if (!m_tmp.Create(m_folder.fd, m_target, mode)) {
            why = ErrnoFailure("Cannot create a file in", m_dir.string(), errno);
            return 0;
        }
        m_sink = std::make_unique<CSink>(m_tmp.Fd(), m_fault.failAfterBytes);
        return 1;
    }
    CSink& Sink() { return *m_sink; }
    // The reason the bytes could not be written; empty when they were.
    SFailure WriteError() const {
        return m_sink->Error() != 0 ? ErrnoFailure("Cannot write", m_target.string(), m_sink->Error()) : SFailure();
    }
    const fs::path& Target() const { return m_target; }
    // Puts the file in place: 1, or 0 with the reason in why. beforeRename
    // (when given) is shown the temporary file, written and synced, right
    // before the rename.
    int Finish(SFailure& why, const std::function<void(int fd)>& beforeRename = {}) {
        why = WriteError();
        if (!why.empty()) return 0;
        if (m_fault.failSync || ::fsync(m_tmp.Fd()) != 0) {
            why = ErrnoFailure("Cannot write", m_target.string(), m_fault.failSync ? EIO : errno);
            return 0;
        }
        if (beforeRename) beforeRename(m_tmp.Fd());
        // Renamed while still open: the lock on it keeps a writer in another
        // process from taking it for the leftover of a crash meanwhile.
        const int d = m_folder.fd;
        if (m_fault.failRename || ::renameat(d, m_tmp.Name().c_str(), d, m_target.filename().c_str()) != 0) {
            why = ErrnoFailure("Cannot replace", m_target.string(), m_fault.failRename ? EIO : errno);
            return 0;
        }
        m_tmp.Release();
        // Make the rename itself durable. A file system that cannot sync a
        // folder says EINVAL; any other failure means the new name may not
        // survive a crash. (A folder that cannot be read cannot be synced.)
        const int rc = m_folder.syncable ? ::fsync(d) : 0;
        const int err = errno;
        if (m_swept) {
            struct stat after;
            NoteOwnWrite(m_dir, m_before, ::fstat(d, &after) == 0 ? StampOf(after) : SFolderStamp());
        }
        if (rc != 0 && err != EINVAL) {
            why = ErrnoFailure("Cannot write the folder of", m_target.string(), err);
            return 0;
        }
        return 1;
    }

private:
    fs::path m_target, m_dir;
    // The folder as the sweep left it, when it could be looked at.
    SFolderStamp m_before;
    bool m_swept = false;
    SAtomicFileFault m_fault;
    SFolderFd m_folder;  // outlives the temporary file, which is removed through it
    CTemporary m_tmp;
    std::unique_ptr<CSink> m_sink;
};

namespace {

int WriteThrough(const std::string& path, const std::function<bool(CSink&)>& fill, SFailure& why, unsigned mode,
                 const std::function<void(int fd)>& beforeRename = {}) {
    CAtomicWrite write;
    if (!write.Begin(path, mode, why)) return 0;
    bool filled = fill(write.Sink());
    why = write.WriteError();
    if (!why.empty()) return 0;
    if (!filled) {
        why = Format("%s was not written.", write.Target().c_str());
        return 0;
    }
    return write.Finish(why, beforeRename);
}

}  // namespace

int WriteFileAtomic(const std::string& path, std::string_view data, CFailureOut error, unsigned mode,
                    const std::function<void(int fd)>& beforeRename) {
    SFailure why;
    return error.Pass(
        WriteThrough(
            path, [&](CSink& sink) { return sink.Write(data.data(), data.size()); }, why, mode, beforeRename),
        why);
}

int WriteFileAtomic(const std::string& path, const std::function<bool(std::ostream&)>& write, CFailureOut error,
                    unsigned mode) {
    SFailure why;
    const auto fill = [&](CSink& sink) {
        CSinkBuf buf(sink);
        std::ostream out(&buf);
        bool ok = write(out);
        return buf.Flush() && ok;
    };
    return error.Pass(WriteThrough(path, fill, why, mode), why);
}

CAtomicFileWriter::CAtomicFileWriter() = default;
CAtomicFileWriter::~CAtomicFileWriter() = default;

int CAtomicFileWriter::Open(const std::string& path, CFailureOut error, unsigned mode) {
    SFailure why;
    m_write = std::make_unique<CAtomicWrite>();
    if (!m_write->Begin(path, mode, why)) m_write.reset();
    return error.Pass(m_write != nullptr, why);
}

int CAtomicFileWriter::Write(std::string_view data, CFailureOut error) {
    if (!m_write) return error.Pass(0, "The file was not opened.");
    if (m_write->Sink().Write(data.data(), data.size())) return 1;
    return error.Pass(0, m_write->WriteError());
}

int CAtomicFileWriter::Commit(CFailureOut error) {
    if (!m_write) return error.Pass(0, "The file was not opened.");
    SFailure why;
    const int ok = m_write->Finish(why);
    m_write.reset();
    return error.Pass(ok, why);
}

void CAtomicFileWriter::Discard() { m_write.reset(); }

namespace {

// Whether the entry has the shape of a staging folder: ".export." and the
// six letters or digits mkdtemp puts in.
bool LooksStaging(std::string_view entry) { return IsTemporaryOf(entry, ".export."); }

// Removes the staging folders in `dir` that no live batch holds: a batch
// that crashed left its staged files there, never to be put in place.
void RemoveStaleStagingFolders(const fs::path& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> candidates;
    while (struct dirent* e = ::readdir(d))
        if (LooksStaging(e->d_name)) candidates.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : candidates) {
        const fs::path path = dir / name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Held for the removal: a batch that takes it meanwhile finds it gone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
        ::close(fd);
    }
}

// The staging folder of a batch in the folder of some of its targets,
// locked while it lives and removed with whatever it still holds.
class CStagingFolder {
public:
    ~CStagingFolder() {
        if (!m_path.empty()) {
            std::error_code ec;
            fs::remove_all(m_path, ec);
        }
        if (m_lock >= 0) ::close(m_lock);
    }
    // Creates and locks a fresh staging folder, first removing those that
    // crashed batches left in the folder; errno on failure.
    bool Create(const fs::path& folder) {
        RemoveStaleStagingFolders(folder);
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string name = (folder / ".export.XXXXXX").string();
            if (!::mkdtemp(name.data())) return false;
            const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return false;
            if (LockFresh(fd)) {
                m_lock = fd;
                m_path = name;
                return true;
            }
            ::close(fd);
            ::rmdir(name.c_str());  // when it was not taken
        }
        errno = EAGAIN;
        return false;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_lock = -1;
};

// Syncs each folder so that the renames into it reach the disk. 1 when all
// were synced; else 0 with the first failure in `why` (when given). A file
// system whose folders cannot be synced (EINVAL) has nothing to do.
int SyncFolders(const std::set<std::string>& folders, SFailure* why = nullptr) {
    int ok = 1;
    for (const std::string& folder : folders) {
        const int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int rc = d >= 0 ? ::fsync(d) : -1;
        const int err = errno;
        if (d >= 0) ::close(d);
        if (rc != 0 && err != EINVAL && ok) {
            ok = 0;
            if (why) *why = ErrnoFailure("Cannot write the folder", folder, err);
        }
    }
    return ok;
}

}  // namespace

// What a batch has staged and where.
struct SAtomicBatch {
    // One staging folder per target folder (a rename stays in its file system).
    std::map<std::string, std::unique_ptr<CStagingFolder>> folders;
    // Each file staged, and its target.
    std::vector<std::pair<std::string, fs::path>> files;
    long long full = -1;    // the test fault's bytes, as last seen
    long long budget = -1;  // what is left of them for the batch
    size_t named = 0;       // the staging names given so far
};

CAtomicFileBatch::CAtomicFileBatch() : m_batch(std::make_unique<SAtomicBatch>()) {}
CAtomicFileBatch::~CAtomicFileBatch() = default;

size_t CAtomicFileBatch::GetCount() const { return m_batch->files.size(); }

void CAtomicFileBatch::Discard() { m_batch = std::make_unique<SAtomicBatch>(); }

int CAtomicFileBatch::Stage(const std::string& path, std::string_view data, CFailureOut error, unsigned mode) {
    SFailure why;
    return error.Pass(DoStage(path, data, why, mode), why);
}

int CAtomicFileBatch::DoStage(const std::string& path, std::string_view data, SFailure& why, unsigned mode) {
    why = SFailure();
    SAtomicBatch& b = *m_batch;
    // A test's full disk counts the bytes of the batch from when it was set.
    const long long full = CurrentFault().failAfterBytes;
    if (full != b.full) b.full = b.budget = full;
    if (path.empty()) {
        why = "No file name was given.";
        return 0;
    }
    fs::path target;
    if (!TargetToReplace(path, target, why)) return 0;
    const std::string dir = FolderOf(target).string();
    std::unique_ptr<CStagingFolder>& folder = b.folders[dir];
    if (!folder) {
        folder = std::make_unique<CStagingFolder>();
        if (!folder->Create(dir)) {
            why = ErrnoFailure("Cannot create a file in", dir, errno);
            b.folders.erase(dir);
            return 0;
        }
    }
    const std::string staged = folder->Path() + "/" + std::to_string(b.named++);
    const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = ErrnoFailure("Cannot create a file in", dir, errno);
        return 0;
    }
    CSink sink(fd, b.budget);
    const bool written = sink.Write(data.data(), data.size()) && ::fchmod(fd, mode & ~ProcessUmask() & 07777) == 0;
    const int err = sink.Error() ? sink.Error() : errno;
    ::close(fd);
    if (!written) {
        // Not part of the batch: removed now rather than with the folder.
        ::unlink(staged.c_str());
        why = ErrnoFailure("Cannot write", target.string(), err);
        return 0;
    }
    if (b.budget >= 0) b.budget -= static_cast<long long>(data.size());
    b.files.emplace_back(staged, target);
    return 1;
}

int CAtomicFileBatch::Commit(CFailureOut error, std::vector<std::string>* notReplaced) {
    SFailure why;
    return error.Pass(DoCommit(why, notReplaced), why);
}

int CAtomicFileBatch::DoCommit(SFailure& why, std::vector<std::string>* notReplaced) {
    why = SFailure();
    std::unique_ptr<SAtomicBatch> taken = std::exchange(m_batch, std::make_unique<SAtomicBatch>());
    SAtomicBatch& b = *taken;
    auto fail = [&](size_t from, const SFailure& reason) {
        why = reason;
        if (notReplaced)
            for (size_t i = from; i < b.files.size(); ++i) notReplaced->push_back(b.files[i].second.string());
        return 0;  // the staging folders go with what they still hold
    };
    if (b.files.empty()) return 1;
    const SAtomicFileFault fault = CurrentFault();
    // One sync of the file system for all the files (of each file system,
    // when the targets lie on several): their bytes are on the disk before
    // any of them takes the place of its target.
    std::vector<dev_t> synced;
    for (const auto& entry : b.folders) {
        const int d = ::open(entry.second->Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        bool ok = d >= 0 && ::fstat(d, &st) == 0;
        const bool again = ok && std::find(synced.begin(), synced.end(), st.st_dev) != synced.end();
        if (ok && !again) {
            ok = !fault.failSync && ::syncfs(d) == 0;
            synced.push_back(st.st_dev);
        }
        const int err = fault.failSync ? EIO : errno;
        if (d >= 0) ::close(d);
        if (!ok) return fail(0, ErrnoFailure("Cannot write", b.files.front().second.string(), err));
    }
    std::set<std::string> renamedInto;  // the target folders a file was renamed into
    for (size_t i = 0; i < b.files.size(); ++i) {
        const auto& [staged, target] = b.files[i];
        if (fault.failRename || ::rename(staged.c_str(), target.c_str()) != 0) {
            const int err = fault.failRename ? EIO : errno;
            SyncFolders(renamedInto);
            return fail(i, ErrnoFailure("Cannot replace", target.string(), err));
        }
        renamedInto.insert(FolderOf(target).string());
    }
    // (The staging folders, empty now, are removed as the batch goes.)
    // The renames reach the disk with their folders.
    return SyncFolders(renamedInto, &why);
}

int WriteFilesAtomic(const std::vector<std::pair<std::string, std::string>>& files, CFailureOut error, unsigned mode) {
    SFailure why;
    // Every target is checked before anything is written.
    for (const auto& file : files) {
        if (file.first.empty()) return error.Pass(0, "No file name was given.");
        if (!MayReplace(TargetOf(file.first), why)) return error.Pass(0, why);
    }
    CAtomicFileBatch batch;
    for (const auto& file : files)
        if (!batch.Stage(file.first, file.second, &why, mode)) return error.Pass(0, why);
    return error.Pass(batch.Commit(&why), why);
}

int RemoveStaleTemporaryFiles(const std::string& path) {
    const fs::path target = TargetOf(path);
    const fs::path dir = FolderOf(target);
    const std::string head = "." + target.filename().string() + ".";
    int removed = 0;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    while (struct dirent* e = ::readdir(d))
        if (IsTemporaryOf(e->d_name, head) && RemoveIfStale((dir / e->d_name).string())) ++removed;
    ::closedir(d);
    return removed;
}

CFileUpdateLock::CFileUpdateLock(const std::string& path) {
    const fs::path target = TargetOf(path);
    m_lockPath = (FolderOf(target) / ("." + target.filename().string() + ".lock")).string();
    // The holder removes the lock file as it lets go, so that none is left
    // behind; a waiter that then gets the lock of the removed file takes the
    // lock of the file now at the path instead.
    for (;;) {
        int fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = ErrnoText("Cannot lock", target.string(), errno);
            return;
        }
        int rc;
        while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            m_error = ErrnoText("Cannot lock", target.string(), errno);
            ::close(fd);
            return;
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) != 0) {
            m_error = ErrnoText("Cannot lock", target.string(), errno);
            ::close(fd);
            return;
        }
        const bool atPath = ::lstat(m_lockPath.c_str(), &named) == 0
                                ? held.st_dev == named.st_dev && held.st_ino == named.st_ino
                                : errno != ENOENT;
        if (atPath) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
}

CFileUpdateLock::~CFileUpdateLock() {
    if (m_fd < 0) return;
    // Removed while still held: whoever opened it meanwhile sees it gone.
    ::unlink(m_lockPath.c_str());
    ::close(m_fd);  // closing releases the lock
}

void SetLinkReplacingFolders(std::function<bool(const std::string& folder)> inside) {
    std::lock_guard<std::mutex> lock(g_linkRuleMutex);
    LinkRule() = std::move(inside);
}

void SetAtomicFileFault(const SAtomicFileFault& fault) {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_fault = fault;
}

void ClearAtomicFileFault() { SetAtomicFileFault(SAtomicFileFault()); }
