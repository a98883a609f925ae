/*
 * Drives the conferences dialog against a fixture season holding one conference, Coast, whose only
 * member is the home team. SQL counts check that edits, additions and deletions reach the database
 * only when OK is accepted.
 */
#include "Korvex/gui/KorvexDlgConferences.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "Korvex/core/report/KorvexConference.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/Format.h"

namespace {

class DlgConferencesTest : public SeasonFixture {
protected:
    void SetUp() override {
        // The application object must exist before the dialog is built.
        QtTestApp();
        SeasonFixture::SetUp();
        // Conference 3 with the home team as member gives the dialog one entry to show on opening.
        db->ExecuteRaw(
            Format("INSERT INTO CONFERENCES (CONFID, NAME, ABBREV) VALUES (3, 'Coast', 'C');"
                   "INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (3, %lu)",
                   ids.homeTeam));
    }
    // The teams of the list that are checked.
    static std::vector<std::string> Checked(QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
};

// The season's conferences with their members; a new one and a change to
// the shown one are saved together by OK.
TEST_F(DlgConferencesTest, EditsAndSavesTheConferences) {
    CKorvexDlgConferences dlg;
    ASSERT_EQ(dlg.GetConferenceList()->count(), 1);
    EXPECT_EQ(dlg.GetNameEdit()->text(), "Coast");
    EXPECT_EQ(dlg.GetAbbrevEdit()->text(), "C");
    ASSERT_EQ(dlg.GetTeamList()->count(), 2);
    // Two teams listed, only the home team checked, from the CONFTEAMS row inserted in SetUp.
    EXPECT_EQ(Checked(dlg.GetTeamList()), (std::vector<std::string>{"Harbor City (HCH)"}));

    dlg.GetAbbrevEdit()->setText("CST");
    dlg.GetTeamList()->item(1)->setCheckState(Qt::Checked);
    // The new conference becomes row 1 with no members checked; Coast's unsaved edits must survive
    // the switch.
    dlg.GetNewButton()->click();
    ASSERT_EQ(dlg.GetConferenceList()->count(), 2);
    EXPECT_EQ(dlg.GetConferenceList()->currentRow(), 1);
    EXPECT_TRUE(Checked(dlg.GetTeamList()).empty());
    dlg.GetNameEdit()->setText("Mountain & Plains");
    dlg.GetTeamList()->item(0)->setCheckState(Qt::Checked);
    // Back to the first: its edits were kept, the new name is listed.
    dlg.GetConferenceList()->setCurrentRow(0);
    EXPECT_EQ(dlg.GetConferenceList()->item(1)->text(), "Mountain & Plains");
    EXPECT_EQ(dlg.GetAbbrevEdit()->text(), "CST");
    // Coast now has both teams: its first member plus the one checked before New.
    EXPECT_EQ(Checked(dlg.GetTeamList()).size(), 2u);

    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // No message box: both conferences have names.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONFTEAMS WHERE CONFID = 3"), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONFERENCES WHERE ABBREV = 'CST'"), 1);
    // The new conference's id is assigned by the database, so it is looked up by name.
    const int64_t added = Scalar("SELECT CONFID FROM CONFERENCES WHERE NAME = 'Mountain & Plains'");
    ASSERT_GT(added, 0);
    std::vector<unsigned long> members;
    // Members are read back through the report class, not the dialog.
    CKorvexConference(static_cast<unsigned long>(added), "Test").GetTeamIdArray(members);
    EXPECT_EQ(members, (std::vector<unsigned long>{ids.homeTeam}));
}

// A conference without a name keeps the dialog open with the reason; a
// deleted one is gone only after OK.
TEST_F(DlgConferencesTest, RefusesAnEmptyNameAndDeletesOnOk) {
    CKorvexDlgConferences dlg;
    dlg.GetNameEdit()->setText("  ");
    dlg.accept();
    // A name of spaces only counts as empty; the dialog stays open and Coast's row is untouched.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Every conference needs a name.");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONFERENCES WHERE CONFID = 3 AND NAME = 'Coast'"), 1);

    dlg.GetDeleteButton()->click();
    EXPECT_EQ(dlg.GetConferenceList()->count(), 0);
    EXPECT_FALSE(dlg.GetNameEdit()->isEnabled());
    // The deleted conference is still in the table until OK.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONFERENCES"), 1);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // OK removes the conference and its member rows.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONFERENCES"), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CONFTEAMS"), 0);
}

}  // namespace
