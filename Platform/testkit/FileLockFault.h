#pragma once
// Makes every file lock call of the process fail with `error` while the
// scope lives, as on a folder whose file system cannot lock (ENOLCK,
// EOPNOTSUPP, EINVAL).

#include "Platform/FileLock.h"

class CFileLockFaultScope {
public:
    explicit CFileLockFaultScope(int error) { SetFileLockFault(error); }
    ~CFileLockFaultScope() { SetFileLockFault(0); }
    CFileLockFaultScope(const CFileLockFaultScope&) = delete;
    CFileLockFaultScope& operator=(const CFileLockFaultScope&) = delete;
};
