#pragma once
// Real servers on 127.0.0.1 for the webcast's transfer tests, started by the
// test on a free port and killed when the object goes: an FTP server
// (Debian's pyftpdlib) and our small HTTP server (PUT, POST, GET, Basic
// auth, a request log, and modes that answer 401 or 500 always, stall or
// trickle).

#include <sys/types.h>

#include <string>
#include <vector>

class CTestServer {
public:
    CTestServer() = default;
    ~CTestServer() { Kill(); }
    CTestServer(const CTestServer&) = delete;
    CTestServer& operator=(const CTestServer&) = delete;

    // Starts a script of this kit with /usr/bin/python3 and waits for the
    // port it prints (a slow start is waited for; one that ends first is
    // reported at once). False (with the reason and what the script printed
    // in Error) when it cannot start.
    bool Start(const std::string& script, const std::vector<std::string>& args);
    void Kill();
    int Port() const { return m_port; }
    const std::string& Error() const { return m_error; }

    // An FTP server serving `root` for one user.
    static bool StartFtp(CTestServer& server, const std::string& root, const std::string& user,
                         const std::string& password);
    // An HTTP server; mode "normal", "401", "500", "stall" or "trickle"; user "-"
    // for no authentication; port 0 for any free one. Each request is a
    // JSON line in `requestLog`.
    static bool StartHttp(CTestServer& server, const std::string& requestLog, const std::string& mode,
                          const std::string& user = "-", const std::string& password = "-", int port = 0);

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_error;
    std::string m_errorFile;  // the script's error output
};

// The lines of a file (the HTTP request log).
std::vector<std::string> ReadLines(const std::string& path);

// A text field of one request of the HTTP server's log ("method", "path",
// "body", "auth", "form.<name>"...), its characters as the bytes they were
// sent as. False when the line has no such field.
bool RequestField(const std::string& line, const std::string& name, std::string* value);
// The same, "" when missing.
std::string RequestField(const std::string& line, const std::string& name);
