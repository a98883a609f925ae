#include "Volleyball/model/PlixPlrIDArray.h"

#include <vector>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/testkit/SeasonFixture.h"
#include "Volleyball/model/PlixCreditTable.h"

namespace {

TPlrID P(unsigned long v) { return TPlrID(v); }

CPlixPlrIDArray Lineup(std::vector<unsigned long> ids, int rotation = 0) {
    CPlixPlrIDArray a;
    a.RemoveAll();
    for (unsigned long v : ids) a.Add(P(v));
    a.SetRotationIndex(rotation);
    return a;
}

std::vector<unsigned long> Ids(const CPlixPlrIDArray& a) {
    std::vector<unsigned long> out;
    for (int i = 0; i < a.GetSize(); ++i) out.push_back(a.GetAt(i).GetValue());
    return out;
}

using V = std::vector<unsigned long>;

TEST(PlixPlrIDArray, NewLineupHasSixEmptySlots) {
    CPlixPlrIDArray a;
    EXPECT_EQ(Ids(a), V(6, 0));
    EXPECT_EQ(a.GetRotationIndex(), 0);
    EXPECT_FALSE(a.IsComplete());
    for (int i = 0; i < 5; ++i) a.SetAt(i, P(10 + i));
    EXPECT_FALSE(a.IsComplete());
    EXPECT_EQ(a.FirstEmptySlot(), 5);
    a.SetAt(5, P(15));
    EXPECT_TRUE(a.IsComplete());
    EXPECT_EQ(a.FirstEmptySlot(), 0);
    a.Add(P(16));
    EXPECT_FALSE(a.IsComplete());  // seven slots is no lineup
}

TEST(PlixPlrIDArray, RotationOrderAndNextPlayer) {
    CPlixPlrIDArray a = Lineup({1, 2, 3, 4, 5, 6}, 4);
    CPlixPlrIDArray order;
    order.SetRotationIndex(3);
    a.GetRotationOrder(order);
    EXPECT_EQ(Ids(order), V({5, 6, 1, 2, 3, 4}));
    EXPECT_EQ(order.GetRotationIndex(), 3);  // the target's index is its own
    EXPECT_EQ(a.NextPlayer(TPlrID()).GetValue(), 6u);
    a.SetRotationIndex(5);
    EXPECT_EQ(a.NextPlayer(TPlrID()).GetValue(), 1u);
    EXPECT_EQ(a.NextPlayer(P(3)).GetValue(), 4u);
    EXPECT_EQ(a.NextPlayer(P(6)).GetValue(), 1u);   // last slot wraps
    EXPECT_EQ(a.NextPlayer(P(99)).GetValue(), 1u);  // not on court: slot 0

    a.SetRotationIndex(9);  // out of range reads as 0
    a.GetRotationOrder(order);
    EXPECT_EQ(Ids(order), V({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(a.NormalizeRotation(), 0);
}

TEST(PlixPlrIDArray, RotateToFront) {
    CPlixPlrIDArray a = Lineup({1, 2, 3, 4, 5, 6}, 0);
    ASSERT_TRUE(a.RotateToFront(P(4)));
    EXPECT_EQ(Ids(a), V({4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(a.GetRotationIndex(), 0);

    CPlixPlrIDArray b = Lineup({1, 2, 3, 4, 5, 6}, 2);
    ASSERT_TRUE(b.RotateToFront(TPlrID()));  // no player: one place past the server
    EXPECT_EQ(Ids(b), V({4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(b.GetRotationIndex(), 0);

    CPlixPlrIDArray c = Lineup({1, 2, 3, 4, 5, 6}, 2);
    EXPECT_FALSE(c.RotateToFront(P(42)));
    EXPECT_EQ(Ids(c), V({3, 4, 5, 6, 1, 2}));  // left in rotation order
    EXPECT_EQ(c.GetRotationIndex(), 2);
}

TEST(PlixPlrIDArray, PositionsSubstitutionsAndComparison) {
    CPlixPlrIDArray a = Lineup({1, 2, 3, 4, 5, 6}, 2);
    EXPECT_EQ(a.GetRotationPosition(P(3)), 0);  // the server
    EXPECT_EQ(a.GetRotationPosition(P(2)), 5);  // the slot before the server
    EXPECT_EQ(a.GetRotationPosition(P(1)), 4);
    EXPECT_LT(a.GetRotationPosition(P(42)), 0);
    EXPECT_TRUE(a.SetRotationTo(P(6)));
    EXPECT_EQ(a.GetRotationIndex(), 5);
    EXPECT_FALSE(a.SetRotationTo(P(42)));
    EXPECT_EQ(a.GetRotationIndex(), 5);

    EXPECT_TRUE(a.SubstitutePlayer(P(7), P(2)));
    EXPECT_EQ(Ids(a), V({1, 7, 3, 4, 5, 6}));
    EXPECT_FALSE(a.SubstitutePlayer(P(8), P(2)));  // 2 is gone
    EXPECT_EQ(Ids(a), V({1, 7, 3, 4, 5, 6}));

    // Lineups compare by ids; assigning ids keeps the rotation index.
    CPlixPlrIDArray b = Lineup({1, 7, 3, 4, 5, 6}, 0);
    EXPECT_TRUE(a == b);
    b.AssignIds(Lineup({9, 9, 9, 9, 9, 9}, 3));
    EXPECT_EQ(b.GetRotationIndex(), 0);
    EXPECT_TRUE(a != b);
    CPlixPlrIDArray copy(a);
    EXPECT_EQ(copy.GetRotationIndex(), 5);

    TPlrIDArray plain;
    plain[0] = P(11);
    plain[3] = P(14);
    CPlixPlrIDArray fromPlain(plain);
    EXPECT_EQ(Ids(fromPlain), V({11, 0, 0, 14, 0, 0}));
    EXPECT_EQ(fromPlain.GetRotationIndex(), 0);
    EXPECT_EQ(fromPlain.ToPlrIDArray().Find(P(14)), 3);
}

// Placing starters names the players, so these run on the sample season.
class PlixLineupPlacing : public SeasonFixture {};

TEST_F(PlixLineupPlacing, AddPlayerFillsTheFirstEmptySlot) {
    CPlixPlrIDArray a;
    std::vector<TPlrID> home;
    for (int i = 0; i < 7; ++i) home.push_back(Player(ids.homeTeam, i));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a.AddPlayer(home[i]), i);
    EXPECT_EQ(a.AddPlayer(home[6]), -1);  // full: refused without a message
    EXPECT_TRUE(ui.messages.empty());

    a.SetAt(2, TPlrID());
    EXPECT_EQ(a.AddPlayer(home[6]), 2);
    EXPECT_EQ(a.AddPlayer(home[0]), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Alvarez Is Already In The Game And Can Not Be Subbed In");
    EXPECT_EQ(ui.messages[0].type, unsigned(MB_OK));

    CPlixPlrIDArray shortOne;
    shortOne.RemoveAll();
    EXPECT_EQ(shortOne.AddPlayer(home[0]), 0);  // fewer than six slots: appended
    EXPECT_EQ(shortOne.GetSize(), 1);
    EXPECT_EQ(a.GetLineupTeam().GetValue(), ids.homeTeam);
    EXPECT_FALSE(CPlixPlrIDArray().GetLineupTeam().IsValid());
}

TEST_F(PlixLineupPlacing, SetAtPositionRefusals) {
    TPlrID alvarez = Player(ids.homeTeam, 0), brooks = Player(ids.homeTeam, 1), nguyen = Player(ids.homeTeam, 2);
    CPlixPlrIDArray a;
    a.RemoveAll();
    a.SetSize(6);
    EXPECT_FALSE(a.SetAtPosition(6, alvarez));
    EXPECT_FALSE(a.SetAtPosition(-1, alvarez));
    EXPECT_TRUE(ui.messages.empty());  // out of range: no message

    EXPECT_TRUE(a.SetAtPosition(3, alvarez));
    EXPECT_EQ(a.GetAt(3), alvarez);
    EXPECT_FALSE(a.SetAtPosition(1, alvarez));
    EXPECT_FALSE(a.SetAtPosition(3, brooks));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Alvarez Is Already In The Game And Can Not Be Subbed In");
    EXPECT_EQ(ui.messages[1].text, "Alvarez Is Already In The Game in the Selected Rotation Position");
    EXPECT_TRUE(a.SetAtPosition(0, nguyen));
    EXPECT_EQ(a.GetAt(1), TPlrID());  // refusals left the lineup alone
}

TEST_F(PlixLineupPlacing, MarkInGameWritesTheOpenGame) {
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    GKorvexActiveCompClient::SetOpenPeriod(2);
    CPlixPlrIDArray a;
    for (int i = 0; i < 5; ++i) a.SetAt(i, Player(ids.visitorTeam, i));  // slot 5 empty
    ASSERT_EQ(a.MarkInGame(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE INGAME = 1 AND PERIODNUM = 2"), 5);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE PERIODNUM <> 2"), 0);
}

// A rebuild marks the six on court at side out after side out, the same six
// turned by one place each time. A player whose cell was given another value
// since the last mark (a substitution's outgoing player, written between
// two marks) is marked again; the others keep what they were given.
TEST_F(PlixLineupPlacing, MarkInGameWithinARebuildMarksAgainAPlayerUnmarkedSince) {
    ASSERT_EQ(GKorvexActiveCompClient::OpenComp(ids.compId), 1);
    CPlixPlrIDArray a;
    for (int i = 0; i < 6; ++i) a.SetAt(i, Player(ids.homeTeam, i));
    const struct {
        const char* between;
        int game;  // the game of the write between the marks, or 0 for none
    } cases[] = {{"nothing", 0}, {"a player taken out", 1}, {"a player taken out of another game", 2}};
    for (const auto& c : cases) {
        const int wrote = KorvexWrite([&] {
            CKorvexStatBatch batch;
            EXPECT_EQ(batch.FromZero(ids.compId, {kPlixInGameColumn}), 1);
            EXPECT_EQ(a.MarkInGame(1), 1);
            if (c.game) {
                EXPECT_EQ(KorvexCreditSet(ids.compId, c.game, Player(ids.homeTeam, 3), kPlixInGameColumn, 0), 1);
            }
            a.SetRotationIndex((a.GetRotationIndex() + 1) % 6);
            EXPECT_EQ(a.MarkInGame(1), 1);
            return batch.Write();
        });
        ASSERT_EQ(wrote, 1) << c.between;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE INGAME = 1 AND PERIODNUM = 1"), 6) << c.between;
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE INGAME <> 1 AND PERIODNUM = 1"), 0) << c.between;
    }
}

}  // namespace
