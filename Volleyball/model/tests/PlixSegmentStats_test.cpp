/*
 * Checks how a play credits and takes back per-player SEASON cells, and what it does besides
 * crediting. The table-driven suite enters each CreditCase into a rally, credits it and removes
 * it, then compares every SEASON cell of the match against the case. It does this once from empty
 * rows and once over seeded rows. A second test checks the credit table against the same cases.
 * The PlayCrediting tests cover refusals, reported sub-play types, rollback after a failed write,
 * replays that void earlier plays, batching across games, and the end-of-match and end-of-game
 * tweets sent through a fake sink.
 */
#include <map>

#include "Korvex/core/db/SeasonSchema.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/testkit/FailingWrites.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixCreditTable.h"
#include "Volleyball/model/PlixTweetSink.h"
#include "Volleyball/model/testkit/PlayFixture.h"

namespace {

using namespace PlixPlay;

using Cells = std::map<std::string, int>;  // column -> value

// One table row: a play type and sub-type, the slots that hold a player, and the exact cells each
// credited slot's row must show afterwards.
struct CreditCase {
    const char* name;
    int type, sub;
    // Slot numbers double as indices into PlayCredits::players, so each must be below five.
    std::vector<int> filled;  // the slots that hold a player
    // The cells each slot's player holds after crediting from empty rows;
    // players not listed get no row at all.
    std::map<int, Cells> credited;
};

// Cases with an empty credited map, such as points, cards and time-outs, must write no SEASON row
// at all. A slot with an empty cell map, like the substitution's second slot, must get a row of
// zeros.
const CreditCase kCases[] = {
    {"Serve received",
     kServe,
     kSubServeReceived,
     {kSlotLead, kSlotDefender},
     {{kSlotLead, {{"SO", 1}, {"PLAYED", 1}}}, {kSlotDefender, {{"REC", 1}, {"PLAYED", 1}}}}},
    {"Serve, no reception",
     kServe,
     kSubServeNoReception,
     {kSlotLead, kSlotDefender},
     {{kSlotLead, {{"SO", 1}, {"PLAYED", 1}}}}},
    {"Ace, reception error",
     kServiceAce,
     kSubAceReceptionError,
     {kSlotLead, kSlotDefender},
     {{kSlotLead, {{"SA", 1}, {"PLAYED", 1}}}, {kSlotDefender, {{"RE", 1}, {"PLAYED", 1}}}}},
    {"Ace, team reception error",
     kServiceAce,
     kSubAceTeamReceptionError,
     {kSlotLead, kSlotDefender},
     {{kSlotLead, {{"SA", 1}, {"PLAYED", 1}}}, {kSlotDefender, {{"RE", 1}, {"PLAYED", 1}}}}},
    {"Service error, no detail", kServiceError, kSubNone, {kSlotLead}, {{kSlotLead, {{"SE", 1}, {"PLAYED", 1}}}}},
    {"Service error", kServiceError, kSubNoDetail, {kSlotLead}, {{kSlotLead, {{"SE", 1}, {"PLAYED", 1}}}}},
    {"Kill",
     kKill,
     kSubKillAssisted,
     {kSlotSetter, kSlotLead},
     {{kSlotSetter, {{"ASSIST", 1}, {"PLAYED", 1}}}, {kSlotLead, {{"K", 1}, {"PLAYED", 1}}}}},
    {"Kill without setter", kKill, kSubKillAssisted, {kSlotLead}, {{kSlotLead, {{"K", 1}, {"PLAYED", 1}}}}},
    {"Kill off block error",
     kKill,
     kSubKillOffBlockError,
     {kSlotSetter, kSlotLead, kSlotDefender},
     {{kSlotSetter, {{"ASSIST", 1}, {"PLAYED", 1}}},
      {kSlotLead, {{"K", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"BE", 1}, {"PLAYED", 1}}}}},
    {"Kill off ball handling",
     kKill,
     kSubKillOffBallHandling,
     {kSlotSetter, kSlotLead, kSlotDefender},
     {{kSlotSetter, {{"ASSIST", 1}, {"PLAYED", 1}}},
      {kSlotLead, {{"K", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"BHE", 1}, {"PLAYED", 1}}}}},
    {"Attack error",
     kAttackError,
     kSubAttackError,
     {kSlotSetter, kSlotLead},
     {{kSlotSetter, {{"OASSIST", 1}, {"PLAYED", 1}}}, {kSlotLead, {{"E", 1}, {"PLAYED", 1}}}}},
    {"Solo block",
     kAttackError,
     kSubAttackBlocked,
     {kSlotSetter, kSlotLead, kSlotDefender},
     {{kSlotSetter, {{"OASSIST", 1}, {"PLAYED", 1}}},
      {kSlotLead, {{"E", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"BS", 1}, {"PLAYED", 1}}}}},
    {"Two blockers",
     kAttackError,
     kSubAttackBlocked,
     {kSlotSetter, kSlotLead, kSlotDefender, kSlotSecondBlocker},
     {{kSlotSetter, {{"OASSIST", 1}, {"PLAYED", 1}}},
      {kSlotLead, {{"E", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"BA", 1}, {"PLAYED", 1}}},
      {kSlotSecondBlocker, {{"BA", 1}, {"PLAYED", 1}}}}},
    {"Three blockers",
     kAttackError,
     kSubAttackBlocked,
     {kSlotSetter, kSlotLead, kSlotDefender, kSlotSecondBlocker, kSlotThirdBlocker},
     {{kSlotSetter, {{"OASSIST", 1}, {"PLAYED", 1}}},
      {kSlotLead, {{"E", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"BA", 1}, {"PLAYED", 1}}},
      {kSlotSecondBlocker, {{"BA", 1}, {"PLAYED", 1}}},
      {kSlotThirdBlocker, {{"BA", 1}, {"PLAYED", 1}}}}},
    {"First and third blocker",
     kAttackError,
     kSubAttackBlocked,
     {kSlotLead, kSlotDefender, kSlotThirdBlocker},
     {{kSlotLead, {{"E", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"BA", 1}, {"PLAYED", 1}}},
      {kSlotThirdBlocker, {{"BA", 1}, {"PLAYED", 1}}}}},
    {"Blockers without the first",
     kAttackError,
     kSubAttackBlocked,
     {kSlotLead, kSlotSecondBlocker, kSlotThirdBlocker},
     {{kSlotLead, {{"E", 1}, {"PLAYED", 1}}},
      {kSlotSecondBlocker, {{"BA", 1}, {"PLAYED", 1}}},
      {kSlotThirdBlocker, {{"BA", 1}, {"PLAYED", 1}}}}},
    {"Ball-handling error",
     kBallHandlingError,
     kSubBallHandling,
     {kSlotSetter},
     {{kSlotSetter, {{"BHE", 1}, {"PLAYED", 1}}}}},
    {"Set error with ball handling",
     kBallHandlingError,
     kSubSetErrorBallHandling,
     {kSlotSetter},
     {{kSlotSetter, {{"BHE", 1}, {"EASSIST", 1}, {"PLAYED", 1}}}}},
    {"Attack dug",
     kAttack,
     kSubAttackDug,
     {kSlotSetter, kSlotLead, kSlotDefender},
     {{kSlotSetter, {{"OASSIST", 1}, {"PLAYED", 1}}},
      {kSlotLead, {{"OA", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"DIG", 1}, {"PLAYED", 1}}}}},
    {"Blocked back, solo",
     kAttack,
     kSubAttackBlockedBack,
     {kSlotSetter, kSlotLead, kSlotDefender},
     {{kSlotSetter, {{"OASSIST", 1}, {"PLAYED", 1}}},
      {kSlotLead, {{"OA", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"OBLOCKS", 1}, {"PLAYED", 1}}}}},
    {"Blocked back by three",
     kAttack,
     kSubAttackBlockedBack,
     {kSlotSetter, kSlotLead, kSlotDefender, kSlotSecondBlocker, kSlotThirdBlocker},
     {{kSlotSetter, {{"OASSIST", 1}, {"PLAYED", 1}}},
      {kSlotLead, {{"OA", 1}, {"PLAYED", 1}}},
      {kSlotDefender, {{"OBLOCKA", 1}, {"PLAYED", 1}}},
      {kSlotSecondBlocker, {{"OBLOCKA", 1}, {"PLAYED", 1}}},
      {kSlotThirdBlocker, {{"OBLOCKA", 1}, {"PLAYED", 1}}}}},
    {"Set error", kSetError, kSubSetError, {kSlotSetter}, {{kSlotSetter, {{"EASSIST", 1}, {"PLAYED", 1}}}}},
    {"Starter", kSubOrStarter, kSubStarter, {kSlotLead}, {{kSlotLead, {{"STARTED", 1}, {"INGAME", 1}, {"PLAYED", 1}}}}},
    {"Substitution",
     kSubOrStarter,
     kSubSubstitution,
     {kSlotLead, kSlotDefender},
     {{kSlotLead, {{"INGAME", 1}, {"PLAYED", 1}}}, {kSlotDefender, {}}}},
    {"Point", kPoint, kSubNone, {kSlotLead}, {}},
    {"Side out", kSideOut, kSubNone, {kSlotLead}, {}},
    {"Point with detail", kPoint, kSubNoDetail, {kSlotLead}, {}},
    {"Free ball", kFreeBall, kSubNoDetail, {kSlotLead}, {}},
    {"Time-out", kHomeTimeOut, kSubNoDetail, {kSlotLead}, {}},
    {"Dummy play", kDummyPlay, kSubNoDetail, {kSlotLead}, {}},
    {"Yellow card", kYellowCard, kSubCardPlayer, {kSlotLead}, {}},
    {"Red card to the coach", kRedCard, kSubCardCoach, {kSlotSetter}, {}},
    {"Card to the bench", kYellowCard, kSubCardBench, {kSlotSetter}, {}},
    {"Card to the crowd", kRedCard, kSubCardCrowd, {kSlotSetter}, {}},
    {"Rally scoring on", kRallyScoringSwitch, kSubRallyScoringOn, {kSlotLead}, {}},
    {"Rally scoring off", kRallyScoringSwitch, kSubRallyScoringOff, {kSlotLead}, {}},
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const CreditCase& c, std::ostream* os) { *os << c.name; }

// Columns a removal sets rather than takes back.
bool IsFlagColumn(const std::string& column) { return column == "PLAYED" || column == "INGAME"; }

// Parameterised over kCases. It gives each case the same five players, so the expected keys can be
// built from slot numbers.
class PlayCredits : public PlayFixture, public ::testing::WithParamInterface<CreditCase> {
protected:
    // Index 0 is the home setter and 1 the home attacker; indices 2 to 4 are the visitor receiver
    // and blockers. These match the slot constants the cases use.
    void SetUp() override {
        PlayFixture::SetUp();
        // Setter and attacker of the home team; receiver and blockers of the visitors.
        players = {Player(ids.homeTeam, 0), Player(ids.homeTeam, 1), Player(ids.visitorTeam, 0),
                   Player(ids.visitorTeam, 1), Player(ids.visitorTeam, 2)};
    }
    // Adds a fresh rally event in the given game and fills only the case's slots. Unlisted slots
    // stay empty, which is what the "without setter" and partial-blocker cases rely on.
    CPlixSegment* Enter(const CreditCase& c, int game) {
        CKorvexEvent* event = AddEvent(game, eEventRally, home);
        CPlixSegment* play = AddPlay(event, home, c.type, c.sub);
        for (int slot : c.filled) play->SetPlayer(slot, players[static_cast<size_t>(slot)].GetValue());
        return play;
    }
    // Every SEASON cell of the match, by row.
    std::map<std::string, int> AllCells() {
        // Keys are "period/player/column", for example "2/17/K", so a whole-map compare catches
        // extra rows, extra games and stray columns at once.
        std::map<std::string, int> cells;
        for (const auto& col : FindSeasonTable("SEASON")->columns) {
            // These are the row key columns; they already appear in the map key, so they are not
            // read as values.
            if (col.name == "COMPID" || col.name == "PERIODNUM" || col.name == "PLRID") continue;
            // Runs one query per column, and the column name is quoted. Each statement returns
            // that column for every row of the match.
            CKorvexStatement st(*db, "SELECT PERIODNUM, PLRID, \"" + col.name + "\" FROM SEASON WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(ids.compId));
            while (st.Step())
                cells[Format("%d/%d/%s", static_cast<int>(st.ColumnInt(0)), static_cast<int>(st.ColumnInt(1)),
                             col.name.c_str())] = static_cast<int>(st.ColumnInt(2));
        }
        // Rows of other matches are never read, because every query filters on COMPID.
        return cells;
    }
    // Builds a key in the same format as AllCells, using the slot's player id, so expected maps
    // can be written from a case's slots.
    std::string Key(int game, int slot, const std::string& column) {
        return Format("%d/%lu/%s", game, players[static_cast<size_t>(slot)].GetValue(), column.c_str());
    }
    // Gives every player of the play a row with every counter at 5 and both
    // flags at 1: a match in progress.
    void SeedRows(int game) {
        // Seeds every player, not only the credited ones. Removal must therefore leave uncredited
        // players' rows untouched as well.
        for (TPlrID p : players) {
            for (const auto& col : FindSeasonTable("SEASON")->columns) {
                // Key columns are skipped; only the stat columns get seeded.
                if (!IsSeasonStatColumn(col.name)) continue;
                // Counters start at 5 so that an added credit shows up as 6. Flags start at 1, the
                // value a credit sets them to.
                ASSERT_EQ(KorvexSetStat(ids.compId, game, p, col.name, IsFlagColumn(col.name) ? 1 : 5), 1);
            }
        }
    }

    // Filled in SetUp; Enter and Key index it by slot number.
    std::vector<TPlrID> players;
};

}  // namespace

// Every cell of the match after crediting from empty rows is the case's, in
// the play's game only; removing the play takes back every counter and
// leaves the flags set.
TEST_P(PlayCredits, CreditsExactlyItsCellsAndRemovalTakesThemBack) {
    // Game 2 is used so that a credit landing in another game shows up as an unexpected key.
    const CreditCase& c = GetParam();
    const int game = 2;
    CPlixSegment* play = Enter(c, game);
    // SetStats(1) credits and returns 1 on success; GetStatsSet reports the credited flag.
    ASSERT_EQ(play->SetStats(1), 1);
    EXPECT_EQ(play->GetStatsSet(), 1);

    std::map<std::string, int> expected;
    // Builds the full expected match. For "Kill", that is two rows, setter and attacker, with
    // every stat column 0 except ASSIST or K and PLAYED.
    for (const auto& [slot, cells] : c.credited) {
        // A row that exists holds 0 in every column not credited.
        for (const auto& col : FindSeasonTable("SEASON")->columns)
            if (IsSeasonStatColumn(col.name)) expected[Key(game, slot, col.name)] = 0;
        // The case's own cells overwrite the zeros just set.
        for (const auto& [column, value] : cells) expected[Key(game, slot, column)] = value;
    }
    // Exact equality: no row may exist beyond the credited slots, and none may fall outside game
    // 2.
    EXPECT_EQ(AllCells(), expected);

    // Removal must succeed and clear the credited flag.
    ASSERT_EQ(play->SetStats(-1), 1);
    EXPECT_EQ(play->GetStatsSet(), 0);
    // Counters go back to 0, but PLAYED and INGAME keep the value the credit gave them. Rows are
    // never deleted, so the same keys remain.
    for (auto& [key, value] : expected)
        if (!IsFlagColumn(key.substr(key.rfind('/') + 1))) value = 0;
    EXPECT_EQ(AllCells(), expected);
    // A valid case must not raise a message box or record an exception.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.exceptions.empty());
}

// In a match in progress removing the play puts every cell back as it was;
// only a substitution leaves the outgoing player off court.
TEST_P(PlayCredits, RemovalRestoresEveryCellOfAMatchInProgress) {
    const CreditCase& c = GetParam();
    // Game 3 keeps this test's rows apart from the other test's game.
    const int game = 3;
    SeedRows(game);
    // Snapshot taken after seeding and before the play, so the final compare covers every seeded
    // cell.
    std::map<std::string, int> before = AllCells();
    CPlixSegment* play = Enter(c, game);
    ASSERT_EQ(play->SetStats(1), 1);
    for (const auto& [slot, cells] : c.credited)
        for (const auto& [column, value] : cells)
            if (!IsFlagColumn(column)) {
                EXPECT_EQ(AllCells()[Key(game, slot, column)], 5 + value) << column;
            }
    // DeleteStats is the removal path checked here, rather than SetStats(-1).
    ASSERT_EQ(play->DeleteStats(), 1);
    // For a substitution, removal leaves INGAME of the kSlotOut player at 0, so the snapshot is
    // adjusted to match.
    if (c.sub == kSubSubstitution) before[Key(game, kSlotOut, "INGAME")] = 0;
    EXPECT_EQ(AllCells(), before);
}

// Generates one test instance per case, named from the case name with every non-alphanumeric
// character dropped. For example, "Ace, reception error" becomes "Acereceptionerror", a name gtest
// accepts.
INSTANTIATE_TEST_SUITE_P(SubPlayTypes, PlayCredits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CreditCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Every sub-play type 0 to 27 is covered by the cases above or is one of
// the unused values that the program reports.
TEST(PlayCreditTable, EveryUsedSubPlayTypeHasACaseAndValidColumns) {
    // The loop also probes one value below 0 and one above kLastSubPlayType; both must have no
    // table row.
    for (int sub = -1; sub <= kLastSubPlayType + 1; ++sub) {
        const SPlixCreditRow* row = FindPlixCreditRow(sub);
        // Exactly these sub-types and the out-of-range ones must return null. Any other value must
        // have a row.
        bool unused = sub < 0 || sub > kLastSubPlayType || sub == 10 || sub == 11 || sub == 12 || sub == 14;
        EXPECT_EQ(row == nullptr, unused) << sub;
        if (!row) continue;
        bool covered = false;
        // Any case with the same sub-type counts as coverage, whatever its play type.
        for (const CreditCase& c : kCases) covered = covered || c.sub == sub;
        EXPECT_TRUE(covered) << sub;
        // Each step's column, and its soloColumn when one is set, must be a real SEASON stat
        // column. Otherwise a credit would address a column that is not there.
        for (const SPlixCreditStep& step : row->steps) {
            EXPECT_TRUE(IsSeasonStatColumn(step.column)) << sub << " " << step.column;
            if (step.soloColumn) {
                EXPECT_TRUE(IsSeasonStatColumn(step.soloColumn)) << sub << " " << step.soloColumn;
            }
        }
    }
}

namespace {

// Records each tweet request as an (object, situation) pair and reports success, so tests can
// count requests and inspect them.
class FakeTweets : public IPlixTweetSink {
public:
    int UpdateTweetText(const IKorvexEditableObject* object, int situation) override {
        calls.emplace_back(object, situation);
        return 1;
    }
    std::vector<std::pair<const IKorvexEditableObject*, int>> calls;
};

// Shares one home setter, one home attacker, one visitor blocker and a game-1 rally among the
// tests below.
class PlayCrediting : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        setter = Player(ids.homeTeam, 0);
        attacker = Player(ids.homeTeam, 1);
        blocker = Player(ids.visitorTeam, 0);
        rally = AddEvent(1, eEventRally, home);
    }
    // Unregisters the sink before the fixture tears down. Tests register a FakeTweets on their own
    // stack, and it would otherwise outlive its test as a dangling sink.
    void TearDown() override {
        GPlixTweetSink::Set(nullptr);
        PlayFixture::TearDown();
    }
    // Counts rows across all matches, so writes to another match would also show up.
    int64_t Rows() { return Scalar("SELECT COUNT(*) FROM SEASON"); }
    int MatchStatus() {
        return static_cast<int>(Scalar("SELECT STATUS FROM COMPETITIONS WHERE COMPID = " + std::to_string(ids.compId)));
    }

    TPlrID setter, attacker, blocker;
    CKorvexEvent* rally = nullptr;
};

}  // namespace

TEST_F(PlayCrediting, CreditingTwiceOrRemovingWhatIsNotCreditedIsRefused) {
    CPlixSegment* kill = AddPlay(rally, home, kKill, kSubKillAssisted, {setter, attacker});
    // Removing a play that was never credited is refused, and it must not create a row.
    EXPECT_EQ(kill->SetStats(-1), 0);
    EXPECT_EQ(Rows(), 0);
    ASSERT_EQ(kill->SetStats(1), 1);
    // A second credit is refused, so K stays at 1 rather than 2.
    EXPECT_EQ(kill->SetStats(1), 0);
    EXPECT_EQ(Cell(1, attacker, "K"), 1);
    ASSERT_EQ(kill->SetStats(-1), 1);
    // After SetStats(-1) has removed the credit, DeleteStats finds nothing to remove and returns
    // 0.
    EXPECT_EQ(kill->DeleteStats(), 0);
    EXPECT_EQ(Cell(1, attacker, "K"), 0);
    // The removal took K back, but PLAYED stays set.
    EXPECT_EQ(Cell(1, attacker, "PLAYED"), 1);
}

TEST_F(PlayCrediting, UnusedSubPlayTypesAreReportedOncePerCall) {
    // The list covers the four unused values inside the range plus one value on each side of it.
    for (int sub : {10, 11, 12, 14, -1, 28}) {
        ui.messages.clear();
        CPlixSegment* play = AddPlay(rally, home, kKill, sub, {setter, attacker});
        // A reported sub-type still counts as credited and removed: both calls return 1 and the
        // flag toggles.
        EXPECT_EQ(play->SetStats(1), 1) << sub;
        EXPECT_EQ(play->GetStatsSet(), 1);
        EXPECT_EQ(play->SetStats(-1), 1);
        EXPECT_EQ(play->GetStatsSet(), 0);
        // Two messages per cycle: one from crediting and one from removal.
        ASSERT_EQ(ui.messages.size(), 2u) << sub;
        EXPECT_EQ(ui.messages[0].text, "Invalid Sub Type!");
        EXPECT_EQ(ui.messages[0].type, static_cast<unsigned>(MB_OK));
    }
    // None of these plays writes a row.
    EXPECT_EQ(Rows(), 0);
}

TEST_F(PlayCrediting, APlayWithoutSlotsCreditsNothing) {
    TPbpPlayerArray none;
    // The play is built on an empty player array, so it has no slots to fill.
    auto* play = new CPlixSegment(&none, kKill, kSubKillAssisted);
    ASSERT_EQ(rally->AddSegment(play, nullptr), 1);
    EXPECT_EQ(play->GetSlotCount(), 0);
    // With no slots the credit is refused and the flag stays clear.
    EXPECT_EQ(play->SetStats(1), 0);
    EXPECT_EQ(play->GetStatsSet(), 0);
}

// A cell write that fails takes the whole play back: nothing written stays,
// the flag is as it was, and crediting later counts once.
TEST_F(PlayCrediting, AFailedWriteLeavesNothingOfThePlay) {
    // The attacker's row already exists with K at 4 and PLAYED at 0. The setter has no row before
    // the play.
    ASSERT_EQ(KorvexAddToStat(ids.compId, 1, attacker, "K", 4), 1);
    // Makes any SEASON insert for the blocker fail, so the third credit step, the block error,
    // fails.
    CFailingWrites failBlocker(*db, "SEASON", CFailingWrites::kInsert, "",
                               Format("NEW.PLRID = %lu", blocker.GetValue()));
    // Assist and kill are written before the block error fails.
    CPlixSegment* kill = AddPlay(rally, home, kKill, kSubKillOffBlockError, {setter, attacker, blocker});
    // The failure is caught and recorded as a single exception. The assist and kill already
    // written are rolled back, and the flag stays clear.
    EXPECT_EQ(kill->SetStats(1), 0);
    EXPECT_EQ(kill->GetStatsSet(), 0);
    EXPECT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(Cell(1, attacker, "K"), 4);
    EXPECT_EQ(Cell(1, attacker, "PLAYED"), 0);
    EXPECT_EQ(Cell(1, setter, "ASSIST"), -1);
    // No transaction is left open after the failed credit.
    EXPECT_EQ(db->TransactionDepth(), 0);

    failBlocker.Remove();
    // Once the trigger is removed, crediting works and counts once: K goes from 4 to 5, not 6.
    ASSERT_EQ(kill->SetStats(1), 1);
    EXPECT_EQ(Cell(1, attacker, "K"), 5);
    EXPECT_EQ(Cell(1, setter, "ASSIST"), 1);
    EXPECT_EQ(Cell(1, blocker, "BE"), 1);

    // The same on removal: the credit stays whole.
    CFailingWrites failUpdate(*db, "SEASON", CFailingWrites::kUpdate, "BE",
                              Format("NEW.PLRID = %lu", blocker.GetValue()));
    // Removal is refused and the play keeps its credit, so K and ASSIST are unchanged.
    EXPECT_EQ(kill->SetStats(-1), 0);
    EXPECT_EQ(kill->GetStatsSet(), 1);
    EXPECT_EQ(Cell(1, attacker, "K"), 5);
    EXPECT_EQ(Cell(1, setter, "ASSIST"), 1);
}

// A replay voids the plays of its rally before it; taking the replay back
// credits them again.
TEST_F(PlayCrediting, AReplayVoidsThePlaysOfItsRallyBeforeIt) {
    // TPlrID() leaves slot 0 empty, so the attacker and blocker sit in slots 1 and 2.
    CPlixSegment* serve = AddPlay(rally, home, kServe, kSubServeReceived, {TPlrID(), attacker, blocker});
    CPlixSegment* dug = AddPlay(rally, visitor, kAttack, kSubAttackDug, {TPlrID(), blocker, setter});
    ASSERT_EQ(serve->SetStats(1), 1);
    ASSERT_EQ(dug->SetStats(1), 1);
    CPlixSegment* replay = AddPlay(rally, home, kReplay, kSubNoDetail);
    // Crediting the replay takes back the credits of both earlier plays of the rally and clears
    // their flags.
    ASSERT_EQ(replay->SetStats(1), 1);
    EXPECT_EQ(replay->GetStatsSet(), 1);
    EXPECT_EQ(serve->GetStatsSet(), 0);
    EXPECT_EQ(dug->GetStatsSet(), 0);
    for (auto [player, column] : {std::pair{attacker, "SO"}, {blocker, "REC"}, {blocker, "OA"}, {setter, "DIG"}})
        EXPECT_EQ(Cell(1, player, column), 0) << column;

    // The rally replayed: a second serve and kill after the replay stay.
    CPlixSegment* serve2 = AddPlay(rally, home, kServe, kSubServeNoReception, {TPlrID(), attacker});
    ASSERT_EQ(serve2->SetStats(1), 1);
    CPlixSegment* replay2 = AddPlay(rally, home, kReplay, kSubNoDetail);
    // The second replay must not void serve2. Only plays before the first replay are voided, so SO
    // stays 1.
    ASSERT_EQ(replay2->SetStats(1), 1);  // voids only the plays before the first replay
    EXPECT_EQ(serve2->GetStatsSet(), 1);
    EXPECT_EQ(Cell(1, attacker, "SO"), 1);

    // Replays are removed in reverse order. Removing the first one credits the voided plays again,
    // which gives SO 2: serve2 plus the restored serve.
    ASSERT_EQ(replay2->SetStats(-1), 1);
    ASSERT_EQ(replay->SetStats(-1), 1);
    EXPECT_EQ(serve->GetStatsSet(), 1);
    EXPECT_EQ(dug->GetStatsSet(), 1);
    EXPECT_EQ(Cell(1, attacker, "SO"), 2);
    EXPECT_EQ(Cell(1, blocker, "REC"), 1);
    EXPECT_EQ(Cell(1, setter, "DIG"), 1);
    // The replay is no longer credited, so a second removal is refused.
    EXPECT_EQ(replay->SetStats(-1), 0);  // not credited any more
}

TEST_F(PlayCrediting, PlaysOfGamesMetInTurnInOneBatchGoEachToTheirGame) {
    // A batch works a play's match and game out once per game: a walk that
    // comes back to a game it left must not keep the game it met last.
    CKorvexEvent* second = AddEvent(2, eEventRally, home);
    // The walk below visits games 1, 2, 1, 3, 2, 2, coming back to game 1 after leaving it.
    CKorvexEvent* third = AddEvent(3, eEventRally, home);
    std::vector<CPlixSegment*> kills;
    for (CKorvexEvent* event : {rally, second, rally, third, second, second})
        kills.push_back(AddPlay(event, home, kKill, kSubKillAssisted, {setter, attacker}));
    // KorvexWrite runs the whole batch as one write. A refused credit returns 0 before the batch
    // writes.
    const int wrote = KorvexWrite([&] {
        CKorvexStatBatch batch;
        for (CPlixSegment* kill : kills)
            if (!kill->SetStats(1)) return 0;
        return batch.Write();
    });
    ASSERT_EQ(wrote, 1);
    // Index 0 is unused. Game 1 gets 2 kills, game 2 gets 3 and game 3 gets 1, counted from the
    // walk above.
    const int killsIn[] = {0, 2, 3, 1};
    for (int game = 1; game <= 3; ++game) {
        EXPECT_EQ(Cell(game, attacker, "K"), killsIn[game]) << game;
        EXPECT_EQ(Cell(game, setter, "ASSIST"), killsIn[game]) << game;
        EXPECT_EQ(Cell(game, attacker, "PLAYED"), 1) << game;
    }
    // The setter and the attacker each get one row in each of the three games, and every row
    // belongs to this match.
    EXPECT_EQ(Rows(), 6);  // two players in three games of the open match, nothing elsewhere
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SEASON WHERE COMPID = " + std::to_string(ids.compId)), 6);
}

TEST_F(PlayCrediting, AReplayWhoseVoidingFailsChangesNothing) {
    CPlixSegment* serve = AddPlay(rally, home, kServe, kSubServeNoReception, {TPlrID(), attacker});
    CPlixSegment* kill = AddPlay(rally, visitor, kKill, kSubKillAssisted, {TPlrID(), blocker});
    ASSERT_EQ(serve->SetStats(1), 1);
    ASSERT_EQ(kill->SetStats(1), 1);
    // Makes the update of the blocker's K fail, so the replay cannot void the kill.
    CFailingWrites failK(*db, "SEASON", CFailingWrites::kUpdate, "K", Format("NEW.PLRID = %lu", blocker.GetValue()));
    CPlixSegment* replay = AddPlay(rally, home, kReplay, kSubNoDetail);
    // The replay is refused as a whole. The serve, which was voided before the failure, is
    // credited again, so both earlier plays keep their flags and cells.
    EXPECT_EQ(replay->SetStats(1), 0);
    EXPECT_EQ(replay->GetStatsSet(), 0);
    EXPECT_EQ(serve->GetStatsSet(), 1);  // voided, then put back with the rest
    EXPECT_EQ(kill->GetStatsSet(), 1);
    EXPECT_EQ(Cell(1, attacker, "SO"), 1);
    EXPECT_EQ(Cell(1, blocker, "K"), 1);
}

TEST_F(PlayCrediting, EndOfMatchFinishesTheMatchAndTakingItBackReopensIt) {
    FakeTweets tweets;
    GPlixTweetSink::Set(&tweets);
    // Marks the match in progress, so the effect of crediting the end of the match can be seen.
    ASSERT_EQ(GKorvexActiveCompClient::SetStatusAndSaveRecord(eCompInProgress), 1);
    CPlixSegment* end = AddPlay(AddEvent(1, eEventEndOfComp, TTmID()), home, kEndOfMatch, kSubNone);
    // Crediting the end of the match sets STATUS to 0, makes the client report the match finished,
    // and sends one match-over tweet for this play.
    ASSERT_EQ(end->SetStats(1), 1);
    EXPECT_EQ(end->GetStatsSet(), 1);
    EXPECT_EQ(MatchStatus(), 0);
    EXPECT_TRUE(GKorvexActiveCompClient::IsCompFinished());
    ASSERT_EQ(tweets.calls.size(), 1u);
    EXPECT_EQ(tweets.calls[0].first, end);
    EXPECT_EQ(tweets.calls[0].second, kPlixTweetMatchOver);

    // Removal sets STATUS back to 1. It sends a second tweet with no object and the match-opened
    // situation.
    ASSERT_EQ(end->DeleteStats(), 1);
    EXPECT_EQ(end->GetStatsSet(), 0);
    EXPECT_EQ(MatchStatus(), 1);
    // Taken back: the bar is asked for where the match stands, no longer
    // for the final.
    ASSERT_EQ(tweets.calls.size(), 2u);
    EXPECT_EQ(tweets.calls[1].first, nullptr);
    EXPECT_EQ(tweets.calls[1].second, kPlixTweetMatchOpened);
    // Neither step writes a SEASON row.
    EXPECT_EQ(Rows(), 0);
}

TEST_F(PlayCrediting, EndOfGameGivesItsTweetOnlyWhenCreditedWithAMainWindow) {
    CPlixSegment* end = AddPlay(AddEvent(1, eEventEndOfPeriod, TTmID()), home, kEndOfGame, kSubNone);
    // With no sink registered, credit and removal both succeed without any tweet.
    ASSERT_EQ(end->SetStats(1), 1);  // no main window: nothing to tell, still credited
    ASSERT_EQ(end->SetStats(-1), 1);

    FakeTweets tweets;
    GPlixTweetSink::Set(&tweets);
    // With the sink registered, only the credit sends a tweet; the removal sends none, so one call
    // is recorded.
    ASSERT_EQ(end->SetStats(1), 1);
    ASSERT_EQ(end->SetStats(-1), 1);
    ASSERT_EQ(tweets.calls.size(), 1u);
    EXPECT_EQ(tweets.calls[0].first, end);
    EXPECT_EQ(tweets.calls[0].second, kPlixTweetEndOfGame);
    EXPECT_EQ(Rows(), 0);
    // Neither step changes STATUS, which stays at the fixture's value.
    EXPECT_EQ(MatchStatus(), 2);  // the match status is not the end of a game's business
}
