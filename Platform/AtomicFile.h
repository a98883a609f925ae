#pragma once
// Replaces a file whole or not at all. The bytes go to a temporary file
// beside the target (".NAME.XXXXXX"), which is synced and renamed over the
// target; then the folder is synced. After a crash or a power cut the target
// holds its old contents or the new ones, never a part. A failed write
// removes its temporary file, leaves the target as it was and says which
// file failed and why. (Only a failure to sync the folder comes after the
// rename: it is reported, and the target then holds the new contents.)
//
// A temporary file left behind by a save that crashed is removed the next
// time the same target is written. A save in progress holds a lock on its
// temporary file, so a writer in another process never removes it. The
// folder is read for such leftovers on the first write into it of each run
// of the process, and again only after something else changed it (its
// time of last change is not the one this process's last write left). A
// leftover of another program's save that crashed while one of this
// process's writes ran in that folder (or within the same tick of the file
// system's clock) waits for the folder's next change by another program, or
// for the next run.
//
// A link is written through: the file it names is replaced and the link
// stays; but in the folders SetLinkReplacingFolders names, the link itself
// is replaced by the new file and what it named stays as it was. A target
// that is not a regular file, or that has no write permission, is left
// alone and the write fails. The folder must exist.
//
// Any thread. Two writers of one target each land whole; the last one wins.
// Where a write depends on what the file held (read, change, write back),
// hold a CFileUpdateLock across all three.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Failure.h"

// Writes `data` as the new contents of `path`, with permission bits `mode`
// (less the process's umask). 1 on success; 0 on failure, with `error` (when
// given) naming the file and the reason. The reason's kind (a full disk, a
// refused write) comes with it for a caller that passes a failure.
// `beforeRename` (when given) is shown the temporary file (its descriptor,
// open for writing; it must not be closed) once it is written and synced,
// right before it is renamed over the target: whatever must follow the new
// file from its first moment at the target's name starts there. It is not
// called when the write fails before that point.
int WriteFileAtomic(const std::string& path, std::string_view data, CFailureOut error = nullptr, unsigned mode = 0644,
                    const std::function<void(int fd)>& beforeRename = {});
// The same with the contents written to a stream by `write`, for files too
// large to build in memory first. `write` returns false to abandon the write
// (the target stays as it was); a failure of the stream itself is found and
// reported here, so `write` need not check every insertion.
int WriteFileAtomic(const std::string& path, const std::function<bool(std::ostream&)>& write,
                    CFailureOut error = nullptr, unsigned mode = 0644);

class CAtomicWrite;

// The same for a file written piece by piece, whose whole need never be in
// memory: Open makes the temporary file (with the checks of WriteFileAtomic),
// each Write goes straight to it, and Commit syncs it and renames it over the
// target. Until Commit the target stays as it was; Discard, a failed write or
// destruction before Commit removes the temporary file. Each returns 1 on
// success, or 0 with the file and the reason in `error` (when given); after
// a failed write only Discard (or destruction) is left to do.
class CAtomicFileWriter {
public:
    CAtomicFileWriter();
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    int Open(const std::string& path, CFailureOut error = nullptr, unsigned mode = 0644);
    bool IsOpen() const { return m_write != nullptr; }
    int Write(std::string_view data, CFailureOut error = nullptr);
    int Commit(CFailureOut error = nullptr);
    void Discard();

private:
    std::unique_ptr<CAtomicWrite> m_write;
};

// Writes several files as one export, with one sync for all of them: every
// file is first written whole into a staging folder beside its target
// (".export.XXXXXX", a folder of this write alone), then the file system is
// synced once, then each is renamed over its target and each target folder is
// synced. After a crash every target holds its old contents or its new ones,
// never a part of either (a staging folder may be left behind; it is never
// read, and the next write of this kind into that folder removes it). A
// failure while writing or syncing leaves every target as it was; a failed
// rename leaves the files renamed before it new. Targets that are not regular
// files or are read-only are refused before anything is written; links are
// written through. 1 on success; 0 with the file and the reason in `error`
// (when given). The folders must exist.
int WriteFilesAtomic(const std::vector<std::pair<std::string, std::string>>& files, CFailureOut error = nullptr,
                     unsigned mode = 0644);

struct SAtomicBatch;

// The same for files that come one by one, too many to hold at once (the
// hundreds of pages of a print run): Stage writes each whole into the
// staging folder beside its target as it comes, with nothing synced, and
// Commit syncs the file system once for all of them, renames each over its
// target in the order staged and syncs each target folder. Until Commit no
// target changes; after a crash every target holds its old contents or its
// new ones. A batch committed is empty again and may stage more. Stage
// refuses a target that is not a regular file or is read-only (links are
// written through), and a file it could not write is not part of the batch.
// Discard, or destruction, drops what is staged. Each returns 1 on success,
// or 0 with the file and the reason in `error` (when given). A failed sync
// replaces nothing; a failed rename leaves the files renamed before it new.
// Either way Commit adds to `notReplaced` (when given) the targets that
// kept their old contents, and the batch is empty after it.
class CAtomicFileBatch {
public:
    CAtomicFileBatch();
    ~CAtomicFileBatch();
    CAtomicFileBatch(const CAtomicFileBatch&) = delete;
    CAtomicFileBatch& operator=(const CAtomicFileBatch&) = delete;

    int Stage(const std::string& path, std::string_view data, CFailureOut error = nullptr, unsigned mode = 0644);
    // How many files are staged.
    size_t GetCount() const;
    int Commit(CFailureOut error = nullptr, std::vector<std::string>* notReplaced = nullptr);
    void Discard();

private:
    int DoStage(const std::string& path, std::string_view data, SFailure& why, unsigned mode);
    int DoCommit(SFailure& why, std::vector<std::string>* notReplaced);

    std::unique_ptr<SAtomicBatch> m_batch;
};

// Removes the temporary files that crashed saves of `path` left in its
// folder (never one a live save holds), reading the whole folder; returns
// how many. Every write does the same, with the folder read only as above.
int RemoveStaleTemporaryFiles(const std::string& path);

// Holds the update lock of a file from construction to destruction: an flock
// on the companion file ".NAME.lock" in the same folder (the file itself is
// replaced by every write, so it cannot carry the lock), removed again when
// the lock is let go. Waits until the lock is free. Holders in other
// processes and in other threads exclude each other. The folder must exist.
class CFileUpdateLock {
public:
    explicit CFileUpdateLock(const std::string& path);
    ~CFileUpdateLock();
    CFileUpdateLock(const CFileUpdateLock&) = delete;
    CFileUpdateLock& operator=(const CFileUpdateLock&) = delete;

    bool IsHeld() const { return m_fd >= 0; }
    // Why the lock could not be taken (the file and the reason).
    const std::string& GetError() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_lockPath;
    std::string m_error;
};

// Which folders' files replace a link at their path instead of writing
// through it: `inside` is asked with the folder of each target (absolute,
// without "." or ".."); an empty one (the default) names none. Files the
// program keeps for itself live there; a file a user writes to a path of
// their choosing follows the link as they may mean it to.
void SetLinkReplacingFolders(std::function<bool(const std::string& folder)> inside);

// A fault every atomic write of the process meets until cleared: for tests
// of what a full disk or a failing device does to a save, which set it
// through CAtomicFileFaultScope (Platform/testkit/AtomicFileFault.h).
struct SAtomicFileFault {
    long long failAfterBytes = -1;  // at least 0: writing fails (no space) once this many bytes are written
    bool failSync = false;          // syncing the temporary file fails (I/O error)
    bool failRename = false;        // renaming it over the target fails (I/O error)
};
void SetAtomicFileFault(const SAtomicFileFault& fault);
void ClearAtomicFileFault();
