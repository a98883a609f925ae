#pragma once
// "WebCast.log": one text log per process that every engine writes its
// failures to, one line each, with the prefixes its options choose:
//   "%4ld - " line number, "%.15s.%03hu - " date and time with
//   milliseconds, "(%011.3lf) - " seconds since Open, "<%ld> - " level,
//   three blanks per level, then "~  ", the text and a newline.
// A line is cut at 1023 characters before its newline, which is always
// written. Secrets registered with AddSecret and the credentials of URLs
// never reach the file.

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class CVnLogFile {
public:
    enum : int { kFullPath = 0x01, kAppend = 0x20 };
    enum : int { kLineNumber = 0x10, kDateTime = 0x02, kElapsed = 0x04, kLevel = 0x08, kIndent = 0x100 };
    enum : int { kOpened = 0, kCannotOpen = 1, kAlreadyOpen = 4 };
    static constexpr size_t kMaxLine = 1023;

    CVnLogFile() = default;
    virtual ~CVnLogFile() { Close(); }
    CVnLogFile(const CVnLogFile&) = delete;
    CVnLogFile& operator=(const CVnLogFile&) = delete;

    int Open(const std::string& name, int fileOptions, int lineOptions, int level, int rotation, long sizeLimitKb);
    // 0, or 6 when the file is no longer where it was opened (the line is
    // lost and the reason goes to the standard error stream).
    int WriteLine(const std::string& text, int level);
    void Close();
    bool IsOpen() const;
    std::string Path() const;
    long LineCount() const;

    // Text that must never be written (passwords); replaced by "***".
    void AddSecret(const std::string& secret);

    // The process-wide log of the webcast server.
    static CVnLogFile& Instance();

private:
    std::string Redact(std::string text) const;

    mutable std::mutex m_lock;
    FILE* m_file = nullptr;
    std::string m_path;
    bool m_open = false;
    int m_fileOptions = 0;
    int m_lineOptions = 0;
    int m_level = 0;
    long m_lines = 0;
    long long m_openedMs = 0;
    std::vector<std::string> m_secrets;
};
