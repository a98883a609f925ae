// Every command of the main window: its menu text, key, and the enable and
// check rules over the states the program can be in.

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Common/Dll/ZorWebCast/gui/PPKorvexTidelink.h"
#include "Common/Dll/ZorWebCast/gui/PPKorvexWebCast.h"
#include "Common/Dll/ZorWebCast/gui/PPWebCastCSTV.h"
#include "Common/Lib/gui/PropertyFrame.h"
#include "Common/Lib/gui/testkit/TemplateControl.h"
#include "Korvex/core/testkit/WebCastServerHost.h"
#include "Korvex/core/webcast/clients/KorvexWebCastServerClient.h"
#include "Platform/Com/ComClassTable.h"
#include "Platform/Com/ComRuntime.h"
#include "Platform/testkit/ProgramFolderScope.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace {

// One expected menu entry: the command id, the action's text, and its shortcut.
struct SText {
    int id;
    // Compared verbatim with the action's text, so the mnemonic ampersand and any tab-separated
    // key label must match exactly.
    const char* text;
    // Parsed with QKeySequence; an empty string gives an empty sequence, so "" asserts that the
    // action has no shortcut at all.
    const char* key;
};

// The menu texts and keys as the menus and the accelerator table give them.
const SText kTexts[] = {
    {6743, "In Progress", ""},
    {6744, "Pregame", ""},
    {6745, "Intermission", ""},
    {6747, "Delayed", ""},
    {32797, "&Play by Play", ""},
    {32816, "&Configurations...", "Ctrl+D"},
    {32830, "C&onferences...", ""},
    {32781, "&Teams...", ""},
    {32779, "&Rosters...", ""},
    {32839, "Team &Button Colors...", ""},
    {32780, "&Season and System Preferences...", ""},
    {32778, "&Matches and Games...", ""},
    {59392, "&Toolbar", ""},
    {32843, "&Quick Display Toolbar", ""},
    {32800, "B&ox Score by Game", ""},
    {32798, "Bo&x Score by Match", ""},
    {32817, "&Print Season...", "Ctrl+P"},
    {57669, "Help on the item clicked", "Shift+F1"},
    {32827, "&Import Match...", ""},
    {32826, "&Export Match...", ""},
    {32811, "&Auto Start Interface", ""},
    {32831, "Close Match", ""},
    {32832, "Rules &Configuration...", ""},
    {32890, "T&weet Templates...", ""},
    {32834, "Play &Entry Button Colors...", ""},
    {32835, "Export &Season To Date...", ""},
    {32836, "M&essaging...", ""},
    {32838, "Quick Display...", "Ctrl+Q"},
    {32842, "Print &Career Reports", ""},
    {32847, "Export as XML file", ""},
    {32848, "Tide-link Game...", ""},
    {32849, "Retrieve rosters on open", ""},
    {32850, "Download Visitor Roster...", ""},
    {32851, "Download Home Roster...", ""},
    {32852, "Setup...", ""},
    {32853, "Submit game file", ""},
    {32844, "Retrieve game file", ""},
    {32857, "Show/Hide Message Center", ""},
    {32856, "Output Season Xml", ""},
    {32854, "Publisher-Ready Reports...", ""},
    {32860, "Submit report", ""},
    {32861, "Retrieve report", ""},
    {32863, "Allow Remote Stats Entry", ""},
    {32795, "&New Match...", "Ctrl+N"},
    {32772, "&Open Match...", "Ctrl+O"},
    {57664, "&About Korvex Volleyball...", ""},
    {32833, "View Users Manual\tF1", ""},  // F1 is Help's key, which opens the guide
    {32841, "View Quick Start Guide", ""},
    {57607, "Print &In Game...\tCtrl+I", "Ctrl+I"},
    {57670, "Help", "F1"},
    {32785, "&Substitutions\tF2", "F2"},
    {32786, "Red/Yellow &Card\tF3", "F3"},
    {32787, "&Balance\tF4", "F4"},
    {32788, "S&wap Teams\tF5", "F5"},
    {32812, "&Time Out\tF6", "F6"},
    {32789, "S&ide Out\tF7", "F7"},
    {32790, "&Point\tF8", "F8"},
    {32791, "R&eplay\tF9", "F9"},
    {32809, "&Home Team Only\tF10", "F10"},
    {32810, "&Visiting Team Only\tF11", "F11"},
    {32773, "&Both Teams\tF12", "F12"},
};

// The columns of every rule string, in this order; kStates is the count, six, and is the length
// each enabled and checked string must have.
enum EState { kNoSeason, kNoMatch, kMode0, kMode1, kMode2, kFinal, kStates };

struct SRule {
    int id;
    // Indexed by the EState value: "000111" is enabled in kMode1 (index 3), kMode2 and kFinal, and
    // disabled in the other three.
    const char* enabled;  // one character per state, in EState order
    // When present, it is read the same way: with enabled "000111", checked "000100" means the
    // command is checked only in kMode1.
    const char* checked;  // "" when the rule says nothing of a check mark
};

// Each rule is checked in each of the six states by EveryRuleInEveryState. A rule's id need not
// appear in kTexts; the frame is asked through QueryCommand either way.
const SRule kRules[] = {
    {6738, "001111", ""},        // start the webcast: with a match open
    {6739, "000000", ""},        // stop it: while it runs
    {6740, "000000", ""},        // final upload: while a webcast is open
    {6741, "111111", ""},        // its settings
    {6748, "111111", "111111"},  // the server engine runs it (the default)
    {6749, "111111", "000000"},  // or the library engine
    {6743, "001111", "111111"},
    {6744, "001111", "000000"},
    {6745, "001111", "000000"},
    {6747, "001111", "000000"},
    {32797, "000011", "000011"},
    {32816, "000011", ""},  // the configurations dialog: play-by-play entry only
    {32830, "111111", ""},
    {32781, "111111", ""},
    {32779, "111111", ""},
    {32839, "111111", ""},
    {32780, "111111", ""},
    {32778, "111111", ""},
    {59392, "111111", "111111"},
    {32843, "001111", "000000"},
    {32800, "000111", "000100"},
    {32798, "001111", "001000"},
    {32817, "111111", ""},
    {57669, "000000", ""},
    {57667, "000000", ""},
    {32827, "111111", ""},
    {32826, "111111", ""},
    {32811, "111111", ""},
    {32831, "001111", ""},
    {32832, "111111", ""},
    {32890, "011111", ""},  // the open season's tweet templates
    {32834, "111111", ""},
    {32835, "111111", ""},  // says when no season is open
    {32836, "111111", ""},
    {32837, "111111", ""},
    {32838, "001111", ""},
    {32842, "111111", ""},  // says when no season is open
    {32847, "001111", ""},
    {32848, "000000", ""},
    {32849, "000000", ""},
    {32850, "000000", ""},
    {32851, "000000", ""},
    {32852, "000000", ""},
    {32853, "000000", ""},
    {32844, "000000", ""},
    {32857, "000000", ""},
    {32856, "111111", "000000"},
    {32854, "000000", ""},
    {32860, "000000", ""},
    {32861, "000000", ""},
    {32863, "111111", "000000"},
    {32795, "111111", ""},
    {32772, "111111", ""},
    {57664, "111111", ""},
    {32833, "111111", ""},
    {32841, "111111", ""},
    {57600, "111111", ""},
    {57601, "111111", ""},
    {57606, "111111", ""},
    {57670, "111111", ""},  // F1: the user's guide, always
    // The in-game views' commands: no view here handles them.
    {57607, "000000", ""},
    {32785, "000000", ""},
    {32790, "000000", ""},
    {32789, "000000", ""},
    {32809, "000000", ""},
    {32792, "000000", ""},
    {32859, "000000", ""},
};

// Enter puts a freshly started frame into one EState column, so a parameterised test can check
// every rule against a known state.
class MainFrameCommands : public AppFixture {
protected:
    // The frame's own rules: the in-game views are stand-ins.
    void Enter(EState state) {
        UseTestViews();
        if (state == kNoSeason) {
            // An empty argument list, not the default Start(), gives the kNoSeason column; every
            // other state uses the default start.
            Start({});
            return;
        }
        Start();
        if (state == kNoMatch) return;
        // kMode2 reuses the fixture's own match; the other states add one. kMode0 calls
        // AddMatch(0, 1), kMode1 calls AddMatch(1, 1), and kFinal calls AddMatch(2, 0), since it
        // is none of the first three.
        unsigned long match = state == kMode2 ? ids.compId
                                              : AddMatch(state == kMode0   ? 0
                                                         : state == kMode1 ? 1
                                                                           : 2,
                                                         state == kFinal ? 0 : 1);
        // Opening must succeed, or the rule checks would run against the kNoMatch state and fail
        // for unrelated reasons.
        ASSERT_EQ(Frame().OpenCompetitionById(match), 1);
    }
};

TEST_F(MainFrameCommands, TextsAndKeysAreTheMenusAndTheAcceleratorTable) {
    CMainFrame& frame = Start();
    // Every listed command must have an action. The assertion stops at the first id without one,
    // since the following lines would dereference it.
    for (const SText& t : kTexts) {
        QAction* a = frame.GetCommandAction(t.id);
        ASSERT_NE(a, nullptr) << t.id;
        EXPECT_EQ(a->text().toStdString(), t.text) << t.id;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString(t.key))) << t.id;
        // WindowShortcut makes a key act whenever the main window is active, not only while one
        // widget has focus.
        EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut) << t.id;
    }
    EXPECT_EQ(frame.GetCommandAction(32811)->statusTip(),
              "Automatically Starts the Interface Program when you start or open a game.");
    // These two commands are not in kTexts, so their tips and keys are checked here separately.
    // Each key also appears written out in its tip.
    EXPECT_EQ(frame.GetCommandAction(32859)->statusTip(), "Deletes the last play in the play by play. (Ctrl + X)");
    EXPECT_EQ(frame.GetCommandAction(32855)->statusTip(), "Edits the last play in the play by play. (Ctrl + L)");
    EXPECT_EQ(frame.GetCommandAction(32859)->shortcut(), QKeySequence("Ctrl+X"));
    EXPECT_EQ(frame.GetCommandAction(32855)->shortcut(), QKeySequence("Ctrl+L"));
}

TEST_F(MainFrameCommands, ToolbarHoldsItsButtonsInOrder) {
    CMainFrame& frame = Start();
    std::vector<int> ids;
    // A separator is recorded as 0, so the expected list below shows where the button groups
    // break. Every other button contributes the command id stored in its data.
    for (QAction* a : frame.GetToolBar()->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{32795, 32772, 57607, 0,     32809, 32810, 32773, 0,     32788, 0, 32785, 32786,
                                     32787, 0,     32812, 32789, 32790, 32791, 0,     32859, 32855, 0, 32816}));
    for (QAction* a : frame.GetToolBar()->actions())
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();
        }
}

// The Webcast menu casts the open match: the server engine starts, stops,
// uploads once more, and goes with the match; without an engine the user is
// told and nothing runs.
TEST_F(MainFrameCommands, WebcastMenuCastsTheOpenMatch) {
    CWebCastServerHost host;
    CMainFrame& frame = Start();
    QStringList items;
    for (QAction* a : frame.GetWebCastMenu()->actions()) items << a->text();
    EXPECT_EQ(items.mid(0, 4),
              (QStringList{"&Start Webcast", "S&top Webcast", "&Final Upload", "Webcast Se&ttings..."}));
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);

    // The command still reports that it ran. The user gets a message instead, and no webcast is
    // made global.
    EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages.back().text.find("nothing will be sent"), std::string::npos) << ui.messages.back().text;
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), nullptr);
    EXPECT_FALSE(frame.QueryCommand(CKorvexMainFrame::kIdWebCastStop).IsEnabled());

    std::string why;
    ASSERT_TRUE(host.Register(&why)) << why;
    ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCASTPAGES_LIBRARY, false, &why), S_OK) << why;
    // The web output is on, but goes nowhere yet: nothing would be sent.
    EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastStart));
    // Once the engine and its pages are registered, starting still fails while no output has a
    // destination. This gives a second, different message.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages.back().text.find("No webcast output is switched on"), std::string::npos)
        << ui.messages.back().text;
    EXPECT_FALSE(frame.GetWebCast().IsRunning());
    // The handler is set before the settings command runs, so it acts on the dialog that command
    // shows. It fills in the web output's address on the first tab and accepts.
    WhenShown<CPropertyFrame>([](CPropertyFrame* shown) {
        QTest::keyClicks(FindControl<QLineEdit>(shown->Tabs()->widget(0), CPPKorvexWebCast::IDC_URL),
                         "ftp://127.0.0.1:1/live/game.htm");
        shown->OkButton()->click();
    });
    EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastSettings));
    EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastStart));
    // A running webcast is published globally as the frame's own object; after the match closes,
    // the global returns to null.
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), &frame.GetWebCast());
    EXPECT_TRUE(frame.GetWebCast().IsRunning());
    EXPECT_FALSE(frame.QueryCommand(CKorvexMainFrame::kIdWebCastStart).IsEnabled());
    EXPECT_TRUE(frame.QueryCommand(CKorvexMainFrame::kIdWebCastFinalUpload).IsEnabled());
    EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastStop));
    EXPECT_FALSE(frame.GetWebCast().IsRunning());
    EXPECT_TRUE(frame.QueryCommand(CKorvexMainFrame::kIdWebCastStart).IsEnabled());

    frame.CloseCompetition();
    EXPECT_FALSE(frame.GetWebCast().IsOpen());
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), nullptr);
    // The settings file written by the dialog remains after the match closes.
    EXPECT_TRUE(std::filesystem::exists(CKorvexWebCastServerClient::SettingsPath()));
    // The count is still two, so neither the successful start, the stop nor the close added a
    // message.
    EXPECT_EQ(ui.messages.size(), 2u) << ui.messages.back().text;
}

// Webcast Settings shows the server engine's pages in the frame.
TEST_F(MainFrameCommands, WebcastSettingsShowTheEnginesPages) {
    CWebCastServerHost host;
    std::string why;
    ASSERT_TRUE(host.Register(&why)) << why;
    ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCASTPAGES_LIBRARY, false, &why), S_OK) << why;
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    ASSERT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastStart));
    int pages = 0;
    WhenShown<CPropertyFrame>([&pages](CPropertyFrame* shown) {
        pages = shown->PageCount();
        shown->reject();
    });
    EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastSettings));
    // The settings command must show four pages. The dialog is rejected, so nothing is saved.
    EXPECT_EQ(pages, 4);
    frame.CloseCompetition();
}

// The program registers the engines of its own tree at start, whatever the
// user's class table held: none, or one naming a library elsewhere. The
// settings pages then let the user switch on every output.
TEST_F(MainFrameCommands, AFirstStartFindsTheEnginesAndThePagesOfferEveryOutput) {
    CWebCastServerHost host;
    const CProgramFolderScope buildTree(PLIX_PROGRAM_FOLDER);
    const std::string table = CComClassTable::DefaultPath();
    const std::string stale =
        "[Korvex.WebCast\\CLSID]\n@=\"{96DD7DC0-645A-4568-846C-5F3F755E2FA4}\"\n"
        "[CLSID\\{96DD7DC0-645A-4568-846C-5F3F755E2FA4}\\InprocServer32]\n"
        "@=\"/old/plix/lib/plix/libZorWebCast.so\"\n";
    // Two passes. The empty entry removes the class table and writes none; the stale entry writes
    // a table whose engine path points outside this tree.
    for (const char* before : {"", stale.c_str()}) {
        std::filesystem::remove(table);
        if (*before) std::ofstream(table) << before;
        CMainFrame& frame = Start();
        ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
        // The web output and its XML form, CSTV, the sync post.
        const int outputs[] = {CPPKorvexWebCast::IDC_ENABLE, CPPKorvexWebCast::IDC_OUTPUT_XML,
                               CPPWebCastCSTV::IDC_ENABLE, CPPKorvexTidelink::IDC_ENABLE};
        std::map<int, bool> usable;
        WhenShown<CPropertyFrame>([&usable, &outputs](CPropertyFrame* shown) {
            // Each tab is made current once before any control is looked up. An output whose
            // control is not found gets no key in usable, so the map comparison fails for it as
            // well.
            for (int i = 0; i < shown->Tabs()->count(); ++i) shown->Tabs()->setCurrentIndex(i);
            for (int id : outputs)
                if (auto* box = FindControl(shown, id)) usable[id] = box->isEnabled();
            shown->reject();
        });
        EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastSettings));
        std::map<int, bool> allUsable;
        // The expected map has every output present and enabled.
        for (int id : outputs) allUsable[id] = true;
        EXPECT_EQ(usable, allUsable) << (*before ? "stale table" : "no table");
        // Text after << is built only when the check fails, so back() is read only when there is a
        // message.
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.back().text;
        // Stop ends this frame so the next pass starts from the rewritten table.
        Stop();
    }
}

// A second installed copy of the program on the same settings finds the
// engine the first registered: the same files in another folder are left
// registered (registering its own would load the engine and its TLS
// libraries at every start that alternates copies), and the webcast works
// from them. A library of other bytes there is replaced by the program's own.
TEST_F(MainFrameCommands, ASecondCopyUsesTheSameEngineRegisteredByTheFirst) {
    CWebCastServerHost host;
    const CProgramFolderScope buildTree(PLIX_PROGRAM_FOLDER);
    // The program's own libraries live in the program folder's parent, under lib/plix.
    const std::filesystem::path own = std::filesystem::path(PLIX_PROGRAM_FOLDER).parent_path() / "lib" / "plix";
    // A second install location inside the test folder. It is filled with byte-for-byte copies of
    // the same two libraries.
    const std::filesystem::path copy = dir.Path() / "first" / "lib" / "plix";
    std::filesystem::create_directories(copy);
    const char* const libraries[] = {CKorvexWebCastServerClient::kEngineLibrary,
                                     CKorvexWebCastServerClient::kPagesLibrary};
    for (const char* library : libraries)
        std::filesystem::copy_file(own / library, copy / library, std::filesystem::copy_options::overwrite_existing);
    const std::string table = CComClassTable::DefaultPath();
    // Reads the current table and returns the InprocServer32 path for the engine class and the
    // pages class, in that order. A class with no entry yields "".
    auto servers = [&table] {
        CComClassTable t;
        std::string error;
        t.Load(table, &error);
        std::vector<std::string> named;
        for (const CLSID& clsid : {CLSID_KorvexWebCast, CLSID_PPKorvexWebCast}) {
            const std::string* server = t.GetValue("CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
            named.push_back(server ? *server : "");
        }
        return named;
    };
    const std::vector<std::string> first = {(copy / libraries[0]).string(), (copy / libraries[1]).string()};
    const std::vector<std::string> ours = {(own / libraries[0]).string(), (own / libraries[1]).string()};
    struct SCase {
        const char* what;
        bool changed;  // the first copy's engine differs from ours
        std::vector<std::string> after;
    } cases[] = {{"same engine", false, first}, {"another engine", true, {ours[0], first[1]}}};
    for (const SCase& c : cases) {
        std::filesystem::remove(table);
        // An empty string means registration succeeded; the table then names the copy's two files.
        ASSERT_EQ(CKorvexWebCastServerClient::RegisterInstalledEngine(copy.string()), "") << c.what;
        ASSERT_EQ(servers(), first) << c.what;
        // Appending to the engine library makes its bytes differ from the program's own, while its
        // path and the pages library stay the same.
        if (c.changed) std::ofstream(copy / libraries[0], std::ios::app) << "another build";
        // The frame's start is where the registered paths are compared and possibly replaced. The
        // table is read again right after.
        CMainFrame& frame = Start();
        EXPECT_EQ(servers(), c.after) << c.what;
        ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
        bool usable = false;
        WhenShown<CPropertyFrame>([&usable](CPropertyFrame* shown) {
            for (int i = 0; i < shown->Tabs()->count(); ++i) shown->Tabs()->setCurrentIndex(i);
            // The web output's enable box must be usable with whichever engine ended up
            // registered. A missing box leaves usable false.
            if (auto* box = FindControl(shown, CPPKorvexWebCast::IDC_ENABLE)) usable = box->isEnabled();
            shown->reject();
        });
        EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastSettings)) << c.what;
        EXPECT_TRUE(usable) << c.what;
        EXPECT_TRUE(ui.messages.empty()) << c.what << ": " << ui.messages.back().text;
        Stop();
    }
}

// A program whose engine is not beside it says which file is missing when
// the webcast is asked for.
TEST_F(MainFrameCommands, AMissingEngineIsNamedWithItsFile) {
    CWebCastServerHost host;
    // The program folder is an empty bin directory, so no engine library sits in the expected
    // place beside it.
    std::filesystem::create_directories(dir.Path() / "tree" / "bin");
    const CProgramFolderScope tree((dir.Path() / "tree" / "bin").string());
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    EXPECT_TRUE(frame.RunCommand(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages.back().text;
    // The message must give the full expected path, built from the program folder's parent plus
    // lib/plix, followed by the quote and the reason.
    EXPECT_NE(
        text.find((dir.Path() / "tree" / "lib" / "plix" / "libZorWebCast.so").string() + "\": the file is missing"),
        std::string::npos)
        << text;
    EXPECT_EQ(GKorvexWebCast::GetWebCast(), nullptr);
}

TEST_F(MainFrameCommands, WebcastMenuEndsInGameStatus) {
    CMainFrame& frame = Start();
    QMenu* webcast = frame.GetWebCastMenu();
    ASSERT_NE(webcast, nullptr);
    // The Game Status submenu must be the menu's last action, with a separator just before it.
    QAction* last = webcast->actions().back();
    ASSERT_NE(last->menu(), nullptr);
    EXPECT_EQ(last->text(), "Game Status");
    QStringList items;
    for (QAction* a : last->menu()->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"In Progress", "Pregame", "Intermission", "Delayed"}));
    EXPECT_TRUE(webcast->actions().at(webcast->actions().size() - 2)->isSeparator());
}

class CommandRules : public MainFrameCommands, public testing::WithParamInterface<EState> {};

TEST_P(CommandRules, EveryRuleInEveryState) {
    const EState state = GetParam();
    Enter(state);
    CMainFrame& frame = Frame();
    // Updating the command UI first makes the actions' enabled and checked flags reflect the state
    // that Enter just set.
    frame.UpdateCommandUI();
    for (const SRule& r : kRules) {
        CKorvexCmdUI ui = frame.QueryCommand(r.id);
        const bool enabled = r.enabled[state] == '1';
        EXPECT_EQ(ui.IsEnabled(), enabled) << "command " << r.id << " in state " << state;
        // The action is compared only when the frame has one for this id; QueryCommand's answer is
        // checked either way.
        if (QAction* a = frame.GetCommandAction(r.id)) {
            EXPECT_EQ(a->isEnabled(), enabled) << r.id;
        }
        // A rule with a checked string requires that the command sets a check mark. A rule without
        // one requires that it sets none.
        if (*r.checked) {
            EXPECT_TRUE(ui.IsCheckSet()) << r.id;
            EXPECT_EQ(ui.IsChecked(), r.checked[state] == '1') << "command " << r.id << " in state " << state;
            // Checked rules use GetCommandAction without a null test, so each id given a checked
            // string must have an action.
            EXPECT_EQ(frame.GetCommandAction(r.id)->isChecked(), r.checked[state] == '1') << r.id;
        } else {
            EXPECT_FALSE(ui.IsCheckSet()) << r.id;
        }
        // A disabled command does not run, whether by menu, button or key.
        if (!enabled) {
            // Every disabled rule is also run: RunCommand must refuse it and return false.
            EXPECT_FALSE(frame.RunCommand(r.id)) << r.id;
        }
    }
}

// kStates is left out because it only counts the states.
INSTANTIATE_TEST_SUITE_P(States, CommandRules, testing::Values(kNoSeason, kNoMatch, kMode0, kMode1, kMode2, kFinal));

TEST_F(MainFrameCommands, ADisabledCommandsKeyDoesNothing) {
    CMainFrame& frame = Start();
    frame.activateWindow();
    // Keyboard shortcuts with window context fire only while the window is active, so the test
    // waits for activation before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, TestBoundMs(30000)));
    bool ran = false;
    // Both dialogs are replaced by functions that only set ran. Whichever key gets through shows
    // up in the same flag.
    PlixAppLinks().printOutsDialog = [&] { ran = true; };
    PlixAppLinks().configurationsDialog = [&](QWidget*) {
        ran = true;
        return 0;
    };
    frame.UpdateCommandUI();
    // Configurations needs a match entered play by play; none is open.
    QTest::keyClick(&frame, Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(ran);
    // Ctrl+P, Print Season, is enabled in every state. Its firing shows that the keys reach the
    // frame at all.
    QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(ran);
}

TEST_F(MainFrameCommands, ConfigurationsTellsTheViewWhenSomethingChanged) {
    UseTestViews();
    CMainFrame& frame = Start();
    int result = 1;
    // The dialog's return value decides whether the view is told. A nonzero result raises the
    // view's configured count; zero leaves it unchanged.
    PlixAppLinks().configurationsDialog = [&](QWidget* parent) {
        // The dialog is expected to be called with a null parent.
        EXPECT_EQ(parent, nullptr);
        return result;
    };
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    EXPECT_TRUE(frame.RunCommand(ID_CONFIG_CONFIGURATIONS));
    EXPECT_EQ(TestView()->configured, 1);
    result = 0;
    EXPECT_TRUE(frame.RunCommand(ID_CONFIG_CONFIGURATIONS));
    EXPECT_EQ(TestView()->configured, 1);
    // A match entered by box score has no in-game configuration.
    ASSERT_EQ(frame.OpenCompetitionById(AddMatch(1, 1)), 1);
    EXPECT_FALSE(frame.QueryCommand(ID_CONFIG_CONFIGURATIONS).IsEnabled());
}

TEST_F(MainFrameCommands, ViewCommandsSwitchToTheViewOfTheirMode) {
    UseTestViews();
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.OpenCompetitionById(ids.compId), 1);
    // The fixture's match opens in view mode 2, the play-by-play view with resource 101.
    EXPECT_EQ(frame.GetViewMode(), 2);
    EXPECT_EQ(TestView()->GetFrameViewKind(), IPlixFrameView::kPlayByPlayView);
    EXPECT_EQ(TestView()->GetWndResource(), 101);
    // Box score by game switches to view mode 1, the box-score view with resource 160, and moves
    // the check mark to that command.
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_BOX_BY_GAME));
    EXPECT_EQ(frame.GetViewMode(), 1);
    EXPECT_EQ(TestView()->GetFrameViewKind(), IPlixFrameView::kBoxScoreView);
    EXPECT_EQ(TestView()->GetWndResource(), 160);
    EXPECT_TRUE(frame.QueryCommand(ID_VIEW_BOX_BY_GAME).IsChecked());
    EXPECT_FALSE(frame.QueryCommand(ID_VIEW_PLAY_BY_PLAY).IsChecked());
    ASSERT_TRUE(frame.RunCommand(ID_VIEW_PLAY_BY_PLAY));
    EXPECT_EQ(frame.GetViewMode(), 2);
}

// What this version leaves out: the commands that remain say so, the
// Tide-link menu's items are disabled with a tool tip that says why, and
// the README names the same things.
TEST_F(MainFrameCommands, WhatIsLeftOutSaysSoAndTheReadmeAgrees) {
    Enter(kMode2);
    CMainFrame& frame = Frame();
    // Each of these four commands runs but only gives the fixed message. The message list is
    // cleared each time so exactly one is expected.
    for (int id : {ID_CONFIG_MESSAGING, ID_FILE_NJCAA_SYNC, ID_CONFIG_QUICK_DISPLAY, ID_FILE_PRINT_SETUP}) {
        ui.messages.clear();
        EXPECT_TRUE(frame.RunCommand(id)) << id;
        ASSERT_EQ(ui.messages.size(), 1u) << id;
        EXPECT_EQ(ui.messages[0].text, "This feature is not available in this version.") << id;
    }
    QMenu* tideLink = frame.GetMenu("&Tide-link");
    ASSERT_NE(tideLink, nullptr);
    EXPECT_TRUE(tideLink->toolTipsVisible());
    // The signal is emitted by hand, as the menu would emit it before showing, so anything the
    // menu prepares at that point is in place before its items are read.
    emit tideLink->aboutToShow();
    int items = 0;
    for (QAction* a : tideLink->actions()) {
        if (a->isSeparator()) continue;
        ++items;
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        // Each item, separators excluded, must be disabled, carry the shared explanation as its
        // tooltip, and refuse to run.
        EXPECT_EQ(a->toolTip().toStdString(), CMainFrame::kTideLinkUnavailable) << a->text().toStdString();
        EXPECT_FALSE(frame.RunCommand(a->data().toInt())) << a->text().toStdString();
    }
    // Eleven non-separator items are expected in the Tide-link menu.
    EXPECT_EQ(items, 11);

    std::ifstream in(std::string(PLIX_SOURCE_ROOT) + "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    // The README's lines wrap: its words with one blank between them.
    std::string text;
    // Spaces and newlines collapse to a single space, and leading blanks are dropped. For example
    // "a\n  b" becomes "a b". Tabs and carriage returns are kept as they are.
    for (char c : readme.str()) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank || (!text.empty() && text.back() != ' ')) text += blank ? ' ' : c;
    }
    // Each phrase must appear somewhere in the collapsed README text, so a phrase wrapped across
    // lines still matches.
    for (const char* said :
         {"Messaging", "Quick Display settings", "NJCAA synchronisation", "Tide-link", "printer set-up",
          "This feature is not available in this version.", "its menu shows its items disabled"})
        EXPECT_NE(text.find(said), std::string::npos) << said;
}

}  // namespace
