/*
 * Turns transfer failures and webcast log lines into plain sentences. The transfer library's exact
 * messages are matched to fixed wordings, and the host and port are added from the CVnInetFile's
 * last transfer. Send failures are worded around the URL's file name and host. Log lines lose
 * their leading "Class(Method): " prefix, and upload failures among them are worded as send
 * failures.
 */
#include "Common/Dll/ZorWebCast/WebCastStatus.h"

#include <regex>

#include "Common/Dll/ZorWebCast/VnInetFile.h"

std::string PlainTransferReason(const CVnInetFile& inet) {
    const std::string& reason = inet.LastError();
    const std::string& host = inet.LastHost();
    // For example "ftp.example.org, port 21".
    const std::string where = host + ", port " + std::to_string(inet.LastPort());
    // A port the URL names but the settings' port overrides is the likely
    // cause of a connection that fails: said with it.
    const std::string overridden = inet.LastUrlPort() != 0 && inet.LastUrlPort() != inet.LastPort()
                                       ? " (the port of the settings: the address's own port " +
                                             std::to_string(inet.LastUrlPort()) + " is not used)"
                                       : std::string();
    // Only exact library wordings match. Connection and timeout failures name the host and port,
    // while a failed lookup names only the host, since no port was reached; two spellings of the
    // lookup failure are accepted.
    if (reason == "Couldn't connect to server") return "nothing answers at " + where + overridden;
    if (reason == "Timeout was reached") return "no answer came in time from " + where + overridden;
    if (reason == "Couldn't resolve host name" || reason == "Could not resolve host")
        return "no host named " + host + " is known";
    static const struct {
        const char* reason;
        const char* plain;
    } kPlain[] = {
        {"URL using bad/illegal format or missing URL", "the address is not one the webcast can send to"},
        {"Login denied", "the server refused the user name or password"},
        {"Access denied to remote resource", "the server refused to take the file"},
        {"Failure when receiving data from the peer", "the connection broke off"},
        {"Failed sending data to the peer", "the connection broke off"},
        {"Server returned nothing (no headers, no data)", "the server closed the connection without an answer"},
        {"Upload failed (at start/before it took off)", "the server refused to take the file"},
        {"Remote file not found", "the server has no such folder"},
        {"FTP: couldn't retrieve (RETR failed) the specified file", "the server has no such file"},
        {"stopped", "the webcast was stopped"},
        {"bad URL or data", "the address is not one the webcast can send to"},
        {"bad URL or buffer", "the address is not one the webcast can send to"},
    };
    // Several library messages share one plain sentence; the first entry that matches wins.
    for (const auto& p : kPlain)
        if (reason == p.reason) return p.plain;
    // 401 and 407 are checked before the general HTTP rule; "HTTP status 503" becomes "the server
    // answered with error 503", since substr(12) drops "HTTP status ".
    if (reason == "HTTP status 401" || reason == "HTTP status 407")
        return "the server refused the user name or password";
    if (reason.rfind("HTTP status ", 0) == 0) return "the server answered with error " + reason.substr(12);
    // An unknown reason is kept in parentheses so it is not lost.
    if (reason.empty()) return "the transfer failed";
    return "the transfer failed (" + reason + ")";
}

std::string FolderAddressReason(bool autoFileNameBox) {
    return std::string("the address names a folder, not a file: type a file name after its last \"/\"") +
           (autoFileNameBox ? ", or tick Auto File Name" : "");
}

std::string PlainSendFailure(const std::string& url, const std::string& reason) {
    CVnInetFile::CVnUrlComponents parts;
    std::string file, host;
    // An address that cannot be parsed leaves file and host empty, giving "Could not send the
    // webcast: ...".
    if (parts.SetUrl(url)) {
        parts.GetFileName(file);
        host = parts.Host();
    }
    // A folder address has no file to name, so the whole URL is quoted.
    if (!url.empty() && url.back() == '/') return "Could not send to " + url + ": " + reason + ".";
    std::string what = "Could not send " + (file.empty() ? std::string("the webcast") : file);
    // A reason that names the host says where already.
    if (!host.empty() && reason.find(host) == std::string::npos) what += " to " + host;
    return what + ": " + reason + ".";
}

std::string PlainStatusOf(const std::string& logLine) {
    static const std::regex step("^[A-Za-z_]+\\([A-Za-z_]*\\): ");
    // The URL part is lazy and the reason greedy up to the final ")!", so a reason that holds
    // parentheses stays whole.
    static const std::regex upload("^(?:upload|post) to (.*?) failed \\((.*)\\)!$");
    // Only the first prefix at the start is removed; text that only looks like a prefix later in
    // the line stays.
    const std::string text = std::regex_replace(logLine, step, "", std::regex_constants::format_first_only);
    std::smatch m;
    if (std::regex_match(text, m, upload)) return PlainSendFailure(m[1].str(), m[2].str());
    // Lines that are not upload failures are shown without their prefix, otherwise unchanged.
    return text;
}
