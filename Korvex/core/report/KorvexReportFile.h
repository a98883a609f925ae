#pragma once
// The output file of one report. The page is kept until the report is done
// and then written whole (Platform/AtomicFile: a temporary file beside it,
// synced, renamed into place): a report that fails on its way (a query
// error, a full disk, an exception) leaves no file, and an older file of the
// same name stays as it was. The first failure is kept with its reason.
// User-interface thread.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class CKorvexReportFile {
public:
    // Starts the page that will become the file at path. 1 on success; 0
    // with the reason (the report folder is not there).
    int Open(const std::string& path);
    bool IsOpen() const { return m_open; }
    // Appends to the page.
    void Write(const std::string& bytes);
    // Writes the page as the report file. 1 on success; 0 with the reason.
    int Commit();
    // Drops the page; the report file is left as it was.
    void Discard();
    // Hands over the page made so far instead of writing it (a page of a
    // report of several pages); the page is then closed.
    std::string TakePage();

    // Writes several pages (path, bytes) as one: each is first written whole
    // and synced beside its file under a staging name (".NAME.pending"), and
    // only when all are there are they renamed into place. A failure while
    // staging leaves none of the new pages and every older file as it was.
    // 1 on success; 0 with the reason in error.
    static int CommitPages(const std::vector<std::pair<std::string, std::string>>& pages, std::string* error);

    bool Failed() const { return !m_error.empty(); }
    const std::string& GetError() const { return m_error; }
    const std::string& GetPath() const { return m_path; }
    size_t BytesWritten() const { return m_page.size(); }

private:
    std::string m_path;
    std::string m_page;
    bool m_open = false;
    std::string m_error;
};
