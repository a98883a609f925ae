#pragma once
// Replaces a file whole or not at all. The bytes go to a temporary file
// beside the target (".NAME.XXXXXX"), which is synced and renamed over the
// target; then the folder is synced. After a crash or a power cut the target
// holds its old contents or the new ones, never a part. A failed write
// removes its temporary file, leaves the target as it was and says which
// file failed and why.

#include <string>

// Writes `data` as the new contents of `path`, with permission bits `mode`
// (less the process's umask). 1 on success; 0 on failure, with `error` (when
// given) naming the file and the reason.
int WriteFileAtomic(const std::string& path, const std::string& data, std::string* error = nullptr,
                    unsigned mode = 0644);

// A fault every atomic write of the process meets until cleared: for tests
// of what a full disk or a failing device does to a save.
struct SAtomicFileFault {
    long long failAfterBytes = -1;  // at least 0: writing fails (no space) once this many bytes are written
    bool failSync = false;          // syncing the temporary file fails (I/O error)
    bool failRename = false;        // renaming it over the target fails (I/O error)
};
void SetAtomicFileFault(const SAtomicFileFault& fault);
void ClearAtomicFileFault();
