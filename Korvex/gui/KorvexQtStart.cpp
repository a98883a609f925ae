#include "Korvex/gui/KorvexQtStart.h"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

QtMessageHandler g_nextHandler = nullptr;
// The runtime folder made for this process (empty: none), removed at exit.
// Plain storage: it is read at exit, after other statics may be gone.
char g_runtimeFolder[PATH_MAX] = "";

void RemoveRuntimeFolder() {
    if (!g_runtimeFolder[0]) return;
    std::error_code ec;
    std::filesystem::remove_all(g_runtimeFolder, ec);
    g_runtimeFolder[0] = '\0';
}

const char* ProgramName() { return program_invocation_short_name; }

void StartHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
    // No platform could start (the display named cannot be reached): said in
    // plain words and ended with the status of a failure, not as a crash with
    // the advice to reinstall.
    if (type == QtFatalMsg && text.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        const char* display = std::getenv("DISPLAY");
        const std::string why = display && *display ? std::string("the display \"") + display + "\" could not be opened"
                                                    : std::string("no display could be opened");
        std::fputs(NoDisplayMessage(ProgramName(), why).c_str(), stderr);
        std::fflush(stderr);
        RemoveRuntimeFolder();
        ::_exit(1);
    }
    if (g_nextHandler) g_nextHandler(type, context, text);
}

// A folder of the user's alone, as Qt wants it, made for this process and
// removed when it exits, so that nothing is left in the temporary folder.
void SetRuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return;
    const char* tmp = std::getenv("TMPDIR");
    const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-runtime-XXXXXX";
    if (pattern.size() >= sizeof g_runtimeFolder) return;
    char made[PATH_MAX];
    std::memcpy(made, pattern.c_str(), pattern.size() + 1);
    if (!::mkdtemp(made)) return;  // Qt then says what it lacks itself
    std::memcpy(g_runtimeFolder, made, pattern.size() + 1);
    static const bool registered = std::atexit(RemoveRuntimeFolder) == 0;
    (void)registered;
    ::setenv("XDG_RUNTIME_DIR", g_runtimeFolder, 1);
}

}  // namespace

void PrepareQtStart() {
    SetRuntimeFolder();
    static const bool installed = [] {
        g_nextHandler = qInstallMessageHandler(StartHandler);
        return true;
    }();
    (void)installed;
}

const char* OwnRuntimeFolder() { return g_runtimeFolder[0] ? g_runtimeFolder : nullptr; }

bool HasDisplay(const std::vector<std::string>& args) {
    // The platform as Qt picks it: -platform NAME (or --platform), then
    // QT_QPA_PLATFORM (its first choice), else the desktop's own.
    std::string platform;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-platform" || args[i] == "--platform") platform = args[i + 1];
    if (platform.empty())
        if (const char* env = std::getenv("QT_QPA_PLATFORM")) platform = env;
    platform = platform.substr(0, platform.find_first_of(";:"));
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (platform == "xcb") return set("DISPLAY");
    if (platform.rfind("wayland", 0) == 0) return set("WAYLAND_DISPLAY");
    // offscreen, vnc, eglfs, ... need no desktop; without a choice, either
    // desktop will do.
    return !platform.empty() || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::string NoDisplayMessage(const std::string& program, const std::string& why) {
    return program + ": " + why + ", so its window cannot be shown.\n" +
           "Start it from a desktop session, or give it a virtual display:\n"
           "  xvfb-run -a " +
           program + " [ARGUMENTS]     (apt-get install xvfb first)\n";
}
