// Configure > Rosters... saved in the middle of a match while another
// program holds the season database for writing: what the user is told,
// what the season and the dialog keep, and the match's next play.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QTableWidget>

#include "Korvex/core/testkit/SeasonLockHolder.h"
#include "Korvex/gui/KorvexDlgTables.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"

namespace seasonlockededits {

class SeasonLockedEdits : public ScorerAtWindow {
protected:
    static int RowOf(QTableWidget* t, TPlrID p) {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->data(Qt::UserRole).toULongLong() == p.GetValue()) return r;
        return -1;
    }
    std::string Told() const {
        std::string all;
        for (const auto& m : ui.messages) all += m.text + "\n";
        for (const std::string& e : ui.exceptions) all += e + "\n";
        return all;
    }
};

TEST_F(SeasonLockedEdits, ARosterSavedWhileAnotherProgramWritesIsRefusedWholeAndKeptInTheDialog) {
    TypeLineups();
    ChooseServingTeam(true);
    ServeReceived(v[1]);
    Kill(v[2]);
    ASSERT_TRUE(Told().empty()) << Told();
    const std::string path = GKorvexSeasonDBClient::GetDatabase()->GetPath();

    bool shown = false;
    WhenShown<CKorvexDlgRosters>([&](CKorvexDlgRosters* dlg) {
        shown = true;
        QComboBox* chooser = dlg->GetTeamChooser();
        chooser->setCurrentIndex(chooser->findData(static_cast<qulonglong>(ids.homeTeam)));
        QTableWidget* t = dlg->GetTable();
        t->item(RowOf(t, h[2]), 0)->setText("77");
        dlg->findChild<QPushButton*>("addRow")->click();
        const int added = t->rowCount() - 1;
        t->item(added, 0)->setText("31");
        t->item(added, 2)->setText("Brightwater");
        auto* ok = dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        {
            CSeasonLockHolder other = CSeasonLockHolder::Until(path);
            ASSERT_TRUE(other.Held());
            ok->click();
            // Told by name and reason; nothing of the roster written.
            EXPECT_NE(Told().find("The season database " + path + " is in use by another program"), std::string::npos)
                << Told();
            EXPECT_NE(Told().find("Nothing was changed; try again."), std::string::npos) << Told();
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'Brightwater'"), 0);
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE TRIM(NUMBER) = '77'"), 0);
            // The dialog stays open with the user's edits.
            ASSERT_TRUE(dlg->isVisible());
            EXPECT_EQ(t->item(RowOf(t, h[2]), 0)->text(), "77");
            EXPECT_EQ(t->item(t->rowCount() - 1, 2)->text(), "Brightwater");
            EXPECT_GE(other.Release(), 1);
        }
        // The other program has let go: the same OK saves the whole roster.
        ui.messages.clear();
        ui.exceptions.clear();
        ok->click();
        EXPECT_TRUE(Told().empty()) << Told();
        if (dlg->isVisible()) dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    Menu(ID_CONFIG_ROSTERS);
    ASSERT_TRUE(shown);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'Brightwater' AND TRIM(NUMBER) = '31'"), 1);
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM ROSTERS WHERE TRIM(NUMBER) = '77' AND PLRID = " + std::to_string(h[2].GetValue())),
        1);

    // The match goes on: the player takes a play by his new number.
    ServeReceived(h[0]);
    AttackDug(h[2], v[1]);  // typed "77"
    EXPECT_EQ(Stat(1, h[2], "OA"), 1);
    EXPECT_TRUE(Told().empty()) << Told();
}

}  // namespace seasonlockededits
