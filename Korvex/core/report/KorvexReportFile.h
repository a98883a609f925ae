#pragma once
// The output file of one report. It is written to a temporary name in the
// report folder and only becomes the report file when it is committed (after
// the report's footer): synced, renamed over the old file, folder synced. A
// report that fails on its way (a query error, a full disk, an exception)
// is discarded and leaves no file, and an older file of the same name stays
// as it was. The first write error is kept with its reason; later writes do
// nothing. User-interface thread.

#include <cstddef>
#include <string>

class CKorvexReportFile {
public:
    CKorvexReportFile() = default;
    ~CKorvexReportFile();  // discards a file not committed
    CKorvexReportFile(const CKorvexReportFile&) = delete;
    CKorvexReportFile& operator=(const CKorvexReportFile&) = delete;

    // Starts the file that will become path. 1 on success; 0 with the reason.
    int Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends bytes; a failure is kept (Failed, GetError) and ends writing.
    void Write(const std::string& bytes);
    // Makes the written file the report file. 1 on success; 0 with the reason
    // (the file is then discarded).
    int Commit();
    // Removes what was written; the report file is left as it was.
    void Discard();

    bool Failed() const { return !m_error.empty(); }
    const std::string& GetError() const { return m_error; }
    const std::string& GetPath() const { return m_path; }
    size_t BytesWritten() const { return m_written; }

    // For tests: while an object of this class lives, report files fail like
    // a full disk once they hold the given number of bytes.
    class CFailAfter {
    public:
        explicit CFailAfter(size_t bytes);
        ~CFailAfter();
        CFailAfter(const CFailAfter&) = delete;
        CFailAfter& operator=(const CFailAfter&) = delete;
    };

private:
    void Fail(const std::string& what, int error);

    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
    size_t m_written = 0;
    std::string m_error;
};
