#include "Korvex/core/testkit/WebCastServerHost.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform/Com/ComRuntime.h"
#include "Platform/ConfigFolder.h"
#include "Platform/testkit/FileText.h"

CWebCastServerHost::CWebCastServerHost() : m_folder(GetPlixConfigFolder()) {
    std::filesystem::create_directories(m_folder);
    setenv("PLIX_CONFIG_DIR", m_folder.c_str(), 1);
    std::ofstream(m_folder + "/WebCast.ini") << "[WebCast]\nLogFolder=" << m_folder << "\nConnectTimeout=2\n";
}

CWebCastServerHost::~CWebCastServerHost() {
    CoFreeUnusedLibraries();
    unsetenv("PLIX_CONFIG_DIR");
}

bool CWebCastServerHost::Register(std::string* why) { return SUCCEEDED(ComRegisterServer(LibraryPath(), false, why)); }

std::string CWebCastServerHost::LibraryPath() { return PLIX_ZORWEBCAST_LIBRARY; }

std::string CWebCastServerHost::LogPath() const { return m_folder + "/WebCast.log"; }

std::string CWebCastServerHost::LogText() const { return ReadFileText(LogPath()); }
