/*
 * Runs the kit's Python server scripts as child processes, learns the port each one prints and
 * kills and reaps it again. It also reads the HTTP server's request log line by line and takes a
 * field out of each JSON line. Start calls Kill first, so one CTestServer has at most one child at
 * a time. The child's standard output goes through a pipe that WaitForReadyLine reads. Its error
 * output goes to a temporary file, named to that helper and deleted by Kill.
 */
#include "Common/Dll/ZorWebCast/testkit/TestServers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "Platform/testkit/ReadyLine.h"

extern char** environ;

bool CTestServer::Start(const std::string& script, const std::vector<std::string>& args) {
    // A second Start ends the previous child and removes its error file before anything else.
    Kill();
    m_error.clear();
    int out[2];
    // Both ends are close-on-exec. The dup2 onto fd 1 gives the child a copy without that flag, so
    // the child keeps only its standard output.
    if (pipe2(out, O_CLOEXEC) != 0) {
        m_error = "pipe failed";
        return false;
    }
    // Its error output goes to a file, quoted when it does not start.
    char errorFile[] = "/tmp/plix-test-server-XXXXXX";
    // If mkstemp fails, the child inherits this process's error output and m_errorFile stays
    // empty.
    const int errorFd = mkstemp(errorFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (errorFd >= 0) {
        m_errorFile = errorFile;
        posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    }
    const std::string path = std::string(PLIX_WEBCAST_SERVERS_DIR) + "/" + script;
    std::vector<std::string> argv = {"/usr/bin/python3", path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // The strings in argv outlive the spawn, so these pointers stay valid for it.
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    int rc = posix_spawn(&m_pid, "/usr/bin/python3", &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end, so the reader sees end of file once the child
    // exits.
    close(out[1]);
    if (errorFd >= 0) close(errorFd);
    if (rc != 0) {
        // The pid is reset after a failed spawn so that Kill never signals it.
        m_pid = -1;
        close(out[0]);
        m_error = std::string("cannot run /usr/bin/python3: ") + strerror(rc);
        return false;
    }
    // The first line is "PORT <n>".
    const SReadyLine ready = WaitForReadyLine(out[0], m_pid, script + "'s \"PORT <n>\" line", m_errorFile);
    close(out[0]);
    // When the wait already reaped the child, clearing the pid keeps Kill from signalling or
    // waiting on a pid that may now belong to another process.
    if (ready.reaped) m_pid = -1;
    // rfind with position 0 tests only whether the line starts with "PORT ".
    if (!ready.ready || ready.line.rfind("PORT ", 0) != 0) {
        m_error = ready.ready ? "waited for " + script + "'s \"PORT <n>\" line; it printed \"" + ready.line + "\""
                              : ready.error;
        Kill();
        return false;
    }
    // "PORT 8021" gives 8021. A number atoi cannot read gives 0, and Start returns false while the
    // child runs on until Kill or the destructor.
    m_port = std::atoi(ready.line.c_str() + 5);
    return m_port > 0;
}

// SIGKILL and then waitpid, so no zombie is left. A second call finds the pid at -1 and the file
// name empty, and only resets the port.
void CTestServer::Kill() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    m_port = 0;
    if (!m_errorFile.empty()) unlink(m_errorFile.c_str());
    m_errorFile.clear();
}

bool CTestServer::StartFtp(CTestServer& server, const std::string& root, const std::string& user,
                           const std::string& password) {
    return server.Start("ftp_server.py", {root, user, password});
}

bool CTestServer::StartHttp(CTestServer& server, const std::string& requestLog, const std::string& mode,
                            const std::string& user, const std::string& password, int port) {
    // The port goes to the script as text; 0 lets it pick a free one.
    return server.Start("http_server.py", {requestLog, mode, user, password, std::to_string(port)});
}

std::vector<std::string> ReadLines(const std::string& path) {
    // Only whole lines: the server writes a long request in pieces, and a
    // line read before its end is not the request it will be.
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "a\nb" gives only "a": text after the last newline is dropped. A missing file gives no
    // lines.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Looks for the first occurrence of the literal `"name": "`, with exactly that spacing, and reads
// up to the next unescaped quote, undoing the escapes. A line that ends before that quote still
// returns true with what was read.
bool RequestField(const std::string& line, const std::string& name, std::string* value) {
    value->clear();
    const std::string key = "\"" + name + "\": \"";
    size_t i = line.find(key);
    if (i == std::string::npos) return false;
    for (i += key.size(); i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\') {
            *value += line[i];
            continue;
        }
        // A backslash that is the line's last character makes the field unreadable.
        if (++i >= line.size()) return false;
        switch (line[i]) {
            case 'n':
                *value += '\n';
                break;
            case 'r':
                *value += '\r';
                break;
            case 't':
                *value += '\t';
                break;
            case 'b':
                *value += '\b';
                break;
            case 'f':
                *value += '\f';
                break;
            case 'u': {
                // The log's text is ISO-8859-1: every escape is one byte.
                const long c = std::strtol(line.substr(i + 1, 4).c_str(), nullptr, 16);
                *value += static_cast<char>(c);
                i += 4;
                break;
            }
            default:
                *value += line[i];
        }
    }
    return true;
}

// Whether the field was found is dropped here: missing and empty both give "".
std::string RequestField(const std::string& line, const std::string& name) {
    std::string value;
    RequestField(line, name, &value);
    return value;
}
