#include "Korvex/core/report/KorvexReportFile.h"

#include <filesystem>

#include "Platform/AtomicFile.h"

int CKorvexReportFile::Open(const std::string& path) {
    Discard();
    m_path = path;
    m_error.clear();
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (path.empty() || !std::filesystem::is_directory(folder, ec)) {
        m_error = "Cannot create the report file \"" + path + "\": its folder " +
                  (ec ? ec.message() : std::string("does not exist")) + ".";
        return 0;
    }
    m_open = true;
    return 1;
}

void CKorvexReportFile::Write(const std::string& bytes) {
    if (m_open && !Failed()) m_page += bytes;
}

int CKorvexReportFile::Commit() {
    if (!m_open) {
        if (m_error.empty()) m_error = "The report file \"" + m_path + "\" was not opened.";
        return 0;
    }
    std::string error;
    const int ok = !Failed() && WriteFileAtomic(m_path, m_page, &error, 0644);
    if (!ok && m_error.empty()) m_error = error;
    Discard();
    return ok;
}

void CKorvexReportFile::Discard() {
    m_page.clear();
    m_page.shrink_to_fit();
    m_open = false;
}
