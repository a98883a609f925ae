// The box score of the open match printed from the real main window while
// it is scored (File > Print In Game...), then plays taken back (Ctrl+X) and
// typed again, and the box score printed again, of every game and of the
// game under way alone: each print shows the plays as they stand then,
// against a tally of them kept here and the statistics lists on screen.
// Then the dialog's crossings: the play-by-play pages printed from the
// box-score screen, the lists' computed columns through the screens, a
// reopen and Rebuild Stats, and the dialog's choices after a restart and a
// change of the rules.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cctype>
#include <filesystem>
#include <set>

#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Volleyball/app/PlixDlgPrintSelect.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace in_game_reports {

using figure_places::TFigures;

class InGameReports : public ScorerAtWindow {
protected:
    // File > Print In Game..., Box Score alone picked with the mouse, the
    // games given checked (all five when none is given), View; the page
    // the dialog shows.
    CHtmlPage PrintBoxScore(const std::vector<int>& games = {}) { return Print("Box Score", games); }
    // The same for the report of that title, from the screen on show.
    CHtmlPage Print(const std::string& report, const std::vector<int>& games = {}) {
        const size_t messages = ui.messages.size();
        std::vector<std::string> shown;
        CPlixDlgPrintSelect::SetPageOpener([&](const std::string& path) {
            shown.push_back(path);
            return true;
        });
        bool viewed = false;
        WhenShown<CPlixDlgPrintSelect>([&](CPlixDlgPrintSelect* dlg) {
            QListWidget* list = dlg->GetReportList();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected() != (list->item(i)->text().toStdString() == report))
                    figure_places::ClickItem(list, list->item(i));
            for (int g = 1; g <= 5; ++g) {
                const bool want = games.empty() || std::find(games.begin(), games.end(), g) != games.end();
                if (dlg->GetGameBox(g)->isChecked() != want) QTest::mouseClick(dlg->GetGameBox(g), Qt::LeftButton);
            }
            QTest::mouseClick(dlg->GetViewButton(), Qt::LeftButton);
            viewed = dlg->result() == QDialog::Accepted;
        });
        Menu(ID_FILE_PRINT_IN_GAME);
        CPlixDlgPrintSelect::SetPageOpener(nullptr);
        if (dynamic_cast<CPlixViewPbp*>(Frame().GetView())) ShowWindow();  // the scorer is back at the window
        EXPECT_TRUE(viewed);
        EXPECT_EQ(ui.messages.size(), messages) << report << ": " << ui.messages.back().text;
        if (shown.size() != 1) {
            ADD_FAILURE() << "no page shown of " << report;
            return CHtmlPage::Parse("<html><body></body></html>");
        }
        shownPath = shown[0];
        return CHtmlPage::Load(shown[0]);
    }
    std::string shownPath;  // the page the last Print showed
    // A team's totals line of the page, by its column heads.
    static TFigures Totals(const CHtmlPage& page, bool homeTeam) {
        TFigures all = figure_places::Under(page.Tables(), "No", "Team Totals:", homeTeam ? 1 : 0);
        return {{"K", all["K"]}, {"E", all["E"]}, {"TA", all["TA"]}, {"SA", all["SA"]}, {"Dig", all["Dig"]}};
    }
    static TFigures Counts(long k, long e, long ta, long sa, long dig) {
        return {{"K", std::to_string(k)},
                {"E", std::to_string(e)},
                {"TA", std::to_string(ta)},
                {"SA", std::to_string(sa)},
                {"Dig", std::to_string(dig)}};
    }
    // The kills and digs of a side's players in the statistics list of the
    // game on screen, summed.
    TFigures ListedKillsAndDigs(bool homeTeam) {
        CPlixPbpStatListCtrl& list = view->GetStatList(homeTeam);
        long kills = 0, digs = 0;
        for (TPlrID p : homeTeam ? h : v)
            if (const int row = list.FindPlayer(p); row >= 0) {
                const std::string k = list.GetItemText(row, 2), dig = list.GetItemText(row, 6);
                kills += k.empty() ? 0 : std::stol(k);
                digs += dig.empty() ? 0 : std::stol(dig);
            }
        return {{"K", std::to_string(kills)}, {"Dig", std::to_string(digs)}};
    }
    static TFigures KillsAndDigs(const TFigures& f) { return {{"K", f.at("K")}, {"Dig", f.at("Dig")}}; }
};

TEST_F(InGameReports, EachPrintFollowsThePlaysTakenBackAndTheGamesChosen) {
    TypeLineups();
    // Game 1: the home side serves; the visitors' attack is dug and the
    // home side kills.
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    AttackDug(v[3], h[2]);
    Kill(h[4]);
    CHtmlPage page = PrintBoxScore();
    EXPECT_EQ(Totals(page, true), Counts(1, 0, 1, 0, 1));
    EXPECT_EQ(Totals(page, false), Counts(0, 0, 1, 0, 0));
    EXPECT_EQ(KillsAndDigs(Totals(page, true)), ListedKillsAndDigs(true));

    // The kill taken back: the attack that was not one is gone with it.
    RemoveLastPlay(false);
    page = PrintBoxScore();
    EXPECT_EQ(Totals(page, true), Counts(0, 0, 0, 0, 1));
    EXPECT_EQ(KillsAndDigs(Totals(page, true)), ListedKillsAndDigs(true));
    // Typed again as an attack error: the visitors win the rally.
    AttackError(h[4]);
    page = PrintBoxScore();
    EXPECT_EQ(Totals(page, true), Counts(0, 1, 1, 0, 1));
    EXPECT_EQ(Totals(page, false), Counts(0, 0, 1, 0, 0));

    // The visitors serve out game 1 on aces; game 2 opens with a visitor's ace.
    int aces = 0;
    while (Score(1, visitor) < 25) {
        Ace(Court(home)[2]);
        ++aces;
    }
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    ChooseServingTeam(false);
    Ace(h[3]);
    page = PrintBoxScore();
    EXPECT_EQ(Totals(page, false), Counts(0, 0, 1, aces + 1, 0));
    // Game 2 alone: its one ace, and none of game 1's plays.
    page = PrintBoxScore({2});
    EXPECT_EQ(page.Title(), "Box Score - Game(s) 2");
    EXPECT_EQ(Totals(page, false), Counts(0, 0, 0, 1, 0));
    EXPECT_EQ(Totals(page, true), Counts(0, 0, 0, 0, 0));
    // The ace taken back with its rally: game 2 has no figure left.
    RemoveLastPlay(true);
    page = PrintBoxScore({2});
    EXPECT_EQ(Totals(page, false), Counts(0, 0, 0, 0, 0));
    page = PrintBoxScore();
    EXPECT_EQ(page.Title(), "Box Score");
    EXPECT_EQ(Totals(page, false), Counts(0, 0, 1, aces, 0));
    EXPECT_EQ(Totals(page, true), Counts(0, 1, 1, 0, 1));
}

// The play-by-play pages printed from the box-score screen of a match scored
// play by play: the screen has no play mediator, and the pages still read
// the match the window holds, the same pages the play-by-play screen prints.
TEST_F(InGameReports, ThePlayByPlayPagesPrintTheSameFromTheBoxScoreScreen) {
    TypeLineups();
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    AttackDug(v[3], h[2]);
    Kill(h[4]);
    Ace(v[4]);
    const std::vector<std::string> reports = {"Play by Play", "Play by Play Full"};
    std::vector<std::string> fromPbp;
    for (const std::string& report : reports) fromPbp.push_back(Print(report).Text());
    const std::string kill = "Kill by #" + h[4].GetTrimmedJerseyNumber() + " " + h[4].GetLastName();
    EXPECT_NE(fromPbp[0].find(kill), std::string::npos) << fromPbp[0];

    Menu(ID_VIEW_BOX_BY_GAME);
    ASSERT_EQ(dynamic_cast<CPlixViewPbp*>(Frame().GetView()), nullptr);
    for (size_t r = 0; r < reports.size(); ++r) EXPECT_EQ(Print(reports[r]).Text(), fromPbp[r]) << reports[r];
}

// A page of Play by Play: "pbp", its game's number, "_" and the match's.
bool IsPbpPage(const std::string& name) {
    return name.size() > 3 && name.rfind("pbp", 0) == 0 && std::isdigit(static_cast<unsigned char>(name[3]));
}

// Play by Play printed over two games, game 2 deleted from the list and the
// pages printed again: every page of the match left in the reports folder
// is one the pages link to. Game 2's page stayed there, linked from
// nowhere, showing a game the match no longer has.
TEST_F(InGameReports, ThePlayByPlayPagesOfADeletedGameGoWhenThePagesArePrintedAgain) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(v[2]);
    NextGame(false);
    Ace(h[2]);
    const auto pagesInFolder = [this] {
        std::set<std::string> names;
        const std::filesystem::path first(shownPath);
        const std::string match = "_" + std::to_string(ids.compId) + ".html";
        for (const auto& entry : std::filesystem::directory_iterator(first.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (IsPbpPage(name) && name.size() > match.size() &&
                name.compare(name.size() - match.size(), match.size(), match) == 0)
                names.insert(name);
        }
        return names;
    };
    const auto linked = [](const CHtmlPage& page) {
        std::set<std::string> names;
        for (const std::string& href : page.Attributes("a", "href"))
            if (IsPbpPage(href)) names.insert(href);
        return names;
    };
    CHtmlPage page = Print("Play by Play");
    ASSERT_EQ(linked(page).size(), 2u);
    ASSERT_EQ(pagesInFolder(), linked(page));

    ClickInList(Game(2));
    ui.answers.push_back(IDYES);  // remove the plays
    ui.answers.push_back(IDNO);   // and keep game 1's last play
    Menu(ID_EDIT_DELETE_GAME);
    ui.answers.clear();
    ASSERT_EQ(Game(2), nullptr);
    page = Print("Play by Play");
    EXPECT_EQ(linked(page).size(), 1u);
    EXPECT_EQ(pagesInFolder(), linked(page));
}

// The statistics list's two computed columns (B, with the team's block
// assists as halves, and TSA) as the plays give them, kept through the
// box-score screen and back, the match opened again and Rebuild Stats,
// and the team's blocks as the Box Score has them.
TEST_F(InGameReports, TheListsComputedColumnsHoldThroughTheScreenReopenAndRebuild) {
    TypeLineups();
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    // The visitors' attack stopped by two home blockers: a block assist each.
    Type(v[3]);
    Key(Qt::Key_B);
    Key(Qt::Key_Tab);
    TypeTab(h[3]);
    Type(h[4]);
    Key(Qt::Key_Return);
    Ace(v[4]);
    ServiceError();
    // The visitors serve; a home attack dug, then a solo block by h[4].
    ServeReceived(h[1]);
    AttackDug(h[5], v[2]);
    Blocked(v[3], h[4]);
    // B of h[3] and h[4] and of the team (1 solo, 2 assists), TSA of the
    // home server and team (a serve in play, an ace, an error) and of the
    // visitors' server and team.
    const auto shown = [this] {
        auto cell = [this](bool homeTeam, TPlrID p, int col) {
            CPlixPbpStatListCtrl& list = view->GetStatList(homeTeam);
            const int row = p.IsValid() ? list.FindPlayer(p) : list.GetTeamRow();
            return row < 0 ? std::string("?") : list.GetItemText(row, col);
        };
        return std::vector<std::string>{cell(true, h[3], 3),     cell(true, h[4], 3),     cell(true, TPlrID(), 3),
                                        cell(true, h[0], 5),     cell(true, TPlrID(), 5), cell(false, v[1], 5),
                                        cell(false, TPlrID(), 5)};
    };
    const std::vector<std::string> want = {"1", "2", "2.0", "3", "3", "1", "1"};
    EXPECT_EQ(shown(), want) << "as keyed";
    const TFigures box = figure_places::Under(PrintBoxScore().Tables(), "No", "Team Totals:", 1);
    EXPECT_EQ(figure_places::FiguresOf({{"BS", std::stol(box.at("BS"))}, {"BA", std::stol(box.at("BA"))}}).at("Blocks"),
              want[2]);

    Menu(ID_VIEW_BOX_BY_GAME);
    Menu(ID_VIEW_PLAY_BY_PLAY);
    ShowWindow();
    EXPECT_EQ(shown(), want) << "after the box-score screen";
    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    EXPECT_EQ(shown(), want) << "the match opened again";
    ui.answers.push_back(IDYES);
    Menu(ID_EDIT_REBUILD_STATS);
    ui.answers.clear();
    EXPECT_EQ(shown(), want) << "after Rebuild Stats";
}

// The reports chosen are chosen again when the program is started anew,
// and the games are called sets once the season's rules say so mid-match.
TEST_F(InGameReports, TheChoiceOfReportsOutlivesARestartAndTheGamesFollowTheRules) {
    // File > Print In Game...: the reports selected, the label and the
    // boxes' texts; Cancel.
    struct SShown {
        std::vector<std::string> selected;
        std::string label, first;
    };
    const auto look = [this] {
        SShown s;
        WhenShown<CPlixDlgPrintSelect>([&](CPlixDlgPrintSelect* dlg) {
            QListWidget* list = dlg->GetReportList();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected()) s.selected.push_back(list->item(i)->text().toStdString());
            s.label = dlg->GetGamesLabel()->text().toStdString();
            s.first = dlg->GetGameBox(1)->text().toStdString();
            QTest::mouseClick(dlg->GetCancelButton(), Qt::LeftButton);
        });
        Menu(ID_FILE_PRINT_IN_GAME);
        ShowWindow();
        return s;
    };
    (void)Print("Pass Ratings");
    (void)PrintBoxScore();
    const std::vector<std::string> last = {"Box Score"};
    EXPECT_EQ(look().selected, last);
    Stop();
    Start();
    OpenMatchFromMenu();
    EXPECT_EQ(look().selected, last) << "after a restart";

    // Configure > Rules: "Show 'Games' as 'Sets'" turned over and saved.
    bool sets = false;
    WhenShown<CPlixDlgRulesCfg>([&](CPlixDlgRulesCfg* dlg) {
        dlg->m_files->setCurrentIndex(dlg->m_files->findText(kSeason));
        dlg->m_showSets->click();
        sets = dlg->m_showSets->isChecked();
        dlg->m_save->click();
        dlg->m_close->click();
    });
    Menu(ID_CONFIG_RULES);
    ShowWindow();
    const SShown s = look();
    EXPECT_EQ(s.label, sets ? "Include Sets:" : "Include Games:");
    EXPECT_EQ(s.first, sets ? "Set 1" : "Game 1");
}

}  // namespace in_game_reports
