// The tweet templates, edited from Configure > Tweet Templates... and seen in
// the tweet bar when a match opens.

#include "Volleyball/app/PlixDlgTweetTemplates.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <sstream>

#include "Korvex/gui/KorvexDlgBarTwitter.h"
#include "Korvex/gui/KorvexViewWelcome.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"

namespace {

using Dlg = CPlixDlgTweetTemplates;

class TweetTemplates : public AppFixture {
protected:
    // Runs the command from the Configure menu and acts on its dialog; the
    // dialog is closed afterwards if it is still open.
    void EditTemplates(const std::function<void(Dlg*)>& act) {
        bool shown = false;
        WhenShown<Dlg>([&](Dlg* dlg) {
            shown = true;
            act(dlg);
            if (dlg->isVisible()) dlg->reject();
        });
        ASSERT_TRUE(Frame().RunCommand(ID_CONFIG_TWEET_TEMPLATES));
        EXPECT_TRUE(shown);
    }
    static void ClickRow(QListWidget* list, int row) {
        QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void DoubleClickMarkup(Dlg* dlg, const QString& markup) {
        QTreeWidget* tree = dlg->GetMarkupList();
        QList<QTreeWidgetItem*> found = tree->findItems(markup, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << markup.toStdString();
        const QPoint at = tree->visualItemRect(found[0]).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    static void Retype(QPlainTextEdit* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void ClickOk(Dlg* dlg) { dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }
    // Opens the match from the start screen, as the user does.
    void OpenFromStartScreen(unsigned long compId) {
        auto* welcome = dynamic_cast<CKorvexViewWelcome*>(Frame().GetView());
        ASSERT_NE(welcome, nullptr);
        welcome->SelectMatch(compId);
        QTest::mouseClick(welcome->findChild<QPushButton*>("openMatch"), Qt::LeftButton);
        ASSERT_EQ(GKorvexActiveCompClient::GetOpenCompIDValue(), compId);
    }
    std::string SeasonFile() {
        std::ifstream in(GKorvexNameGenerator::GetConfigIniSeasonPath(kSeason));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Typed text and markups put in by double click are saved to the season's
// file and make the message the tweet bar shows when the match opens.
TEST_F(TweetTemplates, AnEditedTemplateIsSavedAndFillsTheTweetBar) {
    UseTestViews();
    Start();
    EditTemplates([&](Dlg* dlg) {
        ASSERT_EQ(dlg->GetSituationList()->count(), 4);
        EXPECT_EQ(dlg->GetSituationList()->item(0)->text(), "On Open");
        EXPECT_EQ(dlg->GetSituationList()->item(3)->text(), "On End of Period Tied");
        // The core's markups and the game as "1st" to "5th".
        EXPECT_EQ(dlg->GetMarkupList()->topLevelItemCount(), 15);
        ClickRow(dlg->GetSituationList(), 2);
        EXPECT_EQ(dlg->GetTextEdit()->toPlainText(),
                  "End of <<CurGameText>> game, <<AbbrWinning>> leads <<ScoreWinning>> - <<ScoreLosing>>.");
        ClickRow(dlg->GetSituationList(), 0);
        Retype(dlg->GetTextEdit(), "Live now: ");
        DoubleClickMarkup(dlg, "<<AbbrHome>>");
        QTest::keyClicks(dlg->GetTextEdit(), " v ");
        DoubleClickMarkup(dlg, "<<AbbrVisitor>>");
        EXPECT_EQ(dlg->GetTextEdit()->toPlainText(), "Live now: <<AbbrHome>> v <<AbbrVisitor>>");
        ClickOk(dlg);
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_NE(SeasonFile().find("OnOpen=Live now: <<AbbrHome>> v <<AbbrVisitor>>"), std::string::npos) << SeasonFile();
    OpenFromStartScreen(ids.compId);
    EXPECT_EQ(Frame().GetTwitterBar()->GetTwitterText(),
              "Live now: " + TTmID(ids.homeTeam).GetAbbr() + " v " + TTmID(ids.visitorTeam).GetAbbr());
}

// A text with something that is not a markup is refused with its name and
// nothing is saved; a template switched off gives no message; Cancel keeps
// what was there.
TEST_F(TweetTemplates, UnknownMarkupsAreRefusedAndADisabledTemplateIsSilent) {
    UseTestViews();
    Start();
    const std::string before = SeasonFile();
    EditTemplates([&](Dlg* dlg) {
        ClickRow(dlg->GetSituationList(), 0);
        ASSERT_TRUE(dlg->GetEnabledBox()->isChecked());
        QTest::mouseClick(dlg->GetEnabledBox(), Qt::LeftButton, {}, QPoint(4, dlg->GetEnabledBox()->height() / 2));
        ClickRow(dlg->GetSituationList(), 1);
        Retype(dlg->GetTextEdit(), "<<Winner>> won, <<AbbrWinning>> over <<Loser>> and <<Winner>>");
        ClickOk(dlg);
        ASSERT_TRUE(dlg->isVisible());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  "The template \"On Gameover\" holds what is not a markup: <<Winner>>, <<Loser>>. Use the markups "
                  "listed beside the text.");
        EXPECT_EQ(SeasonFile(), before);
        Retype(dlg->GetTextEdit(), "<<AbbrWinning>> won");
        ClickOk(dlg);
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_NE(SeasonFile().find("OnOpenEnabled=0"), std::string::npos) << SeasonFile();
    EXPECT_NE(SeasonFile().find("OnGameover=<<AbbrWinning>> won"), std::string::npos) << SeasonFile();

    EditTemplates([&](Dlg* dlg) {
        ClickRow(dlg->GetSituationList(), 1);
        EXPECT_EQ(dlg->GetTextEdit()->toPlainText(), "<<AbbrWinning>> won");
        QTest::mouseClick(dlg->GetDefaultButton(), Qt::LeftButton);
        EXPECT_EQ(dlg->GetTextEdit()->toPlainText().toStdString(), CPlixTwitter::Situations()[1].defaultText);
        dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_NE(SeasonFile().find("OnGameover=<<AbbrWinning>> won"), std::string::npos) << SeasonFile();

    OpenFromStartScreen(ids.compId);
    EXPECT_EQ(Frame().GetTwitterBar()->GetTwitterText(), "");
}

}  // namespace
