#pragma once
// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes. For tests and tools.

#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder();
    // Under `base` instead of the system's temporary folder.
    explicit TempFolder(const std::filesystem::path& base);
    // In memory (/dev/shm) where the system has it, else as TempFolder():
    // for tests that save hundreds of times and care about the order of
    // events rather than the disk.
    static std::filesystem::path MemoryBase();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
