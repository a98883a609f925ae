// The match dialog on a real season: a new match, an edited one, fewer games,
// refusals and deletion, each save or delete as one action.

#include "Volleyball/app/PlixDlgMatchFull.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "Korvex/core/shell/KorvexRosterTables.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Korvex/gui/testkit/QtTestApp.h"
#include "Volleyball/app/PlixRecordFactory.h"
#include "Volleyball/reports/testkit/PlixReportIds.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace fs = std::filesystem;

namespace {

// SQtFirst is listed before SeasonFixture, so its constructor, and QtTestApp() with it, runs
// before the season fixture is built, since C++ builds bases in the order they are listed.
struct SQtFirst {
    SQtFirst() { QtTestApp(); }
};

class PlixDlgMatchFullTest : public SQtFirst, public SeasonFixture {
protected:
    // The record factory is installed before the season is set up and uninstalled only after it is
    // torn down, so TearDown undoes SetUp in reverse order.
    void SetUp() override {
        factory.Install();
        SeasonFixture::SetUp();
        // Both tournaments are inserted in this order, and the tests depend on it: TOURNID 1 is
        // "Lakeside Classic" and TOURNID 2 is "Fall Invitational".
        db->ExecuteRaw("INSERT INTO TOURNAMENTS (NAME) VALUES ('Lakeside Classic'), ('Fall Invitational')");
    }
    void TearDown() override {
        SeasonFixture::TearDown();
        CKorvexDBRecordFactory::Uninstall();
    }
    // findText returns -1 for a name no item carries, and index -1 clears the selection, so a
    // misspelled name leaves the list with nothing chosen instead of failing.
    static void Pick(QComboBox* combo, const char* text) { combo->setCurrentIndex(combo->findText(text)); }
    // A complete new match in the dialog's fields.
    static void FillNewMatch(CPlixDlgMatchFull& dlg) {
        // Ridgeview and Harbor City are the fixture's teams; the saved record is later checked
        // against ids.visitorTeam and ids.homeTeam.
        Pick(dlg.m_visitor, "Ridgeview");
        Pick(dlg.m_home, "Harbor City");
        dlg.m_date->setDate(QDate(2026, 10, 1));
        dlg.m_startTime->setText("18:30");
        dlg.m_arena->setText("Field House");
        dlg.m_referee1->setText("Kim Ode");
        dlg.m_tickets->setText("1234");
        Pick(dlg.m_tournament, "Lakeside Classic");
    }
    // The table name is pasted into the SQL, so it must be one of the fixed table names the tests
    // pass in.
    int64_t Count(const std::string& table, unsigned long match) {
        return Scalar("SELECT COUNT(*) FROM " + table + " WHERE COMPID = " + std::to_string(match));
    }
    // Each call adds one SEASON row with K = 2 for a home-team player in the given game, so
    // Count("SEASON") rises by one per call.
    void AddStats(unsigned long match, int game) {
        CKorvexStatement st(*db, "INSERT INTO SEASON (COMPID, PERIODNUM, PLRID, K) VALUES (?, ?, ?, 2)");
        st.Bind(1, static_cast<int64_t>(match))
            .Bind(2, game)
            .Bind(3, static_cast<int64_t>(Player(ids.homeTeam).GetValue()));
        st.Run();
    }

    CPlixRecordFactory factory;
};

// The date of a new match starts at today, where the calendar opens, and
// takes a date typed over it.
TEST_F(PlixDlgMatchFullTest, ANewMatchsDateOpensAtTodayAndTakesATypedDate) {
    // The tests open a new match with (0, "", 0) and an existing match with (1, "", id).
    CPlixDlgMatchFull dlg(0, "", 0);
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_EQ(dlg.m_date->date(), QDate::currentDate());
    ASSERT_NE(dlg.m_date->calendarWidget(), nullptr);
    EXPECT_EQ(dlg.m_date->calendarWidget()->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(dlg.m_date->calendarWidget()->monthShown(), QDate::currentDate().month());
    dlg.m_date->setFocus();
    // Ctrl+A selects the whole date text so the typed keys replace it, and Tab moves focus away so
    // the typed date is taken.
    QTest::keyClick(dlg.m_date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dlg.m_date, "2026-10-03");
    QTest::keyClick(dlg.m_date, Qt::Key_Tab);
    EXPECT_EQ(dlg.m_date->date(), QDate(2026, 10, 3));
}

TEST_F(PlixDlgMatchFullTest, ANewMatchStartsWithFiveGamesAndSavesWithItsScoreRows) {
    CPlixDlgMatchFull dlg(0, "", 0);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_numPeriodsLabel->text(), "# of Games");
    EXPECT_EQ(dlg.m_arenaLabel->text(), "Arena");
    EXPECT_EQ(dlg.m_save->text(), "S&ave Match");
    EXPECT_EQ(dlg.m_cancel->text(), "&Cancel Match");
    EXPECT_EQ(dlg.m_delete->text(), "D&elete Match");
    EXPECT_EQ(dlg.m_numPeriods->text(), "5");
    EXPECT_EQ(dlg.m_arena->text(), "");
    EXPECT_EQ(dlg.m_referee1->text(), "");
    EXPECT_EQ(dlg.m_tournament->currentIndex(), 0);
    EXPECT_EQ(dlg.GetSelectedMatch(), 0u);
    EXPECT_FALSE(dlg.m_notes->isHidden());      // the season's match table has notes
    // TICKETSSOLD has no set width, so the field falls back to 10 characters; the text fields take
    // their width from their columns.
    EXPECT_EQ(dlg.m_tickets->maxLength(), 10);  // a number column of no set width
    EXPECT_EQ(dlg.m_arena->maxLength(), KorvexColumnSize("COMPETITIONS", "ARENA"));
    EXPECT_EQ(dlg.m_referee2->maxLength(), KorvexColumnSize("COMPETITIONS", "REFEREE1"));
    EXPECT_GT(dlg.m_arena->maxLength(), 0);

    FillNewMatch(dlg);
    // OnButtonSaveGame returns 1 when the match is written and 0 when it is refused or the user
    // declines.
    ASSERT_EQ(dlg.OnButtonSaveGame(), 1);
    const unsigned long match = dlg.GetSelectedMatch();
    // A new match gets its own id, distinct from the fixture's sample match.
    ASSERT_NE(match, ids.compId);
    ASSERT_NE(match, 0u);
    CPlixCompRec rec;
    rec.SetAutoNumber(match);
    ASSERT_EQ(rec.GetRecord(), 1);
    EXPECT_EQ(rec.V_TMID, ids.visitorTeam);
    EXPECT_EQ(rec.H_TMID, ids.homeTeam);
    // Only the yyyy-mm-dd part is compared, because the stored DATE may carry more after it.
    EXPECT_EQ(rec.DATE.substr(0, 10), "2026-10-01");
    // A start time typed as "18:30" is stored with seconds, as "18:30:00".
    EXPECT_EQ(rec.STARTTIME, "18:30:00");
    EXPECT_EQ(rec.ARENA, "Field House");
    EXPECT_EQ(rec.REFEREE1, "Kim Ode");
    EXPECT_EQ(rec.NUMPERIODS, 5);
    EXPECT_EQ(rec.STATUS, 2);
    EXPECT_EQ(rec.ENTRYMODE, 2);
    // 1 is "Lakeside Classic", the first tournament inserted in SetUp.
    EXPECT_EQ(rec.TOURNID, 1);
    EXPECT_EQ(Scalar("SELECT TICKETSSOLD FROM COMPETITIONS WHERE COMPID = " + std::to_string(match)), 1234);
    // The dialog writes two rows per game, so 5 games give 10.
    EXPECT_EQ(Count("PERIODS", match), 10);
    EXPECT_EQ(Count("PERIODTOTALS", match), 10);
}

// Each case starts from a complete new match and spoils one field, so the single message shown
// must name that field.
TEST_F(PlixDlgMatchFullTest, RefusesWhatCannotBeAMatchAndWritesNothing) {
    struct SCase {
        std::function<void(CPlixDlgMatchFull&)> spoil;
        const char* message;
    } cases[] = {
        {[](CPlixDlgMatchFull& d) { Pick(d.m_home, "Ridgeview"); }, "Please choose two different teams."},
        {[](CPlixDlgMatchFull& d) { d.m_visitor->setCurrentIndex(-1); }, "Please choose two different teams."},
        {[](CPlixDlgMatchFull& d) { d.m_date->setDate(d.m_date->minimumDate()); }, "Please enter the match date."},
        {[](CPlixDlgMatchFull& d) { d.m_numPeriods->setText("7"); }, "# of Games: please enter a number from 0 to 5."},
        {[](CPlixDlgMatchFull& d) { d.m_numPeriods->clear(); }, "# of Games: please enter a number from 0 to 5."},
        {[](CPlixDlgMatchFull& d) { d.m_startTime->setText("25:00"); },
         "Start time: please enter the time as HH:MM (24-hour clock)."},
    };
    // The count is taken before the loop, so the check after it proves that no refused case wrote
    // a row.
    const int64_t before = Scalar("SELECT COUNT(*) FROM COMPETITIONS");
    for (const SCase& c : cases) {
        CPlixDlgMatchFull dlg(0, "", 0);
        dlg.OnInitDialog();
        FillNewMatch(dlg);
        c.spoil(dlg);
        // Messages are cleared for each case, so the size check counts only this save's message.
        ui.messages.clear();
        EXPECT_EQ(dlg.OnButtonSaveGame(), 0) << c.message;
        ASSERT_EQ(ui.messages.size(), 1u) << c.message;
        EXPECT_EQ(ui.messages[0].text, c.message);
    }
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM COMPETITIONS"), before);

    // Number fields take digits only; texts stop at their column's size.
    CPlixDlgMatchFull dlg(0, "", 0);
    dlg.OnInitDialog();
    // Letters and the minus sign are dropped as they are typed, so "1a2-3" becomes "123".
    QTest::keyClicks(dlg.m_attendance, "1a2-3");
    EXPECT_EQ(dlg.m_attendance->text(), "123");
    const int arena = KorvexColumnSize("COMPETITIONS", "ARENA");
    // Typing five characters past the column size leaves the text at exactly that size.
    QTest::keyClicks(dlg.m_arena, QString(arena + 5, 'x'));
    EXPECT_EQ(dlg.m_arena->text().size(), arena);
}

TEST_F(PlixDlgMatchFullTest, AnExistingMatchShowsItsVolleyballFields) {
    // REFEREE2 holds a single blank, which the dialog must show as an empty field.
    db->ExecuteRaw(
        "UPDATE COMPETITIONS SET NUMPERIODS = 3, ARENA = 'Main Gym', REFEREE1 = 'Ada', REFEREE2 = ' ', "
        "TOURNID = 2 WHERE COMPID = " +
        std::to_string(ids.compId));
    CPlixDlgMatchFull dlg(1, "", ids.compId);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.GetSelectedMatch(), ids.compId);
    EXPECT_EQ(dlg.m_numPeriods->text(), "3");
    EXPECT_EQ(dlg.m_arena->text(), "Main Gym");
    EXPECT_EQ(dlg.m_referee1->text(), "Ada");
    EXPECT_EQ(dlg.m_referee2->text(), "");  // a stored blank is an empty field
    EXPECT_EQ(dlg.m_tournament->currentText(), "Fall Invitational");
    EXPECT_EQ(dlg.m_home->currentText(), "Harbor City");

    // A tournament no item carries leaves the list without a selection, and
    // saving without one stores 0.
    db->ExecuteRaw("UPDATE COMPETITIONS SET TOURNID = 9 WHERE COMPID = " + std::to_string(ids.compId));
    dlg.OnSelchangeComboGameSelect();
    EXPECT_EQ(dlg.m_tournament->currentIndex(), -1);
    ASSERT_EQ(dlg.OnButtonSaveGame(), 1);
    EXPECT_EQ(Scalar("SELECT TOURNID FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)), 0);
    // The edited match has 3 games, and at two rows per game its save writes 6 PERIODS rows.
    EXPECT_EQ(Count("PERIODS", ids.compId), 6);
}

TEST_F(PlixDlgMatchFullTest, FewerGamesAskBeforeTheirStatisticsGo) {
    CPlixDlgMatchFull dlg(1, "", ids.compId);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_numPeriods->text(), "0");  // the sample match has no games yet
    // Saving 0 → 5 games writes the games' rows first, so the later cut has rows to drop.
    dlg.m_numPeriods->setText("5");
    ASSERT_EQ(dlg.OnButtonSaveGame(), 1);  // 5 games with their rows
    // The statistics go in games 4 and 2; only game 4 lies past the new count of 3.
    AddStats(ids.compId, 4);
    AddStats(ids.compId, 2);
    dlg.m_numPeriods->setText("3");
    // The queued IDNO answers the question, so declining leaves NUMPERIODS at 5 and both
    // statistics rows in place.
    ui.answers = {IDNO};
    EXPECT_EQ(dlg.OnButtonSaveGame(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The match has statistics in games after game 3. Delete them?");
    EXPECT_EQ(ui.messages[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)), 5);
    EXPECT_EQ(Count("SEASON", ids.compId), 2);

    dlg.m_numPeriods->setText("3");
    ui.answers = {IDYES};
    // With IDYES, only game 4's row goes; game 2's row stays, leaving 1.
    ASSERT_EQ(dlg.OnButtonSaveGame(), 1);
    EXPECT_EQ(Scalar("SELECT NUMPERIODS FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)), 3);
    EXPECT_EQ(Count("SEASON", ids.compId), 1);
    // The period rows shrink from 10 to 6, two for each of the 3 games kept.
    EXPECT_EQ(Count("PERIODS", ids.compId), 6);
    EXPECT_EQ(Count("PERIODTOTALS", ids.compId), 6);
}

TEST_F(PlixDlgMatchFullTest, DeleteAsksRefusesTheOpenMatchAndTakesRowsAndFile) {
    CPlixDlgMatchFull dlg(1, "", ids.compId);
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.OnButtonSaveGame(), 1);
    AddStats(ids.compId, 1);
    // A REPORTINDEX row ties a report file to the match; the delete must remove it along with the
    // match's other rows.
    db->ExecuteRaw("INSERT INTO REPORTINDEX (FILEPATH, REPORTID, COMPID) VALUES ('box.html', " +
                   std::to_string(kReportBoxScore) + ", " + std::to_string(ids.compId) + ")");
    // The play-by-play file of the match is made on disk; it must be gone after the delete, and no
    // ".deleted" copy may be left in its place.
    const std::string file = GKorvexNameGenerator::GetPbpFilePath("Test", ids.compId);
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << "match";

    // While the match is open, the delete is refused with a message and no question is asked; the
    // match is closed before the next step.
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    EXPECT_EQ(dlg.OnButtonDeleteGame(), 0);
    EXPECT_EQ(ui.messages.back().text, "This match is open. Close it before deleting it.");
    GKorvexActiveCompClient::CloseComp();

    ui.answers = {IDNO};
    EXPECT_EQ(dlg.OnButtonDeleteGame(), 0);
    EXPECT_EQ(ui.messages.back().text,
              "Delete the match 2026-09-05  Ridgeview at Harbor City with all its statistics?");
    EXPECT_EQ(ui.messages.back().type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_TRUE(fs::exists(file));

    ui.answers = {IDYES};
    ASSERT_EQ(dlg.OnButtonDeleteGame(), 1);
    for (const char* table : {"COMPETITIONS", "SEASON", "PERIODS", "PERIODTOTALS", "REPORTINDEX"})
        EXPECT_EQ(Count(table, ids.compId), 0) << table;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".deleted"));
    // After a delete, no match is selected any more.
    EXPECT_EQ(dlg.GetSelectedMatch(), 0u);
}

TEST_F(PlixDlgMatchFullTest, SavingTheOpenMatchUpdatesTheOpenRecord) {
    // The match is open before the dialog is made, so the save must also reach the record held by
    // GKorvexActiveCompClient, not only the database row.
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    CPlixDlgMatchFull dlg(1, "", ids.compId);
    dlg.OnInitDialog();
    dlg.m_arena->setText("North Hall");
    ASSERT_EQ(dlg.OnButtonSaveGame(), 1);
    // The open record must be a CPlixCompRec for its ARENA to be read; a null result fails the
    // test before that read.
    auto* open = dynamic_cast<CPlixCompRec*>(&GKorvexActiveCompClient::GetActiveComp()->GetComp());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->ARENA, "North Hall");
}

}  // namespace
