#pragma once
// The core's main window: the menus and toolbars of the command table, the
// status bar, the tweet bar, the quick-display toolbar and the webcast menu;
// the season in use; opening and closing matches and showing the view of
// the open match's entry mode (the start screen while none is open); and the
// core's configuration commands (teams, rosters, button colours, season).
//
// A sport derives from it: its constructor fills the command table (AddCommand),
// the menus (SetMenuResource) and its command map (m_commands), and sets the
// view factory; OnCreate builds the window. Commands route through the
// active view, this window and the application (CKorvexCommandRouter).
// User-interface thread.

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/gui/KorvexCommand.h"

class CKorvexApp;
class CKorvexWebCastEngineClient;
class CKorvexDlgBarTwitter;
class CKorvexMenuBarKeys;
class CKorvexPbpDoc;
class CKorvexRules;
class CKorvexStatusBar;
class CKorvexTwitter;
class CKorvexView;
class CKorvexViewFactory;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;

// The frame's menus: titles with their command ids (0 a separator).
struct SKorvexMenu {
    QString title;
    std::vector<int> items;
};

class CKorvexMainFrame : public QMainWindow, public IKorvexCommandTarget {
    Q_OBJECT
public:
    // Standard command ids of the window and the application.
    enum : int {
        kIdAppExit = 57665,
        kIdViewToolbar = 59392,
        kIdStatusBar = 59393,
        kIdRecentFirst = 57616,  // the recent match files, 57616 onward
        // The Webcast menu's own commands (before the sport's items).
        kIdWebCastStart = 6738,
        kIdWebCastStop = 6739,
        kIdWebCastFinalUpload = 6740,
        kIdWebCastSettings = 6741,
        // Which engine runs the webcast (the setting "Engine" of section
        // "Webcast"): the server engine, which sends, or the library
        // engine, which keeps the webcast document only.
        kIdWebCastEngineServer = 6748,
        kIdWebCastEngineLibrary = 6749,
    };
    enum EWebCastEngine : int { kServerEngine = 0, kLibraryEngine = 1 };

    explicit CKorvexMainFrame(QWidget* parent = nullptr);
    ~CKorvexMainFrame() override;

    // The match document shown (set once by the application, which made it).
    void SetDocument(std::unique_ptr<CKorvexPbpDoc> document);
    CKorvexPbpDoc* GetDocument() const { return m_document.get(); }
    void SetViewFactory(CKorvexViewFactory* factory) { m_viewFactory = factory; }
    CKorvexViewFactory* GetViewFactory() const { return m_viewFactory; }
    void SetRules(CKorvexRules* rules) { m_rules = rules; }
    CKorvexRules* GetRules() const { return m_rules; }

    // Builds the window (menus, quick-display toolbar, tweet bar, webcast
    // menu) and shows the start screen. 0, or -1 when it cannot be made.
    virtual int OnCreate();

    // --- Commands.
    // The action of a command id (made once): its menu text (with '&' and
    // any "\t" key text), key and status prompt.
    QAction* AddCommand(int id, const QString& text, const QKeySequence& key = {}, const QString& prompt = {});
    QAction* GetCommandAction(int id) const;
    std::vector<int> GetCommandIds() const;
    void SetMenuResource(std::vector<SKorvexMenu> menus) { m_menuResource = std::move(menus); }
    QMenu* GetMenu(const QString& title) const;
    // The view, this window and the application, in routing order.
    CKorvexCommandRouter::Targets GetCommandTargets() const;
    // The command's state now, by the routing rules.
    CKorvexCmdUI QueryCommand(int id) const;
    // Runs a command as its menu item or key would: not when it is disabled.
    // Every command's state is brought up to date afterwards.
    bool RunCommand(int id);
    // Applies every update rule to its action; after each state change.
    // While the open match is read-only (held by another program), the
    // entering and editing commands are disabled and their tips and the
    // status bar say why.
    void UpdateCommandUI();
    // Whether a command enters or changes something of the open match; the
    // sport names its own.
    virtual bool IsEntryCommand(int id) const {
        (void)id;
        return false;
    }
    const CKorvexCommandMap& GetCommandMap() const override { return m_commands; }

    // --- Season, match and view.
    // Opens an existing season (the open match is closed first). 1 on
    // success; 0 after telling the user (unknown season, database error).
    int OpenSeason(const std::string& season);
    // Asks for the new season's name, makes and opens it.
    int CreateNewSeason();
    // With prompt 1 asks which match (of the season, or a match file);
    // otherwise nothing. 1 when a match was opened.
    virtual int OpenCompetition(int prompt);
    // Opens a match of the open season: its match file when it has one (a
    // file that cannot be read is named with the reason, and nothing
    // changes), else a new document; then the view of its entry mode.
    int OpenCompetitionById(unsigned long compId);
    // Opens the match file of a season's match ("<season>/pbp/<id>.plx"),
    // opening its season first.
    int OpenCompetitionFile(const std::string& path);
    // The window raised and active, the keyboard focus in the open match's
    // view (its entry panel's next field), now and again once control is
    // back in the event loop.
    void FocusOpenMatch();
    // Shows the window where it was left (size, place, maximised), read from
    // the settings file, else at defaultSize in the middle of the screen;
    // inside the screen's available area either way.
    void ShowPlaced(QSize defaultSize);
    // Keeps the window's place, size and maximised state in the settings.
    void SaveWindowPlacement() const;
    // The start screen, when shown, lists the season's matches afresh (after
    // a dialog that added or changed matches).
    void RefreshStartScreen();
    // Closes the open match and shows the start screen (nothing once the
    // window is closing).
    virtual void CloseCompetition();
    CKorvexView* GetView() const { return m_view; }
    // The view mode shown: 0, 1, 2 as the entry modes; -1 for the start
    // screen.
    int GetViewMode() const;
    // Shows the view of another mode for the open match. 1 on success.
    int SwitchToView(int mode);

    // --- Bars and menus.
    QToolBar* GetToolBar() const { return m_toolBar; }
    QToolBar* GetQuickDisplayToolBar() const { return m_quickBar; }
    CKorvexDlgBarTwitter* GetTwitterBar() const { return m_twitterBar; }
    QDockWidget* GetTwitterDock() const { return m_twitterDock; }
    bool IsTwitterBarVisible() const;
    void ShowControlBar(QWidget* bar, bool show);
    CKorvexStatusBar* GetKorvexStatusBar() const { return m_statusBar; }
    QMenu* GetWebCastMenu() const { return m_webCastMenu; }
    // Makes the webcast menu (start, stop, final upload, settings); 1 when
    // it exists.
    virtual int AddWebCastMenu();
    // The window's webcast client, of the engine the user chose: opened by
    // the first start or settings, closed with the match or the window.
    CKorvexWebCastEngineClient& GetWebCast() { return *m_webCast; }
    EWebCastEngine GetWebCastEngine() const { return m_webCastEngine; }
    // Closes the client of the other engine and makes the chosen one's;
    // the choice is saved.
    void SetWebCastEngine(EWebCastEngine engine);
    // Final Upload: the engine sends off this thread while a progress
    // dialog offers Cancel.
    void RunFinalUpload();
    // The webcast's text in the status bar (made on first use).
    void SetWebCastStatusText(const QString& text);
    void UpdateWebCastStatus();
    QLabel* GetWebCastStatusLabel() const { return m_webCastStatus; }
    const std::string& GetGameStatusText() const { return m_gameStatus; }
    void SetGameStatusText(const std::string& text) { m_gameStatus = text; }
    // Whether the match may be exported as game XML from the Game Control
    // menu; the import/export part of the program switches it on.
    bool GetAllowGameXmlExport() const { return m_allowGameXml; }
    void SetAllowGameXmlExport(bool on) { m_allowGameXml = on; }

    // --- The slot table a sport overrides.
    virtual CKorvexTwitter* GetTwitter() { return nullptr; }
    virtual void UpdateAutoStartInterfaceCheck() {}
    virtual void CheckPbpForErrors() {}
    virtual void ShowTwitterBar(int show);
    virtual void RebuildCompetition() {}
    virtual void FinishMatch() {}
    // The window title, after any change of match or status.
    virtual void OnUpdateFrameTitle();
    // The Teams or Rosters dialog has closed, maybe having saved: the open
    // match's screens show names and numbers read when it opened.
    virtual void OnTeamsOrRostersEdited() {}
    // The webcast has started: what the sport tells it as the user
    // chooses (and told no webcast while none ran) is told now.
    virtual void OnWebCastStarted() {}

    // --- The core's commands.
    void ConfigureTeams();
    void ConfigureRosters(const std::vector<std::string>& positions);
    void ConfigBtnColorsTeam();
    void ConfigBtnColors();
    void ConfigureSystemPreferences();
    // Starts the interface program from the program's folder, or says that
    // it is missing.
    void AutoStartInterface();
    // For the features this version does not have.
    static void ShowNotAvailable();

    // The texts of the recent match files, most recent first.
    const std::vector<std::string>& GetRecentFiles() const { return m_recent; }

protected:
    // Closes the open match before another is opened; a sport adds its own
    // closing steps.
    virtual void CloseOpenMatch() { CloseCompetition(); }
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The window is closing: a sport adds its steps, then calls this.
    virtual void OnClose();

    CKorvexCommandMap m_commands;

private:
    // OpenCompetitionById, with the match file already read into `read`
    // when it is given (OpenCompetitionFile reads it to find the match):
    // a long match is not read twice.
    int OpenCompetitionRead(unsigned long compId, CKorvexPbpDoc* read);

    void BuildMenus();
    void ShowStartScreen();
    void SetView(std::unique_ptr<CKorvexView> view, int mode);
    void RememberSeason(const std::string& season);
    void AddRecentFile(const std::string& path);
    void FillRecentMenu();
    // showStart: the season's start screen is shown (not for a season
    // opened for a match that opens right after).
    int OpenSeason(const std::string& season, bool showStart);
    void OnSeasonOpened(bool showStart = true);

    std::unique_ptr<CKorvexPbpDoc> m_document;
    // Where the window is when not maximised: its frame's place and its
    // size, as placed or as it was when last maximised.
    QRect m_normalPlace;
    // Hands the keyboard back from the menu bar once its menus close.
    CKorvexMenuBarKeys* m_menuKeys = nullptr;
    CKorvexViewFactory* m_viewFactory = nullptr;
    CKorvexRules* m_rules = nullptr;
    CKorvexView* m_view = nullptr;
    int m_viewMode = -1;
    // The window is closing (closeEvent): a match closed then leaves no
    // view behind.
    bool m_windowClosing = false;

    std::map<int, QAction*> m_actions;
    std::vector<SKorvexMenu> m_menuResource;
    std::vector<QMenu*> m_menus;
    QMenu* m_recentMenu = nullptr;
    std::vector<std::string> m_recent;

protected:
    // Made by the sport's OnCreate (its toolbar, its status bar).
    QToolBar* m_toolBar = nullptr;
    CKorvexStatusBar* m_statusBar = nullptr;

private:
    QToolBar* m_quickBar = nullptr;
    QLabel* m_quickText = nullptr;
    CKorvexDlgBarTwitter* m_twitterBar = nullptr;
    QDockWidget* m_twitterDock = nullptr;
    QMenu* m_webCastMenu = nullptr;
    std::unique_ptr<CKorvexWebCastEngineClient> m_webCast;
    EWebCastEngine m_webCastEngine = kServerEngine;
    // The webcast's part of the status bar: the last upload and the last
    // error while the cast runs, refreshed every second.
    QLabel* m_webCastStatus = nullptr;
    QTimer* m_webCastTimer = nullptr;
    std::string m_gameStatus;
    bool m_allowGameXml = false;
};
