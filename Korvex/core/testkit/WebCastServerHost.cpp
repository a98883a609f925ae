/*
 * Points PLIX_CONFIG_DIR at the test's settings folder and writes a WebCast.ini there naming that
 * folder for the log, with a ConnectTimeout of 2. The destructor frees unused libraries and
 * removes the variables it set.
 */
#include "Korvex/core/testkit/WebCastServerHost.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/Com/ComRuntime.h"
#include "Platform/ConfigFolder.h"
#include "Platform/testkit/FileText.h"

CWebCastServerHost::CWebCastServerHost(EWebCastHostProgram program)
    : m_folder(GetPlixConfigFolder()), m_namedHost(program == EWebCastHostProgram::kPlix) {
    if (m_namedHost) setenv("PLIX_WEBCAST_HOST_PROGRAM", "/opt/plix/bin/Plix", 1);
    std::filesystem::create_directories(m_folder);
    setenv("PLIX_CONFIG_DIR", m_folder.c_str(), 1);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Register runs.
    std::ofstream(m_folder + "/WebCast.ini") << "[WebCast]\nLogFolder=" << m_folder << "\nConnectTimeout=2\n";
}

CWebCastServerHost::~CWebCastServerHost() {
    CoFreeUnusedLibraries();
    unsetenv("PLIX_CONFIG_DIR");
    if (m_namedHost) unsetenv("PLIX_WEBCAST_HOST_PROGRAM");
}

bool CWebCastServerHost::Register(std::string* why) { return SUCCEEDED(ComRegisterServer(LibraryPath(), false, why)); }

std::string CWebCastServerHost::LibraryPath() { return PLIX_ZORWEBCAST_LIBRARY; }

std::string CWebCastServerHost::LogPath() const { return m_folder + "/WebCast.log"; }

std::string CWebCastServerHost::LogText() const { return ReadFileText(LogPath()); }
