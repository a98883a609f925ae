#include "Korvex/gui/KorvexQtStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <cstdlib>
#include <string>

namespace {

QtMessageHandler g_nextHandler = nullptr;

void DropPlatformHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
    if (g_nextHandler) g_nextHandler(type, context, text);
}

// The folder Qt itself would use, made as it makes it (the user's alone),
// so that it needs no warning.
void SetRuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return;
    const std::string base = std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string folder = base + "/runtime-" + std::to_string(::getuid());
    struct stat st {};
    if (::mkdir(folder.c_str(), 0700) != 0 && ::lstat(folder.c_str(), &st) != 0) return;
    // Only a folder of this user's that no one else can enter.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

void PrepareQtStart() {
    SetRuntimeFolder();
    static const bool installed = [] {
        g_nextHandler = qInstallMessageHandler(DropPlatformHintWarnings);
        return true;
    }();
    (void)installed;
}
