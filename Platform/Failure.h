#pragma once
// A failure as it is told: the text the user reads, and its kind, which
// says what the failure means for the work after it. The kind is decided
// where the cause is known (the system's error number), so that long work
// can tell a full disk from one bad item without reading the text, which
// is in the user's language.

#include <cstddef>
#include <string>
#include <utility>

enum class EFailureKind {
    eItem,     // this item failed; the next may well succeed
    eStorage,  // the disk is full or refuses to be written: every later write fails as well
};

// The kind of a failure the system gave as an error number: a full disk or
// quota, a read-only file system and a refused permission are eStorage.
EFailureKind FailureKindOfErrno(int err);

struct SFailure {
    SFailure() = default;
    // A failure of one item (most texts are).
    SFailure(std::string failureText, EFailureKind failureKind = EFailureKind::eItem)
        : text(std::move(failureText)), kind(failureKind) {}
    SFailure(const char* failureText) : text(failureText) {}

    bool empty() const { return text.empty(); }

    std::string text;
    EFailureKind kind = EFailureKind::eItem;
};

// "<what> <path>: <the system's reason for err>", of err's kind.
SFailure ErrnoFailure(const std::string& what, const std::string& path, int err);

// Where a call that can fail puts why: nowhere (nullptr), into a text
// (&text), or into a failure that keeps its kind (&failure).
class CFailureOut {
public:
    CFailureOut(std::nullptr_t = nullptr) {}
    CFailureOut(std::string* text) : m_text(text) {}
    CFailureOut(SFailure* failure) : m_failure(failure) {}

    void Set(const SFailure& failure) const {
        if (m_text) *m_text = failure.text;
        if (m_failure) *m_failure = failure;
    }
    // Set, then `ok`: the last line of a call that worked on a failure of its own.
    int Pass(int ok, const SFailure& failure) const {
        Set(failure);
        return ok;
    }

private:
    std::string* m_text = nullptr;
    SFailure* m_failure = nullptr;
};
