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
// exclude each other as two programs do. The lock file is this program's
// own: anything else found at its path (a link, a named pipe, a folder, a
// file with a second name) is left as it is and the match is not taken.
// The holder lets go by removing the file and then closing it.

#include <ctime>
#include <string>

struct SKorvexMatchHolder {
    std::string host;
    long pid = 0;
    std::time_t since = 0;  // 0 when the file does not say
};

class CKorvexMatchLock {
public:
    // kCannotLock: the folder's file system does not lock at all, so
    // nothing tells whether another program has the match; kFree (from
    // Probe only): nobody holds it.
    enum EResult { kHeld, kTakenByOther, kFailed, kCannotLock, kFree };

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
    // kCannotLock: the lock file's file system cannot lock (the reason in
    // *why); nothing is held. Any lock this object held before is let go
    // first.
    EResult Take(const std::string& matchFile, SKorvexMatchHolder* holder, std::string* why);
    // Whether another holder has the match, without taking it or making any
    // file: kFree, kTakenByOther (with *holder), kFailed (something that is
    // no lock file is at its path, said in *why) or kCannotLock. A holder in
    // this same program counts as another.
    static EResult Probe(const std::string& matchFile, SKorvexMatchHolder* holder, std::string* why);
    // Removes the lock file and lets go of the lock.
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // "host ..., process ..., since ...": the holder as a user reads it.
    static std::string Describe(const SKorvexMatchHolder& holder);

private:
    int m_fd = -1;
    std::string m_path;
};
