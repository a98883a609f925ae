// The match dialog clicked through from the main window's menus, as a scorer
// does between matches: "(New Match)", Cancel, Save, Delete, in seasons of
// one, two and five matches. Each step leaves the dialog standing, showing
// what its list names and the season holds.

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/records/KorvexMatchLock.h"
#include "Platform/Format.h"
#include "Volleyball/app/PlixDlgMatchFull.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/tests/AppFixture.h"
#include "Volleyball/model/testkit/PlixMatchBuilder.h"

namespace match_dialog_clicks {

namespace fs = std::filesystem;

using Dlg = CPlixDlgMatchFull;

// How the sample match and the ones added here are named in the list.
const char* const kSampleMatch = "2026-09-05  Ridgeview at Harbor City";
std::string AddedMatch(int i) { return Format("2026-10-%02d  Ridgeview at Harbor City", i); }

class MatchDialogClicks : public AppFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
        // The season holds GetParam() matches: the sample one, then one a
        // day from October 1st on.
        expected = {"(New Match)", kSampleMatch};
        for (int i = 1; i < GetParam(); ++i) {
            CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                                "INSERT INTO COMPETITIONS (V_TMID, H_TMID, DATE, STATUS, ENTRYMODE, NUMPERIODS) "
                                "VALUES (?, ?, ?, 2, 2, 5)");
            st.Bind(1, static_cast<int64_t>(ids.visitorTeam)).Bind(2, static_cast<int64_t>(ids.homeTeam));
            st.Bind(3, Format("2026-10-%02d", i)).Run();
            expected.push_back(AddedMatch(i));
        }
    }

    // Opens the dialog with its menu command, lets `steps` work it as the
    // user, and closes it with its Close button (also when a step failed).
    void InDialog(int command, const std::function<void(Dlg&)>& steps) {
        bool shown = false;
        WhenShown<Dlg>([&](Dlg* dlg) {
            shown = true;
            steps(*dlg);
            QTest::mouseClick(dlg->m_close, Qt::LeftButton);
        });
        Frame().UpdateCommandUI();
        QAction* action = Frame().GetCommandAction(command);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_TRUE(shown);
    }

    // The match list by keys: Home is "(New Match)", End the last match.
    static void ListKey(Dlg& dlg, Qt::Key key) {
        dlg.m_matchSelect->setFocus();
        QTest::keyClick(dlg.m_matchSelect, key);
    }
    static void Click(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The teams of a new match, typed into their lists (a list takes keys
    // typed within the keyboard interval as one search: a user pauses).
    static void TypeTeams(Dlg& dlg) {
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        dlg.m_visitor->setFocus();
        QTest::keyClicks(dlg.m_visitor, "Ridge");
        dlg.m_home->setFocus();
        QTest::keyClicks(dlg.m_home, "Harbor");
    }
    static std::vector<std::string> ListTexts(const Dlg& dlg) {
        std::vector<std::string> texts;
        for (int i = 0; i < dlg.m_matchSelect->count(); ++i)
            texts.push_back(dlg.m_matchSelect->itemText(i).toStdString());
        return texts;
    }
    // The dialog shows a new match's defaults with "(New Match)" chosen.
    static void ExpectNewMatch(const Dlg& dlg, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(dlg.m_matchSelect->currentIndex(), 0);
        EXPECT_EQ(dlg.GetSelectedMatch(), 0u);
        EXPECT_EQ(dlg.m_visitor->currentIndex(), -1);
        EXPECT_EQ(dlg.m_home->currentIndex(), -1);
        EXPECT_EQ(dlg.m_numPeriods->text(), "5");
        EXPECT_EQ(dlg.m_arena->text(), "");
        EXPECT_TRUE(dlg.m_save->isEnabled());
        EXPECT_FALSE(dlg.m_delete->isEnabled());
    }
    // The dialog shows the stored match `compId`: its row chosen, its teams.
    void ExpectMatch(const Dlg& dlg, unsigned long compId, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(dlg.GetSelectedMatch(), compId);
        EXPECT_EQ(dlg.m_visitor->currentText(), "Ridgeview");
        EXPECT_EQ(dlg.m_home->currentText(), "Harbor City");
        EXPECT_TRUE(dlg.m_delete->isEnabled());
    }
    // On a new match: types its teams and saves it, presses Cancel on it,
    // chooses "(New Match)" and presses Cancel there.
    void SaveThenCancelAndNewMatch(Dlg& dlg, int64_t matchesBefore) {
        TypeTeams(dlg);
        Click(dlg.m_save);
        ASSERT_EQ(Matches(), matchesBefore + 1);
        const unsigned long saved = LastMatch();
        ExpectMatch(dlg, saved, "Save");
        EXPECT_EQ(dlg.m_matchSelect->count(), matchesBefore + 2);  // and "(New Match)"
        Click(dlg.m_cancel);
        ExpectMatch(dlg, saved, "Cancel after Save");
        ListKey(dlg, Qt::Key_Home);
        ExpectNewMatch(dlg, "(New Match) after Save");
        Click(dlg.m_cancel);
        ExpectNewMatch(dlg, "Cancel on a new match after Save");
    }
    int64_t Matches() { return Scalar("SELECT COUNT(*) FROM COMPETITIONS"); }
    unsigned long LastMatch() { return static_cast<unsigned long>(Scalar("SELECT MAX(COMPID) FROM COMPETITIONS")); }

    std::vector<std::string> expected;  // the match list's texts
};

// Configure > Matches and Games opens on the first match; "(New Match)",
// Cancel on a new match, Cancel on a stored one, Save of a new match and
// Cancel and "(New Match)" after it each show what they should.
TEST_P(MatchDialogClicks, ConfigureMatchesNewMatchCancelAndSave) {
    const int64_t before = Matches();
    ASSERT_EQ(before, GetParam());
    InDialog(ID_CONFIG_MATCHES, [&](Dlg& dlg) {
        EXPECT_EQ(ListTexts(dlg), expected);
        ExpectMatch(dlg, ids.compId, "opening");
        ListKey(dlg, Qt::Key_Home);
        ExpectNewMatch(dlg, "(New Match)");
        QTest::keyClicks(dlg.m_arena, "Field House");
        Click(dlg.m_cancel);
        ExpectNewMatch(dlg, "Cancel on a new match");
        EXPECT_EQ(ListTexts(dlg), expected);

        ListKey(dlg, Qt::Key_End);
        ExpectMatch(dlg, LastMatch(), "the last match");
        dlg.m_arena->selectAll();
        QTest::keyClicks(dlg.m_arena, "Field House");
        Click(dlg.m_cancel);
        ExpectMatch(dlg, LastMatch(), "Cancel on a stored match");
        EXPECT_EQ(dlg.m_arena->text(), "");

        ListKey(dlg, Qt::Key_Home);
        SaveThenCancelAndNewMatch(dlg, before);
    });
    EXPECT_EQ(Matches(), before + 1);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

// File > New Match opens on a new match; after a save the dialog lists the
// saved match, and Cancel and "(New Match)" go on working there.
TEST_P(MatchDialogClicks, NewMatchSaveThenCancelAndNewMatch) {
    const int64_t before = Matches();
    InDialog(ID_FILE_NEW_MATCH, [&](Dlg& dlg) {
        EXPECT_EQ(ListTexts(dlg), expected);
        ExpectNewMatch(dlg, "opening");
        Click(dlg.m_cancel);
        ExpectNewMatch(dlg, "Cancel on a new match");

        SaveThenCancelAndNewMatch(dlg, before);
        ListKey(dlg, Qt::Key_Down);
        ExpectMatch(dlg, ids.compId, "the first match after Save");

        // A second new match in the same run.
        ListKey(dlg, Qt::Key_Home);
        TypeTeams(dlg);
        Click(dlg.m_save);
        EXPECT_EQ(Matches(), before + 2);
        ExpectMatch(dlg, LastMatch(), "a second Save");
    });
    EXPECT_EQ(Matches(), before + 2);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

// Delete, answered Yes, from both commands: Configure > Matches and Games
// deletes the season's matches last to first (one of many, one of two, one
// of one), showing the first match left or a new one; File > New Match
// deletes the match it has just saved and stays on a new match.
TEST_P(MatchDialogClicks, DeleteOneMatchAfterAnotherFromEitherCommand) {
    InDialog(ID_CONFIG_MATCHES, [&](Dlg& dlg) {
        for (int left = GetParam(); left > 0; --left) {
            const std::string trace = Format("deleting one of %d", left);
            SCOPED_TRACE(trace);
            ListKey(dlg, Qt::Key_End);
            const unsigned long last = dlg.GetSelectedMatch();
            ASSERT_EQ(last, LastMatch());
            ui.answers = {IDYES};
            ui.messages.clear();
            Click(dlg.m_delete);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, "Delete the match " + expected.back() + " with all its statistics?");
            EXPECT_EQ(Matches(), left - 1);
            expected.pop_back();
            EXPECT_EQ(ListTexts(dlg), expected);
            if (left > 1)
                ExpectMatch(dlg, ids.compId, "Delete with matches left");
            else
                ExpectNewMatch(dlg, "Delete of the last match");
            Click(dlg.m_cancel);
            ListKey(dlg, Qt::Key_Home);
            ExpectNewMatch(dlg, "(New Match) after Delete");
            Click(dlg.m_cancel);
            ExpectNewMatch(dlg, "Cancel after Delete");
        }
    });
    ASSERT_EQ(Matches(), 0);

    ui.messages.clear();
    InDialog(ID_FILE_NEW_MATCH, [&](Dlg& dlg) {
        TypeTeams(dlg);
        Click(dlg.m_save);
        ASSERT_EQ(Matches(), 1);
        ui.answers = {IDYES};
        Click(dlg.m_delete);
        EXPECT_EQ(Matches(), 0);
        EXPECT_EQ(ListTexts(dlg), std::vector<std::string>{"(New Match)"});
        ExpectNewMatch(dlg, "Delete of the match just saved");
        Click(dlg.m_cancel);
        ExpectNewMatch(dlg, "Cancel after Delete");
    });
    EXPECT_EQ(ui.messages.size(), 1u);
}

// The program alone, with no match open, changes a match that has a match
// file: Save Match, a second save, the dialog opened again and Delete all
// find the match free. The dialog held the match's lock only while it wrote:
// it never names this program as the one entering the match, and any other
// program may take the match between two clicks.
class MatchDialogOwnLock : public MatchDialogClicks {};

TEST_P(MatchDialogOwnLock, SaveMatchAndDeleteNeverFindTheMatchHeldByThisProgram) {
    const std::string file = GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId);
    {
        CKorvexPbpDoc doc;
        doc.NewDocument(ids.compId);
        CPlixMatchBuilder(*doc.GetCompetition()).AddGame();
        ASSERT_EQ(doc.SaveDocumentAs(file), 1);
    }
    ASSERT_FALSE(GKorvexActiveCompClient::IsCompOpen());
    // Whether another program could take the match now: it takes and lets
    // go of the match's lock as a program opening it would.
    const auto freeForAnother = [&] {
        CKorvexMatchLock other;
        SKorvexMatchHolder holder;
        std::string why;
        const auto taken = other.Take(file, &holder, &why);
        return taken == CKorvexMatchLock::kHeld ? std::string()
                                                : "held by " + CKorvexMatchLock::Describe(holder) + " " + why;
    };
    // The sample match shown and free to change: no note, every field and
    // button enabled.
    const auto expectFree = [&](const Dlg& dlg, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(dlg.GetSelectedMatch(), ids.compId);
        EXPECT_FALSE(dlg.m_heldNote->isVisible()) << dlg.m_heldNote->text().toStdString();
        for (QWidget* w : std::initializer_list<QWidget*>{dlg.m_visitor, dlg.m_home, dlg.m_date, dlg.m_arena,
                                                          dlg.m_referee1, dlg.m_numPeriods, dlg.m_tournament,
                                                          dlg.m_save, dlg.m_cancel, dlg.m_delete})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(freeForAnother(), "");
    };
    const auto arena = [&] {
        return Scalar(
            Format("SELECT COUNT(*) FROM COMPETITIONS WHERE COMPID = %lu AND ARENA = 'Field House'", ids.compId));
    };
    InDialog(ID_CONFIG_MATCHES, [&](Dlg& dlg) {
        ListKey(dlg, Qt::Key_Home);
        ListKey(dlg, Qt::Key_Down);
        expectFree(dlg, "opening");
        dlg.m_arena->setFocus();
        QTest::keyClicks(dlg.m_arena, "Field House");
        Click(dlg.m_save);
        EXPECT_EQ(arena(), 1);
        expectFree(dlg, "Save Match");
        // A second change saved in the same run.
        dlg.m_referee1->setFocus();
        QTest::keyClicks(dlg.m_referee1, "Kim Ode");
        Click(dlg.m_save);
        expectFree(dlg, "a second Save Match");
        ListKey(dlg, Qt::Key_Home);
        ListKey(dlg, Qt::Key_Down);
        expectFree(dlg, "the match chosen again");
    });
    EXPECT_EQ(freeForAnother(), "");
    InDialog(ID_CONFIG_MATCHES, [&](Dlg& dlg) {
        ListKey(dlg, Qt::Key_Home);
        ListKey(dlg, Qt::Key_Down);
        expectFree(dlg, "the dialog opened again");
        EXPECT_EQ(dlg.m_referee1->text(), "Kim Ode");
        ui.answers = {IDYES};
        Click(dlg.m_delete);
    });
    EXPECT_EQ(Scalar(Format("SELECT COUNT(*) FROM COMPETITIONS WHERE COMPID = %lu", ids.compId)), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(CKorvexMatchLock::LockPathFor(file)));
    // Only Delete's question was asked.
    ASSERT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
    EXPECT_EQ(ui.messages[0].text.rfind("Delete the match ", 0), 0u) << ui.messages[0].text;
}

INSTANTIATE_TEST_SUITE_P(SeasonOf, MatchDialogOwnLock, ::testing::Values(1),
                         [](const ::testing::TestParamInfo<int>& p) { return Format("%dMatches", p.param); });

INSTANTIATE_TEST_SUITE_P(SeasonOf, MatchDialogClicks, ::testing::Values(1, 2, 5),
                         [](const ::testing::TestParamInfo<int>& p) { return Format("%dMatches", p.param); });

}  // namespace match_dialog_clicks
