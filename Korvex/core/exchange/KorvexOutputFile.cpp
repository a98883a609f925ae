/*
 * Collects an export's text in memory and writes it in one go when Close is called, or reads a
 * whole file into memory and then hands it out piece by piece. OpenForWrite and OpenForRead both
 * begin with Abandon, so whatever an earlier use left behind is dropped. Writing and reading share
 * the same m_data buffer, and m_pos is the read position within it. Close swaps the buffer out
 * before writing it, so it is empty afterwards whether the write worked or not.
 */
#include "Korvex/core/exchange/KorvexOutputFile.h"

#include <filesystem>
#include <fstream>

#include "Platform/AtomicFile.h"

namespace fs = std::filesystem;

int CKorvexOutputFile::OpenForWrite(const std::string& path, std::string* error) {
    Abandon();
    std::error_code ec;
    // The error_code form of is_directory keeps a path that cannot be checked from throwing. Such
    // a path counts as not a folder, and any failure surfaces when Close writes the file.
    if (path.empty() || fs::is_directory(path, ec)) {
        if (error) *error = "\"" + path + "\" is not a file name";
        return 0;
    }
    m_path = path;
    m_writing = true;
    return 1;
}

int CKorvexOutputFile::Close(std::string* error) {
    // A file that was never opened, or was already closed, counts as a success, so calling Close
    // twice writes only once.
    if (!m_writing) return 1;
    m_writing = false;
    std::string data;
    data.swap(m_data);
    return WriteFileAtomic(m_path, data, error);
}

void CKorvexOutputFile::Abandon() {
    m_writing = false;
    m_data.clear();
    m_pos = 0;
}

int CKorvexOutputFile::OpenForRead(const std::string& path, size_t maxBytes, std::string* error) {
    Abandon();
    m_path = path;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        if (error) *error = ec.message();
        return 0;
    }
    if (size > maxBytes) {
        // The limit is reported in whole MiB, rounded down: a maxBytes of 5242880 reads "larger
        // than 5 MiB".
        if (error) *error = "it is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MiB";
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    m_data.resize(static_cast<size_t>(size));
    // A short read fails the whole open and leaves the buffer empty, so a half-read file is never
    // parsed.
    if (!in || !in.read(m_data.data(), static_cast<std::streamsize>(m_data.size()))) {
        m_data.clear();
        if (error) *error = "it could not be read";
        return 0;
    }
    return 1;
}

// Reads from m_pos onward. The stop character is kept unless skip lists it, and the loop ends just
// after it. When the stop character never appears, the rest of the file is returned and the call
// still gives true; only a call made at the very end gives false.
bool CKorvexOutputFile::ReadUntilChar(std::string& text, char stop, const std::string& skip) {
    if (m_pos >= m_data.size()) return false;
    while (m_pos < m_data.size()) {
        char c = m_data[m_pos++];
        if (skip.find(c) == std::string::npos) text += c;
        if (c == stop) break;
    }
    return true;
}
