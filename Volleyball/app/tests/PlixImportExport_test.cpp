// The Import and Export commands and the game XML export: what the user
// picks reaches the right format, and the files written read back.

#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/exchange/KorvexFF.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/report/testkit/ReportHtml.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexQtChoiceDialog.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Volleyball/app/PlixImportExport.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"
#include "Volleyball/app/tests/FigurePlaces.h"
#include "Volleyball/exchange/PlixImportExportFile.h"
#include "Volleyball/reports/PlixPOReportFactory.h"
#include "Volleyball/reports/PlixPrintOutsModel.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"

namespace {

// The first row of the KILLS list of a team's match highs, printed through
// File > Print Season (openDialog chooses the menu item) for one match
// alone: one per table the list is in.
std::vector<std::string> FirstKillsRows(const std::function<void()>& openDialog, const std::string& season,
                                        unsigned long match, unsigned long team) {
    const figure_places::TPages pages =
        figure_places::PrintSeason(openDialog, season, match, {team}, {kReportTeamHigh});
    std::vector<std::string> kills;
    for (const SHtmlTable& t : figure_places::PageOf(pages, kReportTeamHigh, team).Tables())
        for (size_t r = 0; r + 1 < t.rows.size(); ++r)
            if (!t.rows[r].empty() && t.rows[r][0] == "KILLS (K-E-TA)" && !t.rows[r + 1].empty())
                kills.push_back(t.rows[r + 1][0]);
    return kills;
}

}  // namespace

class PlixImportExport : public AppFixture {
protected:
    // Pickers answering from lists; what was offered is kept.
    SPlixExchangePickers Pickers() {
        SPlixExchangePickers p;
        p.openFile = [this](const std::string&) { return openPath; };
        p.saveFile = [this](const std::string&, const std::string& extension) {
            extensions.push_back(extension);
            return savePath;
        };
        p.pick = [this](const std::string& title, const std::vector<std::string>& items, int) {
            offered[title] = items;
            if (picks[title] == "#first" && !items.empty()) return 0;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == picks[title]) return static_cast<int>(i);
            return -1;
        };
        return p;
    }
    int64_t Matches() { return Scalar("SELECT COUNT(*) FROM COMPETITIONS"); }

    std::string openPath, savePath;
    std::map<std::string, std::string> picks;
    std::map<std::string, std::vector<std::string>> offered;
    std::vector<std::string> extensions;
};

TEST_F(PlixImportExport, ExportedMatchesImportBackThroughTheirFormats) {
    Start();
    const std::filesystem::path formats = dir.Path() / "data" / "common" / "formats";
    std::filesystem::create_directories(formats);
    std::filesystem::copy_file(std::filesystem::path(PLIX_TEST_DATA).parent_path().parent_path().parent_path() /
                                   "exchange/tests/data/sample.ffc",
                               formats / "Sample Layout.ffc");
    CKorvexFFFactory* factory = app->GetFactoryPtr();
    ASSERT_NE(factory, nullptr);
    const unsigned long comp = AddMatch(0, 0);
    // A player of each side with statistics, so that the layout has players to carry.
    for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, PLAYED, K) SELECT ?, MIN(PLRID), 1, 1, 4 "
                            "FROM ROSTERS WHERE TMID = ? AND NUMBER <> 'TM'");
        st.Bind(1, static_cast<int64_t>(comp)).Bind(2, static_cast<int64_t>(team)).Run();
        // Three games played, 25-20 each way.
        for (int game = 1; game <= 3; ++game)
            CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                             "INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)")
                .Bind(1, static_cast<int64_t>(comp))
                .Bind(2, static_cast<int64_t>(team))
                .Bind(3, game)
                .Bind(4, (team == ids.homeTeam) == (game != 2) ? 25 : 20)
                .Run();
    }
    const std::string line = "Sample Layout";
    struct {
        const char* format;
        const char* extension;
    } cases[] = {{"Korvex", "txt"}, {"KX XML", "xml"}, {"Sample Layout", "*"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        savePath = dir.File(std::string("out.") + c.extension);
        picks = {{"Match", ""}, {"File format", c.format}};
        // The match is picked by its line in the list.
        ASSERT_EQ(PlixFileExport(*factory, Pickers()), 0);  // no match picked: nothing
        picks["Match"] = offered["Match"].back();
        ASSERT_EQ(PlixFileExport(*factory, Pickers()), 1) << (ui.messages.empty() ? "" : ui.messages.back().text);
        EXPECT_EQ(extensions.back(), c.extension);
        EXPECT_TRUE(std::filesystem::exists(savePath));
        const std::vector<std::string> expected = {"Korvex", "KX XML", "MaxPreps", "Korvex Pbp", line, "Korvex roster"};
        EXPECT_EQ(offered["File format"], expected);

        const int64_t before = Matches();
        openPath = savePath;
        // The match exported last came from the import before: asked about
        // where it has game scores, it is imported again.
        ui.answers = {IDYES};
        ASSERT_EQ(PlixFileImport(*factory, Pickers()), 1) << (ui.messages.empty() ? "" : ui.messages.back().text);
        ui.answers.clear();
        EXPECT_EQ(Matches(), before + 1);
        // Every format brings the match back with its three games, those
        // that carry no game count too (else the season's lists by match
        // would take it for a match not played).
        const unsigned long imported = static_cast<unsigned long>(Scalar("SELECT MAX(COMPID) FROM COMPETITIONS"));
        EXPECT_EQ(Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(imported)), 3);
        // So the season's lists by match show it: its home team's best
        // kills, printed for the imported match alone, are its player's 4.
        const auto home = static_cast<unsigned long>(
            Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(imported)));
        const std::vector<std::string> kills =
            FirstKillsRows([this] { Frame().GetCommandAction(ID_FILE_PRINT_SEASON)->trigger(); },
                           GKorvexSeasonDBClient::GetOpenSeasonName(), imported, home);
        EXPECT_EQ(kills, std::vector<std::string>{"4 (4-0-4) 3set"});
    }
    // MaxPreps files are written for one team, and only written.
    picks["File format"] = "MaxPreps";
    picks["Team"] = "#first";
    savePath = dir.File("maxpreps.txt");
    ASSERT_EQ(PlixFileExport(*factory, Pickers()), 1) << (ui.messages.empty() ? "" : ui.messages.back().text);
    EXPECT_EQ(offered["Team"].size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(savePath));
    EXPECT_EQ(PlixFileImport(*factory, Pickers()), 0);
    EXPECT_NE(ui.messages.back().text.find("can only be exported"), std::string::npos);
}

// A roster moves without a match: File > Export writes a team's players
// (those who never played too, names as typed), File > Import brings them
// into a season that does not know the team.
TEST_F(PlixImportExport, ARosterMovesThroughTheRosterFormat) {
    Start();
    CKorvexFFFactory* factory = app->GetFactoryPtr();
    CKorvexStatement(*GKorvexSeasonDBClient::GetDatabase(),
                     "UPDATE ROSTERS SET FIRSTNAME = 'Mary-Kate', LASTNAME = 'McDonald' WHERE PLRID = " +
                         std::to_string(SampleSeasonRoster(ids.homeTeam).front()))
        .Run();
    const std::string team = TTmID(ids.homeTeam).GetName();
    savePath = dir.File("home.ros");
    picks = {{"File format", "Korvex roster"}, {"Team", team}};
    ASSERT_EQ(PlixFileExport(*factory, Pickers()), 1) << (ui.messages.empty() ? "" : ui.messages.back().text);
    EXPECT_EQ(extensions.back(), "ros");
    EXPECT_EQ(offered.count("Match"), 0u);  // no match is asked for
    EXPECT_EQ(ui.statuses.back(), "Exported the roster of " + team + " to " + savePath);

    ASSERT_EQ(CKorvexSeasonCatalog::CreateSeason("Next Year"), 1);
    ui.resolutions = {{1}};  // the team is added as a new team
    openPath = savePath;
    ASSERT_EQ(PlixFileImport(*factory, Pickers()), 1) << (ui.messages.empty() ? "" : ui.messages.back().text);
    EXPECT_EQ(ui.choices.size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TEAMS"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE NUMBER <> 'TM'"), 12);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE NUMBER = 'TM'"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE FIRSTNAME = 'Mary-Kate' AND LASTNAME = 'McDonald'"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS"), 0);
    EXPECT_EQ(ui.statuses.back(), "Imported the roster of " + team);
}

TEST_F(PlixImportExport, CommandsAreWiredAtStartUp) {
    CMainFrame& frame = Start();
    EXPECT_NE(app->GetFactoryPtr(), nullptr);
    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.QueryCommand(ID_FILE_IMPORT).IsEnabled());
    EXPECT_TRUE(frame.QueryCommand(ID_FILE_EXPORT).IsEnabled());
    // Export as XML file needs an open match.
    EXPECT_FALSE(frame.QueryCommand(ID_GAME_EXPORT_XML).IsEnabled());
    savePath = dir.File("none.xml");
    EXPECT_EQ(PlixExportOpenMatchXml(Pickers()), 0);
    EXPECT_FALSE(std::filesystem::exists(savePath));
}

// File > Import as the user meets it: the real dialogs of the program, each
// answered on screen once it shows.
class PlixImportThroughWindow : public AppFixture {
protected:
    // Runs act on the next visible top-level W not answered before (a box
    // that is closing is still visible for a moment), once it shows.
    template <class W>
    static void Answer(std::function<void(W*)> act) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<W*>(w);
                    found && found->isVisible() && !found->property("answered").toBool()) {
                    poll->stop();
                    poll->deleteLater();
                    found->setProperty("answered", true);
                    act(found);
                    return;
                }
        });
        poll->start(5);
    }
    static QProgressDialog* VisibleProgress() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    static void Click(QWidget* dialog, const QString& text) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // The sample match as a packed file, and a new season (made on the start
    // screen) that knows neither of its teams.
    void PackedMatchAndNewSeason() {
        ASSERT_EQ(GKorvexSeasonDBClient::OpenSeason(kSeason), 1);
        CKorvexPbpDoc doc;
        doc.NewDocument(ids.compId);
        ASSERT_EQ(doc.SaveDocument(), 1);
        ASSERT_EQ(CPlixImportExportFile().ExportKorvexPackedCompetitionFile(packed, TCompID(ids.compId), 1), 1);
        GKorvexSeasonDBClient::CloseSeason();
        NewSeason();
    }
    // The program started, and a new empty season made on its start screen.
    void NewSeason() {
        Start();
        qtUi.SetParent(&Frame());
        SetUIService(&qtUi);
        Answer<QInputDialog>([](QInputDialog* dlg) {
            QLineEdit* edit = dlg->findChild<QLineEdit*>();
            QTest::keyClicks(edit, "Away Games");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(Frame().findChild<QPushButton*>("newSeason"), Qt::LeftButton);
        ASSERT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), "Away Games");
    }
    void TearDown() override {
        SetUIService(&ui);
        AppFixture::TearDown();
    }

    // File > Import on the packed file; each team of the file is added as a
    // new team, and the bar must not be over the question even once it is
    // due. atLastQuestion runs when the second question is answered.
    void ImportAddingBothTeams(std::function<void()> atLastQuestion = {}) {
        Answer<QFileDialog>([this](QFileDialog* dlg) {
            QLineEdit* name = dlg->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(packed));
            QTest::keyClick(name, Qt::Key_Return);
        });
        Answer<QInputDialog>([](QInputDialog* dlg) {
            dlg->findChild<QComboBox*>()->setCurrentText("Korvex Pbp");
            QTest::keyClick(dlg, Qt::Key_Return);
        });
        auto question = [this](CKorvexQtChoiceDialog* dlg, bool last, std::function<void()> then) {
            QTest::qWait(600);  // past the moment the bar would show
            coveredQuestions += VisibleProgress() != nullptr;
            questions.push_back(dlg->findChild<QLabel*>()->text().toStdString());
            Click(dlg, "Add as New Team");
            if (last && then) then();
        };
        Answer<CKorvexQtChoiceDialog>([question, atLastQuestion](CKorvexQtChoiceDialog* first) {
            Answer<CKorvexQtChoiceDialog>(
                [question, atLastQuestion](CKorvexQtChoiceDialog* second) { question(second, true, atLastQuestion); });
            question(first, false, {});
        });
        Frame().GetCommandAction(ID_FILE_IMPORT)->trigger();
    }
    QTableWidget* MatchList() { return Frame().findChild<QTableWidget*>("matchList"); }

    const std::string packed = dir.File("Final.pbx");
    CKorvexQtUIService qtUi;
    int coveredQuestions = 0;
    std::vector<std::string> questions;
};

TEST_F(PlixImportThroughWindow, APackedMatchComesIntoANewSeasonWithItsTwoTeamsAndIsListed) {
    PackedMatchAndNewSeason();
    ASSERT_EQ(MatchList()->rowCount(), 0);
    ImportAddingBothTeams();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(coveredQuestions, 0);
    EXPECT_NE(questions[0].find("This team of the file is not in the season"), std::string::npos);
    // Listed at once, in the season the start screen shows.
    ASSERT_EQ(MatchList()->rowCount(), 1);
    const std::vector<SKorvexMatchRow> matches = CKorvexSeasonCatalog::ListMatches();
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(MatchList()->item(0, 2)->text().toStdString(), matches[0].visitor);
    EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
              "Imported match " + std::to_string(matches[0].compId) + ": " + TTmID(matches[0].visitorTeam).GetAbbr() +
                  " at " + TTmID(matches[0].homeTeam).GetAbbr());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TEAMS"), 2);
    EXPECT_EQ(VisibleProgress(), nullptr);
}

TEST_F(PlixImportThroughWindow, CancelAtTheProgressLeavesTheSeasonAsItWas) {
    PackedMatchAndNewSeason();
    std::string told;
    // Once the questions are answered the bar is back, and Cancel is pressed on it.
    ImportAddingBothTeams([&told] {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll] {
            if (QProgressDialog* bar = VisibleProgress()) {
                poll->stop();
                poll->deleteLater();
                Click(bar, "Cancel");
            }
        });
        poll->start(0);
        Answer<QMessageBox>([&told](QMessageBox* box) {
            told = box->text().toStdString();
            QTest::keyClick(box, Qt::Key_Return);
        });
    });
    EXPECT_EQ(coveredQuestions, 0);
    EXPECT_NE(told.find("the import was cancelled, and nothing of it was kept"), std::string::npos) << told;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TEAMS"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS"), 0);
    EXPECT_EQ(MatchList()->rowCount(), 0);
    // Nor is the match's play-by-play file left behind.
    const auto pbp = std::filesystem::path(GKorvexNameGenerator::GetPbpFilePath("Away Games", 1)).parent_path();
    EXPECT_TRUE(!std::filesystem::exists(pbp) || std::filesystem::is_empty(pbp));
}

// Game files of one match from two stat systems: one writes "Last, First"
// (with a blank after it), the other "First Last" with the check name
// "LAST,FIRST". Both give the same players, and the box score prints each
// name once, last name first; the same match imported again is asked about
// first, No by default.
class PlixImportGameFile : public PlixImportThroughWindow {
protected:
    // File > Import of a game file. Every team question adds the team; any
    // other question is answered by answer (kept in asked).
    void ImportGameFile(const std::string& name, std::function<QAbstractButton*(QMessageBox*)> answer = {}) {
        window_dialogs::CDialogAnswers dialogs;
        dialogs.file = std::string(PLIX_TEST_DATA) + "/" + name;
        dialogs.items = {{"File format", "KX XML"}};
        dialogs.answer = answer;
        Frame().GetCommandAction(ID_FILE_IMPORT)->trigger();
        asked.insert(asked.end(), dialogs.told.begin(), dialogs.told.end());
    }
    std::vector<std::string> Players() {
        std::vector<std::string> out;
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "SELECT NUMBER || ' [' || LASTNAME || '] [' || FIRSTNAME || ']' FROM ROSTERS WHERE "
                            "NUMBER <> 'TM' ORDER BY TMID, PLRID");
        while (st.Step()) out.push_back(st.ColumnText(0));
        return out;
    }
    // The box score of the imported match, as Print Season writes it.
    std::string BoxScore(unsigned long match) {
        CKvRegistry options;
        options.PoSetSelSeason("Away Games");
        options.PoSetSelCompIdArray({match});
        options.PoSetSelComp(match);
        const auto teams = CKorvexSeasonCatalog::ListTeams();
        options.PoSetSelTeamIdArray({teams.at(0).first, teams.at(1).first});
        EXPECT_EQ(CPlixPrintOutsModel().ExportReport(kReportBoxScoreDetailed, TTmID(teams.at(0).first)), 1);
        const std::string page =
            GKorvexNameGenerator::GetReportPath("Away Games") + "/" +
            CPlixPOReportFactory().GetReportFileName(kReportBoxScoreDetailed, static_cast<int>(match), -1, "");
        return CHtmlPage::Load(page).Text();
    }
    std::vector<std::string> asked;
};

TEST_F(PlixImportGameFile, LastFirstNamesAndTheSameMatchAgain) {
    NewSeason();
    ImportGameFile("game_last_first.xml");
    ASSERT_EQ(asked.size(), 2u);  // the two new teams
    const std::vector<std::string> players = {"4 [Pearson] [Ada]", "9 [Van Dyke] [Cora]", "12 [Ross] [Dee]",
                                              "1 [Quist] [Lena]", "6 [Okafor] [Mia]"};
    EXPECT_EQ(Players(), players);
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS"), 1);
    const auto match = static_cast<unsigned long>(Scalar("SELECT MIN(COMPID) FROM COMPETITIONS"));
    const std::string box = BoxScore(match);
    for (const char* name : {"Pearson, Ada", "Van Dyke, Cora", "Ross, Dee", "Quist, Lena", "Okafor, Mia"})
        EXPECT_NE(box.find(name), std::string::npos) << name << "\n" << box;
    for (const char* wrong : {"Ada, Pearson", "Pearson,,", "Pearson, Ada,", "Cora, Van"})
        EXPECT_EQ(box.find(wrong), std::string::npos) << wrong;

    // Every figure the reports and the game XML export show of the match is
    // the one the file gives, counted by the NCAA rules.
    const auto home = static_cast<unsigned long>(Scalar("SELECT H_TMID FROM COMPETITIONS"));
    const auto visitor = static_cast<unsigned long>(Scalar("SELECT V_TMID FROM COMPETITIONS"));
    const figure_places::TPages pages =
        figure_places::PrintSeason([this] { Frame().GetCommandAction(ID_FILE_PRINT_SEASON)->trigger(); }, "Away Games",
                                   match, {home, visitor}, figure_places::kPlaceReports);
    std::vector<figure_places::SPlace> places = figure_places::ReportPlaces(
        [&](int id, bool homeTeam) { return figure_places::PageOf(pages, id, homeTeam ? home : visitor); });
    places.push_back({"game XML export", [&](bool homeTeam) {
                          const std::string path = dir.File("again.xml");
                          EXPECT_EQ(CPlixImportExportFile().ExportKorvexCompetitionFileXML(path, "Away Games", match),
                                    1);
                          return figure_places::FiguresOf(figure_places::GameXmlCounts(path, homeTeam));
                      }});
    const std::string file = std::string(PLIX_TEST_DATA) + "/game_last_first.xml";
    figure_places::ExpectPlacesAgree(
        places, [&](bool homeTeam) { return figure_places::FiguresOf(figure_places::GameXmlCounts(file, homeTeam)); },
        "imported game file");

    // The other system's file of the same match: its players are those of
    // the season (no question about them), and the match is named before it
    // is added twice. No is the default.
    asked.clear();
    ImportGameFile("game_first_last.xml");
    ASSERT_EQ(asked.size(), 1u) << asked.back();
    EXPECT_NE(asked[0].find("The season already has this match: Westgate at Northmere on 10/17/2026 (25-20, "
                            "21-25, 25-18, 25-22), match " +
                            std::to_string(match)),
              std::string::npos)
        << asked[0];
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS"), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE COMPID <> " + std::to_string(match)), 0);

    // Yes imports it, with the same players.
    asked.clear();
    ImportGameFile("game_first_last.xml", [](QMessageBox* box) { return box->button(QMessageBox::Yes); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS"), 2);
    EXPECT_EQ(Players(), players);
}

// Box-score matches through File > Export and File > Import in the sample
// layout, every dialog answered on screen, into a season that knows
// neither team.
class PlixLayoutAtWindow : public ExchangeAtWindow {
protected:
    void BeforeStart() override {
        ASSERT_EQ(CKorvexSeasonCatalog::CreateSeason("Away Games"), 1);
        GKorvexSeasonDBClient::CloseSeason();
    }
    // The match's entry mode and game count, and each player's kills,
    // errors, attempts and digs over the match, by team and name.
    std::map<std::string, std::string> Figures(unsigned long comp) {
        std::map<std::string, std::string> out;
        out["match"] =
            std::to_string(Scalar("SELECT ENTRYMODE FROM COMPETITIONS WHERE COMPID = " + std::to_string(comp))) + " " +
            std::to_string(Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(comp)));
        CKorvexStatement st(
            *GKorvexSeasonDBClient::GetDatabase(),
            "SELECT t.LOCATION, r.LASTNAME, r.FIRSTNAME, SUM(s.K), SUM(s.E), SUM(s.OA), SUM(s.DIG) FROM "
            "SEASON s JOIN ROSTERS r USING (PLRID) JOIN TEAMS t ON t.TMID = r.TMID WHERE s.COMPID = ? "
            "AND r.NUMBER <> 'TM' GROUP BY s.PLRID HAVING SUM(s.K) + SUM(s.E) + SUM(s.OA) + SUM(s.DIG) "
            "> 0");
        st.Bind(1, static_cast<int64_t>(comp));
        while (st.Step())
            out[st.ColumnText(0) + " " + st.ColumnText(1) + ", " + st.ColumnText(2)] =
                st.ColumnText(3) + " " + st.ColumnText(4) + " " + st.ColumnText(5) + " " + st.ColumnText(6);
        return out;
    }
};

// A match of match totals whose attack by game was never entered comes into
// the other season with its players' figures (it came in as a match of
// games, every player at 0) and is listed among the match highs; a match of
// games comes in as one.
TEST_F(PlixLayoutAtWindow, BoxScoreMatchesOfBothKindsKeepTheirFiguresInTheOtherSeason) {
    struct {
        int mode;
        const char* date;
    } cases[] = {{0, "2026-10-21"}, {1, "2026-10-22"}};
    std::vector<std::map<std::string, std::string>> originals;
    for (const auto& c : cases) {
        const unsigned long comp = BoxScoreMatch(c.mode, c.date);
        originals.push_back(Figures(comp));
        dialogs->items = {{"File format", "Sample Layout"},
                          {"Match", std::string(c.date) + "  " + TTmID(ids.visitorTeam).GetName() + " at " +
                                        TTmID(ids.homeTeam).GetName()}};
        dialogs->file = dir.File(std::string(c.date) + ".dat");
        Menu(ID_FILE_EXPORT);
        ASSERT_TRUE(std::filesystem::exists(dialogs->file)) << c.date;
    }
    ASSERT_EQ(originals[0].size(), 7u);  // the match and six players
    ChooseSeason("Away Games");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].date);
        const unsigned long match = Import("Sample Layout", dir.File(std::string(cases[i].date) + ".dat"));
        ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
        EXPECT_EQ(Figures(match), originals[i]);
        // Listed among the home team's match highs, with its three sets.
        const auto home = static_cast<unsigned long>(
            Scalar("SELECT H_TMID FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)));
        const std::vector<std::string> kills =
            FirstKillsRows([this] { Menu(ID_FILE_PRINT_SEASON); }, "Away Games", match, home);
        ASSERT_FALSE(kills.empty());
        EXPECT_NE(kills[0].find("3set"), std::string::npos) << kills[0];
    }
}

// File > Export as a packed play-by-play of a match that has none says why
// and writes nothing: a box score, or a match whose first play is still to
// come. (It said the match file could not be read, naming a file that never
// was.)
TEST_F(PlixLayoutAtWindow, APackedFileOfAMatchWithoutPlayByPlaySaysWhy) {
    const unsigned long box = BoxScoreMatch(1, "2026-10-22");
    struct {
        unsigned long match;
        const char* line;
        const char* why;
    } cases[] = {{box, "2026-10-22", "its statistics are entered as a box score"},
                 {ids.compId, "2026-09-05", "no play of it has been entered yet"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Told().clear();
        dialogs->items = {{"File format", "Korvex Pbp"},
                          {"Match", std::string(c.line) + "  " + TTmID(ids.visitorTeam).GetName() + " at " +
                                        TTmID(ids.homeTeam).GetName()}};
        dialogs->file = dir.File(std::to_string(c.match) + ".pbx");
        Menu(ID_FILE_EXPORT);
        EXPECT_FALSE(std::filesystem::exists(dialogs->file));
        EXPECT_EQ(Told(), std::vector<std::string>{"The match " + std::to_string(c.match) +
                                                   " has no play-by-play to export: " + c.why +
                                                   ". Export it in another format (\"Korvex\" keeps every figure)."});
    }
}

// A box score whose figures were typed for a player without the games he
// played (the GP column left at 0) goes through a game file with that
// player's figures (he was left out of the import, and his team's players
// no longer added up to its attack totals).
TEST_F(PlixLayoutAtWindow, AGameFileKeepsAPlayerWithFiguresAndNoGamesPlayed) {
    const unsigned long comp = BoxScoreMatch(1, "2026-10-22");
    Run("UPDATE SEASON SET PLAYED = 0 WHERE COMPID = ? AND PLRID = ?",
        {std::to_string(comp), std::to_string(SampleSeasonRoster(ids.homeTeam)[0])});
    const std::map<std::string, std::string> original = Figures(comp);
    dialogs->items = {
        {"File format", "KX XML"},
        {"Match", "2026-10-22  " + TTmID(ids.visitorTeam).GetName() + " at " + TTmID(ids.homeTeam).GetName()}};
    dialogs->file = dir.File("game.xml");
    Menu(ID_FILE_EXPORT);
    ChooseSeason("Away Games");
    const unsigned long match = Import("KX XML", dir.File("game.xml"));
    ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
    std::map<std::string, std::string> imported = Figures(match);
    // A game file is a match of match totals.
    EXPECT_EQ(imported["match"], "0 3");
    imported["match"] = original.at("match");
    EXPECT_EQ(imported, original);
}

// A last name with a comma of its own goes through a game file and comes
// back to its player, in the "First Last" form the program writes and in
// the "Last, First" form stat systems write (it came back as first name
// "Jr." and last name "Maya Ruiz", a player the season did not know).
TEST_F(PlixLayoutAtWindow, ALastNameWithACommaComesBackToItsPlayer) {
    const unsigned long player = SampleSeasonRoster(ids.homeTeam)[0];
    Run("UPDATE ROSTERS SET FIRSTNAME = 'Maya', LASTNAME = 'Ruiz, Jr.' WHERE PLRID = ?", {std::to_string(player)});
    const std::map<std::string, std::string> original = Figures(BoxScoreMatch(1, "2026-10-22"));
    dialogs->items = {
        {"File format", "KX XML"},
        {"Match", "2026-10-22  " + TTmID(ids.visitorTeam).GetName() + " at " + TTmID(ids.homeTeam).GetName()}};
    dialogs->file = dir.File("game.xml");
    Menu(ID_FILE_EXPORT);
    std::ifstream in(dialogs->file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string firstLast = "name=\"Maya Ruiz, Jr.\"";
    ASSERT_NE(text.find(firstLast), std::string::npos);
    std::string lastFirst = text;
    lastFirst.replace(lastFirst.find(firstLast), firstLast.size(), "name=\"Ruiz, Jr., Maya\"");
    std::ofstream(dir.File("last_first.xml")) << lastFirst;
    dialogs->answer = [](QMessageBox* box) { return box->button(QMessageBox::Yes); };
    for (const char* file : {"game.xml", "last_first.xml"}) {
        SCOPED_TRACE(file);
        Told().clear();
        const unsigned long match = Import("KX XML", dir.File(file));
        ASSERT_NE(match, 0u) << Told().back();
        EXPECT_EQ(Told().size(), 1u) << Told().back();  // the match asked about, no player
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME LIKE 'Ruiz%'"), 1);
        EXPECT_EQ(Figures(match).at("Harbor City Ruiz, Jr., Maya"), original.at("Harbor City Ruiz, Jr., Maya"));
    }
}

// A team name and a last name longer than their fields in the sample layout
// (30 and 24 bytes), each with a two-byte letter across the field's end:
// the file keeps the whole letters that fit, and the other season gets
// those (it got the letter's first byte alone, text that is no text, shown
// as a stray sign). A file from a system that cuts at the byte comes to the
// same team and player (they were taken for a team and a player the season
// did not know).
TEST_F(PlixLayoutAtWindow, NamesLongerThanTheirFieldsKeepWholeLetters) {
    const unsigned long player = SampleSeasonRoster(ids.visitorTeam)[0];
    Run("UPDATE TEAMS SET LOCATION = ? WHERE TMID = ?",
        {"Kırşehir Işıklar Spor Kulübü", std::to_string(ids.visitorTeam)});
    Run("UPDATE ROSTERS SET LASTNAME = ? WHERE PLRID = ?", {"Karaağaçlı-Yıldızoğlu", std::to_string(player)});
    BoxScoreMatch(0, "2026-10-22");
    dialogs->items = {{"File format", "Sample Layout"},
                      {"Match", "2026-10-22  Kırşehir Işıklar Spor Kulübü at " + TTmID(ids.homeTeam).GetName()}};
    dialogs->file = dir.File("long names.dat");
    Menu(ID_FILE_EXPORT);
    std::ifstream in(dialogs->file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(written.empty());
    // The fields hold the whole letters that fit, then a blank; the same
    // file as a system that cuts at the byte writes it has the first bytes
    // of the name there.
    std::string cut = written;
    for (const auto& [name, whole, width] :
         {std::tuple<std::string, std::string, size_t>{"Kırşehir Işıklar Spor Kulübü", "Kırşehir Işıklar Spor Kul", 30},
          {"Karaağaçlı-Yıldızoğlu", "Karaağaçlı-Yıldızo", 24}}) {
        const size_t at = written.find(whole);
        ASSERT_NE(at, std::string::npos) << whole;
        EXPECT_EQ(written.substr(at, width), whole + " ");
        cut.replace(at, width, name.substr(0, width));
    }
    std::ofstream(dir.File("cut.dat"), std::ios::binary) << cut;

    ChooseSeason("Away Games");
    dialogs->answer = [](QMessageBox* box) { return box->button(QMessageBox::Yes); };
    std::vector<int64_t> teams, players;
    for (const char* file : {"long names.dat", "cut.dat"}) {
        SCOPED_TRACE(file);
        Told().clear();
        const unsigned long match = Import("Sample Layout", dir.File(file));
        ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TEAMS t JOIN COMPETITIONS c ON c.V_TMID = t.TMID WHERE c.COMPID = " +
                         std::to_string(match) + " AND t.LOCATION = 'Kırşehir Işıklar Spor Kul'"),
                  1);
        EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT s.PLRID) FROM SEASON s JOIN ROSTERS r USING (PLRID) WHERE s.COMPID = " +
                         std::to_string(match) + " AND r.LASTNAME = 'Karaağaçlı-Yıldızo'"),
                  1);
        teams.push_back(Scalar("SELECT COUNT(*) FROM TEAMS"));
        players.push_back(Scalar("SELECT COUNT(*) FROM ROSTERS"));
    }
    EXPECT_EQ(teams[1], teams[0]);
    EXPECT_EQ(players[1], players[0]);
}

// The sample layout keeps city, state and arena in one field, ", " between
// them: an arena whose name has a comma of its own comes into the other
// season whole (it came in as the part before its comma).
TEST_F(PlixLayoutAtWindow, AnArenaWithACommaComesBackWhole) {
    const unsigned long comp = BoxScoreMatch(0, "2026-10-22");
    Run("UPDATE COMPETITIONS SET CITY = 'Ames', STATE = 'IA', ARENA = 'Hilton Coliseum, Court 2' WHERE COMPID = ?",
        {std::to_string(comp)});
    dialogs->items = {
        {"File format", "Sample Layout"},
        {"Match", "2026-10-22  " + TTmID(ids.visitorTeam).GetName() + " at " + TTmID(ids.homeTeam).GetName()}};
    dialogs->file = dir.File("arena.dat");
    Menu(ID_FILE_EXPORT);
    ChooseSeason("Away Games");
    const unsigned long match = Import("Sample Layout", dir.File("arena.dat"));
    ASSERT_NE(match, 0u) << (Told().empty() ? "" : Told().back());
    CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                        "SELECT CITY, STATE, ARENA FROM COMPETITIONS WHERE COMPID = ?");
    st.Bind(1, static_cast<int64_t>(match));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0) + "|" + st.ColumnText(1) + "|" + st.ColumnText(2), "Ames|IA|Hilton Coliseum, Court 2");
}
