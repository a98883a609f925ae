#pragma once
// Uploads, downloads and form posts over FTP, HTTP(S) and local files, run
// to their end on the calling thread. FTP goes binary and passive and
// creates no folder; HTTP uploads are PUT (without "Expect:"); a "file" URL
// names an absolute path, written to a temporary file in the same folder
// and renamed over the target. Every transfer has a connect timeout, a
// total timeout and a low-speed abort, and ends early when the stop flag
// is raised. Credentials in the URL win over the object's.
//
// One object per output call, one thread at a time; nothing is logged here.

#include <atomic>
#include <cstdint>
#include <string>

class CVnInetFile {
public:
    // The URL of one transfer and its parts.
    class CVnUrlComponents {
    public:
        enum EScheme { kUnknown = 0, kFtp = 1, kHttp = 3, kHttps = 4, kFile = 5 };

        virtual ~CVnUrlComponents() = default;
        // Keeps the URL and splits it; false when it cannot be split.
        virtual bool SetUrl(const std::string& url);

        const std::string& Url() const { return m_url; }
        EScheme Scheme() const { return m_scheme; }
        const std::string& Host() const { return m_host; }
        int Port() const { return m_port; }        // the URL's, or the scheme's
        int OwnPort() const { return m_ownPort; }  // the URL's own, 0 when it names none
        const std::string& User() const { return m_user; }
        const std::string& Password() const { return m_password; }
        const std::string& Path() const { return m_path; }
        const std::string& Extra() const { return m_extra; }  // "?query#fragment"

        // The file name of the path (of the whole URL when it has none):
        // the text after the last "/" before the last "."; empty without ".".
        void GetFileName(std::string& name) const;
        // The URL without its last "/" and what follows when the path names
        // a page (".html", ".htm", ".xml"); else the URL unchanged.
        void GetFolderUrl(std::string& url) const;

    private:
        std::string m_url;
        EScheme m_scheme = kUnknown;
        std::string m_host, m_user, m_password, m_path, m_extra;
        int m_port = 0, m_ownPort = 0;
    };

    struct STimeouts {
        long connectS = 10;
        long totalS = 60;
        long lowSpeedTimeS = 30;
        long lowSpeedLimit = 1;  // bytes per second
    };

    explicit CVnInetFile(const std::string& agent = std::string(), int mode = 4);
    virtual ~CVnInetFile() = default;

    bool SetUserName(const std::string& user) {
        m_user = user;
        return true;
    }
    bool SetPassword(const std::string& password) {
        m_password = password;
        return true;
    }
    bool SetPort(uint16_t port) {
        m_port = port;
        return true;
    }
    void SetTimeouts(const STimeouts& t) { m_timeouts = t; }
    // The transfer ends (and fails) soon after *stop becomes true.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    // Writes length bytes; length becomes the number written. True only when
    // the whole upload landed (an HTTP status 200-299).
    bool UploadBuffer(const std::string& url, const void* data, uint32_t& length);
    // Reads at most capacity bytes into buffer (the rest is dropped);
    // length becomes the number stored. The buffer is not terminated.
    bool DownloadBuffer(const std::string& url, void* buffer, uint32_t capacity, uint32_t& length);
    // Posts the body as an HTTP form; the port follows the upload rule.
    bool PostForm(const std::string& url, const std::string& body);

    // The HTTP status of the last request (0 for none).
    long LastStatus() const { return m_status; }
    // Why the last operation failed, in a few words ("Couldn't connect to
    // server", "HTTP status 401"); empty after a success.
    const std::string& LastError() const { return m_error; }
    // How many requests the last operation sent.
    int LastAttempts() const { return m_attempts; }
    // Where the last operation went: the host, the port it used, and the
    // port its URL named (0 when none), which the object's port overrides.
    const std::string& LastHost() const { return m_lastHost; }
    int LastPort() const { return m_lastPort; }
    int LastUrlPort() const { return m_lastUrlPort; }
    // Every transfer is synchronous (4); the mode is kept for callers.
    int Mode() const { return m_mode; }

private:
    bool Stopped() const { return m_stop && m_stop->load(); }
    bool FileUpload(const std::string& path, const void* data, uint32_t& length);
    bool FileDownload(const std::string& path, void* buffer, uint32_t capacity, uint32_t& length);
    int ChosenPort(const CVnUrlComponents& url) const;
    void Remember(const CVnUrlComponents& url);
    void Prepare(void* curl, const std::string& url, const CVnUrlComponents& parts, const char* protocols) const;

    std::string m_agent;
    int m_mode;
    std::string m_user, m_password;
    uint16_t m_port = 0;
    STimeouts m_timeouts;
    const std::atomic<bool>* m_stop = nullptr;
    long m_status = 0;
    int m_attempts = 0;
    std::string m_error;
    std::string m_lastHost;
    int m_lastPort = 0, m_lastUrlPort = 0;
};
