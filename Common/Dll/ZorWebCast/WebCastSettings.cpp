/*
 * Reads the webcast section of the INI file into SWebCastSettings. A key that is missing keeps its
 * default quietly, and a value that is rejected keeps its default and adds one line to `problems`.
 * The service URLs are built from the hosts, and each is empty when its host is. ChooseLogFolder
 * picks the log's folder and creates it.
 */
#include "Common/Dll/ZorWebCast/WebCastSettings.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "Platform/Ascii.h"
#include "Platform/ConfigFolder.h"
#include "Platform/Format.h"
#include "Platform/KorvexIniFile.h"

namespace fs = std::filesystem;

namespace {

const char kSection[] = "WebCast";

}  // namespace

bool IsWebCastHostName(const std::string& host) {
    // 253 characters is the longest a DNS name can be; ':' and the brackets allow a port and a
    // bracketed IPv6 address.
    if (host.empty() || host.size() > 253) return false;
    for (char c : host)
        if (!(IsAsciiAlnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) return false;
    return true;
}

std::string SWebCastSettings::DefaultCstvUrl() const {
    // An empty result is how callers learn that no host is set for that service.
    return cstvHost.empty() ? std::string() : "ftp://" + cstvHost + "/<CSTVSG>/<CSTVTM>/<CSTVGAME>.xml";
}

std::string SWebCastSettings::DefaultSyncUrl() const {
    return syncHost.empty() ? std::string() : "http://" + syncHost + "/KorvexSync/KorvexSync.dll?WebCast3";
}

std::string SWebCastSettings::ResultsUrl() const {
    return resultsHost.empty() ? std::string() : "http://" + resultsHost + "/fenwire/fenwire.asmx/Update";
}

std::string SWebCastSettings::ClientUrlFile() const {
    return configHost.empty() ? std::string() : "http://" + configHost + "/config/clienturl.txt";
}

std::string GetWebCastIniPath() { return (fs::path(GetPlixConfigFolder()) / "WebCast.ini").string(); }

SWebCastSettings LoadWebCastSettings(std::vector<std::string>& problems, const std::string& path) {
    SWebCastSettings s;
    CKorvexIniFile ini(path.empty() ? GetWebCastIniPath() : path);
    // An unreadable file gives all the defaults with a single problem line.
    if (!ini.Load()) {
        problems.push_back("CKorvexWebCsat(LoadSettings): cannot read " + ini.GetPath() + ", defaults used!");
        return s;
    }
    s.logFolder = ini.GetString(kSection, "LogFolder", "");
    const auto number = [&](const char* key, long& value, long lowest, long highest) {
        std::string text;
        // A key that is missing or empty keeps its default and adds no problem line.
        if (!ini.GetValue(kSection, key, text) || text.empty()) return;
        long long v = 0;
        // Text that is not a whole number or falls outside [lowest, highest] is rejected: "0" for
        // ConnectTimeout keeps 10 and logs the bad text. Every range fits in a long.
        if (ParseWholeInteger(text, v) && v >= lowest && v <= highest)
            value = v;
        else
            problems.push_back(std::string("CKorvexWebCsat(LoadSettings): bad ") + key + " " + text +
                               ", default used!");
    };
    number("ConnectTimeout", s.connectTimeoutS, 1, 3600);
    number("TotalTimeout", s.totalTimeoutS, 1, 86400);
    number("LowSpeedTime", s.lowSpeedTimeS, 1, 3600);
    number("LowSpeedLimit", s.lowSpeedLimit, 0, 1 << 30);
    const auto host = [&](const char* key, std::string& value) {
        std::string text = ini.GetString(kSection, key, "");
        // An empty value is taken as given, and a rejected one leaves the host empty rather than
        // keeping some earlier value.
        if (text.empty() || IsWebCastHostName(text))
            value = text;
        else
            problems.push_back(std::string("CKorvexWebCsat(LoadSettings): bad ") + key + ", none used!");
    };
    host("CstvHost", s.cstvHost);
    host("SyncHost", s.syncHost);
    host("ResultsHost", s.resultsHost);
    host("ConfigHost", s.configHost);
    // The account keys are not checked: any text replaces the built-in value, and a missing key
    // keeps it.
    s.defaultSyncUser = ini.GetString(kSection, "DefaultSyncUser", s.defaultSyncUser);
    s.defaultSyncPassword = ini.GetString(kSection, "DefaultSyncPassword", s.defaultSyncPassword);
    return s;
}

std::string ChooseLogFolder(const SWebCastSettings& settings) {
    std::error_code ec;
    if (!settings.logFolder.empty()) {
        // Errors from creating the folder go into ec and are not looked at; the setting is
        // returned either way.
        fs::create_directories(settings.logFolder, ec);
        return settings.logFolder;
    }
    // The user's data folder, as the program finds it: the log is the
    // user's to read, and the program's own folder is not theirs to write.
    fs::path data;
    // An environment variable that is set but empty counts as unset, so the search moves on to the
    // next choice.
    if (const char* p = std::getenv("PLIX_DATA_DIR"); p && *p)
        data = p;
    else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        data = fs::path(x) / "plix";
    else
        data = fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") / ".local" / "share" / "plix";
    fs::create_directories(data, ec);
    return data.string();
}
