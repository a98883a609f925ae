/*
 * Creates a uniquely named folder with mkdtemp under a base folder and removes it with all its
 * contents in the destructor, ignoring errors there.
 */
#include "Platform/TempFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path& base) {
    // mkdtemp replaces the six X's in place, so tmpl holds the created path afterwards.
    std::string tmpl = (base / "plix-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
    m_path = tmpl;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path TempFolder::MemoryBase() {
    std::error_code ec;
    // /dev/shm is chosen only when it is a directory this process can write to.
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}
