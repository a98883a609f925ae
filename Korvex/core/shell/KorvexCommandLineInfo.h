#pragma once
// What the program was started with: a match file (".plx") to open, a
// packed match file (".pbx") to import into the season, or a season to
// open by name ("--season NAME" or "--season=NAME"). Anything else is
// refused with a reason, so a mistyped start does not silently open
// nothing.

#include <string>
#include <vector>

class CKorvexCommandLineInfo {
public:
    enum EShellCommand { FileNew, FileOpen, FileImport };

    // Reads the arguments after the program's name. 1 when they are sound;
    // 0 with the reason in m_strError.
    int ParseCommandLine(const std::vector<std::string>& args);

    // "--help" (or "-h") and "--version" anywhere among the arguments (the
    // first of them counts): they are answered on standard output before any
    // window or display is needed.
    enum EQuery { NoQuery, Help, Version };
    static EQuery FindQuery(const std::vector<std::string>& args);
    // What --help prints for the program of that name.
    static std::string Usage(const std::string& program);

    EShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;  // the match file of FileOpen, the packed file of FileImport
    std::string m_strSeason;    // the season asked for; empty when none
    std::string m_strError;
};
