/*
 * Downloads the client-URL list into a fixed buffer, cuts out the text after "[code" and one
 * separator character up to the next "]", and keeps it only when it parses as an http or https
 * URL.
 */
#include "Common/Dll/ZorWebCast/ClientUrl.h"

int LookupClientUrl(CVnInetFile& inet, const std::string& listUrl, const std::string& code, std::string& url) {
    url.clear();
    try {
        char buffer[1000] = {};
        uint32_t length = 0;
        if (listUrl.empty() || !inet.DownloadBuffer(listUrl, buffer, sizeof buffer, length)) return 1;
        const std::string text(buffer, length);
        const size_t open = text.find("[" + code);
        if (open == std::string::npos) return 1;
        const size_t close = text.find(']', open);
        // Example: code "AB" found at 10 gives from 14, past "[", the two code characters and one
        // separator.
        const size_t from = open + 1 + code.size() + 1;  // past the separator
        if (close == std::string::npos || from > close) return 1;
        const std::string found = text.substr(from, close - from);
        CVnInetFile::CVnUrlComponents parts;
        if (parts.SetUrl(found) && (parts.Scheme() == CVnInetFile::CVnUrlComponents::kHttp ||
                                    parts.Scheme() == CVnInetFile::CVnUrlComponents::kHttps))
            url = found;
        return 1;
    } catch (...) {
        url.clear();
        return 0;
    }
}
