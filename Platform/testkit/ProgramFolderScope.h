#pragma once
// Takes `folder` as the program's own folder while the scope lives (the
// build tree's bin, or an installed tree a test made), then the running
// program's own again, however the test ends.

#include <string>

#include "Platform/ProgramFolder.h"

class CProgramFolderScope {
public:
    explicit CProgramFolderScope(const std::string& folder) { SetProgramFolder(folder); }
    ~CProgramFolderScope() { SetProgramFolder(""); }
    CProgramFolderScope(const CProgramFolderScope&) = delete;
    CProgramFolderScope& operator=(const CProgramFolderScope&) = delete;
};
