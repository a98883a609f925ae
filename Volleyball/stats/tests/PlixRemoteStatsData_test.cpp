/*
 * Tests how remote stat lines are split, parsed and applied. SetFromLine splits a line on TABs
 * into six text fields, and PlixReadRemoteCommand turns those fields into a typed command only
 * when every field its command uses is well formed. PlixRemoteSubIn and PlixRemoteSubOut write the
 * on-court, played and game-bit cells through the season stat store. The fixture tests open a
 * sample match, pick real players of each team, and read cells back with KorvexGetStat. IsValid is
 * checked against the entry mode and against whether a match is open.
 */
#include "Volleyball/stats/PlixRemoteStatsData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Korvex/core/records/KorvexStatCells.h"
#include "Korvex/core/testkit/FailingWrites.h"
#include "Korvex/core/testkit/SeasonHash.h"
#include "Volleyball/stats/testkit/PlixSeasonFixture.h"

namespace {

// Gathers the six fields in line order so one vector comparison checks them all.
std::vector<std::string> Fields(const CPlixRemoteStatsData& d) {
    return {d.Team, d.Command, d.Game, d.PlayerId, d.StatCode, d.Amount};
}

TEST(PlixRemoteStatsSplit, TabsMakeSixFieldsAndNothingElseIsLookedAt) {
    struct SCase {
        std::string line;
        std::vector<std::string> fields;
    };
    // Fields past the sixth are dropped, missing ones come back empty, an empty field between TABs
    // stays empty, and a NUL byte is kept because the length is passed in explicitly.
    const std::vector<SCase> cases = {
        {"HCH\tINCREMENT\t2\t7\tk\t1", {"HCH", "INCREMENT", "2", "7", "k", "1"}},
        {"HCH\tSUBOUT", {"HCH", "SUBOUT", "", "", "", ""}},
        {"HCH\tSET\t1\t2\t3\t4\tseventh\teighth", {"HCH", "SET", "1", "2", "3", "4"}},
        {"\tSET", {"", "SET", "", "", "", ""}},
        {"HCH\t\tx", {"HCH", "", "x", "", "", ""}},
        {"HCH\t", {"HCH", "", "", "", "", ""}},  // a TAB at the end adds no field
        {"", {"", "", "", "", "", ""}},
        {std::string("HC\0H\tSET", 8), {std::string("HC\0H", 4), "SET", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        CPlixRemoteStatsData d;
        // A leftover value shows that SetFromLine clears every field the line does not supply,
        // since each case expects Amount from the line alone.
        d.Amount = "left over";
        d.SetFromLine(c.line.data(), c.line.size());
        EXPECT_EQ(c.fields, Fields(d)) << c.line;
    }
}

TEST(PlixRemoteStatsSplit, StatCodesMapExactlyToTheirColumns) {
    // Codes map only in lower case and with no blanks around them; any other code, the empty one
    // included, yields an empty column name.
    const std::vector<std::pair<std::string, std::string>> codes = {
        {"k", "K"},   {"dig", "DIG"}, {"a", "ASSIST"}, {"sa", "SA"}, {"bs", "BS"},
        {"ba", "BA"}, {"K", ""},      {"kk", ""},      {"", ""},     {" k", ""}};
    for (const auto& [code, field] : codes) {
        CPlixRemoteStatsData d;
        d.StatCode = code;
        EXPECT_EQ(field, d.GetStatField()) << code;
    }
}

TEST(PlixRemoteStatsSplit, GameBitsCountGamesOneToFive) {
    // Games 1 to 5 map to bit 1<<(game-1), so game 5 gives 16; game 6 and above give 31, all five
    // bits, and 0 or below give no bit.
    const std::vector<std::pair<int, int>> bits = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {5, 16}, {6, 31}, {99, 31}};
    for (const auto& [game, bit] : bits) EXPECT_EQ(bit, PlixRemoteGameBit(game)) << game;
}

// Extends the open-match fixture with one home and one visiting player, picked by roster order,
// plus helpers to build a split line and read a single stat cell.
class PlixRemoteStatsTest : public PlixOpenMatchFixture {
protected:
    void SetUp() override {
        PlixOpenMatchFixture::SetUp();
        home = Player(ids.homeTeam, 2);
        visitor = Player(ids.visitorTeam, 3);
    }
    CPlixRemoteStatsData Line(const std::string& text) {
        CPlixRemoteStatsData d;
        d.SetFromLine(text.data(), text.size());
        return d;
    }
    std::string Id(TPlrID p) { return std::to_string(p.GetValue()); }
    // Starts at -1 so a failed read, which the EXPECT already reports, also returns a value no
    // real cell would hold.
    int64_t Cell(TPlrID p, int game, const char* column) {
        int64_t v = -1;
        EXPECT_EQ(1, KorvexGetStat(ids.compId, game, p, column, v));
        return v;
    }
    // A player on the roster of a team that does not play this match.
    TPlrID Foreigner() {
        // Adds a new team with one rostered player and takes the highest TMID and PLRID as the new
        // rows.
        CKorvexStatement(
            *db, "INSERT INTO TEAMS (LOCATION, NICKNAME, ABBREV, TEAMSHORT) VALUES ('Far', 'Away', 'FAR', 'FAR')")
            .Run();
        const int64_t team = Scalar("SELECT MAX(TMID) FROM TEAMS");
        CKorvexStatement st(*db, "INSERT INTO ROSTERS (TMID, NUMBER, FIRSTNAME, LASTNAME) VALUES (?, '9', 'A', 'B')");
        st.Bind(1, team).Run();
        return TPlrID(static_cast<unsigned long>(Scalar("SELECT MAX(PLRID) FROM ROSTERS")));
    }

    TPlrID home, visitor;
};

TEST_F(PlixRemoteStatsTest, LinesAreReadStrictlyForTheirCommand) {
    const std::string h = "HCH\t";
    const std::string p = Id(home);
    struct SCase {
        std::string line;
        int ok;
        // These defaults serve the rejected cases, which compare only the result, and the commands
        // that carry no game, field or amount.
        SPlixRemoteCommand::EKind kind = SPlixRemoteCommand::kSet;
        int game = 0;
        std::string field = "";
        int amount = 0;
    };
    // A game field that is not plain digits leaves game 0 while the line is still accepted. The
    // amount must be digits with at most a leading minus, and ten digits are refused. The player
    // id must be bare digits naming a player on either team of this match. Team, command and stat
    // code must match exactly.
    const std::vector<SCase> cases = {
        {h + "INCREMENT\t2\t" + p + "\tk\t1", 1, SPlixRemoteCommand::kIncrement, 2, "K", 1},
        {h + "INCREMENT\t2\t" + p + "\tdig\t-3", 1, SPlixRemoteCommand::kIncrement, 2, "DIG", -3},
        {h + "INCREMENT\tx2\t" + p + "\tk\t0", 1, SPlixRemoteCommand::kIncrement, 0, "K", 0},  // no game switch
        {h + "INCREMENT\t+2\t" + p + "\tk\t0", 1, SPlixRemoteCommand::kIncrement, 0, "K", 0},
        {h + "INCREMENT\t2\t" + p + "\tK\t1", 0},           // code in capitals
        {h + "INCREMENT\t2\t" + p + "\tk\t", 0},            // no amount
        {h + "INCREMENT\t2\t" + p + "\tk\t1x", 0},          // not a number
        {h + "INCREMENT\t2\t" + p + "\tk\t+1", 0},          // only "-" may lead
        {h + "INCREMENT\t2\t" + p + "\tk\t1234567890", 0},  // ten digits
        {h + "INCREMENT\t2\t" + p + "\tk\t-", 0},
        {h + "INCREMENT\t2\t" + p + " \tk\t1", 0},  // player id with a blank
        {h + "INCREMENT\t2\t0\tk\t1", 0},           // no such record number
        {h + "INCREMENT\t2\t2147483648\tk\t1", 0},  // beyond the record numbers
        {h + "increment\t2\t" + p + "\tk\t1", 0},   // command in other letters
        {"RVR\tINCREMENT\t2\t" + p + "\tk\t1", 0},  // the visiting team
        {"hch\tSET", 0},                            // team in other letters
        {std::string("HCH\0\tSET", 8), 0},          // NUL byte in the team
        {h + "SET", 1, SPlixRemoteCommand::kSet},   // nothing else read
        {h + "PERIOD\t3\tnot read\tnor this", 1, SPlixRemoteCommand::kPeriod, 3},
        {h + "PERIOD\t6", 1, SPlixRemoteCommand::kPeriod, 6},
        {h + "SUBOUT\t\t" + p, 1, SPlixRemoteCommand::kSubOut},
        {h + "SUBIN\t4\t" + Id(visitor), 1, SPlixRemoteCommand::kSubIn, 4},  // either team's player
        {h + "SUBOUT\t1\t" + p + " OR 1=1", 0},
        {h + "SUBOUT\t1\t" + p + ";DELETE FROM SEASON", 0},
        {h + "SUBIN\t1\t" + Id(Foreigner()), 0},  // a player of neither team
    };
    for (const auto& c : cases) {
        SPlixRemoteCommand command;
        const CPlixRemoteStatsData d = Line(c.line);
        // Stops at the first wrong result; for rejected lines the command contents are not
        // compared.
        ASSERT_EQ(c.ok, PlixReadRemoteCommand(d, command)) << c.line;
        if (!c.ok) continue;
        EXPECT_EQ(c.kind, command.kind) << c.line;
        EXPECT_EQ(c.game, command.game) << c.line;
        EXPECT_EQ(c.field, command.statField) << c.line;
        EXPECT_EQ(c.amount, command.amount) << c.line;
    }
}

TEST_F(PlixRemoteStatsTest, OnlyAnOpenBoxScoreMatchTakesLines) {
    const CPlixRemoteStatsData d = Line("HCH\tSET");
    // Entry modes 0 and 1 take lines and 2 and 3 do not, and once the match is closed no line is
    // taken.
    for (int mode : {0, 1}) {
        GKorvexActiveCompClient::SetEntryMode(mode);
        EXPECT_EQ(1, d.IsValid()) << mode;
    }
    for (int mode : {2, 3}) {
        GKorvexActiveCompClient::SetEntryMode(mode);
        EXPECT_EQ(0, d.IsValid()) << mode;
    }
    GKorvexActiveCompClient::CloseComp();
    EXPECT_EQ(0, d.IsValid());
}

TEST_F(PlixRemoteStatsTest, SubInMarksTheGamesAPlayerCameOnInMatchTotals) {
    GKorvexActiveCompClient::SetEntryMode(0);
    // The player is on court in game 1 and 3 from earlier entry.
    for (int game : {1, 3}) ASSERT_EQ(1, KorvexSetStat(ids.compId, game, home, "INGAME", 1));
    struct SStep {
        int game;
        int64_t userdef2, played;
    };
    // USERDEF2 in game 1 holds one bit per game the player came on in, and PLAYED counts those
    // bits. Game 2 adds bit 2, giving 2 and PLAYED 1. Game 4 adds bit 8, giving 10 and PLAYED 2.
    // Game 2 again changes nothing.
    for (const SStep& s : {SStep{2, 2, 1}, SStep{4, 10, 2}, SStep{2, 10, 2}}) {
        ASSERT_EQ(1, PlixRemoteSubIn(home, s.game, false));
        EXPECT_EQ(s.userdef2, Cell(home, 1, "USERDEF2")) << s.game;
        EXPECT_EQ(s.played, Cell(home, 1, "PLAYED")) << s.game;
    }
    // The box score keeps match totals in game 1: on court there, nowhere else.
    EXPECT_EQ(1, Cell(home, 1, "INGAME"));
    EXPECT_EQ(0, Cell(home, 3, "INGAME"));

    // Game 6 sets all five bits, giving 31 and PLAYED 5.
    ASSERT_EQ(1, PlixRemoteSubIn(visitor, 6, false));
    EXPECT_EQ(31, Cell(visitor, 1, "USERDEF2"));
    EXPECT_EQ(5, Cell(visitor, 1, "PLAYED"));
}

TEST_F(PlixRemoteStatsTest, SubInGameByGameMarksTheOpenGameAndSubOutClearsEveryGame) {
    GKorvexActiveCompClient::SetOpenPeriod(3);
    for (int game : {1, 2}) ASSERT_EQ(1, KorvexSetStat(ids.compId, game, home, "INGAME", 1));
    ASSERT_EQ(1, KorvexSetStat(ids.compId, 1, visitor, "INGAME", 1));
    // With the game-by-game flag, sub-in clears the on-court flag in the player's other games and
    // marks only the named game, with PLAYED 1 there and no game bits.
    ASSERT_EQ(1, PlixRemoteSubIn(home, 3, true));
    EXPECT_EQ(0, Cell(home, 1, "INGAME"));
    EXPECT_EQ(0, Cell(home, 2, "INGAME"));
    EXPECT_EQ(1, Cell(home, 3, "INGAME"));
    EXPECT_EQ(1, Cell(home, 3, "PLAYED"));
    EXPECT_EQ(0, Cell(home, 3, "USERDEF2"));

    // Sub-out clears INGAME in every game row of this player and leaves other players' rows alone.
    ASSERT_EQ(1, PlixRemoteSubOut(home));
    EXPECT_EQ(0, Scalar("SELECT COUNT(*) FROM SEASON WHERE INGAME <> 0 AND PLRID = " + Id(home)));
    EXPECT_EQ(1, Cell(visitor, 1, "INGAME"));  // only that player
}

TEST_F(PlixRemoteStatsTest, AFailedSubInChangesNothingAndIsReported) {
    GKorvexActiveCompClient::SetEntryMode(0);
    ASSERT_EQ(1, KorvexSetStat(ids.compId, 2, home, "INGAME", 1));
    // A text dump of the season tables taken before the failing call; the later comparison shows
    // the sub-in left no partial change.
    const auto before = SeasonTablesText(*db);
    {
        // Makes writes to SEASON involving PLAYED fail for as long as this block lasts, so the
        // sub-in cannot complete.
        CFailingWrites fail(*db, "SEASON", CFailingWrites::kAnyWrite, "PLAYED");
        EXPECT_EQ(0, PlixRemoteSubIn(home, 2, false));
    }
    EXPECT_EQ(before, SeasonTablesText(*db));
    // The failure must reach the user as a message or an exception record.
    EXPECT_FALSE(ui.messages.empty() && ui.exceptions.empty());
}

}  // namespace
