#pragma once
// The volleyball instance of the core's file management (rules files, file
// permissions); the main window owns one.

#include "Korvex/core/shell/KorvexFileManager.h"

class CPlixFileManager : public CKorvexFileManager {
public:
    ~CPlixFileManager() override = default;
};
