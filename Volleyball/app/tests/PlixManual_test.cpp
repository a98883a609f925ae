// The manuals from the Help menu: each command opens its page from the
// share/plix/doc folder beside the program's, every picture a page shows is there, and every
// key of the window a page lists is that command's key.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <regex>

#include "Korvex/gui/KorvexQtUIService.h"
#include "Platform/ProgramFolder.h"
#include "Platform/testkit/FileText.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/app/tests/ManualPages.h"

namespace fs = std::filesystem;

namespace {

// The program's folder is the built program's, whose share/plix/doc holds
// the manuals as the build made them.
class Manual : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SetProgramFolder(PLIX_PROGRAM_FOLDER);
    }
    void TearDown() override {
        SetProgramFolder("");
        AppFixture::TearDown();
    }
};

TEST_F(Manual, HelpOpensTheUsersGuideAndTheQuickReference) {
    CMainFrame& frame = Start();
    const std::pair<int, const char*> commands[] = {{ID_HELP_USERS_MANUAL, "users-guide.html"},
                                                    {ID_HELP, "users-guide.html"},
                                                    {ID_HELP_QUICK_START, "quick-reference.html"}};
    for (const auto& [id, page] : commands) {
        ui.opened.clear();
        ASSERT_TRUE(frame.RunCommand(id)) << page;
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.back().text;
        ASSERT_EQ(ui.opened.size(), 1u) << page;
        EXPECT_EQ(fs::path(ui.opened[0]).filename(), page);
        EXPECT_TRUE(fs::is_regular_file(ui.opened[0])) << ui.opened[0];
        // The page as built is the page kept with the program's sources.
        std::ifstream built(ui.opened[0], std::ios::binary);
        std::stringstream text;
        text << built.rdbuf();
        EXPECT_EQ(text.str(), ManualSource(page)) << page;

        // Its pictures and style sheet are beside it.
        static const std::regex linked(R"re((?:src|href)="([^"#:]+)")re");
        const std::string html = text.str();
        int pictures = 0;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), linked); it != std::sregex_iterator(); ++it) {
            const fs::path file = fs::path(ui.opened[0]).parent_path() / std::string((*it)[1]);
            EXPECT_TRUE(fs::is_regular_file(file)) << file;
            if (file.extension() == ".png") {
                ++pictures;
                EXPECT_GT(fs::file_size(file), 1000u) << file;
            }
        }
        if (id == ID_HELP_USERS_MANUAL) {
            EXPECT_GE(pictures, 8);
        }
    }
}

// Help > View Users Manual where the desktop's launcher finds no browser
// that shows the page: a message names the manual's file, so the user can
// open it by hand.
TEST_F(Manual, AManualNoBrowserCanShowIsNamedInAMessage) {
    CMainFrame& frame = Start();
    CKorvexQtUIService qtUi(&frame);
    TempFolder bin;
    std::ofstream(bin.File("xdg-open")) << "#!/bin/sh\necho \"$1\" > \"${0%/*}/asked\"\n"
                                           "echo 'xdg-open: no method available for opening' >&2\nexit 3\n";
    std::filesystem::permissions(bin.File("xdg-open"), std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.Path().string()));
    SetUIService(&qtUi);
    struct SRestore {
        CScriptedUIService& ui;
        QByteArray path;
        ~SRestore() {
            SetUIService(&ui);
            qputenv("PATH", path);
        }
    } restore{ui, path};
    // Every message box shown is read and closed.
    QStringList said;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&said] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                said << box->text();
                box->accept();
            }
    });
    boxes.start(5);

    QAction* command = nullptr;
    for (QAction* menu : frame.menuBar()->actions())
        if (menu->text().remove('&') == "Help" && menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text().section('\t', 0, 0) == "View Users Manual") command = a;
    ASSERT_NE(command, nullptr);
    command->trigger();
    QElapsedTimer clock;
    clock.start();
    while (said.isEmpty() && clock.elapsed() < TestBoundMs(10000)) QTest::qWait(20);
    QTest::qWait(100);  // time for a second message that should not come

    const std::string asked = ReadFileText(bin.File("asked"));
    ASSERT_TRUE(asked.ends_with("/users-guide.html\n")) << asked;
    const std::string file = asked.substr(0, asked.size() - 1);
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromStdString("\"" + file + "\""))) << said[0].toStdString();
    EXPECT_TRUE(ui.messages.empty());
}

// Every key of the window a page lists is the key of the command it names,
// and every key a page shows is one its tables list.
TEST_F(Manual, TheKeysOfTheWindowAreTheCommandsKeys) {
    CMainFrame& frame = Start();
    int checked = 0;
    for (const char* page : kManualPages) {
        std::set<std::string> listed;
        for (const SManualKey& k : ManualKeys(page)) {
            listed.insert(k.key);
            if (k.kind != "command") continue;
            int found = 0;
            for (int id : frame.GetCommandIds()) {
                QAction* a = frame.GetCommandAction(id);
                QString text = a->text().section('\t', 0, 0);
                text.remove('&');
                if (a->shortcut() == QKeySequence(QString::fromStdString(k.key)) && text.toStdString() == k.text)
                    ++found;
            }
            EXPECT_EQ(found, 1) << page << ": " << k.key << " " << k.text;
            ++checked;
        }
        for (const std::string& shown : ManualShownKeys(page))
            EXPECT_TRUE(listed.count(shown)) << page << " shows " << shown << ", which no key table lists";
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
