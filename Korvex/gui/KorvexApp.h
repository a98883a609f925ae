#pragma once
// The core's application object: start-up services (settings, branding, the
// document template, the command line), the help commands, and the hooks a
// sport answers when the core needs sport knowledge (report titles, player
// positions, default statistics columns, the match dialog, score completion,
// and the file import and export hooks of the exchange part, which answer 0
// until a sport connects them). One object per program; it is the last
// command target after the view and the main window. User-interface thread.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/records/KorvexIds.h"
#include "Korvex/core/shell/KorvexCommandLineInfo.h"
#include "Korvex/gui/KorvexCommand.h"
#include "Korvex/gui/KorvexQtUIService.h"

class CKorvexColumnArray;
class CKorvexMainFrame;
class CKorvexPbpDoc;
class CKorvexView;
class QComboBox;
class QListWidget;
class QWidget;

// What a document template makes: the document, the main window and the
// view it first shows, with the template's description
// ("name\n\nname\nfilter\n.ext\ntype id\ntype name").
struct SKorvexDocTemplate {
    int resource = 0;
    std::string description;
    std::function<std::unique_ptr<CKorvexPbpDoc>()> newDocument;
    std::function<std::unique_ptr<CKorvexMainFrame>()> newFrame;
};

class CKorvexFFFactory;
class CKorvexApp : public IKorvexCommandTarget {
public:
    CKorvexApp();
    virtual ~CKorvexApp();
    CKorvexApp(const CKorvexApp&) = delete;
    CKorvexApp& operator=(const CKorvexApp&) = delete;

    // The program's application object, or nullptr.
    static CKorvexApp* GetApp();

    // The program's entry: makes the Qt application, installs the Qt UI
    // service, runs InitInstance and the event loop, then ExitInstance.
    int Run(int argc, char** argv);
    // The arguments after the program's name.
    void SetCommandLine(std::vector<std::string> args) { m_args = std::move(args); }

    // Start-up; the core's part opens the season last used when the command
    // line asked for none. 1 on success.
    virtual int InitInstance();
    virtual int ExitInstance();
    CKorvexMainFrame* GetMainFrame() const { return m_mainFrame.get(); }

    // --- Start-up services.
    // 1 when settings must first be moved out of an old store; never here:
    // the settings file is the only store.
    virtual int SetupIniWrite() { return 0; }
    // 1 on the first start with this settings folder (the old settings are
    // then moved across once); marks the folder as started.
    virtual int MoveFiles();
    void SetRegistryKey(const std::string& company) { m_registryKey = company; }
    const std::string& GetRegistryKey() const { return m_registryKey; }
    // The recent-match list and its length.
    virtual void LoadStdProfileSettings(int recentFiles) { m_recentFiles = recentFiles; }
    int GetRecentFileCount() const { return m_recentFiles; }
    // Reads "Branding.ini" in the settings folder: [Branding] WhiteBranding
    // (boolean) and AppTitle. Malformed values read as off and empty.
    virtual void LoadWhiteBrandingIni();
    static const std::string& GetWhiteBrandingAppTitle();
    void AddDocTemplate(SKorvexDocTemplate docTemplate) { m_template = std::move(docTemplate); }
    const SKorvexDocTemplate& GetDocTemplate() const { return m_template; }
    // Parses the arguments given with SetCommandLine.
    void ParseCommandLine(CKorvexCommandLineInfo& info) const;
    // Makes the document and the main window and carries out the command
    // line: its season, then its match file. A season or file that cannot be
    // opened is named with the reason and nothing opens; 0 only when the
    // window cannot be made or the command line is not understood.
    virtual int ProcessShellCommand(const CKorvexCommandLineInfo& info);
    // The program's folder (the interface program and the manuals live there).
    static std::string GetExePath();
    // The application's title.
    virtual std::string GetAppTitle() const { return "Korvex Volleyball"; }

    // --- Commands.
    void DoAbout();
    // Opens a manual (empty: the users manual) from the program's folder or
    // its "doc" folder; a missing manual is named.
    void ViewHelpPdf(const std::string& file);
    static constexpr const char* kUsersManual = "Korvex_Volleyball_Users_Manual.pdf";
    const CKorvexCommandMap& GetCommandMap() const override { return m_commands; }

    // --- Sport hooks.
    virtual int FillInGameReportListBox(QListWidget& list) {
        (void)list;
        return 0;
    }
    virtual int FillInGameReportComboBox(QComboBox& combo) {
        (void)combo;
        return 0;
    }
    virtual int GetInGameReportTitles(std::vector<std::string>& titles) {
        titles.clear();
        return 0;
    }
    virtual int GetPlayerPositions(std::vector<std::string>& positions) {
        positions.clear();
        return 0;
    }
    virtual int ExportMaxPrepsCompetitionFile(const std::string& path, TCompID match, TTmID team) {
        (void)path, (void)match, (void)team;
        return 0;
    }
    virtual int ExportKorvexCompetitionFile(const std::string& path, TCompID match) {
        (void)path, (void)match;
        return 0;
    }
    virtual int ExportKorvexPackedCompetitionFile(const std::string& path, TCompID match) {
        (void)path, (void)match;
        return 0;
    }
    virtual int ExportKorvexTeamCareerFile(const std::string& season, TTmID team) {
        (void)season, (void)team;
        return 0;
    }
    virtual int ExportKorvexTeamSeasonToDateFile(const std::string& path, TTmID team, int asXml, int quiet) {
        (void)path, (void)team, (void)asXml, (void)quiet;
        return 0;
    }
    virtual int ExportKorvexConfSeasonToDateFile(const std::string& path, unsigned long conference, int asXml) {
        (void)path, (void)conference, (void)asXml;
        return 0;
    }
    virtual int DoMatchDialog(int mode, const std::string& season, unsigned long compId, QWidget* parent) {
        (void)mode, (void)season, (void)compId, (void)parent;
        return 0;
    }
    virtual void GetDefaultStatColumns(CKorvexColumnArray& columns) { (void)columns; }
    virtual int GetCareerAggregateSql(int kind, std::string& text) {
        (void)kind, (void)text;
        return 0;
    }
    virtual int CompleteMatchScore(int winnerCode, int resultKind, std::vector<uint32_t>& first,
                                   std::vector<uint32_t>& second, const std::string& season) {
        (void)winnerCode, (void)resultKind, (void)first, (void)second, (void)season;
        return 0;
    }
    virtual void DoPrintOutsDialog() {}
    virtual void DoEditMatchDialog(const std::string& season, unsigned long compId) { (void)season, (void)compId; }
    virtual void DoNewMatchDialog(const std::string& season) { (void)season; }
    virtual int ImportCompetitionFile(const std::string& path) {
        (void)path;
        return 0;
    }
    virtual int ImportVbgameFile(const std::string& path, int value) {
        (void)path, (void)value;
        return 0;
    }
    // The file formats of the import and export commands; the program
    // hands its factory over at start-up and keeps it alive.
    void SetFactoryPtr(CKorvexFFFactory* factory) { m_factory = factory; }
    CKorvexFFFactory* GetFactoryPtr() const { return m_factory; }

protected:
    CKorvexCommandMap m_commands;
    std::unique_ptr<CKorvexMainFrame> m_mainFrame;
    CKorvexQtUIService m_ui;

private:
    CKorvexFFFactory* m_factory = nullptr;
    std::vector<std::string> m_args;
    std::string m_registryKey;
    int m_recentFiles = 4;
    // The command line named a season or match file: nothing else opens.
    bool m_seasonAsked = false;
    // A packed match file from the command line, imported once the season
    // is open.
    std::string m_packedFile;
    void ImportPackedFile();
    SKorvexDocTemplate m_template;
};
