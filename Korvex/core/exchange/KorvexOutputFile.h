#pragma once
// The file of an export or of a game file being read.
//
// Writing: the text is gathered in memory and lands on Close, through the
// atomic writer: a temporary file beside the target, synced and renamed
// over it, so a failed export leaves the file that was there untouched and
// never a part of a file. A file opened for writing and not closed writes
// nothing.
//
// Reading: the whole file is read when opened (at most the size given),
// and read on from the start.

#include <cstddef>
#include <string>

class CKorvexOutputFile {
public:
    // Starts a file to be written at path. 1; 0 with the reason when the
    // path is empty or names a folder.
    int OpenForWrite(const std::string& path, std::string* error = nullptr);
    // Appends text (or bytes) to the file being written.
    void WriteString(const std::string& text) { m_data += text; }
    void Write(const char* data, size_t size) { m_data.append(data, size); }
    // Writes the file. 1 on success; 0 with the reason (naming the file)
    // when it could not be written, the old file untouched. Nothing to do
    // (1) when no file is open for writing.
    int Close(std::string* error = nullptr);
    // Drops what was gathered; no file is written.
    void Abandon();

    // Opens a file for reading, refusing one over maxBytes. 1; 0 with the
    // reason.
    int OpenForRead(const std::string& path, size_t maxBytes, std::string* error = nullptr);
    // Reads on up to and including the next stop character, leaving out the
    // characters listed in skip; false at the end of the file with nothing read.
    bool ReadUntilChar(std::string& text, char stop, const std::string& skip);
    // The whole file read, and the reading position.
    const std::string& GetContents() const { return m_data; }
    size_t GetPosition() const { return m_pos; }

    bool IsOpenForWrite() const { return m_writing; }
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    std::string m_data;
    size_t m_pos = 0;
    bool m_writing = false;
};
