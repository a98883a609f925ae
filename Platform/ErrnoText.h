#pragma once
// Why a call on a file failed, as the user reads it:
// "<what> <path>: <the system's reason for err>".

#include <cstring>
#include <string>

#include "Platform/Format.h"

inline std::string ErrnoText(const std::string& what, const std::string& path, int err) {
    return Format("%s %s: %s", what.c_str(), path.c_str(), std::strerror(err));
}
