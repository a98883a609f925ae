#pragma once
// The hold of one program on a match open for entry: an advisory lock on a
// file beside the match file ("<id>.plx.lock"), taken when the match opens
// and kept until it closes. The system lets go of it when the program ends
// in any way, so a lock left by a program that died is simply taken by the
// next one. The file names the holder (host, process id, since when) for the
// programs that find the match taken; what it says is only shown, never
// trusted.
//
// The lock is an open-file-description lock: two holders in one process
// exclude each other as two programs do.

#include <ctime>
#include <string>

struct SKorvexMatchHolder {
    std::string host;
    long pid = 0;
    std::time_t since = 0;  // 0 when the file does not say
};

class CKorvexMatchLock {
public:
    enum EResult { kHeld, kTakenByOther, kFailed };

    CKorvexMatchLock() = default;
    ~CKorvexMatchLock() { Release(); }
    CKorvexMatchLock(const CKorvexMatchLock&) = delete;
    CKorvexMatchLock& operator=(const CKorvexMatchLock&) = delete;

    // The lock file of a match file.
    static std::string LockPathFor(const std::string& matchFile);

    // Takes the lock of the match file (its folder is made when missing).
    // kHeld: this object holds it and the file names this program.
    // kTakenByOther: another program holds it; *holder says who, as far as
    // its file tells. kFailed: the lock cannot be taken (the reason in *why).
    // Any lock this object held before is let go first.
    EResult Take(const std::string& matchFile, SKorvexMatchHolder* holder, std::string* why);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // "host ..., process ..., since ...": the holder as a user reads it.
    static std::string Describe(const SKorvexMatchHolder& holder);

private:
    int m_fd = -1;
};
