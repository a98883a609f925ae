// Lineups at the real main window, offscreen, where two ways of the screen
// meet: a row of an on-court list clicked before the starters go in, Swap
// Teams before the quick-substitution buttons, a quick substitution taken
// back with Ctrl+X. The lineups are read back from the match file on disk
// and checked against the players the test typed.

#include <QTest>
#include <array>
#include <map>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Volleyball/app/tests/LineupAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace lineup_crossings {

// A side's six players by rotation place (from place 1).
using TPlaces = std::array<unsigned long, 6>;

class LineupCrossings : public LineupAtWindow {
protected:
    // Each side's starters in a game as the match file on disk holds them.
    std::map<unsigned long, TPlaces> StartersOnDisk(int game) {
        CKorvexPbpDoc reread;
        EXPECT_TRUE(reread.OpenDocument(view->GetDocument()->GetPathName()));
        std::map<unsigned long, TPlaces> out;
        CKorvexPeriod* g = reread.GetCompetition()->GetHeadPeriod();
        for (int i = 1; g && i < game; ++i) g = g->GetNextPeriod();
        for (CKorvexEvent* e = g ? g->GetHeadEvent() : nullptr; e; e = e->GetNextEvent()) {
            if (!e->IsStartingLineup()) continue;
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment()) {
                const unsigned long place = p->GetPlayer(CPlixSegment::kSlotPosition);
                if (place < 6) out[p->GetTMID()][place] = p->GetPlayer(CPlixSegment::kSlotIn);
            }
        }
        return out;
    }
    // The first six of a roster, in the order TypeLineups types them.
    static TPlaces Typed(const std::vector<TPlrID>& roster) {
        TPlaces out{};
        for (size_t i = 0; i < 6; ++i) out[i] = roster[i].GetValue();
        return out;
    }
    TPlaces Shown(TTmID team) {
        TPlaces out{};
        const std::vector<TPlrID> court = Court(team);
        for (size_t i = 0; i < 6; ++i) out[i] = court[i].GetValue();
        return out;
    }
    void ClickRow(bool homeTeam, int row) {
        CPlixInGameListCtrl& court = view->GetCourtList(homeTeam);
        QTest::mouseClick(court.viewport(), Qt::LeftButton, {}, court.visualItemRect(court.item(row, 0)).center());
        QCoreApplication::processEvents();
    }
    // A quick-substitution button clicked with the mouse (Ctrl held for
    // Ctrl+click).
    void Press(int button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(&view->GetQuickSubButton(button), Qt::LeftButton, mods);
        QCoreApplication::processEvents();
    }
    // A button's substitute chosen in its menu.
    void ChooseQuickSub(int button, TPlrID sub) {
        ui.menuAnswers.push_back(static_cast<int>(sub.GetValue()));
        Press(button);
        ASSERT_TRUE(ui.menuAnswers.empty()) << "no menu offered";
        ASSERT_EQ(view->GetQuickSubButton(button).text().toStdString(), sub.GetJerseyNumber());
    }
    // Where the controls Swap Teams moves stand.
    std::vector<QRect> Placements() {
        std::vector<QRect> out;
        for (QWidget* w : std::initializer_list<QWidget*>{&view->GetCourtList(true), &view->GetCourtList(false),
                                                          &view->GetTeamButton(true), &view->GetTeamButton(false)})
            out.push_back(w->geometry());
        for (int i = 0; i < 12; ++i) out.push_back(view->GetQuickSubButton(i).geometry());
        return out;
    }
    void ExpectNoMessage() {
        for (const auto& m : ui.messages) ADD_FAILURE() << "told: " << m.text;
        ui.messages.clear();
    }
};

// A row clicked puts its rotation place in the position field; the scorer
// types 1 over it. The starter stands in place 1, not in the row clicked.
TEST_F(LineupCrossings, AStarterTypedForPlaceOneAfterARowWasClickedStandsInPlaceOne) {
    FrameKey(Qt::Key_F2);
    ASSERT_EQ(State(), ePlixEntrySubs);
    Type(h[0]);
    ClickRow(true, 3);
    ASSERT_EQ(Panel().GetDefensiveField().text().toStdString(), "4");
    Panel().GetDefensiveField().SetItemFocus();
    Panel().GetDefensiveField().selectAll();
    QTest::keyClicks(Focus(), "1");
    Key(Qt::Key_Return);
    EXPECT_EQ(Court(home)[0], h[0]);
    EXPECT_EQ(Court(home)[3], TPlrID());
    EXPECT_EQ(StartersOnDisk(1)[home.GetValue()][0], h[0].GetValue());
    ExpectNoMessage();
}

// Game 2, a row of each side's list clicked (as to place a starter by
// hand), then Use Previous Starting Players: each side lines up as it did
// in game 1, every player in his place, and the copy is whole.
TEST_F(LineupCrossings, PreviousStartersAfterARowWasClickedKeepEveryPlace) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    Menu(ID_GAME_START_NEXT_GAME);
    ClickRow(true, 3);
    ClickRow(false, 2);
    Menu(ID_GAME_PREVIOUS_STARTERS);

    const std::map<unsigned long, TPlaces> game1 = StartersOnDisk(1), game2 = StartersOnDisk(2);
    ASSERT_EQ(game1.at(home.GetValue()), Typed(h));
    ASSERT_EQ(game1.at(visitor.GetValue()), Typed(v));
    EXPECT_EQ(game2, game1);
    EXPECT_EQ(Shown(home), Typed(h));
    EXPECT_EQ(Shown(visitor), Typed(v));
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Stat(2, h[i], "STARTED"), 1) << "home #" << h[i].GetTrimmedJerseyNumber();
        EXPECT_EQ(Stat(2, v[i], "STARTED"), 1) << "visitors #" << v[i].GetTrimmedJerseyNumber();
    }
    ExpectNoMessage();
    ExpectRebuildKeepsTheFigures();
}

// A quick substitute chosen for a home player, then the home side wins the
// serve back and turns: the buttons' labels follow the players to their
// new rows, and the button beside the player brings his substitute in.
TEST_F(LineupCrossings, QuickSubstitutionLabelsFollowTheRotation) {
    TypeLineups();
    ChooseServingTeam(false);
    ChooseQuickSub(2, h[8]);  // H3, for h[2]
    ServiceError();           // the visitors' serve: the home side turns
    // One place on: the player of place 2 serves.
    const std::vector<TPlrID> turned{h[1], h[2], h[3], h[4], h[5], h[0]};
    ASSERT_EQ(Court(home), turned);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(view->GetQuickSubButton(row).text().toStdString(), row == 1 ? h[8].GetJerseyNumber() : "")
            << "H" << row + 1 << " beside #" << turned[static_cast<size_t>(row)].GetTrimmedJerseyNumber();

    const size_t menus = ui.menus.size();
    Press(1);
    EXPECT_EQ(ui.menus.size(), menus) << "H2 offered the menu";
    std::vector<TPlrID> tally = turned;
    tally[1] = h[8];
    EXPECT_EQ(Court(home), tally);
    EXPECT_EQ(Stat(1, h[8], "INGAME"), 1);
    EXPECT_EQ(Stat(1, h[2], "INGAME"), 0);
    ExpectNoMessage();
}

// After Swap Teams each quick-substitution button still brings its own
// side's substitute in for the player of its own row; a second swap, after
// a side out and a new game, puts every control back.
TEST_F(LineupCrossings, QuickSubstitutionsAfterSwapTeamsStayWithTheirSide) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    const std::vector<QRect> before = Placements();
    FrameKey(Qt::Key_F5);
    ASSERT_NE(Placements(), before);

    const TPlrID homeOut = Court(home)[2], visitorOut = Court(visitor)[4];
    const std::vector<TPlrID> visitorCourt = Court(visitor);
    ChooseQuickSub(2, h[7]);  // H3
    Press(2);
    EXPECT_EQ(Court(home)[2], h[7]);
    EXPECT_EQ(Court(visitor), visitorCourt);
    EXPECT_EQ(view->GetQuickSubButton(2).text().toStdString(), homeOut.GetJerseyNumber());
    ChooseQuickSub(6 + 4, v[8]);  // V5
    Press(6 + 4);
    EXPECT_EQ(Court(visitor)[4], v[8]);
    EXPECT_EQ(Court(home)[2], h[7]);
    EXPECT_EQ(Stat(1, h[7], "INGAME"), 1);
    EXPECT_EQ(Stat(1, v[8], "INGAME"), 1);
    EXPECT_EQ(Stat(1, homeOut, "INGAME"), 0);
    EXPECT_EQ(Stat(1, visitorOut, "INGAME"), 0);

    FrameKey(Qt::Key_F7);
    Menu(ID_GAME_START_NEXT_GAME);
    Menu(ID_GAME_PREVIOUS_STARTERS);
    FrameKey(Qt::Key_F5);
    EXPECT_EQ(Placements(), before);
    ExpectNoMessage();
}

// A quick substitution taken back with Ctrl+X, and the button pressed
// again: the substitute is on court once, the player he replaced is not,
// and the season's INGAME and PLAYED say the same.
TEST_F(LineupCrossings, AQuickSubstitutionTakenBackAndMadeAgain) {
    TypeLineups();
    ChooseServingTeam(true);
    Ace(Court(visitor)[2]);
    const TPlrID out = Court(home)[3];
    ChooseQuickSub(3, h[8]);
    Press(3);
    ASSERT_EQ(Court(home)[3], h[8]);
    RemoveLastPlay(false);
    EXPECT_EQ(Court(home)[3], out);
    EXPECT_EQ(Stat(1, h[8], "PLAYED"), 0);
    ASSERT_EQ(view->GetQuickSubButton(3).text().toStdString(), h[8].GetJerseyNumber());

    Press(3);
    std::vector<TPlrID> tally(h.begin(), h.begin() + 6);
    tally[3] = h[8];
    EXPECT_EQ(Court(home), tally);
    EXPECT_EQ(Stat(1, h[8], "INGAME"), 1);
    EXPECT_EQ(Stat(1, h[8], "PLAYED"), 1);
    EXPECT_EQ(Stat(1, out, "INGAME"), 0);
    EXPECT_EQ(Stat(1, out, "PLAYED"), 1);
    ui.messages.clear();  // the question of Ctrl+X
    ExpectRebuildKeepsTheFigures();
}

}  // namespace lineup_crossings
