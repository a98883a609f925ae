#include "Korvex/core/report/KorvexReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Bytes after which report files fail (tests); none when unset.
long long g_failAfter = -1;

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

CKorvexReportFile::CFailAfter::CFailAfter(size_t bytes) { g_failAfter = static_cast<long long>(bytes); }
CKorvexReportFile::CFailAfter::~CFailAfter() { g_failAfter = -1; }

CKorvexReportFile::~CKorvexReportFile() { Discard(); }

void CKorvexReportFile::Fail(const std::string& what, int error) {
    if (m_error.empty()) m_error = what + " \"" + m_path + "\": " + Reason(error);
}

int CKorvexReportFile::Open(const std::string& path) {
    Discard();
    m_path = path;
    m_error.clear();
    m_written = 0;
    const std::filesystem::path target(path);
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        Fail("Cannot create the report file", errno);
        return 0;
    }
    ::fchmod(fd, 0644);
    m_fd = fd;
    m_temp = name.data();
    return 1;
}

void CKorvexReportFile::Write(const std::string& bytes) {
    if (m_fd < 0 || Failed()) return;
    size_t done = 0;
    while (done < bytes.size()) {
        size_t want = bytes.size() - done;
        if (g_failAfter >= 0) {
            const size_t room =
                m_written >= static_cast<size_t>(g_failAfter) ? 0 : static_cast<size_t>(g_failAfter) - m_written;
            if (room == 0) {
                Fail("Cannot write the report file", ENOSPC);
                return;
            }
            want = std::min(want, room);
        }
        const ssize_t n = ::write(m_fd, bytes.data() + done, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write the report file", errno);
            return;
        }
        done += static_cast<size_t>(n);
        m_written += static_cast<size_t>(n);
    }
}

int CKorvexReportFile::Commit() {
    if (m_fd < 0) {
        if (m_error.empty()) m_error = "The report file \"" + m_path + "\" was not opened.";
        return 0;
    }
    if (!Failed() && ::fsync(m_fd) != 0) Fail("Cannot write the report file", errno);
    if (::close(m_fd) != 0 && !Failed()) Fail("Cannot write the report file", errno);
    m_fd = -1;
    if (!Failed() && ::rename(m_temp.c_str(), m_path.c_str()) != 0) Fail("Cannot replace the report file", errno);
    if (Failed()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
        return 0;
    }
    m_temp.clear();
    // The rename itself is made durable with the folder.
    const std::string folder = std::filesystem::path(m_path).parent_path().string();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 1;
}

void CKorvexReportFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}
