#pragma once
// The open-file-description lock call (fcntl F_OFD_SETLK / F_OFD_GETLK), in
// one place so that a test can make it answer as a file system that cannot
// lock does (some network and FUSE file systems answer ENOLCK, EOPNOTSUPP or
// EINVAL). Any thread.

struct flock;

// fcntl(fd, cmd, lock); 0 on success, else -1 with errno set.
int FileLockCall(int fd, int cmd, struct flock* lock);

// Whether an error of FileLockCall means the file system does not lock at
// all (rather than that another holder has the lock).
bool IsLockingUnsupported(int error);

// Every FileLockCall of the process fails with `error` until it is set back
// to 0: for tests of a folder whose file system cannot lock, which set it
// through CFileLockFaultScope (Platform/testkit/FileLockFault.h).
void SetFileLockFault(int error);
