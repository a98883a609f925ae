#pragma once
// "WebCast.ini" in the user's settings folder, section "WebCast": where the
// log goes, the transfer timeouts, and the hosts of the maker's services
// (empty by default: an output without its host logs one line and sends
// nothing). A file that cannot be read, or a value out of range, gives the
// default and one line in `problems`.

#include <string>
#include <vector>

struct SWebCastSettings {
    std::string logFolder;      // "LogFolder"
    long connectTimeoutS = 10;  // "ConnectTimeout"
    long totalTimeoutS = 60;    // "TotalTimeout"
    long lowSpeedTimeS = 30;    // "LowSpeedTime": abort below LowSpeedLimit bytes/s for this long
    long lowSpeedLimit = 1;     // "LowSpeedLimit"
    std::string cstvHost;       // "CstvHost"
    std::string syncHost;       // "SyncHost"
    std::string resultsHost;    // "ResultsHost": the sports-results service
    std::string configHost;     // "ConfigHost": the one host asked for the sync client URL
    // The account the sync settings page shows ("DefaultSyncUser",
    // "DefaultSyncPassword"); the sync post itself sends none.
    std::string defaultSyncUser = "vantorix";
    std::string defaultSyncPassword = "mup407";

    // ftp://HOST/<CSTVSG>/<CSTVTM>/<CSTVGAME>.xml, or empty without a host.
    std::string DefaultCstvUrl() const;
    // http://HOST/KorvexSync/KorvexSync.dll?WebCast3, or empty without a host.
    std::string DefaultSyncUrl() const;
    // http://HOST/fenwire/fenwire.asmx/Update, or empty without a host.
    std::string ResultsUrl() const;
    // http://HOST/config/clienturl.txt, or empty without a host.
    std::string ClientUrlFile() const;
};

// A host name as the settings take one (an optional port, no scheme, path,
// credentials or blanks).
bool IsWebCastHostName(const std::string& host);

// Reads the file at path (GetWebCastIniPath() when empty).
SWebCastSettings LoadWebCastSettings(std::vector<std::string>& problems, const std::string& path = std::string());
std::string GetWebCastIniPath();

// The folder of "WebCast.log": the setting when given, else the user's
// data folder ($PLIX_DATA_DIR, else $XDG_DATA_HOME/plix, else
// ~/.local/share/plix), created when missing.
std::string ChooseLogFolder(const SWebCastSettings& settings);
