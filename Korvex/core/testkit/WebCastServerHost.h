#pragma once
// The webcast server library registered for a test: the library reads its
// settings folder from the environment, so the environment is pointed at
// the test's settings folder (GetPlixConfigFolder) for as long as this
// lives; the library's classes are written into that folder's class table
// and its log goes there too. Construct it after the settings folder is
// set (SeasonFixture does that).

#include <string>

// The program the engine takes for the one that loaded it, which picks its
// stylesheets and what it may output: the test program itself, or Plix as
// installed (PLIX_WEBCAST_HOST_PROGRAM, for as long as the host lives).
enum class EWebCastHostProgram { kTestProgram, kPlix };

class CWebCastServerHost {
public:
    explicit CWebCastServerHost(EWebCastHostProgram program = EWebCastHostProgram::kTestProgram);
    ~CWebCastServerHost();
    CWebCastServerHost(const CWebCastServerHost&) = delete;
    CWebCastServerHost& operator=(const CWebCastServerHost&) = delete;

    // Writes the classes into the class table; false with the reason.
    bool Register(std::string* why = nullptr);
    static std::string LibraryPath();
    // The engine's log file, and its text so far.
    std::string LogPath() const;
    std::string LogText() const;

private:
    std::string m_folder;
    bool m_namedHost = false;
};
