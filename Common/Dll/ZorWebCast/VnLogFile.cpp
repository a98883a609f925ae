#include "Common/Dll/ZorWebCast/VnLogFile.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Platform/Format.h"

namespace {

long long NowMs() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

}  // namespace

CVnLogFile& CVnLogFile::Instance() {
    static CVnLogFile* const s_log = new CVnLogFile;
    return *s_log;
}

int CVnLogFile::Open(const std::string& name, int fileOptions, int lineOptions, int level, int, long) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_open) return kAlreadyOpen;
    m_lines = 0;
    m_openedMs = NowMs();
    m_fileOptions = fileOptions;
    m_lineOptions = lineOptions;
    m_level = level;
    m_file = std::fopen(name.c_str(), (fileOptions & kAppend) ? "a" : "w");
    if (!m_file) {
        m_path.clear();
        return kCannotOpen;
    }
    std::fseek(m_file, 0, SEEK_END);
    m_path = name;
    m_open = true;
    return kOpened;
}

void CVnLogFile::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_open = false;
}

bool CVnLogFile::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open;
}

std::string CVnLogFile::Path() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_path;
}

long CVnLogFile::LineCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
}

void CVnLogFile::AddSecret(const std::string& secret) {
    if (secret.empty()) return;
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& s : m_secrets)
        if (s == secret) return;
    m_secrets.push_back(secret);
}

std::string CVnLogFile::Redact(std::string text) const {
    // user:password@ in a URL ("scheme://user:password@host") goes whole.
    for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
        const size_t start = at + 3;
        const size_t end = text.find_first_of(" \t/\"'<>", start);
        const size_t sign = text.find('@', start);
        if (sign != std::string::npos && (end == std::string::npos || sign < end)) text.erase(start, sign + 1 - start);
    }
    for (const auto& secret : m_secrets)
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
            text.replace(at, secret.size(), "***");
    return text;
}

int CVnLogFile::WriteLine(const std::string& text, int level) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_level <= 0) return 0;
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        std::fprintf(stderr, "Problem getting file status: %s\n", std::strerror(errno));
        return 6;
    }
    if (!m_open || level > m_level) return 0;
    ++m_lines;
    std::string line;
    if (m_lineOptions & kLineNumber) line += Format("%4ld - ", m_lines);
    const long long now = NowMs();
    if (m_lineOptions & kDateTime) {
        time_t secs = static_cast<time_t>(now / 1000);
        // The month as the C runtime's ctime text writes it, whatever the
        // user's language.
        static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        tm local{};
        localtime_r(&secs, &local);
        const std::string stamp = Format("%s %2d %02d:%02d:%02d", kMonths[local.tm_mon % 12], local.tm_mday,
                                         local.tm_hour, local.tm_min, local.tm_sec);
        line += Format("%.15s.%03hu - ", stamp.c_str(), static_cast<unsigned short>(now % 1000));
    }
    if (m_lineOptions & kElapsed) line += Format("(%011.3lf) - ", static_cast<double>(now - m_openedMs) * 0.001);
    if (m_lineOptions & kLevel) line += Format("<%ld> - ", static_cast<long>(level));
    if (m_lineOptions & kIndent) line += std::string(static_cast<size_t>(level > 0 ? level * 3 : 0), ' ');
    if (!line.empty()) line += "~  ";
    line += Redact(text);
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
    return 0;
}
