// The README's steps for a newcomer against the window they describe: the
// menu items and keys it names are the window's, the report and button of
// the print step are the dialog's, the title it gives is the window's and
// the About box's, and its example season is the one scripts/run makes.

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/ProgramFolder.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixDlgPrintSelect.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace fs = std::filesystem;

namespace readme {

std::string SourceText(const std::string& file) {
    std::ifstream in(std::string(PLIX_SOURCE_ROOT) + "/" + file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The README as one line: its lines wrap, so its words with one blank
// between them.
std::string ReadmeText() {
    std::string text;
    for (char c : SourceText("README.md")) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank || (!text.empty() && text.back() != ' ')) text += blank ? ' ' : c;
    }
    return text;
}

// The season scripts/run makes and opens (season="...").
std::string RunSeason() {
    std::smatch m;
    const std::string run = SourceText("scripts/run");
    return std::regex_search(run, m, std::regex("\nseason=\"([^\"]+)\"")) ? m[1].str() : std::string();
}

std::string ItemText(const QAction* a) { return a->text().section('\t', 0, 0).remove('&').toStdString(); }

// The program on the season scripts/run makes, opened on its sample match
// as scripts/run opens it.
class Readme : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SetProgramFolder(PLIX_PROGRAM_FOLDER);
        season = RunSeason();
        ASSERT_FALSE(season.empty());
        sample = CreateSampleSeason(season);
        ASSERT_NE(sample.compId, 0u);
        GKorvexSeasonDBClient::CloseSeason();
        CPlixDlgPrintSelect::SetPageOpener([this](const std::string& path) {
            shown.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        CPlixDlgPrintSelect::SetPageOpener(nullptr);
        SetProgramFolder("");
        AppFixture::TearDown();
    }
    QMenu* MenuTitled(const std::string& title) {
        for (QAction* a : Frame().menuBar()->actions())
            if (a->menu() && ItemText(a) == title) return a->menu();
        return nullptr;
    }

    std::string season;
    SSampleSeason sample;
    std::vector<std::string> shown;
};

TEST_F(Readme, TheNewcomersStepsNameWhatTheWindowShows) {
    const std::string text = ReadmeText();
    CMainFrame& frame = Start({GKorvexNameGenerator::GetPbpFilePath(season, sample.compId)});
    ASSERT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), sample.compId);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, TestBoundMs(30000)));
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>()) emit menu->aboutToShow();

    // "Menu › Item" (or "Menu > Item"), with its key when one follows in
    // brackets: the menu's item of that text, the longest that fits. What
    // follows is read no further than an item and its key can reach: the
    // regex steps a frame a letter, and a run to the next backtick could
    // be a page long.
    static const std::regex path(R"re(\b(File|Edit|View|Game Control|Configure|Webcast|Help) (?:›|>) ([^`]{1,80}))re");
    int paths = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
        const std::string named = (*it)[1], rest = (*it)[2];
        QMenu* menu = MenuTitled(named);
        ASSERT_NE(menu, nullptr) << named;
        const QAction* item = nullptr;
        for (const QAction* a : menu->actions()) {
            const std::string t = ItemText(a);
            if (!a->isSeparator() && !t.empty() && rest.rfind(t, 0) == 0 &&
                (rest.size() == t.size() || !std::isalnum(static_cast<unsigned char>(rest[t.size()]))) &&
                (!item || t.size() > ItemText(item).size()))
                item = a;
        }
        ASSERT_NE(item, nullptr) << named << " has no item that begins \"" << rest.substr(0, 40) << "\"";
        std::smatch key;
        const std::string after = rest.substr(ItemText(item).size());
        if (std::regex_search(after, key, std::regex(R"(^ \(((?:Ctrl\+)?[A-Z0-9]+)\))"))) {
            EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromStdString(key[1]))) << ItemText(item);
        }
        ++paths;
    }
    EXPECT_GE(paths, 5);

    // The Help menu's items as the README names them, in bold; the one
    // with a key shows it, and the key opens what the item opens.
    const size_t help = text.find("The Help menu has the rest:");
    ASSERT_NE(help, std::string::npos);
    const std::string helpText = text.substr(help, text.find(". ", text.find("shows the version", help)) - help);
    static const std::regex bold(R"re(\*\*([^*]+)\*\*( \((F[0-9]+)\))?)re");
    int items = 0;
    for (auto it = std::sregex_iterator(helpText.begin(), helpText.end(), bold); it != std::sregex_iterator(); ++it) {
        const QAction* item = nullptr;
        for (const QAction* a : MenuTitled("Help")->actions())
            if (ItemText(a) == (*it)[1].str()) item = a;
        ASSERT_NE(item, nullptr) << (*it)[1];
        if ((*it)[3].matched) {
            EXPECT_EQ(item->text().section('\t', 1).toStdString(), (*it)[3].str());
        }
        ++items;
    }
    EXPECT_EQ(items, 3);
    for (const QAction* a : MenuTitled("Help")->actions())
        EXPECT_EQ(a->text().indexOf("Web Page"), -1) << a->text().toStdString();
    ui.opened.clear();
    QTest::keyClick(&frame, Qt::Key_F1);
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(fs::path(ui.opened[0]).filename(), "users-guide.html");

    // The title the README gives the window is the window's and its About
    // box's.
    std::smatch title;
    ASSERT_TRUE(std::regex_search(text, title, std::regex(R"re(carry the title "([^"]+)")re")));
    EXPECT_NE(frame.windowTitle().toStdString().find(title[1].str()), std::string::npos)
        << frame.windowTitle().toStdString();
    ui.messages.clear();
    for (QAction* a : MenuTitled("Help")->actions())
        if (ItemText(a) == "About " + title[1].str() + "...") a->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "About " + title[1].str());
    EXPECT_EQ(ui.messages[0].text.rfind(title[1].str(), 0), 0u) << ui.messages[0].text;

    // The print step: its key opens the dialog, whose list holds the
    // report it names and whose button it names writes and shows the page.
    std::smatch step;
    ASSERT_TRUE(std::regex_search(
        text, step,
        std::regex(R"re(Print In Game\.\.\. \(Ctrl\+I\), choose "([^"]+)" in its list and press (\w+)\.)re")));
    bool found = false, pressed = false;
    WhenShown<CPlixDlgPrintSelect>([&](CPlixDlgPrintSelect* dlg) {
        for (int i = 0; i < dlg->GetReportList()->count(); ++i)
            if (dlg->GetReportList()->item(i)->text().toStdString() == step[1].str()) {
                dlg->GetReportList()->item(i)->setSelected(true);
                found = true;
            }
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text().remove('&').toStdString() == step[2].str() && b->isVisible() && found) {
                pressed = true;
                b->click();
            }
        if (dlg->isVisible()) dlg->reject();
    });
    QTest::keyClick(&frame, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(found) << step[1];
    EXPECT_TRUE(pressed) << step[2];
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(shown[0])) << shown[0];
    EXPECT_EQ(fs::path(shown[0]).parent_path().filename(), "reports") << shown[0];
}

// The README's example of a program on the X desktop names the season
// scripts/run makes, and that command line opens it.
TEST_F(Readme, TheExampleSeasonIsTheOneScriptsRunMakes) {
    std::smatch example;
    const std::string text = ReadmeText();
    ASSERT_TRUE(std::regex_search(text, example, std::regex(R"re(build/bin/Plix --season "([^"]+)")re")));
    EXPECT_EQ(example[1].str(), season);
    ui.messages.clear();
    Start({"--season", example[1].str()});
    EXPECT_EQ(ui.messages.size(), 0u) << ui.messages.back().text;
    EXPECT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), season);
}

}  // namespace readme
