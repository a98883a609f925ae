// File > Import while a match of the file's teams is open for entry: a
// player of another season who wears the number of another player of this
// season's team is given the number the user types, so that the number
// typed at the open match still stands for this season's player; a player
// the import adds has his row on the open match's screen.

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/tests/ExchangeAtWindow.h"

namespace import_number_taken {

class ImportNumberTaken : public ExchangeAtWindow {
protected:
    // Keys as the scorer types them into the entry panel, "\t" Tab.
    void Press(const std::string& keys) {
        for (char c : keys) {
            QWidget* focus = QApplication::focusWidget();
            QWidget* to = focus ? focus : &View()->GetPanel();
            if (c == '\t')
                QTest::keyClick(to, Qt::Key_Tab);
            else
                QTest::keyClicks(to, QString(QChar(c)));
            QCoreApplication::processEvents();
        }
    }
    void Delete(const char* table, unsigned long comp) {
        Run(std::string("DELETE FROM ") + table + " WHERE COMPID = ?", {std::to_string(comp)});
    }
};

// The other season's #1 of Harbor City, Maya Alvarez, played a match of
// three games (15 kills); in this season #1 is Tess Ward. Added as a new
// player she asks for a number (31 typed): she comes in as #31 with her
// kills, and "1" typed into the open match's lineup is still Tess Ward. (She
// came in as a second #1, and "1" then stood for nobody at the open match.)
TEST_F(ImportNumberTaken, APlayerAddedWhileHerNumberIsWornGetsTheNumberTyped) {
    const unsigned long one = SampleSeasonRoster(ids.homeTeam)[0];
    ASSERT_EQ(TPlrID(one).GetTrimmedJerseyNumber(), "1");
    const unsigned long played = BoxScoreMatch(1, "2026-10-22");
    const std::string file = dir.File("other-season.txt");
    dialogs->items = {{"File format", "Korvex"}, {"Match", "2026-10-22  Ridgeview at Harbor City"}};
    dialogs->file = file;
    Menu(ID_FILE_EXPORT);
    ASSERT_TRUE(std::filesystem::exists(file));
    // This season: the match is not in it, and its #1 is another player.
    for (const char* table : {"SEASON", "PERIODTOTALS", "PERIODS", "COMPETITIONS"}) Delete(table, played);
    Run("UPDATE ROSTERS SET FIRSTNAME = 'Tess', LASTNAME = 'Ward' WHERE PLRID = ?", {std::to_string(one)});

    OpenMatch(ids.compId);
    if (HasFatalFailure()) return;
    dialogs->playerChoice = "Add as New Player";
    dialogs->items = {{"File format", "Korvex"}, {"Import", "31"}};
    dialogs->file = file;
    Menu(ID_FILE_IMPORT);
    ASSERT_FALSE(Told().empty());
    EXPECT_EQ(Told().front(), "This player of the file is not on the team's roster:\n1 Maya Alvarez");
    const int64_t imported = Scalar("SELECT MAX(COMPID) FROM COMPETITIONS");
    ASSERT_GT(imported, static_cast<int64_t>(played));
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM ROSTERS WHERE TMID = " + std::to_string(ids.homeTeam) + " AND TRIM(NUMBER) = '1'"),
        1);
    EXPECT_EQ(Scalar("SELECT SUM(s.K) FROM SEASON s JOIN ROSTERS r ON r.PLRID = s.PLRID WHERE s.COMPID = " +
                     std::to_string(imported) + " AND r.LASTNAME = 'Alvarez' AND TRIM(r.NUMBER) = '31'"),
              15);

    // The open match's lineup typed by the numbers on the shirts, the
    // window active again once the import's dialogs have gone.
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), TestBoundMs(30000)));
    View()->GetPanel().setFocus();
    std::string lineups;
    for (unsigned long team : {ids.homeTeam, ids.visitorTeam}) {
        const std::vector<unsigned long> roster = SampleSeasonRoster(team);
        for (size_t i = 0; i < 6; ++i) lineups += TPlrID(roster[i]).GetTrimmedJerseyNumber() + "\t";
        if (team == ids.homeTeam) lineups += "X";
    }
    QTest::keyClick(&Frame(), Qt::Key_F2);
    QCoreApplication::processEvents();
    Press(lineups);
    EXPECT_GE(View()->GetCourtList(true).FindPlayer(TPlrID(one)), 0) << "#1 Tess Ward is not on court";
    QTest::keyClick(&View()->GetPanel(), Qt::Key_Escape);
    Menu(ID_FILE_CLOSE_MATCH);
}

// A roster file of Harbor City that holds #31 Tova Brightwater, whom this
// season does not know, imported while a box score of Harbor City is open:
// she is added, and the open grid has her row to type her figures into
// (the grid kept the rows it read when the match opened).
TEST_F(ImportNumberTaken, APlayerTheImportAddsHasHerRowAtTheOpenMatch) {
    Run("INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME, PLRACTIVE) VALUES (?, '31', 'Tova', "
        "'Brightwater', 1)",
        {std::to_string(ids.homeTeam)});
    const std::string file = dir.File("herons.ros");
    dialogs->items = {{"File format", "Korvex roster"}, {"Team", TTmID(ids.homeTeam).GetName()}};
    dialogs->file = file;
    Menu(ID_FILE_EXPORT);
    ASSERT_TRUE(std::filesystem::exists(file));
    Run("DELETE FROM ROSTERS WHERE LASTNAME = 'Brightwater'", {});

    const unsigned long match = AddMatch(1, 1);
    OpenMatch(match);
    if (HasFatalFailure()) return;
    auto* box = dynamic_cast<CPlixViewBox*>(Frame().GetView());
    ASSERT_NE(box, nullptr);
    const int rows = box->HomeStats().GetItemCount();
    dialogs->playerChoice = "Add as New Player";
    dialogs->items = {{"File format", "Korvex roster"}};
    Menu(ID_FILE_IMPORT);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told().front(), "This player of the file is not on the team's roster:\n31 Tova Brightwater");
    ASSERT_EQ(Scalar("SELECT COUNT(*) FROM ROSTERS WHERE LASTNAME = 'Brightwater'"), 1);
    EXPECT_EQ(box->HomeStats().GetItemCount(), rows + 1);
    bool shown = false;
    for (int r = 0; r < box->HomeStats().GetItemCount(); ++r)
        shown = shown || QString::fromStdString(box->HomeStats().GetItemText(r, 0)).trimmed() == "31";
    EXPECT_TRUE(shown) << "no row of #31";
    Menu(ID_FILE_CLOSE_MATCH);
}

}  // namespace import_number_taken
