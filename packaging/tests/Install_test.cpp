// Plix as a user installs it: `cmake --install` into a temporary prefix (the
// tree then moved elsewhere, as it is relocatable), the desktop entry and
// match-file types as a desktop finds them, and the installed program
// started offscreen on a fresh data folder with a match file on its command
// line, its window worked through the test driver (packaging/drive).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Common/Dll/ZorWebCast/testkit/TestServers.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/HeadlessChromium.h"
#include "Platform/testkit/Slowness.h"

namespace fs = std::filesystem;

namespace {

struct SRun {
    int status = -1;  // the exit code; -1 when it did not exit
    std::string output;
};

// Runs a shell command; its output and error output together.
SRun Shell(const std::string& command) {
    SRun r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.output.append(buffer, n);
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The installed tree, made once for the whole program.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new TempFolder;
        const fs::path first = s_folder->Path() / "first";
        const SRun install = Shell(ShellQuote(PLIX_CMAKE) + " --install " + ShellQuote(PLIX_BUILD_DIR) + " --prefix " +
                                   ShellQuote(first.string()));
        s_installOutput = install.output;
        s_installed = install.status == 0;
        // Relocatable: the tree works where it is moved to.
        s_prefix = s_folder->Path() / "moved" / "plix";
        fs::create_directories(s_prefix.parent_path());
        std::error_code ec;
        if (s_installed) fs::rename(first, s_prefix, ec);
        s_installed = s_installed && !ec;
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_installed) << "cmake --install failed:\n" << s_installOutput; }

    static std::string Prefix(const std::string& relative = "") { return (s_prefix / relative).string(); }

    // A clean environment: nothing of the build or of the user's session.
    std::string Env(const std::string& home) const {
        return "env -i PATH=/usr/bin:/bin HOME=" + ShellQuote(home) + " XDG_DATA_HOME=" + ShellQuote(home + "/data") +
               " XDG_CONFIG_HOME=" + ShellQuote(home + "/config") +
               " XDG_DATA_DIRS=" + ShellQuote(Prefix("share") + ":/usr/share") + " ";
    }

    static TempFolder* s_folder;
    static fs::path s_prefix;
    static bool s_installed;
    static std::string s_installOutput;
};

TempFolder* Installed::s_folder = nullptr;
fs::path Installed::s_prefix;
bool Installed::s_installed = false;
std::string Installed::s_installOutput;

TEST_F(Installed, EveryPartIsInItsPlaceAndTheProgramFindsItsLibrariesFromItsOwnFolder) {
    for (const char* file :
         {"bin/Plix", "lib/plix/libZorWebCast.so", "lib/plix/libZorWebCastPages.so", "lib/plix/libKorvexWebCast.so",
          "lib/plix/libKorvexWebCastGui.so", "share/plix/formats/Sample Layout.ffc",
          "share/plix/sample/seasons/Sample Season/season.sqlite", "share/applications/plix.desktop",
          "share/mime/packages/plix.xml", "share/icons/hicolor/scalable/apps/plix.svg",
          "share/icons/hicolor/48x48/apps/plix.png"})
        EXPECT_TRUE(fs::is_regular_file(Prefix(file))) << file;
    EXPECT_TRUE((fs::status(Prefix("bin/Plix")).permissions() & fs::perms::owner_exec) != fs::perms::none);
    // Nothing points back into the build tree.
    for (const char* binary : {"bin/Plix", "lib/plix/libKorvexWebCastGui.so"}) {
        const SRun dynamic = Shell("readelf -d " + ShellQuote(Prefix(binary)));
        ASSERT_EQ(dynamic.status, 0) << dynamic.output;
        EXPECT_EQ(dynamic.output.find(PLIX_BUILD_DIR), std::string::npos) << binary << ":\n" << dynamic.output;
        EXPECT_NE(dynamic.output.find("$ORIGIN"), std::string::npos) << binary << ":\n" << dynamic.output;
    }
    const SRun libraries = Shell("ldd " + ShellQuote(Prefix("lib/plix/libKorvexWebCastGui.so")));
    EXPECT_NE(libraries.output.find(Prefix("lib/plix/libKorvexWebCast.so")), std::string::npos) << libraries.output;
    EXPECT_EQ(libraries.output.find("not found"), std::string::npos) << libraries.output;
}

TEST_F(Installed, TheDesktopEntryIsValidAndMatchFilesOpenWithPlix) {
    const SRun valid = Shell("desktop-file-validate " + ShellQuote(Prefix("share/applications/plix.desktop")));
    EXPECT_EQ(valid.status, 0) << valid.output;
    EXPECT_EQ(valid.output, "");
    // The databases a package's triggers would make, for this prefix alone.
    const SRun mime = Shell("update-mime-database " + ShellQuote(Prefix("share/mime")));
    ASSERT_EQ(mime.status, 0) << mime.output;
    const SRun desktop = Shell("update-desktop-database " + ShellQuote(Prefix("share/applications")));
    ASSERT_EQ(desktop.status, 0) << desktop.output;

    TempFolder home;
    const std::string env = Env(home.Path().string());
    // A match file and a packed match file, by name and by content.
    const std::string match = home.File("Final.plx"), packed = home.File("Final.pbx");
    WriteFileText(match, std::string("KVPB\x01\0\0\0", 8));
    WriteFileText(packed, "KORVEX\tPACKED\t1\r\n");
    fs::copy_file(match, home.File("no-extension"));
    const struct {
        std::string file, type;
    } cases[] = {{match, "application/x-plix-match"},
                 {home.File("no-extension"), "application/x-plix-match"},
                 {packed, "application/x-plix-packed-match"}};
    for (const auto& c : cases) {
        const SRun type = Shell(env + "xdg-mime query filetype " + ShellQuote(c.file));
        EXPECT_EQ(type.output, c.type + "\n") << c.file;
    }
    for (const char* type : {"application/x-plix-match", "application/x-plix-packed-match"}) {
        const SRun app = Shell(env + "xdg-mime query default " + type);
        EXPECT_EQ(app.output, "plix.desktop\n") << type;
    }
}

// What the driver wrote: each key with its values in order.
std::multimap<std::string, std::string> ReadReport(const std::string& path) {
    std::multimap<std::string, std::string> report;
    std::string text = ReadFileText(path), line;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) report.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return report;
}

std::vector<std::string> Values(const std::multimap<std::string, std::string>& report, const std::string& key) {
    std::vector<std::string> values;
    for (auto [it, end] = report.equal_range(key); it != end; ++it) values.push_back(it->second);
    return values;
}

// Starts the program of an installed tree (its root `prefix`) as a user
// would, on a fresh home and data folder holding the shipped sample season,
// with the sample match's file on the command line: the match opens on its
// screen, and File > Export offers the shipped fixed layout among the
// formats. What the driver saw fails the test where it is wrong.
void ExpectStartsWithTheMatchAndItsFormats(const fs::path& prefix) {
    TempFolder home;
    const std::string data = home.File("data/plix");
    fs::create_directories(data + "/seasons");
    fs::copy((prefix / "share/plix/sample/seasons").string(), data + "/seasons", fs::copy_options::recursive);
    // The sample match has not been entered yet: its file is named by its id
    // and made when the match opens.
    const std::string match = data + "/seasons/Sample Season/pbp/1.plx";
    const std::string report = home.File("report.txt"), h = home.Path().string();
    // A temporary folder of its own, to see that nothing is left in it.
    fs::create_directories(h + "/tmp");
    const std::string command =
        "env -i PATH=/usr/bin:/bin HOME=" + ShellQuote(h) + " XDG_DATA_HOME=" + ShellQuote(h + "/data") +
        " XDG_CONFIG_HOME=" + ShellQuote(h + "/config") + " TMPDIR=" + ShellQuote(h + "/tmp") +
        " QT_QPA_PLATFORM=offscreen LD_PRELOAD=" + ShellQuote(PLIX_DRIVE_LIBRARY) +
        " PLIX_DRIVE_REPORT=" + ShellQuote(report) +
        " PLIX_DRIVE_STEPS='report;menu:File>Export Match...;report' PLIX_DRIVE_PICK=Match=0 timeout " +
        std::to_string(TestBound(std::chrono::seconds(120)).count() / 1000) + " " +
        ShellQuote((prefix / "bin/Plix").string()) + " " + ShellQuote(match);
    const SRun plix = Shell(command);
    EXPECT_EQ(plix.status, 0) << plix.output;
    // A first start says nothing the user has to read: no missing engine, no
    // runtime folder (XDG_RUNTIME_DIR is unset here), no platform plugin.
    EXPECT_EQ(plix.output, "");
    const auto r = ReadReport(report);
    const std::string seen = ReadFileText(report) + plix.output;
    EXPECT_EQ(Values(r, "done"), std::vector<std::string>{"yes"}) << seen;
    EXPECT_EQ(Values(r, "message"), std::vector<std::string>{}) << seen;
    EXPECT_EQ(Values(r, "view"), (std::vector<std::string>{"CPlixViewPbp", "CPlixViewPbp"})) << seen;
    const auto items = Values(r, "items");
    ASSERT_EQ(items.size(), 1u) << seen;
    EXPECT_EQ(items[0].rfind("File format:Korvex|", 0), 0u) << items[0];
    EXPECT_NE(items[0].find("|Sample Layout"), std::string::npos) << items[0];
    // Closed as a user closes it, it leaves nothing behind: no lock file
    // in the settings or season folders, no runtime folder (XDG_RUNTIME_DIR
    // is unset here) in the temporary folder.
    for (const auto& e : fs::recursive_directory_iterator(home.Path()))
        EXPECT_NE(e.path().extension(), ".lock") << e.path();
    EXPECT_TRUE(fs::is_empty(h + "/tmp")) << fs::directory_iterator(h + "/tmp")->path();
}

TEST_F(Installed, TheProgramStartsOnAFreshDataFolderWithAMatchFileAndFindsItsFormats) {
    ExpectStartsWithTheMatchAndItsFormats(s_prefix);
}

// The installed program, on a fresh data and settings folder with no class
// table, finds its own webcast engine: the user types an FTP server into
// Webcast > Webcast Settings, starts the webcast, and the match's page
// arrives on the server. Nothing is registered or set up beforehand.
void ExpectPublishesAWebcastWithNoSetUp(const fs::path& prefix) {
    TempFolder home, served;
    fs::create_directories(served.Path() / "live");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    const std::string data = home.File("data/plix");
    fs::create_directories(data + "/seasons");
    fs::copy((prefix / "share/plix/sample/seasons").string(), data + "/seasons", fs::copy_options::recursive);
    const std::string match = data + "/seasons/Sample Season/pbp/1.plx";
    const std::string report = home.File("report.txt"), h = home.Path().string();
    const fs::path page = served.Path() / "live" / "game.htm";
    // Typed into the first page of the settings, as a user fills it in.
    const std::string steps =
        "menu:Webcast>Webcast Settings...;page:Local Webcast;check:Enable Webcast;"
        "uncheck:Output in xml format;set:URL=ftp://127.0.0.1/live/game.htm;"
        "uncheck:Default Port;set:Port=" +
        std::to_string(ftp.Port()) +
        ";uncheck:Use Anonymous Access;set:Username=cast;set:Password=ftp secret;click:OK;"
        "wait:500;menu:Webcast>Start Webcast;waitfor:" +
        std::to_string(TestBound(std::chrono::seconds(150)).count()) + ":" + page.string() +
        ";report;menu:Webcast>Stop Webcast;wait:500";
    const std::string command = "env -i PATH=/usr/bin:/bin HOME=" + ShellQuote(h) +
                                " XDG_DATA_HOME=" + ShellQuote(h + "/data") +
                                " XDG_CONFIG_HOME=" + ShellQuote(h + "/config") +
                                " QT_QPA_PLATFORM=offscreen LD_PRELOAD=" + ShellQuote(PLIX_DRIVE_LIBRARY) +
                                " PLIX_DRIVE_REPORT=" + ShellQuote(report) + " PLIX_DRIVE_STEPS=" + ShellQuote(steps) +
                                " timeout " + std::to_string(TestBound(std::chrono::seconds(240)).count() / 1000) +
                                " " + ShellQuote((prefix / "bin/Plix").string()) + " " + ShellQuote(match);
    const SRun plix = Shell(command);
    EXPECT_EQ(plix.status, 0) << plix.output;
    const auto r = ReadReport(report);
    std::string seen = ReadFileText(report) + plix.output;
    // The engine's log, wherever in the user's folders it went.
    for (const auto& e : fs::recursive_directory_iterator(home.Path()))
        if (e.path().filename() == "WebCast.log")
            seen += "\n" + e.path().string() + ":\n" + ReadFileText(e.path().string());
    EXPECT_EQ(Values(r, "done"), std::vector<std::string>{"yes"}) << seen;
    // Every field and box was there and could be changed.
    EXPECT_EQ(Values(r, "missing"), std::vector<std::string>{}) << seen;
    EXPECT_EQ(Values(r, "disabled"), std::vector<std::string>{}) << seen;
    EXPECT_EQ(Values(r, "message"), std::vector<std::string>{}) << seen;
    ASSERT_TRUE(fs::is_regular_file(page)) << seen;
    EXPECT_EQ(Values(r, "waited"), std::vector<std::string>{page.string()}) << seen;
    // While it ran, the status bar said that it ran.
    bool running = false;
    for (const std::string& pane : Values(r, "pane")) running = running || pane.rfind("Webcast: ", 0) == 0;
    EXPECT_TRUE(running) << seen;
    const std::string html = ReadFileText(page.string());
    // The sample match's page: both teams are on it.
    for (const char* team : {"HCH", "RVR"}) EXPECT_NE(html.find(team), std::string::npos) << team << "\n" << html;
    // Nothing is written beside the installed libraries.
    EXPECT_FALSE(fs::exists(prefix / "lib/plix/WebCast.log"));
}

// With a display, a command line the program does not understand is said
// in a box and on the error output, with the usage, and the program ends
// with status 2 (without a display: the ProgramHelp tests).
TEST_F(Installed, AnUnknownOptionIsSaidInABoxAndOnTheErrorOutputWithTheUsage) {
    TempFolder home;
    const std::string h = home.Path().string(), report = home.File("report.txt"), out = home.File("out.txt");
    // Its standard output into a file, its error output read.
    const SRun plix = Shell("{ " + Env(h) + "QT_QPA_PLATFORM=offscreen LD_PRELOAD=" + ShellQuote(PLIX_DRIVE_LIBRARY) +
                            " PLIX_DRIVE_REPORT=" + ShellQuote(report) + " PLIX_DRIVE_STEPS= timeout " +
                            std::to_string(TestBound(std::chrono::seconds(60)).count() / 1000) + " " +
                            ShellQuote(Prefix("bin/plix")) + " --bogus >" + ShellQuote(out) + "; }");
    EXPECT_EQ(plix.status, 2) << plix.output;
    const std::string said = "Unknown option \"--bogus\". Give a match file (.plx) or --season NAME.";
    EXPECT_EQ(plix.output.rfind("plix: " + said + "\n\nUsage: plix ", 0), 0u) << plix.output;
    EXPECT_EQ(Values(ReadReport(report), "message"), std::vector<std::string>{said}) << ReadFileText(report);
    EXPECT_EQ(ReadFileText(out), "");
}

TEST_F(Installed, TheInstalledProgramPublishesAWebcastWithNoOtherSetUp) {
    ExpectPublishesAWebcastWithNoSetUp(s_prefix);
}

// The Debian package, built by CPack as scripts/package does (once for each
// test program that runs these tests) and unpacked into a scratch root.
class Packaged : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new TempFolder;
        const std::string out = s_folder->File("package");
        const SRun cpack =
            Shell(ShellQuote(PLIX_CPACK) + " --config " +
                  ShellQuote(std::string(PLIX_BUILD_DIR) + "/CPackConfig.cmake") + " -B " + ShellQuote(out));
        s_output = cpack.output;
        if (cpack.status != 0) return;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".deb") s_deb = e.path().string();
        if (s_deb.empty()) return;
        s_root = s_folder->Path() / "root";
        const SRun unpack = Shell("dpkg-deb -x " + ShellQuote(s_deb) + " " + ShellQuote(s_root.string()));
        s_output += unpack.output;
        s_unpacked = unpack.status == 0;
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_unpacked) << "the package was not built and unpacked:\n" << s_output; }

    static TempFolder* s_folder;
    static std::string s_deb, s_output;
    static fs::path s_root;
    static bool s_unpacked;
};

TempFolder* Packaged::s_folder = nullptr;
std::string Packaged::s_deb, Packaged::s_output;
fs::path Packaged::s_root;
bool Packaged::s_unpacked = false;

// Its files under /usr, its dependencies Debian packages (each one known to
// this Debian system), and the program in it starts.
TEST_F(Packaged, TheDebianPackageHoldsTheProgramUnderUsrAndDependsOnDebianPackagesOnly) {
    const std::string& deb = s_deb;
    EXPECT_EQ(fs::path(deb).filename().string().rfind("plix_", 0), 0u) << deb;

    const SRun fields = Shell("dpkg-deb -f " + ShellQuote(deb) + " Package Depends");
    ASSERT_EQ(fields.status, 0) << fields.output;
    EXPECT_NE(fields.output.find("Package: plix\n"), std::string::npos) << fields.output;
    const size_t at = fields.output.find("Depends: ");
    ASSERT_NE(at, std::string::npos) << fields.output;
    const std::string depends = fields.output.substr(at + 9);
    for (const char* needed : {"libqt6widgets6", "qt6-qpa-plugins", "libsqlite3-0", "libcurl", "libxml2", "libxslt1.1"})
        EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;
    // Each dependency (the first of a choice) is a Debian package this
    // system knows, so apt finds every one of them.
    for (size_t start = 0; start < depends.size();) {
        size_t end = depends.find_first_of(",\n", start);
        if (end == std::string::npos) end = depends.size();
        std::string item = depends.substr(start, end - start);
        start = end + 1;
        item = item.substr(item.find_first_not_of(' '));
        const std::string name = item.substr(0, item.find_first_of(" (|:"));
        if (name.empty()) continue;
        const SRun known = Shell("dpkg-query -W -f='${Status}' " + ShellQuote(name));
        EXPECT_NE(known.output.find("install ok installed"), std::string::npos) << name << ": " << known.output;
    }

    for (const char* file : {"usr/bin/Plix", "usr/lib/plix/libZorWebCast.so", "usr/share/applications/plix.desktop",
                             "usr/share/mime/packages/plix.xml", "usr/share/plix/formats/Sample Layout.ffc"})
        EXPECT_TRUE(fs::is_regular_file(s_root / file)) << file;
    ExpectStartsWithTheMatchAndItsFormats(s_root / "usr");
}

// Debian's own checker finds nothing to say, of hardening either; the
// package holds the lower-case command and the manual page of both, and no
// lock file a season left.
TEST_F(Packaged, LintianIsSilentAndThePackageHoldsTheCommandsManualAndNoLockFile) {
    const SRun lintian = Shell("lintian --version");
    ASSERT_EQ(lintian.status, 0) << "lintian is missing (scripts/setup --test installs it): " << lintian.output;
    SRun check = Shell("lintian " + ShellQuote(s_deb));
    // Run as root (a container, CI), lintian first says that it is.
    const std::string asRoot = "running with root privileges is not recommended!\n";
    if (check.output.rfind(asRoot, 0) == 0) check.output.erase(0, asRoot.size());
    EXPECT_EQ(check.output, "");
    EXPECT_EQ(check.status, 0);
    // Nor about hardening, which it only tells when asked for its
    // informational tags too: the programs and engines are built with
    // Debian's hardening flags (fortified calls, relocations read-only and
    // bound at start, position-independent).
    SRun hardening = Shell(
        "lintian --display-info --tags "
        "hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie " +
        ShellQuote(s_deb));
    if (hardening.output.rfind(asRoot, 0) == 0) hardening.output.erase(0, asRoot.size());
    EXPECT_EQ(hardening.output, "");
    EXPECT_EQ(hardening.status, 0);

    EXPECT_TRUE(fs::is_symlink(s_root / "usr/bin/plix"));
    EXPECT_TRUE(fs::equivalent(s_root / "usr/bin/plix", s_root / "usr/bin/Plix"));
    for (const char* page : {"Plix", "plix"}) {
        const fs::path man = s_root / "usr/share/man/man1" / (std::string(page) + ".1.gz");
        const SRun shown = Shell("MANWIDTH=80 man -l " + ShellQuote(man.string()) + " | col -b");
        EXPECT_EQ(shown.status, 0) << shown.output;
        for (const char* said : {"--help", "--version", "--season", "~/.local/share/plix", "Sample Season"})
            EXPECT_NE(shown.output.find(said), std::string::npos) << page << ": " << said << "\n" << shown.output;
    }
    for (const auto& e : fs::recursive_directory_iterator(s_root)) EXPECT_NE(e.path().extension(), ".lock") << e.path();
}

TEST_F(Packaged, TheProgramFromThePackagePublishesAWebcastWithNoOtherSetUp) {
    ExpectPublishesAWebcastWithNoSetUp(s_root / "usr");
}

}  // namespace
