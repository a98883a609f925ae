#pragma once
// Names the folders whose files replace a link at their path, while the
// scope lives; then none again, however the test ends.

#include <functional>
#include <string>
#include <utility>

#include "Platform/AtomicFile.h"

class CLinkReplacingFoldersScope {
public:
    explicit CLinkReplacingFoldersScope(std::function<bool(const std::string& folder)> inside) {
        SetLinkReplacingFolders(std::move(inside));
    }
    ~CLinkReplacingFoldersScope() { SetLinkReplacingFolders(nullptr); }
    CLinkReplacingFoldersScope(const CLinkReplacingFoldersScope&) = delete;
    CLinkReplacingFoldersScope& operator=(const CLinkReplacingFoldersScope&) = delete;
};
