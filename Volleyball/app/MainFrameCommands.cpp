// The main window's command table: every command's menu text, key and
// status prompt, the menus, the toolbar, and the message map with its
// update rules.

#include <QAction>
#include <QKeySequence>
#include <QToolBar>
#include <algorithm>
#include <iterator>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/gui/KorvexApp.h"
#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexMainFrame.h"
#include "Volleyball/app/MainFrame.h"
#include "Volleyball/app/PlixAppLinks.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixDlgRulesCfg.h"
#include "Volleyball/app/PlixDlgTweetTemplates.h"
#include "Volleyball/app/PlixImportExport.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/stats/PlixConstants.h"

namespace {

// One row of the command table, handed as it stands to AddCommand.
struct SCommand {
    int id;
    // The menu label; a tab separates the key shown at the right of the item from the label
    // itself.
    const char* text;
    // Read by QKeySequence; an empty string gives the action no key, so the shown key and the real
    // one can differ, as for the user's guide.
    const char* key;
    // The status prompt; an empty string leaves the command without one.
    const char* prompt;
};

// Menu texts as the menus show them; keys of the accelerator table.
const SCommand kCommands[] = {
    {ID_FILE_NEW_MATCH, "&New Match...", "Ctrl+N", "Create a new match"},
    {ID_FILE_OPEN_MATCH, "&Open Match...", "Ctrl+O", "Open an existing match"},
    {ID_FILE_CLOSE_MATCH, "Close Match", "", "Close the open match"},
    {ID_FILE_IMPORT, "&Import Match...", "", "Import a match from a file"},
    {ID_FILE_EXPORT, "&Export Match...", "", "Export a match to a file"},
    {ID_FILE_EXPORT_SEASON_TO_DATE, "Export &Season To Date...", "", "Export a team's season to date"},
    {ID_FILE_PRINT_IN_GAME, "Print &In Game...\tCtrl+I", "Ctrl+I", "Print the reports of the open match"},
    {ID_FILE_PRINT_SEASON, "&Print Season...", "Ctrl+P", "Print season reports"},
    {ID_FILE_CAREER_REPORTS, "Print &Career Reports", "", "Print career reports"},
    {ID_FILE_NJCAA_SYNC, "Synchronize Stats with the NJCAA central database", "",
     "Synchronize Stats with the NJCAA central database"},
    {ID_FILE_NEW, "New Match", "", "Create a new match\nNew Match"},
    {ID_FILE_OPEN, "Open Match", "", "Open an existing match\nOpen Match"},
    {ID_FILE_PRINT_SETUP, "Print Setup", "", "Change the printer and printing options\nPrint Setup"},

    {ID_EDIT_ADD_PLAY, "&Add Play", "", ""},
    {ID_EDIT_INSERT_PLAY, "&Insert Play", "", ""},
    {ID_EDIT_ADD_SERVE, "Add &Serve", "", ""},
    {ID_EDIT_INSERT_SERVE, "I&nsert Serve", "", ""},
    {ID_EDIT_DELETE_PLAY, "&Delete Play", "", ""},
    {ID_EDIT_DELETE_GAME, "Delete Game", "", ""},
    {ID_EDIT_COMMENTARY, "Add/Edit Play &Commentary...", "", ""},
    {ID_EDIT_FIND_PLAY, "&Find Play", "", ""},
    {ID_EDIT_FIND_SERVE, "Find Ser&ve", "", ""},
    {ID_EDIT_REBUILD_STATS, "&Rebuild Stats", "", ""},
    {ID_EDIT_CHECK_ERRORS, "Check For &Errors", "", ""},
    {ID_EDIT_INCLUDE_SUBS, "Include Subs in Check for Errors", "", ""},
    {ID_EDIT_REMOVE_LAST_PLAY, "Remove Last Play", "Ctrl+X", "Deletes the last play in the play by play. (Ctrl + X)"},
    {ID_EDIT_EDIT_LAST_PLAY, "Edit Last Play", "Ctrl+L", "Edits the last play in the play by play. (Ctrl + L)"},

    {ID_VIEW_TOOLBAR, "&Toolbar", "", "Show or hide the toolbar"},
    {ID_VIEW_QUICK_DISPLAY, "&Quick Display Toolbar", "", "Show or hide the quick display toolbar"},
    {ID_VIEW_TWITTER, "Twitter", "", "Show or hide the tweet bar"},
    {ID_VIEW_HOME_ONLY, "&Home Team Only\tF10", "F10", ""},
    {ID_VIEW_VISITOR_ONLY, "&Visiting Team Only\tF11", "F11", ""},
    {ID_VIEW_BOTH_TEAMS, "&Both Teams\tF12", "F12", ""},
    {ID_VIEW_PLAY_BY_PLAY, "&Play by Play", "", ""},
    {ID_VIEW_BOX_BY_GAME, "B&ox Score by Game", "", ""},
    {ID_VIEW_BOX_BY_MATCH, "Bo&x Score by Match", "", ""},

    {ID_GAME_START_NEXT_GAME, "Start &Next Game", "", ""},
    {ID_GAME_MATCH_FINISHED, "Match &Finished", "", ""},
    {ID_GAME_SUBSTITUTIONS, "&Substitutions\tF2", "F2", ""},
    {ID_GAME_CARD, "Red/Yellow &Card\tF3", "F3", ""},
    {ID_GAME_BALANCE, "&Balance\tF4", "F4", ""},
    {ID_GAME_SWAP_TEAMS, "S&wap Teams\tF5", "F5", ""},
    {ID_GAME_TIME_OUT, "&Time Out\tF6", "F6", ""},
    {ID_GAME_SIDE_OUT, "S&ide Out\tF7", "F7", ""},
    {ID_GAME_POINT, "&Point\tF8", "F8", ""},
    {ID_GAME_REPLAY, "R&eplay\tF9", "F9", ""},
    {ID_GAME_RALLY_SCORE, "&Rally Score", "", ""},
    {ID_GAME_PREVIOUS_STARTERS, "Use Previous Starting Players", "", ""},
    {ID_GAME_EXPORT_XML, "Export as XML file", "", "Export the match as a game XML file"},

    {ID_CONFIG_CONFIGURATIONS, "&Configurations...", "Ctrl+D", "Configure in-game entry"},
    {ID_CONFIG_SEASON, "&Season and System Preferences...", "", "Choose the season"},
    {ID_CONFIG_MATCHES, "&Matches and Games...", "", "Add, edit and delete matches"},
    {ID_CONFIG_TEAMS, "&Teams...", "", "Edit the season's teams"},
    {ID_CONFIG_ROSTERS, "&Rosters...", "", "Edit the teams' rosters"},
    {ID_CONFIG_CONFERENCES, "C&onferences...", "", "Edit the conferences"},
    {ID_CONFIG_RULES, "Rules &Configuration...", "", "Edit a season's rules"},
    {ID_CONFIG_TWEET_TEMPLATES, "T&weet Templates...", "", "Edit the season's tweet templates"},
    {ID_CONFIG_TEAM_BUTTON_COLORS, "Team &Button Colors...", "", "Colors of the team buttons"},
    {ID_CONFIG_PLAY_BUTTON_COLORS, "Play &Entry Button Colors...", "", "Colors of the play entry buttons"},
    {ID_CONFIG_QUICK_DISPLAY, "Quick Display...", "Ctrl+Q", ""},
    {ID_CONFIG_MESSAGING, "M&essaging...", "", ""},
    {ID_CONFIG_AUTO_START_INTERFACE, "&Auto Start Interface", "",
     "Automatically Starts the Interface Program when you start or open a game."},
    {ID_CONFIG_ALLOW_REMOTE_STATS, "Allow Remote Stats Entry", "", "Accept statistics from a remote entry station"},
    {ID_CONFIG_OUTPUT_SEASON_XML, "Output Season Xml", "", ""},

    {ID_GAME_STATUS_IN_PROGRESS, "In Progress", "", ""},
    {ID_GAME_STATUS_PREGAME, "Pregame", "", ""},
    {ID_GAME_STATUS_INTERMISSION, "Intermission", "", ""},
    {ID_GAME_STATUS_DELAYED, "Delayed", "", ""},

    {ID_TIDELINK_SYNC_GAME, "Tide-link Game...", "", ""},
    {ID_TIDELINK_AUTO_DOWNLOAD_ROSTER, "Retrieve rosters on open", "", ""},
    {ID_TIDELINK_DOWNLOAD_VIS_ROSTER, "Download Visitor Roster...", "", ""},
    {ID_TIDELINK_DOWNLOAD_HOME_ROSTER, "Download Home Roster...", "", ""},
    {ID_TIDELINK_CONFIGURE, "Setup...", "", ""},
    {ID_TIDELINK_SUBMIT_GAME_FILE, "Submit game file", "", ""},
    {ID_TIDELINK_RETRIEVE_GAME_FILE, "Retrieve game file", "", ""},
    {ID_TIDELINK_MESSAGE_CENTER, "Show/Hide Message Center", "", ""},
    {ID_TIDELINK_REPORTS, "Publisher-Ready Reports...", "", ""},
    {ID_TIDELINK_SUBMIT_REPORT, "Submit report", "", ""},
    {ID_TIDELINK_RETRIEVE_REPORT, "Retrieve report", "", ""},

    {ID_APP_ABOUT, "&About Korvex Volleyball...", "", "Program information and version"},
    // The guide's item shows F1, the key of Help, which opens the same guide.
    {ID_HELP_USERS_MANUAL, "View Users Manual\tF1", "", "Open the user's guide in the web browser"},
    {ID_HELP_QUICK_START, "View Quick Start Guide", "", "Open the quick reference card of the keys"},
    {ID_HELP, "Help", "F1", ""},
    {ID_CONTEXT_HELP, "Help on the item clicked", "Shift+F1", ""},
    {ID_HELP_FINDER, "Help Topics", "", ""},
};

// The Tide-link menu's ids, in the menu's order. Both AddCommands (tool and status tips) and
// MapCommands (disabled update rules) walk this list, so a Tide-link item missing here would get
// neither.
const int kTideLinkCommands[] = {ID_TIDELINK_SYNC_GAME,
                                 ID_TIDELINK_AUTO_DOWNLOAD_ROSTER,
                                 ID_TIDELINK_DOWNLOAD_VIS_ROSTER,
                                 ID_TIDELINK_DOWNLOAD_HOME_ROSTER,
                                 ID_TIDELINK_CONFIGURE,
                                 ID_TIDELINK_SUBMIT_GAME_FILE,
                                 ID_TIDELINK_RETRIEVE_GAME_FILE,
                                 ID_TIDELINK_MESSAGE_CENTER,
                                 ID_TIDELINK_REPORTS,
                                 ID_TIDELINK_SUBMIT_REPORT,
                                 ID_TIDELINK_RETRIEVE_REPORT};

// The commands that enter or change something of the open match: disabled
// while another program holds it.
const int kEntryCommands[] = {ID_EDIT_ADD_PLAY,
                              ID_EDIT_INSERT_PLAY,
                              ID_EDIT_ADD_SERVE,
                              ID_EDIT_INSERT_SERVE,
                              ID_EDIT_DELETE_PLAY,
                              ID_EDIT_DELETE_GAME,
                              ID_EDIT_COMMENTARY,
                              ID_EDIT_REBUILD_STATS,
                              ID_EDIT_REMOVE_LAST_PLAY,
                              ID_EDIT_EDIT_LAST_PLAY,
                              ID_GAME_START_NEXT_GAME,
                              ID_GAME_MATCH_FINISHED,
                              ID_GAME_SUBSTITUTIONS,
                              ID_GAME_CARD,
                              ID_GAME_BALANCE,
                              ID_GAME_SWAP_TEAMS,
                              ID_GAME_TIME_OUT,
                              ID_GAME_SIDE_OUT,
                              ID_GAME_POINT,
                              ID_GAME_REPLAY,
                              ID_GAME_RALLY_SCORE,
                              ID_GAME_PREVIOUS_STARTERS,
                              ID_CONFIG_ALLOW_REMOTE_STATS};

}  // namespace

// A linear search over the 23 listed ids; any other id, including 0, is not an entry command.
bool CMainFrame::IsEntryCommand(int id) const {
    return std::find(std::begin(kEntryCommands), std::end(kEntryCommands), id) != std::end(kEntryCommands);
}

// Shown as each Tide-link action's tool tip, which the menu displays because OnCreate turns its
// tool tips on.
const char* const CMainFrame::kTideLinkUnavailable =
    "Not available in this version: Plix does not connect to the Tide-link service.";

// Runs in the constructor before MapCommands, so every action exists before a handler or update
// rule is attached to its id. Each id dereferenced below, the Tide-link ones and In Progress, must
// have a row in kCommands, because GetCommandAction's result is used without a null check here.
void CMainFrame::AddCommands() {
    // One action per row; the table's texts are UTF-8, so each is converted with fromUtf8.
    for (const SCommand& c : kCommands)
        AddCommand(c.id, QString::fromUtf8(c.text), QKeySequence(QString::fromUtf8(c.key)),
                   QString::fromUtf8(c.prompt));
    // Short names only, to keep the File list readable; neither id has a row in kCommands.
    const int R = kIdRecentFirst, X = kIdAppExit;
    // Each menu is a title and its ids, 0 standing for a separator as in the toolbar table. The
    // Tide-link title must match the one OnCreate passes to GetMenu, or its tool tips stay hidden.
    // Rows absent from these lists still have actions: the four game statuses reach the Webcast
    // menu through AddWebCastMenu, and Remove and Edit Last Play reach the toolbar.
    SetMenuResource({
        {tr("&File"),
         {ID_FILE_NEW_MATCH, ID_FILE_OPEN_MATCH, ID_FILE_CLOSE_MATCH, 0, ID_FILE_IMPORT, ID_FILE_EXPORT,
          ID_FILE_EXPORT_SEASON_TO_DATE, 0, ID_FILE_PRINT_IN_GAME, ID_FILE_PRINT_SEASON, ID_FILE_CAREER_REPORTS, 0, R,
          0, X}},
        {tr("&Edit"),
         {ID_EDIT_ADD_PLAY, ID_EDIT_INSERT_PLAY, ID_EDIT_ADD_SERVE, ID_EDIT_INSERT_SERVE, ID_EDIT_DELETE_PLAY,
          ID_EDIT_DELETE_GAME, 0, ID_EDIT_COMMENTARY, 0, ID_EDIT_FIND_PLAY, ID_EDIT_FIND_SERVE, 0,
          ID_EDIT_REBUILD_STATS, ID_EDIT_CHECK_ERRORS, ID_EDIT_INCLUDE_SUBS}},
        {tr("&View"),
         {ID_VIEW_TOOLBAR, ID_VIEW_QUICK_DISPLAY, ID_VIEW_TWITTER, 0, ID_VIEW_HOME_ONLY, ID_VIEW_VISITOR_ONLY,
          ID_VIEW_BOTH_TEAMS, 0, ID_VIEW_PLAY_BY_PLAY, ID_VIEW_BOX_BY_GAME, ID_VIEW_BOX_BY_MATCH}},
        {tr("&Game Control"),
         {ID_GAME_START_NEXT_GAME, ID_GAME_MATCH_FINISHED, 0, ID_GAME_SUBSTITUTIONS, ID_GAME_CARD, ID_GAME_BALANCE,
          ID_GAME_SWAP_TEAMS, ID_GAME_TIME_OUT, ID_GAME_SIDE_OUT, ID_GAME_POINT, ID_GAME_REPLAY, ID_GAME_RALLY_SCORE,
          ID_GAME_PREVIOUS_STARTERS, 0, ID_GAME_EXPORT_XML}},
        {tr("&Configure"),
         {ID_CONFIG_CONFIGURATIONS, 0, ID_CONFIG_SEASON, ID_CONFIG_MATCHES, ID_CONFIG_TEAMS, ID_CONFIG_ROSTERS,
          ID_CONFIG_CONFERENCES, ID_CONFIG_RULES, ID_CONFIG_TWEET_TEMPLATES, 0, ID_CONFIG_TEAM_BUTTON_COLORS,
          ID_CONFIG_PLAY_BUTTON_COLORS, 0, ID_CONFIG_QUICK_DISPLAY, ID_CONFIG_MESSAGING, 0,
          ID_CONFIG_AUTO_START_INTERFACE, ID_CONFIG_ALLOW_REMOTE_STATS, ID_CONFIG_OUTPUT_SEASON_XML}},
        {tr("&Tide-link"),
         {ID_TIDELINK_SYNC_GAME, ID_TIDELINK_AUTO_DOWNLOAD_ROSTER, ID_TIDELINK_DOWNLOAD_VIS_ROSTER,
          ID_TIDELINK_DOWNLOAD_HOME_ROSTER, ID_TIDELINK_CONFIGURE, 0, ID_TIDELINK_SUBMIT_GAME_FILE,
          ID_TIDELINK_RETRIEVE_GAME_FILE, ID_TIDELINK_MESSAGE_CENTER, 0, ID_TIDELINK_REPORTS, ID_TIDELINK_SUBMIT_REPORT,
          ID_TIDELINK_RETRIEVE_REPORT}},
        {tr("&Help"), {ID_HELP_USERS_MANUAL, ID_HELP_QUICK_START, 0, ID_APP_ABOUT}},
    });
    // The same text goes to the tool tip, shown in the menu, and to the status tip, shown in the
    // status bar while the item is hovered.
    for (int id : kTideLinkCommands) {
        GetCommandAction(id)->setToolTip(QString::fromUtf8(kTideLinkUnavailable));
        GetCommandAction(id)->setStatusTip(QString::fromUtf8(kTideLinkUnavailable));
    }
    // "In Progress" starts checked: no status is chosen yet.
    GetCommandAction(ID_GAME_STATUS_IN_PROGRESS)->setCheckable(true);
    GetCommandAction(ID_GAME_STATUS_IN_PROGRESS)->setChecked(true);
}

// Attaches to m_commands a handler (OnCommand) and an update rule (OnUpdate) per id. An update
// rule sets the enabled state and check mark of its action each time UpdateCommandUI runs. Both
// helper lambdas read the open match's state at each call, never a saved copy.
void CMainFrame::MapCommands() {
    CKorvexCommandMap& m = m_commands;
    auto matchOpen = [] { return GKorvexActiveCompClient::IsCompOpen(); };
    auto entryMode = [] { return GKorvexActiveCompClient::GetEntryMode(); };

    // Game status.
    const std::pair<int, const char*> statuses[] = {{ID_GAME_STATUS_IN_PROGRESS, "In Progress"},
                                                    {ID_GAME_STATUS_PREGAME, "Pregame"},
                                                    {ID_GAME_STATUS_INTERMISSION, "Intermission"},
                                                    {ID_GAME_STATUS_DELAYED, "Delayed"}};
    // The words here must match those OnGameStatus stores, since the check compares the stored
    // status text with them. After Pregame is chosen only Pregame is checked, and while no status
    // is stored In Progress is.
    for (const auto& entry : statuses) {
        const int id = entry.first;
        // Copied into a string so the update rule owns its word after this array goes out of
        // scope.
        const std::string w = entry.second;
        m.OnCommand(id, [this, id] { OnGameStatus(id); });
        m.OnUpdate(id, [this, matchOpen, w, id](CKorvexCmdUI& ui) {
            ui.Enable(matchOpen());
            const std::string& status = GetGameStatusText();
            ui.SetCheck(status == w || (id == ID_GAME_STATUS_IN_PROGRESS && status.empty()));
        });
    }

    // Views.
    m.OnCommand(ID_VIEW_PLAY_BY_PLAY, [this] {
        // View modes by command: 2 play by play, 1 box score by game, 0 box score by match.
        // Choosing the view already shown does nothing, so no port is taken or closed.
        // SwitchInGameView hands the port on only for modes 0 and 1.
        if (GetViewMode() != 2) SwitchInGameView(2);
    });
    m.OnUpdate(ID_VIEW_PLAY_BY_PLAY, [this, entryMode](CKorvexCmdUI& ui) {
        // The thresholds rise with the view: play by play needs an entry mode of at least 2, box
        // by game at least 1, and box by match at least 0 with a match open.
        ui.Enable(entryMode() >= 2);
        ui.SetCheck(GetViewMode() == 2);
    });
    m.OnCommand(ID_VIEW_BOX_BY_GAME, [this] {
        if (GetViewMode() != 1) SwitchInGameView(1);
    });
    m.OnUpdate(ID_VIEW_BOX_BY_GAME, [this, entryMode](CKorvexCmdUI& ui) {
        ui.Enable(entryMode() >= 1);
        ui.SetCheck(GetViewMode() == 1);
    });
    m.OnCommand(ID_VIEW_BOX_BY_MATCH, [this] {
        if (GetViewMode() != 0) SwitchInGameView(0);
    });
    m.OnUpdate(ID_VIEW_BOX_BY_MATCH, [this, matchOpen, entryMode](CKorvexCmdUI& ui) {
        ui.Enable(matchOpen() && entryMode() >= 0);
        ui.SetCheck(GetViewMode() == 0);
    });

    // Configure.
    m.OnCommand(ID_CONFIG_CONFIGURATIONS, [this] { OnConfigurations(); });
    // Enabled only with an entry mode of at least 2 and a Configurations dialog linked;
    // OnConfigurations still returns early on an empty link.
    m.OnUpdate(ID_CONFIG_CONFIGURATIONS, [entryMode](CKorvexCmdUI& ui) {
        ui.Enable(entryMode() >= 2 && PlixAppLinks().configurationsDialog != nullptr);
    });
    // As with every PlixAppLinks handler below, the call relies on its update rule keeping the
    // item disabled while the link is empty.
    m.OnCommand(ID_CONFIG_CONFERENCES, [] { PlixAppLinks().conferencesDialog(); });
    m.OnUpdate(ID_CONFIG_CONFERENCES, [](CKorvexCmdUI& ui) { ui.Enable(PlixAppLinks().conferencesDialog != nullptr); });
    m.OnCommand(ID_CONFIG_TEAMS, [this] { ConfigureTeams(); });
    // The rosters editor is given the entries of the player-position table.
    m.OnCommand(ID_CONFIG_ROSTERS, [this] { ConfigureRosters(ConstantTableEntries(PlayerPositions)); });
    m.OnCommand(ID_CONFIG_TEAM_BUTTON_COLORS, [this] { ConfigBtnColorsTeam(); });
    m.OnCommand(ID_CONFIG_SEASON, [this] { ConfigureSystemPreferences(); });
    // The start screen is refreshed and the active view told once the modal dialog returns,
    // whatever its result.
    m.OnCommand(ID_CONFIG_MATCHES, [this] {
        CPlixDlgMatchFull dlg(1, "", 0, nullptr);
        dlg.DoModal();
        RefreshStartScreen();
        if (IPlixFrameView* view = GetFrameView()) view->OnMatchEdited();
    });

    // Close and the toggles.
    m.OnCommand(ID_VIEW_TOOLBAR, [this] { ShowControlBar(GetToolBar(), GetToolBar()->isHidden()); });
    m.OnUpdate(ID_VIEW_TOOLBAR, [this](CKorvexCmdUI& ui) { ui.SetCheck(GetToolBar() && !GetToolBar()->isHidden()); });
    m.OnCommand(ID_VIEW_QUICK_DISPLAY,
                [this] { ShowControlBar(GetQuickDisplayToolBar(), GetQuickDisplayToolBar()->isHidden()); });
    // The quick display bar can be toggled only while a match is open; its check mark follows the
    // bar's visibility.
    m.OnUpdate(ID_VIEW_QUICK_DISPLAY, [this, matchOpen](CKorvexCmdUI& ui) {
        ui.Enable(matchOpen());
        ui.SetCheck(GetQuickDisplayToolBar() && !GetQuickDisplayToolBar()->isHidden());
    });
    m.OnCommand(ID_FILE_PRINT_SEASON, [] { PlixAppLinks().printOutsDialog(); });
    m.OnUpdate(ID_FILE_PRINT_SEASON, [](CKorvexCmdUI& ui) { ui.Enable(PlixAppLinks().printOutsDialog != nullptr); });
    // Disabled, so the Shift+F1 key of this command does not fire either.
    m.OnUpdate(ID_CONTEXT_HELP, [](CKorvexCmdUI& ui) { ui.Enable(false); });
    m.OnUpdate(ID_HELP_FINDER, [](CKorvexCmdUI& ui) { ui.Enable(false); });
    m.OnCommand(ID_FILE_IMPORT, [] { PlixAppLinks().fileImport(); });
    m.OnUpdate(ID_FILE_IMPORT, [](CKorvexCmdUI& ui) { ui.Enable(PlixAppLinks().fileImport != nullptr); });
    m.OnCommand(ID_FILE_EXPORT, [] { PlixAppLinks().fileExport(); });
    m.OnUpdate(ID_FILE_EXPORT, [](CKorvexCmdUI& ui) { ui.Enable(PlixAppLinks().fileExport != nullptr); });
    // No update rule here: UpdateAutoStartInterfaceCheck and ToggleSetting set this action's check
    // mark instead.
    m.OnCommand(ID_CONFIG_AUTO_START_INTERFACE, [this] { OnAutoStartInterface(); });
    m.OnCommand(ID_FILE_CLOSE_MATCH, [this] { OnFileCloseMatch(); });
    m.OnUpdate(ID_FILE_CLOSE_MATCH, [matchOpen](CKorvexCmdUI& ui) { ui.Enable(matchOpen()); });
    // A modal rules dialog with no parent window.
    m.OnCommand(ID_CONFIG_RULES, [] {
        CPlixDlgRulesCfg dlg(nullptr);
        dlg.DoModal();
    });
    // The tweet templates dialog edits m_twitter for the open season. It is enabled only while a
    // season is open (rule below), so the season name is read when the command runs.
    m.OnCommand(ID_CONFIG_TWEET_TEMPLATES, [this] {
        CPlixDlgTweetTemplates dlg(m_twitter, GKorvexSeasonDBClient::GetOpenSeasonName(), this);
        dlg.exec();
    });
    m.OnUpdate(ID_CONFIG_TWEET_TEMPLATES, [](CKorvexCmdUI& ui) { ui.Enable(GKorvexSeasonDBClient::IsSeasonOpen()); });
    m.OnCommand(ID_CONFIG_PLAY_BUTTON_COLORS, [this] { ConfigBtnColors(); });
    m.OnCommand(ID_FILE_EXPORT_SEASON_TO_DATE, [] { PlixAppLinks().fileExportSeasonToDate(); });
    m.OnUpdate(ID_FILE_EXPORT_SEASON_TO_DATE,
               [](CKorvexCmdUI& ui) { ui.Enable(PlixAppLinks().fileExportSeasonToDate != nullptr); });
    // These three commands only say they are not available.
    m.OnCommand(ID_CONFIG_MESSAGING, [] { ShowNotAvailable(); });
    m.OnCommand(ID_FILE_NJCAA_SYNC, [] { ShowNotAvailable(); });
    m.OnCommand(ID_CONFIG_QUICK_DISPLAY, [] { ShowNotAvailable(); });
    m.OnUpdate(ID_CONFIG_QUICK_DISPLAY, [matchOpen](CKorvexCmdUI& ui) { ui.Enable(matchOpen()); });
    m.OnCommand(ID_FILE_CAREER_REPORTS, [] { PlixAppLinks().careerReports(); });
    m.OnUpdate(ID_FILE_CAREER_REPORTS, [](CKorvexCmdUI& ui) { ui.Enable(PlixAppLinks().careerReports != nullptr); });
    // The open match as a game XML file, while the switch is set.
    m.OnCommand(ID_GAME_EXPORT_XML, [this] { PlixExportOpenMatchXml(PlixQtPickers(this)); });
    m.OnUpdate(ID_GAME_EXPORT_XML,
               [this, matchOpen](CKorvexCmdUI& ui) { ui.Enable(GetAllowGameXmlExport() && matchOpen()); });

    // The synchronisation service is not part of this version: every item of
    // its menu stays disabled, its tool tip saying why.
    for (int id : kTideLinkCommands) {
        // The handler is reached only if the action is triggered while the update rule below has
        // not yet disabled it.
        m.OnCommand(id, [] { ShowNotAvailable(); });
        m.OnUpdate(id, [](CKorvexCmdUI& ui) { ui.Enable(false); });
    }

    // Flips the stored switch and nothing else; the check mark comes from the update rule below,
    // which rereads the setting each time.
    m.OnCommand(ID_CONFIG_OUTPUT_SEASON_XML, [] {
        CKvRegistry settings;
        int on = 0;
        settings.GetOutputSeasonXml(&on);
        settings.SetOutputSeasonXml(!on);
    });
    m.OnUpdate(ID_CONFIG_OUTPUT_SEASON_XML, [](CKorvexCmdUI& ui) {
        int on = 0;
        CKvRegistry().GetOutputSeasonXml(&on);
        ui.SetCheck(on);
    });
    // Checked from the stored setting. The command also enables or disables remote stats in a
    // box-score view through OnAllowRemoteStatsEntry, and as an entry command it is disabled while
    // another program holds the match.
    m.OnUpdate(ID_CONFIG_ALLOW_REMOTE_STATS, [](CKorvexCmdUI& ui) {
        int on = 0;
        CKvRegistry().GetAllowRemoteStatsEntry(&on);
        ui.SetCheck(on != 0);
    });
    m.OnCommand(ID_CONFIG_ALLOW_REMOTE_STATS, [this] { OnAllowRemoteStatsEntry(); });
    // The start screen is refreshed after the dialog, whatever its result; the window title is
    // left as it was.
    m.OnCommand(ID_FILE_NEW_MATCH, [this] {
        CPlixDlgMatchFull dlg(0, "", 0, nullptr);
        dlg.DoModal();
        RefreshStartScreen();
    });
    // The title is rebuilt once the open returns, so it shows the opened match's game status, if
    // any.
    m.OnCommand(ID_FILE_OPEN_MATCH, [this] {
        OpenCompetition(1);
        OnUpdateFrameTitle();
    });
}
