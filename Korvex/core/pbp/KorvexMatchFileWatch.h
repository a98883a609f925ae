#pragma once
// Tells, without reading it, that the match file this program wrote last is
// still the file it wrote, byte for byte, so that the check before each save
// need not read a long match back. Whenever it cannot tell for sure it says
// no, and the caller compares the file's bytes as before: it only ever spares
// that comparison, it never gives another answer.
//
// Why it holds: every save writes a new file (a new inode) and renames it
// over the match file. The file is watched (inotify) from before that
// rename, while only this program has it, and a read-only descriptor to it
// is kept, so that its inode number cannot pass to another file. Any open of
// it by anyone else afterwards, any write, truncation, change of its
// attributes or link count, any rename or removal queues an event; our own
// rename and the close of the descriptor that wrote it are the only events
// taken as expected, right after the save. At the check the path must still
// name the same inode, with the size, modification and change times and
// link count it had after the save, and no event may be queued. A writer
// through a shared mapping must open the file first, which is an event.
//
// What it does not see, hence where it says no: a file system on which
// another machine may write (NFS, SMB, FUSE, 9p, anything not known to be
// local) is never trusted; no inotify instance left (128 a user by
// default) means no watch. A program that opened the temporary file of the
// save, under its random name, in the moment between its making and the
// watch, and writes to it later through that descriptor or a shared mapping
// of it, is seen by the file's times only (a write through a mapping may
// not move them at all).
// User-interface thread only (one per document).

#include <sys/stat.h>

#include <cstdint>
#include <string>

class CKorvexMatchFileWatch {
public:
    CKorvexMatchFileWatch() = default;
    ~CKorvexMatchFileWatch();
    CKorvexMatchFileWatch(const CKorvexMatchFileWatch&) = delete;
    CKorvexMatchFileWatch& operator=(const CKorvexMatchFileWatch&) = delete;

    // The save's new file, written and synced, before its rename: the watch
    // moves to it (and leaves the file watched before).
    void Arm(int fd);
    // The rename over path is done: our own events are taken off the queue.
    // Anything else there, or path naming another file, ends the watch.
    void Settle(const std::string& path);
    // Nothing is followed any more (a failed save, a file forgotten).
    void Drop();
    // Whether the file at path is known, without reading it, to be the one
    // settled last. Once it says no it says no until the next save.
    bool Unchanged(const std::string& path);

    // Whether a file system of this type (statfs's f_type) sees every writer
    // of its files on this machine alone, so that inotify hears of them all.
    static bool SeesEveryWriter(int64_t fileSystemType);

private:
    // Takes every queued event off; true when each was one of `expected`
    // on the file watched now.
    bool Drain(uint32_t expected);

    int m_inotify = -1;
    int m_watch = -1;
    // The watch ended last: what is still queued of it is of another file.
    int m_ended = -1;
    // The file watched, kept open.
    int m_fd = -1;
    bool m_settled = false;
    // The file as the save left it (after Arm: only which file it is).
    struct stat m_st {};
    // The type of the file system last asked, and its device.
    bool m_typeKnown = false;
    dev_t m_typeDevice = 0;
    int64_t m_type = 0;
};

// For tests of the fallback: the watch behaves as on a file system of this
// type (0: the real one), or as when no inotify instance is left. Tests set
// it through CMatchFileWatchFaultScope (Korvex/core/testkit/MatchFileWatchFault.h).
struct SMatchFileWatchFault {
    int64_t fileSystemType = 0;
    bool noInotify = false;
};
void SetMatchFileWatchFault(const SMatchFileWatchFault& fault);
// How many checks the watch has answered without reading the file.
uint64_t CountMatchFileWatchAnswers();
