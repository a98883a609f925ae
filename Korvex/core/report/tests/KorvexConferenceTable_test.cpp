/*
 * Tests CKorvexConferenceTable against the season database that ReportTest prepares, with two
 * conferences added: North (id 4, team 1) and South (id 5, team 2). One test makes several edits,
 * saves them in one call and reads the result back through CKorvexConference. The other checks
 * that refused saves report a reason and that a failing write leaves both conference tables as
 * they were.
 */
#include "Korvex/core/report/KorvexConferenceTable.h"

#include "Korvex/core/report/KorvexConference.h"
#include "Korvex/core/report/tests/ReportTestSeason.h"

namespace {

using namespace report_test;

class ConferenceTable : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        GKorvexSeasonDBClient::GetDatabase()->ExecuteRaw(
            "INSERT INTO CONFERENCES (CONFID, NAME, ABBREV) VALUES (4, 'North', 'N'), (5, 'South', 'S');"
            "INSERT INTO CONFTEAMS (CONFID, TMID) VALUES (4, 1), (5, 2)");
        // Every test starts from a table loaded from the seeded rows.
        ASSERT_EQ(table.Load(), 1);
    }
    static int64_t Count(const std::string& sql) {
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(), sql);
        // Gives -1 when the query returns no row, which no expected count uses.
        return st.Step() ? st.ColumnInt(0) : -1;
    }
    CKorvexConferenceTable table;
};

// Added, changed and removed conferences land together; what the reports
// read of them afterwards is what was saved.
TEST_F(ConferenceTable, EditsLandAsOneAction) {
    ASSERT_EQ(table.GetRows().size(), 2u);
    EXPECT_EQ(table.GetRows()[0].name, "North");
    EXPECT_EQ(table.GetRows()[0].teams, (std::vector<unsigned long>{1}));
    ASSERT_EQ(table.GetTeams().size(), 2u);
    EXPECT_EQ(table.GetTeams()[0].name, "<script>alert(1)</script> & \"Co\" (V)");
    EXPECT_EQ(table.GetTeams()[1].name, "Home U (HU)");

    table.Row(0)->name = "North & East ";
    table.Row(0)->teams = {1, 2, 2};
    table.Remove(1);
    // Add returns the new row's index. After the save, the new conference sits at index 1 with a
    // nonzero id assigned by the database.
    const size_t added = table.Add("Über <Liga>");
    table.Row(added)->abbrev = "ÜL";
    table.Row(added)->teams = {2};
    ASSERT_EQ(table.Save(), 1) << table.GetError();
    EXPECT_FALSE(table.IsModified());

    CKorvexConference north(4, "Test");
    EXPECT_EQ(north.GetName(), "North & East");
    EXPECT_EQ(north.GetTeamIdArrayAsString(), "1,2");
    EXPECT_EQ(CKorvexConference().Set(5, "Test"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CONFTEAMS WHERE CONFID = 5"), 0);
    const unsigned long id = table.GetRows()[1].id;
    ASSERT_NE(id, 0u);
    CKorvexConference liga(id, "Test");
    EXPECT_EQ(liga.GetName(), "Über <Liga>");
    EXPECT_EQ(liga.GetTeamIdArrayAsString(), "2");
}

// A table that cannot be saved says why and changes nothing; a write that
// fails leaves the season as it was.
TEST_F(ConferenceTable, RefusedOrFailedSavesChangeNothing) {
    struct SCase {
        std::string name, abbrev;
        const char* reason;
    };
    // A blank name, a 101-character name and a 21-character abbreviation, each refused with the
    // given reason.
    const SCase cases[] = {
        {"  ", "", "needs a name"},
        {std::string(101, 'x'), "", "at most 100 characters"},
        {"Ok", std::string(21, 'y'), "at most 20 characters"},
    };
    for (const SCase& c : cases) {
        // Reloading for each case discards the previous case's edits.
        ASSERT_EQ(table.Load(), 1);
        // Clearing row 0's teams would delete a CONFTEAMS row if anything were written, so the
        // unchanged count of 2 shows the refused save wrote nothing.
        table.Row(0)->teams = {};
        const size_t i = table.Add(c.name);
        table.Row(i)->abbrev = c.abbrev;
        EXPECT_EQ(table.Save(), 0);
        EXPECT_NE(table.GetError().find(c.reason), std::string::npos) << table.GetError();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM CONFERENCES"), 2);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM CONFTEAMS"), 2);
    }
    // Twenty characters of UTF-8 fit, whatever their bytes.
    ASSERT_EQ(table.Load(), 1);
    // Ten ASCII letters and ten non-ASCII letters are 20 characters but more than 20 bytes, so the
    // limit must count characters.
    table.Row(0)->abbrev = std::string(10, 'x') + "ÄÖÜäöüßéèê";
    EXPECT_EQ(table.Save(), 1) << table.GetError();

    // The trigger aborts any insert of team 2 into CONFTEAMS, so the save fails partway through
    // its writes.
    GKorvexSeasonDBClient::GetDatabase()->ExecuteRaw(
        "CREATE TRIGGER refuse BEFORE INSERT ON CONFTEAMS WHEN NEW.TMID = 2 BEGIN SELECT RAISE(ABORT, 'no'); END");
    ASSERT_EQ(table.Load(), 1);
    table.Row(0)->name = "Changed";
    table.Row(0)->teams = {1, 2};
    EXPECT_EQ(table.Save(), 0);
    // The failure is reported once through the test UI. The old name and the single team row show
    // the whole save was undone.
    EXPECT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(CKorvexConference(4, "Test").GetName(), "North");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CONFTEAMS WHERE CONFID = 4"), 1);
}

}  // namespace
