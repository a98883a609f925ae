#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Platform/Ascii.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include "Platform/Format.h"

namespace fs = std::filesystem;

namespace {

void CurlInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SCurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlPtr = std::unique_ptr<CURL, SCurlDeleter>;

struct SSlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using SlistPtr = std::unique_ptr<curl_slist, SSlistDeleter>;

std::string Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(u, part, &text, flags) == CURLUE_OK && text) out = text;
    curl_free(text);
    return out;
}

struct SUpload {
    const char* data;
    size_t left;
};

size_t ReadUpload(char* to, size_t size, size_t count, void* user) {
    auto* up = static_cast<SUpload*>(user);
    size_t n = std::min(size * count, up->left);
    std::memcpy(to, up->data, n);
    up->data += n;
    up->left -= n;
    return n;
}

struct SDownload {
    char* buffer;
    uint32_t capacity;
    uint32_t stored;
};

size_t WriteDownload(char* from, size_t size, size_t count, void* user) {
    auto* d = static_cast<SDownload*>(user);
    const size_t n = size * count;
    const size_t room = d->capacity - d->stored;
    const size_t take = std::min(n, room);
    if (d->buffer && take) std::memcpy(d->buffer + d->stored, from, take);
    d->stored += static_cast<uint32_t>(take);
    return n;  // what does not fit is read and dropped
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* stop = static_cast<const std::atomic<bool>*>(user);
    return stop && stop->load() ? 1 : 0;
}

// Runs one transfer, looking at the stop flag at least every 100 ms while
// it waits on the network (the progress callback alone comes about once a
// second when nothing moves).
CURLcode Perform(CURL* easy, const std::atomic<bool>* stop) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_OK;
    bool finished = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                result = msg->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) break;
        if (stop && stop->load()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

bool WriteAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The address as it goes to the server: a blank, a control character or a
// byte of a letter outside ASCII after the host (path, query, fragment) is
// written %XX, a letter by its UTF-8 bytes, which is how servers read a
// path; a folder typed as "Live Games" or "Maç Günü" is the one written to.
// What is written %XX already stays, and the host and account are left as
// they are.
std::string WireUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t from = url.find_first_of("/?#", scheme == std::string::npos ? 0 : scheme + 3);
    if (from == std::string::npos) return url;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = url.substr(0, from);
    for (size_t i = from; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c > 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

bool IsTransferScheme(const CVnInetFile::CVnUrlComponents& parts) {
    using U = CVnInetFile::CVnUrlComponents;
    return parts.Scheme() == U::kFtp || parts.Scheme() == U::kHttp || parts.Scheme() == U::kHttps;
}

}  // namespace

// What every transfer sets: the URL and the schemes allowed, no signals,
// the timeouts, the stop flag, the port, and the credentials (the URL's
// own when it names a user, else the object's).
void CVnInetFile::Prepare(void* handle, const std::string& url, const CVnUrlComponents& parts,
                          const char* protocols) const {
    CURL* c = static_cast<CURL*>(handle);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, m_agent.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, m_timeouts.connectS);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, m_timeouts.totalS);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, m_timeouts.lowSpeedLimit);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, m_timeouts.lowSpeedTimeS);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, m_stop);
    curl_easy_setopt(c, CURLOPT_PORT, static_cast<long>(ChosenPort(parts)));
    if (parts.User().empty() && !m_user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.c_str());
    } else if (!parts.User().empty() && parts.Password().empty() && !m_password.empty()) {
        // An address naming its account without a password (ftp://cast@host/)
        // takes the password typed in the settings.
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.c_str());
    }
}

bool CVnInetFile::CVnUrlComponents::SetUrl(const std::string& url) {
    m_url = url;
    m_scheme = kUnknown;
    m_host.clear();
    m_user.clear();
    m_password.clear();
    m_path.clear();
    m_extra.clear();
    m_port = m_ownPort = 0;
    CurlInit();
    CURLU* u = curl_url();
    if (!u) return false;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    if (ok) {
        std::string scheme = Part(u, CURLUPART_SCHEME);
        for (char& c : scheme) c = AsciiLower(c);
        m_scheme = scheme == "ftp"     ? kFtp
                   : scheme == "http"  ? kHttp
                   : scheme == "https" ? kHttps
                   : scheme == "file"  ? kFile
                                       : kUnknown;
        m_host = Part(u, CURLUPART_HOST);
        m_user = Part(u, CURLUPART_USER, CURLU_URLDECODE);
        m_password = Part(u, CURLUPART_PASSWORD, CURLU_URLDECODE);
        m_path = Part(u, CURLUPART_PATH, m_scheme == kFile ? CURLU_URLDECODE : 0);
        const std::string port = Part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        m_port = port.empty() ? 0 : ParseLeadingInt(port);
        const std::string own = Part(u, CURLUPART_PORT);
        m_ownPort = own.empty() ? 0 : ParseLeadingInt(own);
        const std::string query = Part(u, CURLUPART_QUERY), fragment = Part(u, CURLUPART_FRAGMENT);
        if (!query.empty()) m_extra += "?" + query;
        if (!fragment.empty()) m_extra += "#" + fragment;
    }
    curl_url_cleanup(u);
    return ok;
}

void CVnInetFile::CVnUrlComponents::GetFileName(std::string& name) const {
    const std::string& text = m_path.empty() ? m_url : m_path;
    name.clear();
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos) return;
    const size_t slash = text.rfind('/', dot);
    name = slash == std::string::npos ? text : text.substr(slash + 1);
}

void CVnInetFile::CVnUrlComponents::GetFolderUrl(std::string& url) const {
    const std::string& text = m_path.empty() ? m_url : m_path;
    url = m_url;
    if (text.find(".html") == std::string::npos && text.find(".htm") == std::string::npos &&
        text.find(".xml") == std::string::npos)
        return;
    const size_t slash = url.rfind('/');
    if (slash != std::string::npos) url.erase(slash);
}

CVnInetFile::CVnInetFile(const std::string& agent, int mode)
    : m_agent(agent.empty() ? "Vantorix VnInetFile" : agent), m_mode(mode) {
    CurlInit();
}

int CVnInetFile::ChosenPort(const CVnUrlComponents& url) const { return m_port != 0 ? m_port : url.Port(); }

void CVnInetFile::Remember(const CVnUrlComponents& url) {
    m_lastHost = url.Host();
    m_lastPort = url.Scheme() == CVnUrlComponents::kFile ? 0 : ChosenPort(url);
    m_lastUrlPort = url.OwnPort();
}

bool CVnInetFile::FileUpload(const std::string& path, const void* data, uint32_t& length) {
    // Only absolute paths: no drive forms, nothing relative.
    if (path.empty() || path[0] != '/') return false;
    const fs::path target(path);
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(getpid()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const char*>(data), length) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool CVnInetFile::FileDownload(const std::string& path, void* buffer, uint32_t capacity, uint32_t& length) {
    if (path.empty() || path[0] != '/') return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint32_t stored = 0;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof(chunk))) > 0) {
        const uint32_t take = std::min<uint32_t>(static_cast<uint32_t>(n), capacity - stored);
        std::memcpy(static_cast<char*>(buffer) + stored, chunk, take);
        stored += take;
    }
    ::close(fd);
    length = stored;
    return n == 0;
}

bool CVnInetFile::UploadBuffer(const std::string& url, const void* data, uint32_t& length) {
    m_status = 0;
    m_attempts = 0;
    m_error = "bad URL or data";
    Remember(CVnUrlComponents());
    if (url.empty() || (!data && length)) return false;
    const std::string wire = WireUrl(url);
    CVnUrlComponents parts;
    if (!parts.SetUrl(wire)) return false;
    Remember(parts);
    const uint32_t total = length;
    length = 0;
    if (parts.Scheme() == CVnUrlComponents::kFile) {
        if (!FileUpload(parts.Path(), data, length = total)) {
            length = 0;
            m_error = "cannot write the file (the path must be absolute and its folder writable)";
            return false;
        }
        m_error.clear();
        return true;
    }
    m_error = "not an ftp, http or https URL";
    CurlPtr curl(IsTransferScheme(parts) ? curl_easy_init() : nullptr);
    if (!curl) return false;
    // Every attempt says why it failed; a stop that came before the first
    // leaves no attempt to say it.
    m_error = "stopped";
    const bool http = parts.Scheme() != CVnUrlComponents::kFtp;
    CURL* c = curl.get();
    SlistPtr headers(curl_slist_append(nullptr, "Expect:"));
    Prepare(c, wire, parts, "ftp,http,https");
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(total));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    if (http) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (!http) curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !Stopped(); ++attempt) {
        SUpload up{static_cast<const char*>(data), total};
        curl_easy_setopt(c, CURLOPT_READDATA, &up);
        ++m_attempts;
        CURLcode rc = Perform(c, m_stop);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        m_status = status;
        if (rc != CURLE_OK) {
            m_error = Stopped() ? "stopped" : curl_easy_strerror(rc);
            break;
        }
        length = total - static_cast<uint32_t>(up.left);
        ok = !http || (status >= 200 && status < 300);
        m_error = ok ? std::string() : "HTTP status " + std::to_string(status);
        if (!http || (status != 401 && status != 407)) break;
    }
    if (!ok) length = 0;
    return ok;
}

bool CVnInetFile::DownloadBuffer(const std::string& url, void* buffer, uint32_t capacity, uint32_t& length) {
    m_status = 0;
    m_attempts = 0;
    m_error = "bad URL or buffer";
    Remember(CVnUrlComponents());
    length = 0;
    if (url.empty() || !buffer || capacity == 0) return false;
    const std::string wire = WireUrl(url);
    CVnUrlComponents parts;
    if (!parts.SetUrl(wire)) return false;
    Remember(parts);
    if (parts.Scheme() == CVnUrlComponents::kFile) {
        const bool read = FileDownload(parts.Path(), buffer, capacity, length);
        m_error = read ? "" : "cannot read the file";
        return read;
    }
    m_error = "not an ftp, http or https URL";
    CurlPtr curl(IsTransferScheme(parts) ? curl_easy_init() : nullptr);
    if (!curl) return false;
    m_error = "stopped";
    const bool http = parts.Scheme() != CVnUrlComponents::kFtp;
    CURL* c = curl.get();
    SlistPtr headers(curl_slist_append(nullptr, "Pragma: no-cache"));
    Prepare(c, wire, parts, "ftp,http,https");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteDownload);
    if (http) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    bool ok = false;
    bool refused = false;
    for (int attempt = 0; attempt < 3 && !Stopped(); ++attempt) {
        SDownload down{static_cast<char*>(buffer), capacity, 0};
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &down);
        ++m_attempts;
        CURLcode rc = Perform(c, m_stop);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        m_status = status;
        if (rc != CURLE_OK) {
            ok = false;
            m_error = Stopped() ? "stopped" : curl_easy_strerror(rc);
            break;
        }
        length = down.stored;
        if (http && (status < 200 || status >= 300)) refused = true;
        ok = !refused;
        m_error = ok ? std::string() : "HTTP status " + std::to_string(status);
        if (!http || (status != 401 && status != 407)) break;
    }
    return ok;
}

bool CVnInetFile::PostForm(const std::string& url, const std::string& body) {
    m_status = 0;
    m_attempts = 0;
    m_error = "not an http or https URL";
    Remember(CVnUrlComponents());
    const std::string wire = WireUrl(url);
    CVnUrlComponents parts;
    if (url.empty() || !parts.SetUrl(wire)) return false;
    Remember(parts);
    if (parts.Scheme() != CVnUrlComponents::kHttp && parts.Scheme() != CVnUrlComponents::kHttps) return false;
    CurlPtr curl(curl_easy_init());
    if (!curl) return false;
    CURL* c = curl.get();
    SlistPtr headers(curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    Prepare(c, wire, parts, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Discard);
    ++m_attempts;
    CURLcode rc = Perform(c, m_stop);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &m_status);
    if (rc != CURLE_OK)
        m_error = Stopped() ? "stopped" : curl_easy_strerror(rc);
    else if (m_status < 200 || m_status >= 300)
        m_error = "HTTP status " + std::to_string(m_status);
    else
        m_error.clear();
    return m_error.empty();
}
