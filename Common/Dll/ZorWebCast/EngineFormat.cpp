/*
 * Stateless helpers: the first usable interface hardware address in a sysfs-style folder, English
 * ordinal period names, a path's folder part, and a CSTV choice's period in milliseconds.
 */
#include "Common/Dll/ZorWebCast/EngineFormat.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Platform/Format.h"
#include "Platform/Ascii.h"

std::string GetMacAddressText(const std::string& sysClassNet) {
    std::vector<std::string> names;
    // The error_code form leaves the list empty when the folder is missing, so twelve zeros come
    // back instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sysClassNet, ec))
        names.push_back(entry.path().filename().string());
    // Sorted so the pick does not depend on directory order.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name == "lo") continue;
        std::ifstream in(sysClassNet + "/" + name + "/address");
        std::string text;
        if (!std::getline(in, text)) continue;
        std::string hex;
        // Keeps only hex digits, so "aa:bb:cc:dd:ee:ff" becomes "AABBCCDDEEFF".
        for (char c : text)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                hex += AsciiUpper(c);
        if (hex.size() < 12) continue;
        hex.resize(12);
        if (hex == "000000000000") continue;
        return hex;
    }
    return "000000000000";
}

std::string FormatPeriodName(int period, bool overtimeNames) {
    if (overtimeNames && period > 4) return Format("OT%d", period - 4);
    if (period == 0) return " ";
    const int last = period % 10;
    // Example: 21 has last digit 1 and is not 11, so "21st"; 11 falls through to "11th".
    if (period == 1 || (period != 11 && last == 1)) return Format("%dst", period);
    if (period == 2 || (period != 12 && last == 2)) return Format("%dnd", period);
    if (period == 3 || (period != 13 && last == 3)) return Format("%drd", period);
    return Format("%dth", period);
}

std::string GetDirectoryPart(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

long GetCstvRefreshInterval(long choice) {
    // Choices 1 and 5, and any out of range, give 60000.
    switch (choice) {
        case 0:
            return 30000;
        case 2:
            return 10000;
        case 3:
            return 20000;
        case 4:
            return 30000;
        default:
            return 60000;
    }
}
