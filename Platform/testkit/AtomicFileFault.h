#pragma once
// Makes every atomic file write of the process fail as given while the scope
// lives: a full disk after some bytes, a failing sync, a failing rename.

#include "Platform/AtomicFile.h"

class CAtomicFileFaultScope {
public:
    explicit CAtomicFileFaultScope(const SAtomicFileFault& fault) { SetAtomicFileFault(fault); }
    ~CAtomicFileFaultScope() { ClearAtomicFileFault(); }
    CAtomicFileFaultScope(const CAtomicFileFaultScope&) = delete;
    CAtomicFileFaultScope& operator=(const CAtomicFileFaultScope&) = delete;
};
