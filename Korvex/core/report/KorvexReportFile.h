#pragma once
// The output file of one report. The page becomes the file only when the
// report is done (Platform/AtomicFile: a temporary file beside it, synced,
// renamed into place; or staged in a CBatch, with the pages of other reports): a
// report that fails on its way (a query error, a full disk, an exception)
// leaves no file, and an older file of the same name stays as it was. A page
// is kept in memory while it is small; past that it goes on into the
// temporary file as it is written, so that a large report (a conference's
// lists over a whole season run to megabytes) never holds its page whole. The
// first failure is kept with its reason and its kind (a full disk, a folder
// that refuses to be written). User-interface thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/AtomicFile.h"
#include "Platform/Failure.h"

class CKorvexReportFile {
public:
    class CBatch;
    // Starts the page that will become the file at path. 1 on success; 0
    // with the reason (the report folder is not there). A page opened
    // `whole` stays in memory to the end, for TakePage. With a batch (a
    // print run's), the page is staged in it when committed (see CBatch).
    int Open(const std::string& path, bool whole = false, CBatch* batch = nullptr);
    bool IsOpen() const { return m_open; }
    // Appends to the page.
    void Write(const std::string& bytes);
    // Writes the page as the report file. 1 on success; 0 with the reason.
    int Commit();
    // Drops the page; the report file is left as it was.
    void Discard();
    // Hands over the page made so far instead of writing it (a page of a
    // report of several pages, opened whole); the page is then closed.
    std::string TakePage();

    // Writes several pages (path, bytes) as one (WriteFilesAtomic): each is
    // first written whole beside its file, and only when all are there and
    // synced are they renamed into place. A failure while staging leaves
    // none of the new pages and every older file as it was. 1 on success; 0
    // with the reason in error.
    static int CommitPages(const std::vector<std::pair<std::string, std::string>>& pages, SFailure& error);

    // Pages staged and not yet put in place: a page opened with a batch and
    // kept in memory to its end (nearly every page) is staged beside its
    // file when committed, and Place puts every page staged so far in place
    // together, with one sync of the disk for all of them instead of one
    // each (a print run writes thousands). A page that went on into its own
    // file, and the pages of a report of several, are put in place at once
    // as without one. What is not placed when the batch goes is dropped.
    class CBatch {
    public:
        CBatch() = default;
        CBatch(const CBatch&) = delete;
        CBatch& operator=(const CBatch&) = delete;
        // The pages staged and not yet placed.
        size_t GetCount() const { return m_pages.GetCount(); }
        // 1 when every staged page is in place; else 0 with the reason in
        // `error`, and the paths of the pages that were not put in place (their
        // files as they were) added to `notPlaced`.
        int Place(SFailure& error, std::vector<std::string>* notPlaced);

    private:
        friend class CKorvexReportFile;
        CAtomicFileBatch m_pages;
    };

    bool Failed() const { return !m_error.empty(); }
    const std::string& GetError() const { return m_error.text; }
    const SFailure& GetFailure() const { return m_error; }
    const std::string& GetPath() const { return m_path; }
    size_t BytesWritten() const { return m_spilled + m_page.size(); }

    // How much of a page is kept in memory before it goes on into its file.
    static constexpr size_t kKeptInMemory = 256 * 1024;

private:
    // Moves the page so far (and `more`) into the temporary file.
    void Spill(std::string_view more);

    std::string m_path;
    std::string m_page;
    CAtomicFileWriter m_spill;  // the temporary file, once the page outgrew memory
    size_t m_spilled = 0;       // bytes already in it
    bool m_whole = false;
    bool m_open = false;
    CBatch* m_batch = nullptr;  // where the page is staged, if anywhere
    SFailure m_error;
};
