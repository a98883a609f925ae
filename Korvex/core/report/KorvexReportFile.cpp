#include "Korvex/core/report/KorvexReportFile.h"

#include <filesystem>

#include "Platform/AtomicFile.h"

namespace {

// The memory of the last page written, kept for the next report: a print run
// writes hundreds of pages one after the other, and a page grown afresh each
// time is allocated, copied as it doubles and given back again and again.
// Only a page of the size a page is kept at is worth keeping: the memory of
// a larger one (a page of several, kept whole) would stay taken for the
// rest of the run. A page that goes on into its file has room for what is
// kept in memory from its start: grown by doubling, its buffer went well
// past that, and held both sizes while it was copied.
thread_local std::string t_keptPage;

}  // namespace

int CKorvexReportFile::CBatch::Place(SFailure& error, std::vector<std::string>* notPlaced) {
    return m_pages.Commit(&error, notPlaced);
}

int CKorvexReportFile::Open(const std::string& path, bool whole, CBatch* batch) {
    Discard();
    m_path = path;
    m_whole = whole;
    m_batch = batch;
    m_error = SFailure();
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (path.empty() || !std::filesystem::is_directory(folder, ec)) {
        m_error = SFailure("Cannot create the report file \"" + path + "\": its folder " +
                               (ec ? ec.message() : std::string("does not exist")) + ".",
                           ec ? FailureKindOfErrno(ec.value()) : EFailureKind::eItem);
        return 0;
    }
    if (m_page.capacity() < t_keptPage.capacity()) m_page.swap(t_keptPage);
    m_page.clear();
    if (!whole) m_page.reserve(kKeptInMemory);
    m_open = true;
    return 1;
}

void CKorvexReportFile::Write(const std::string& bytes) {
    if (!m_open || Failed()) return;
    if (m_whole || m_page.size() + bytes.size() < kKeptInMemory)
        m_page += bytes;
    else
        Spill(bytes);
}

void CKorvexReportFile::Spill(std::string_view more) {
    if (!m_spill.IsOpen() && !m_spill.Open(m_path, &m_error, 0644)) return;
    // A piece the page has no room left for (a whole table, say) goes on as
    // it is, after the page, without a copy.
    if (m_page.size() + more.size() > m_page.capacity()) {
        if (!m_page.empty() && !m_spill.Write(m_page, &m_error)) return;
        m_spilled += m_page.size();
        m_page.clear();
        if (m_spill.Write(more, &m_error)) m_spilled += more.size();
        return;
    }
    m_page.append(more);
    if (m_spill.Write(m_page, &m_error)) m_spilled += m_page.size();
    m_page.clear();
}

int CKorvexReportFile::Commit() {
    if (!m_open) {
        if (m_error.empty()) m_error = "The report file \"" + m_path + "\" was not opened.";
        return 0;
    }
    SFailure error;
    int ok = !Failed();
    if (ok && m_spill.IsOpen())
        ok = (m_page.empty() || m_spill.Write(m_page, &error)) && m_spill.Commit(&error);
    else if (ok && m_batch)
        ok = m_batch->m_pages.Stage(m_path, m_page, &error, 0644);
    else if (ok)
        ok = WriteFileAtomic(m_path, m_page, &error, 0644);
    if (!ok && m_error.empty()) m_error = error;
    Discard();
    return ok;
}

void CKorvexReportFile::Discard() {
    m_spill.Discard();
    m_spilled = 0;
    m_page.clear();
    if (m_page.capacity() == kKeptInMemory && t_keptPage.capacity() < kKeptInMemory) m_page.swap(t_keptPage);
    std::string().swap(m_page);
    m_open = false;
}

std::string CKorvexReportFile::TakePage() {
    std::string page;
    page.swap(m_page);
    m_spill.Discard();
    m_spilled = 0;
    m_open = false;
    return page;
}

int CKorvexReportFile::CommitPages(const std::vector<std::pair<std::string, std::string>>& pages, SFailure& error) {
    return WriteFilesAtomic(pages, &error, 0644);
}
