/*
 * Maps an errno to a failure kind. A full disk, a full quota, a read-only file system and a
 * refused permission are storage failures; every other number is one item's failure.
 */
#include "Platform/Failure.h"

#include <cerrno>

#include "Platform/ErrnoText.h"

EFailureKind FailureKindOfErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EROFS:
        case EACCES:
            return EFailureKind::eStorage;
        default:
            return EFailureKind::eItem;
    }
}

SFailure ErrnoFailure(const std::string& what, const std::string& path, int err) {
    return SFailure(ErrnoText(what, path, err), FailureKindOfErrno(err));
}
