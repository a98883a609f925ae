#include "Common/Dll/ZorWebCast/WebCastStatus.h"

#include <regex>

#include "Common/Dll/ZorWebCast/VnInetFile.h"

std::string PlainTransferReason(const std::string& reason) {
    static const struct {
        const char* reason;
        const char* plain;
    } kPlain[] = {
        {"URL using bad/illegal format or missing URL", "the address names no file to send to"},
        {"Couldn't resolve host name", "no host of that name is known"},
        {"Could not resolve host", "no host of that name is known"},
        {"Couldn't connect to server", "the server refused the connection"},
        {"Timeout was reached", "the server did not answer in time"},
        {"Login denied", "the server refused the user name or password"},
        {"Access denied to remote resource", "the server refused to take the file"},
        {"Failure when receiving data from the peer", "the connection broke off"},
        {"Failed sending data to the peer", "the connection broke off"},
        {"Server returned nothing (no headers, no data)", "the server closed the connection without an answer"},
        {"Upload failed (at start/before it took off)", "the server refused to take the file"},
        {"Remote file not found", "the server has no such folder"},
        {"FTP: couldn't retrieve (RETR failed) the specified file", "the server has no such file"},
        {"stopped", "the webcast was stopped"},
        {"bad URL or buffer", "the address is not one the webcast can send to"},
    };
    for (const auto& p : kPlain)
        if (reason == p.reason) return p.plain;
    if (reason == "HTTP status 401" || reason == "HTTP status 407")
        return "the server refused the user name or password";
    if (reason.rfind("HTTP status ", 0) == 0) return "the server answered with error " + reason.substr(12);
    if (reason.empty()) return "the transfer failed";
    return "the transfer failed (" + reason + ")";
}

std::string PlainSendFailure(const std::string& url, const std::string& reason) {
    CVnInetFile::CVnUrlComponents parts;
    std::string file, host;
    if (parts.SetUrl(url)) {
        parts.GetFileName(file);
        host = parts.Host();
    }
    if (!url.empty() && url.back() == '/')
        return "Could not send to " + url + ": the address names a folder; name a file in it, or tick Auto File Name.";
    std::string what = "Could not send " + (file.empty() ? std::string("the webcast") : file);
    if (!host.empty()) what += " to " + host;
    return what + ": " + PlainTransferReason(reason) + ".";
}

std::string PlainStatusOf(const std::string& logLine) {
    static const std::regex step("^[A-Za-z_]+\\([A-Za-z_]*\\): ");
    static const std::regex upload("^(?:upload|post) to (.*) failed \\((.*)\\)!$");
    const std::string text = std::regex_replace(logLine, step, "", std::regex_constants::format_first_only);
    std::smatch m;
    if (std::regex_match(text, m, upload)) return PlainSendFailure(m[1].str(), m[2].str());
    return text;
}
