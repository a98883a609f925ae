#include "Platform/DamagedFile.h"

#include <filesystem>
#include <system_error>

std::string SetAsideDamagedFile(const std::string& path) {
    const std::string aside = path + ".damaged";
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    // A file left in place is not safe: the user must know that the next
    // save of the settings replaces it.
    if (ec)
        return "They could not be kept aside (" + ec.message() + "): they are still in \"" + path +
               "\", where settings saved from now on replace them";
    return "They were kept in \"" + aside + "\"";
}
