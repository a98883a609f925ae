#pragma once
// The program at its window for the tests that move matches through files:
// the dialogs of File > Import, File > Export and File > Open Match as a
// user answers them on screen, each once it shows, by what the test has
// set; the sample layout among the format definitions.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/gui/KorvexDlgOpenMatch.h"
#include "Korvex/gui/KorvexQtChoiceDialog.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewPbp.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace window_dialogs {

// Answers every file dialog, item or text dialog, choice window and
// message box that shows while it lives: the file dialogs with `file`,
// an item dialog with the item of its title in `items` (the one offered
// when there is none; what it offered is kept by title), a choice window
// about a team with "Add as New Team", one about a player by `playerChoice`
// and any other with "Stop Import", a message box by `answer` (its default
// button when that gives no button).
// The text of each choice window and box is kept in `told`, in order.
class CDialogAnswers {
public:
    CDialogAnswers() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { AnswerShown(); });
        m_poll.start(5);
    }
    CDialogAnswers(const CDialogAnswers&) = delete;
    CDialogAnswers& operator=(const CDialogAnswers&) = delete;

    std::string file;
    std::map<std::string, std::string> items, offered;
    std::function<QAbstractButton*(QMessageBox*)> answer;
    std::string playerChoice = "Stop Import";  // of a choice window about a player
    std::vector<std::string> told;

private:
    void AnswerShown() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->property("answered").toBool()) continue;
            if (auto* files = qobject_cast<QFileDialog*>(w)) {
                w->setProperty("answered", true);
                QLineEdit* edit = files->findChild<QLineEdit*>("fileNameEdit");
                edit->setText(QString::fromStdString(file));
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (auto* input = qobject_cast<QInputDialog*>(w)) {
                w->setProperty("answered", true);
                const std::string title = input->windowTitle().toStdString();
                const auto item = items.find(title);
                if (auto* combo = input->findChild<QComboBox*>(); combo && combo->isVisible()) {
                    offered[title] = combo->currentText().toStdString();
                    if (item != items.end()) combo->setCurrentText(QString::fromStdString(item->second));
                } else if (QLineEdit* edit = input->findChild<QLineEdit*>(); edit && item != items.end()) {
                    edit->setText(QString::fromStdString(item->second));
                }
                QTest::keyClick(input, item != items.end() && item->second.empty() ? Qt::Key_Escape : Qt::Key_Return);
            } else if (auto* window = qobject_cast<CKorvexQtChoiceDialog*>(w)) {
                w->setProperty("answered", true);
                const std::string text = window->findChild<QLabel*>()->text().toStdString();
                told.push_back(text);
                const QString choice = text.rfind("This team", 0) == 0     ? "Add as New Team"
                                       : text.rfind("This player", 0) == 0 ? QString::fromStdString(playerChoice)
                                                                           : "Stop Import";
                for (QPushButton* b : window->findChildren<QPushButton*>())
                    if (b->text() == choice) QTest::mouseClick(b, Qt::LeftButton);
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                w->setProperty("answered", true);
                told.push_back(box->text().toStdString());
                QAbstractButton* button = answer ? answer(box) : nullptr;
                if (button)
                    QTest::mouseClick(button, Qt::LeftButton);
                else
                    QTest::keyClick(box, Qt::Key_Return);
            }
        }
    }

    QTimer m_poll;
};

// File > Open Match as a user opens one: the match clicked in the list,
// then Open. openDialog chooses the menu item. False when the match was
// not offered.
inline bool OpenMatchFromList(const std::function<void()>& openDialog, unsigned long compId) {
    bool chosen = false;
    WhenShown<CKorvexDlgOpenMatch>([&](CKorvexDlgOpenMatch* dlg) {
        QTableWidget* list = dlg->GetList();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->data(Qt::UserRole).toULongLong() == compId) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(r, 1)).center());
                chosen = true;
            }
        if (!chosen) {
            dlg->reject();
            return;
        }
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text().remove('&') == "Open") b->click();
    });
    openDialog();
    return chosen;
}

}  // namespace window_dialogs

// The program started on the sample season, the sample layout ("Sample
// Layout") among its formats, the program's own dialogs and boxes shown and
// answered by `dialogs`.
class ExchangeAtWindow : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        BeforeStart();
        if (HasFatalFailure()) return;
        const std::filesystem::path formats = dir.Path() / "data" / "common" / "formats";
        std::filesystem::create_directories(formats);
        std::filesystem::copy_file(std::filesystem::path(PLIX_TEST_DATA).parent_path().parent_path().parent_path() /
                                       "exchange/tests/data/sample.ffc",
                                   formats / "Sample Layout.ffc");
        Start();
        qtUi.SetParent(&Frame());
        SetUIService(&qtUi);
        dialogs = std::make_unique<window_dialogs::CDialogAnswers>();
    }
    void TearDown() override {
        dialogs.reset();
        SetUIService(&ui);
        AppFixture::TearDown();
    }
    // What a test sets up before the program starts.
    virtual void BeforeStart() {}

    std::vector<std::string>& Told() { return dialogs->told; }
    CPlixViewPbp* View() { return dynamic_cast<CPlixViewPbp*>(Frame().GetView()); }

    // File > Open Match, the match chosen in its list; the window shown
    // with the entry panel in front.
    void OpenMatch(unsigned long compId) {
        ASSERT_TRUE(window_dialogs::OpenMatchFromList([this] { Menu(ID_FILE_OPEN_MATCH); }, compId))
            << "match " << compId << " not offered";
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
        if (View()) View()->GetPanel().setFocus();
    }
    // ---- Playing at the window: keys as the scorer types them, "\t" Tab
    // and "\n" Enter; a player by the number on the shirt.
    void Press(const std::string& keys) {
        for (char c : keys) {
            QWidget* focus = QApplication::focusWidget();
            QWidget* to = focus ? focus : &View()->GetPanel();
            if (c == '\t' || c == '\n')
                QTest::keyClick(to, c == '\t' ? Qt::Key_Tab : Qt::Key_Return);
            else
                QTest::keyClicks(to, QString(QChar(c)));
            QCoreApplication::processEvents();
        }
    }
    void FrameKey(Qt::Key key) {
        QTest::keyClick(&Frame(), key);
        QCoreApplication::processEvents();
    }
    static std::string Shirt(TPlrID p) { return p.GetTrimmedJerseyNumber(); }
    // A player on court, by place, of the team serving or of the other.
    TPlrID OnCourt(bool serving, int place) {
        const bool homeServes = ServeMarkOf(*View()) == TTmID(ids.homeTeam);
        return TPlrID(View()->GetCourtList(serving == homeServes).GetPlayer(place));
    }

    // One rally from the serve, by its letter: A ace, E service error, K
    // the receivers' kill, X the receivers' attack error, B the receivers'
    // attack blocked, D the receivers' attack dug and killed by the
    // servers.
    void PlayRally(char kind) {
        const std::string received = "\t" + Shirt(OnCourt(false, 2)) + "\n";
        const std::string attacker = Shirt(OnCourt(false, 3));
        switch (kind) {
            case 'A':
                return Press("A\t" + Shirt(OnCourt(false, 1)) + "\n");
            case 'E':
                return Press("E\n");
            case 'K':
                return Press(received + attacker + "K\n");
            case 'X':
                return Press(received + Shirt(OnCourt(false, 4)) + "E\n");
            case 'B':
                return Press(received + attacker + "B\t" + Shirt(OnCourt(true, 1)) + "\n");
            case 'D':
                return Press(received + attacker + "\t" + Shirt(OnCourt(true, 5)) + "\n" + Shirt(OnCourt(true, 2)) +
                             "K\n");
        }
    }
    // A time-out (F6, T), then the first player of the serving team's
    // roster not on court (F2) coming in for its fourth place on court; the
    // substitution entered, Esc back to the serve.
    struct SBenchSub {
        TTmID team;
        TPlrID in, out;
    };
    SBenchSub TimeOutAndBenchPlayerIn() {
        FrameKey(Qt::Key_F6);
        Press("T\n");
        SBenchSub sub{ServeMarkOf(*View()), TPlrID(), OnCourt(true, 3)};
        CPlixInGameListCtrl& court = View()->GetCourtList(sub.team == TTmID(ids.homeTeam));
        for (unsigned long p : SampleSeasonRoster(sub.team.GetValue()))
            if (!sub.in.IsValid() && court.FindPlayer(TPlrID(p)) < 0) sub.in = TPlrID(p);
        EXPECT_TRUE(sub.in.IsValid()) << "nobody on the bench";
        FrameKey(Qt::Key_F2);
        Press(Shirt(sub.in) + "\t" + Shirt(sub.out) + "\n");
        QTest::keyClick(&View()->GetPanel(), Qt::Key_Escape);
        EXPECT_GE(court.FindPlayer(sub.in), 0) << "the substitute is not on court";
        return sub;
    }
    void Rallies(const std::string& kinds) {
        for (size_t i = 0; i < kinds.size(); ++i) {
            PlayRally(kinds[i]);
            ASSERT_EQ(View()->GetPanel().GetEntryState(), ePlixEntryServe)
                << "after rally " << i + 1 << " (" << kinds[i] << ") of " << kinds;
        }
    }

    // File > Export of the season's match offered first, in the format.
    void Export(const std::string& format, const std::string& path) {
        dialogs->items = {{"File format", format}};
        dialogs->file = path;
        Menu(ID_FILE_EXPORT);
        ASSERT_TRUE(std::filesystem::exists(path)) << format;
    }
    // File > Import of the file in the format: the match it added to the
    // open season, 0 for none.
    unsigned long Import(const std::string& format, const std::string& path) {
        dialogs->items = {{"File format", format}};
        dialogs->file = path;
        const int64_t before = Scalar("SELECT COALESCE(MAX(COMPID), 0) FROM COMPETITIONS");
        Menu(ID_FILE_IMPORT);
        const int64_t after = Scalar("SELECT COALESCE(MAX(COMPID), 0) FROM COMPETITIONS");
        return after > before ? static_cast<unsigned long>(after) : 0;
    }
    // A finished match of three games, 25-20, 20-25, 25-20, on its own
    // date; three players of each team with figures, on game 1's row (match
    // totals) or spread over the games (game by game). No game's attack
    // totals are entered.
    unsigned long BoxScoreMatch(int entryMode, const std::string& date) {
        const unsigned long comp = AddMatch(entryMode, 0);
        Run("UPDATE COMPETITIONS SET DATE = ? WHERE COMPID = ?", {date, std::to_string(comp)});
        for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
            for (int game = 1; game <= 3; ++game)
                Run("INSERT INTO PERIODS (COMPID, TMID, PERIODNUM, SCORE) VALUES (?, ?, ?, ?)",
                    {std::to_string(comp), std::to_string(team), std::to_string(game),
                     (team == ids.homeTeam) == (game != 2) ? "25" : "20"});
            const std::vector<unsigned long> roster = SampleSeasonRoster(team);
            for (size_t p = 0; p < 3; ++p)
                for (int game = 1; game <= (entryMode == 0 ? 1 : 3); ++game) {
                    const int k = static_cast<int>(p) + game + (team == ids.homeTeam ? 3 : 0);
                    Run("INSERT INTO SEASON (COMPID, PLRID, PERIODNUM, PLAYED, K, E, OA, DIG) VALUES (?, ?, ?, ?, ?, "
                        "?, ?, ?)",
                        {std::to_string(comp), std::to_string(roster[p]), std::to_string(game),
                         entryMode == 0 ? "3" : "1", std::to_string(k), std::to_string(game % 2), std::to_string(2 * k),
                         std::to_string(k + 1)});
                }
        }
        return comp;
    }
    void Run(const std::string& sql, const std::vector<std::string>& values) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), sql);
        for (size_t i = 0; i < values.size(); ++i) st.Bind(static_cast<int>(i) + 1, values[i]);
        st.Run();
    }
    // The season chosen on the start screen.
    void ChooseSeason(const std::string& season) {
        auto* seasons = Frame().findChild<QComboBox*>("seasonChooser");
        ASSERT_NE(seasons, nullptr);
        seasons->setCurrentIndex(seasons->findText(QString::fromStdString(season)));
        ASSERT_EQ(GKorvexSeasonDBClient::GetOpenSeasonName(), season);
    }

    CKorvexQtUIService qtUi;
    std::unique_ptr<window_dialogs::CDialogAnswers> dialogs;
};
