// Whatever way the play-by-play reaches its state, the season's statistics
// are those the play-by-play credits: entering plays one by one gives what
// Rebuild Stats gives, and a play inserted and deleted again leaves no trace.
// And the running score and texts of a match entered live are those of the
// same match opened again or re-scored.

#include <optional>
#include <random>

#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Platform/Format.h"

#include "Korvex/core/testkit/FailingWrites.h"
#include "Volleyball/model/PlixDocumentChecker.h"
#include "Volleyball/model/testkit/KeptAnswers.h"
#include "Volleyball/model/testkit/MediatorFixture.h"
#include "Volleyball/model/testkit/RandomMatch.h"

namespace {

class PbpConsistency : public MediatorFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        MediatorFixture::SetUp();
        med->SetCheckerFactory(PlixDocumentCheckerFactory());
    }
    std::map<std::string, std::string> Stats() { return SnapshotMatchStats(*db, ids.compId); }
    // With checkKept, after every step the answers and file bytes the match
    // keeps are those worked out afresh.
    void EnterMatch(uint32_t seed, CRandomMatch::SShape shape, bool checkKept = false) {
        CRandomMatch match(*med, home, visitor, h, v, seed, shape);
        while (match.Step()) {
            if (checkKept) ExpectKeptHold("step " + std::to_string(match.Steps()));
        }
        entered = Stats();
        ASSERT_FALSE(entered.empty());
    }
    void ExpectKeptHold(const std::string& when) {
        EXPECT_EQ(StaleAnswers(Match()), "") << when;
        EXPECT_TRUE(KeptBytesHold(doc)) << when;
    }
    // Every play of the match, in document order.
    std::vector<CPlixSegment*> Plays() const {
        std::vector<CPlixSegment*> out;
        for (CKorvexPeriod* g = Match()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent())
                for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                    out.push_back(static_cast<CPlixSegment*>(p));
        return out;
    }
    // A play of the match, chosen by rng.
    CPlixSegment* RandomPlay(std::mt19937& rng) const {
        const std::vector<CPlixSegment*> plays = Plays();
        return plays[rng() % plays.size()];
    }
    // Rebuilds, expecting what the match held before.
    void ExpectRebuildKeeps(const std::string& when) {
        const auto before = Stats();
        ASSERT_EQ(med->RebuildComp(0), 1) << when;
        EXPECT_EQ(DiffSnapshots(before, Stats()), "") << when;
    }

    // One of the editing commands at a play, chosen by rng: Insert Serve
    // before its event, Insert Play, the play changed (another lead player)
    // or removed.
    void EditAt(CPlixSegment* at, std::mt19937& rng) {
        CPlixSegment edited(*at);
        edited.SetPlayer(CPlixSegment::kSlotLead, h[rng() % h.size()].GetValue());
        switch (rng() % 4) {
            case 0:
                (void)med->InsertServe(at->GetEvent());
                break;
            case 1:
                (void)med->InsertPlay(at);
                break;
            case 2:
                (void)med->ChangeObject(at, edited);
                break;
            default:
                (void)med->RemovePlay(at);
                break;
        }
    }

    std::map<std::string, std::string> entered;
};

// Every event's running state (before and after it) and text, and every
// play's text, line by line in document order.
std::vector<std::string> Narrative(const CKorvexCompetition* match) {
    std::vector<std::string> out;
    auto state = [](const GIPRec& r) {
        return Format("[%d %d-%d #%d]", r.m_nRallyScoring, r.m_nHomePoints, r.m_nVisitorPoints, r.m_nRallyCount);
    };
    for (CKorvexPeriod* g = match->GetHeadPeriod(); g; g = g->GetNextPeriod())
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) {
            auto* event = static_cast<CPlixEvent*>(e);
            GIPRec after;
            event->ComputeGIP(after);
            out.push_back(state(event->GetStoredGIPRec()) + state(after) + " " + event->GetPlayText());
            for (CKorvexSegment* p = e->GetHeadSegment(); p; p = p->GetNextSegment())
                out.push_back("  " + p->GetPlayText());
        }
    return out;
}

// The first event whose stored state is not the state after the event
// before it worked out on its own (ComputeGIP walks back past the events
// that hand on the state before them; entry, loading and re-scoring carry
// the state forward instead); empty when every event agrees.
std::string BrokenStateChain(const CKorvexCompetition* match) {
    for (CKorvexPeriod* g = match->GetHeadPeriod(); g; g = g->GetNextPeriod())
        for (CKorvexEvent* e = g->GetHeadEvent(); e && e->GetNextEvent(); e = e->GetNextEvent()) {
            GIPRec after(0, 0, 0, 0);  // what a game's first event hands on when it decides nothing
            e->ComputeGIP(after);
            const GIPRec& next = static_cast<CPlixEvent*>(e->GetNextEvent())->GetStoredGIPRec();
            if (!(after == next))
                return Format("game %d event %d: %d-%d #%d, the next event holds %d-%d #%d", g->GetPeriodNum(),
                              static_cast<CPlixEvent*>(e)->GetEventNumber(), after.m_nHomePoints,
                              after.m_nVisitorPoints, after.m_nRallyCount, next.m_nHomePoints, next.m_nVisitorPoints,
                              next.m_nRallyCount);
        }
    return "";
}

// The first line where two narratives part; empty when they agree.
std::string FirstDifference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        const std::string a = i < want.size() ? want[i] : "(none)", b = i < got.size() ? got[i] : "(none)";
        if (a != b) return "line " + std::to_string(i + 1) + ": " + a + " | " + b;
    }
    return "";
}

TEST_P(PbpConsistency, LiveRunningScoreAndTextsAreThoseOfTheMatchOpenedAgainOrRescored) {
    CRandomMatch::SShape shape{3, 15};
    shape.noLineupsPercent = 40;
    EnterMatch(GetParam(), shape);
    const std::vector<std::string> live = Narrative(Match());
    EXPECT_EQ(BrokenStateChain(Match()), "") << "live";

    const auto bytes = doc.SaveToBytes();
    CKorvexPbpDoc reopened;
    ASSERT_EQ(reopened.LoadFromBytes(bytes.data(), bytes.size(), nullptr), 1);
    EXPECT_EQ(FirstDifference(live, Narrative(reopened.GetCompetition())), "") << "opened again";
    EXPECT_EQ(BrokenStateChain(reopened.GetCompetition()), "") << "opened again";

    for (CKorvexPeriod* g = Match()->GetHeadPeriod(); g; g = g->GetNextPeriod()) g->RecomputeGIP();
    EXPECT_EQ(FirstDifference(live, Narrative(Match())), "") << "re-scored";
}

// Counts the writes of each SEASON row and PERIODS score row of the
// season while it lives.
class CRowWrites {
public:
    explicit CRowWrites(CKorvexDatabase& db) : m_db(db) {
        m_db.ExecuteRaw(
            "CREATE TEMP TABLE row_writes (tbl TEXT, game INTEGER, who INTEGER);"
            "CREATE TEMP TRIGGER season_insert AFTER INSERT ON main.SEASON BEGIN "
            "INSERT INTO row_writes VALUES ('SEASON', NEW.PERIODNUM, NEW.PLRID); END;"
            "CREATE TEMP TRIGGER season_update AFTER UPDATE ON main.SEASON BEGIN "
            "INSERT INTO row_writes VALUES ('SEASON', NEW.PERIODNUM, NEW.PLRID); END;"
            "CREATE TEMP TRIGGER periods_update AFTER UPDATE ON main.PERIODS BEGIN "
            "INSERT INTO row_writes VALUES ('PERIODS', NEW.PERIODNUM, NEW.TMID); END;");
    }
    ~CRowWrites() {
        m_db.ExecuteRaw(
            "DROP TRIGGER temp.season_insert; DROP TRIGGER temp.season_update; DROP TRIGGER temp.periods_update;"
            "DROP TABLE temp.row_writes;");
    }
    CRowWrites(const CRowWrites&) = delete;
    CRowWrites& operator=(const CRowWrites&) = delete;
    // The most writes any one row of the table had.
    int64_t Most(const std::string& table) {
        CKorvexStatement st(
            m_db, "SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM row_writes WHERE tbl = ? GROUP BY game, who)");
        st.Bind(1, table);
        return st.Step() ? st.ColumnInt(0) : -1;
    }

private:
    CKorvexDatabase& m_db;
};

// A rebuild gives what entry gave, writing each statistics row at most
// once, with what the match credits, zeroed columns and all (every play
// credits PLAYED, every side out INGAME: not a write each; a row that holds
// it already is not written), and each score row at most twice (zeroed,
// then the game's score).
TEST_P(PbpConsistency, EnteringGivesWhatRebuildGives) {
    EnterMatch(GetParam(), {2, 18});
    {
        CRowWrites writes(*db);
        ExpectRebuildKeeps("after entering");
        EXPECT_LE(writes.Most("SEASON"), 1);
        EXPECT_LE(writes.Most("PERIODS"), 2);
    }
    EXPECT_TRUE(ui.exceptions.empty());
}

// Every stored row of the match exactly: each SEASON row of the match (its
// row id, every column's type and value, zero rows too) and each score row.
std::string ExactRows(CKorvexDatabase& db, unsigned long compId) {
    std::string columns;
    {
        CKorvexStatement info(db, "SELECT name FROM pragma_table_info('SEASON') ORDER BY cid");
        while (info.Step()) columns += ", quote(\"" + info.ColumnText(0) + "\")";
    }
    std::string out;
    for (const std::string& sql :
         {"SELECT rowid" + columns + " FROM SEASON WHERE COMPID = ? ORDER BY rowid",
          std::string("SELECT rowid, PERIODNUM, TMID, quote(SCORE) FROM PERIODS WHERE COMPID = "
                      "? ORDER BY rowid")}) {
        CKorvexStatement st(db, sql);
        st.Bind(1, static_cast<int64_t>(compId));
        while (st.Step()) {
            for (int c = 0; c < st.ColumnCount(); ++c) out += st.ColumnText(c) + " ";
            out += "\n";
        }
    }
    return out;
}

// Rebuild Stats stores, byte for byte, the rows entering the match stored,
// whatever the rows held before it: a count of the match moved where no
// play put it, on a row a play credits and on one none does now (a play
// changed to another player leaves its first player's row at zero).
TEST_P(PbpConsistency, RebuildStoresTheRowsEntryStoredByteForByte) {
    EnterMatch(GetParam(), {2, 14});
    std::mt19937 rng(GetParam() * 104729u + 3);
    for (int trial = 0; trial < 3; ++trial) {
        CPlixSegment* at = RandomPlay(rng);
        CPlixSegment edited(*at);
        edited.SetPlayer(CPlixSegment::kSlotLead, h[rng() % h.size()].GetValue());
        (void)med->ChangeObject(at, edited);
    }
    const std::string entered = ExactRows(*db, ids.compId);
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(ExactRows(*db, ids.compId), entered) << "a rebuild after entering";

    db->ExecuteRaw(
        Format("UPDATE SEASON SET K = K + 3, DIG = 5 WHERE COMPID = %lu AND rowid IN (SELECT MIN(rowid) "
               "FROM SEASON WHERE COMPID = %lu UNION SELECT MAX(rowid) FROM SEASON WHERE COMPID = %lu)",
               ids.compId, ids.compId, ids.compId));
    ASSERT_NE(ExactRows(*db, ids.compId), entered);
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(ExactRows(*db, ids.compId), entered) << "a rebuild after counts were moved by hand";

    // Cells whose integer reading is the right count though they do not
    // hold it: fractions above the count.
    db->ExecuteRaw(
        Format("UPDATE SEASON SET K = 0.25 WHERE rowid = (SELECT MIN(rowid) FROM SEASON WHERE COMPID = %lu "
               "AND K = 0); UPDATE SEASON SET DIG = DIG + 0.25 WHERE rowid = (SELECT MAX(rowid) FROM "
               "SEASON WHERE COMPID = %lu)",
               ids.compId, ids.compId));
    ASSERT_NE(ExactRows(*db, ids.compId), entered);
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(ExactRows(*db, ids.compId), entered) << "a rebuild after cells were given other kinds of value";
    EXPECT_TRUE(ui.exceptions.empty());
}

// Rebuild Stats puts back the credited flags a match holds wrongly (as in a
// match saved while its season did not take some plays' credit), and the
// match file it saves holds every flag it put back, though the bytes kept
// for their events from the last save still held them wrong.
TEST_P(PbpConsistency, RebuildWritesTheFlagsItPutsBackToTheMatchFile) {
    EnterMatch(GetParam(), {2, 14});
    std::mt19937 rng(GetParam() * 7919u + 5);
    std::vector<std::pair<CPlixSegment*, int>> flags;
    for (CPlixSegment* p : Plays()) flags.push_back({p, p->GetStatsSet()});
    for (int i = 0; i < 6; ++i) {
        CPlixSegment* p = RandomPlay(rng);
        p->SetStatsFlag(p->GetStatsSet() ? 0 : 1);
    }
    ASSERT_EQ(doc.SaveDocument(), 1);
    ASSERT_EQ(med->RebuildComp(0), 1);
    for (const auto& [p, flag] : flags) EXPECT_EQ(p->GetStatsSet(), flag) << p->GetPlayText();
    ExpectKeptHold("after the rebuild");
    CKorvexPbpDoc opened;
    ASSERT_EQ(opened.OpenDocument(MatchFilePath()), 1);
    EXPECT_EQ(opened.SaveToBytes(), doc.SaveToBytes());
}

// A rally replayed twice: its plays before the first replay count for
// nobody, those between the replays count, as entry and the edits leave
// them; a player named only in a voided play is still marked as having
// played the game. Rebuild Stats gives the same rows and credited plays.
TEST_P(PbpConsistency, RebuildVoidsOnlyThePlaysBeforeARallysFirstReplay) {
    // The last player of each roster plays no rally of the match.
    const TPlrID homeAside = h.back(), visitorAside = v.back();
    h.pop_back();
    v.pop_back();
    EnterMatch(GetParam(), {2, 14});
    // A rally of a serve and at least two attacks dug, not replayed: the
    // serve's reception goes to the receiving side's player set aside, then
    // its second play and its last become replays, the dug attack between
    // them stays.
    CKorvexEvent* rally = nullptr;
    for (CPlixSegment* p : Plays()) {
        CKorvexSegment* third = p->GetNextSegment() ? p->GetNextSegment()->GetNextSegment() : nullptr;
        if (p->GetPlayType() == CPlixSegment::kServe && !p->GetPrevSegment() && third && third->GetNextSegment() &&
            third->GetSubPlayType() == CPlixSegment::kSubAttackDug &&
            p->GetEvent()->GetTailSegment()->GetPlayType() != CPlixSegment::kReplay) {
            rally = p->GetEvent();
            break;
        }
    }
    ASSERT_NE(rally, nullptr);
    auto* serve = static_cast<CPlixSegment*>(rally->GetHeadSegment());
    const TPlrID receiver = TTmID(serve->GetTMID()) == home ? visitorAside : homeAside;
    CPlixSegment received(*serve);
    received.SetPlayer(CPlixSegment::kSlotDefender, receiver.GetValue());
    ASSERT_EQ(med->ChangeObject(serve, received), 1);
    for (CKorvexSegment* at : {rally->GetHeadSegment()->GetNextSegment(), rally->GetTailSegment()}) {
        CPlixSegment replay(*static_cast<CPlixSegment*>(at));
        replay.SetPlayType(CPlixSegment::kReplay);
        replay.SetSubPlayType(CPlixSegment::kSubNoDetail);
        ASSERT_EQ(med->ChangeObject(at, replay), 1);
    }
    std::vector<int> credited;
    for (CKorvexSegment* p = rally->GetHeadSegment(); p; p = p->GetNextSegment()) credited.push_back(p->GetStatsSet());
    std::vector<int> rule(credited.size(), 1);
    rule[0] = 0;  // the serve, before the first replay
    ASSERT_EQ(credited, rule);
    const auto receiverCell = [&](const char* column) {
        return Scalar(Format("SELECT %s FROM SEASON WHERE COMPID = %lu AND PERIODNUM = %d AND PLRID = %lu", column,
                             ids.compId, rally->GetPeriodNum(), receiver.GetValue()));
    };
    ASSERT_EQ(receiverCell("PLAYED"), 1);
    ASSERT_EQ(receiverCell("REC"), 0);

    const std::string entered = ExactRows(*db, ids.compId);
    ASSERT_EQ(med->RebuildComp(0), 1);
    EXPECT_EQ(ExactRows(*db, ids.compId), entered);
    std::vector<int> rebuilt;
    for (CKorvexSegment* p = rally->GetHeadSegment(); p; p = p->GetNextSegment()) rebuilt.push_back(p->GetStatsSet());
    EXPECT_EQ(rebuilt, credited);
    EXPECT_TRUE(ui.exceptions.empty());
}

// Plays put in anywhere with the editing commands (a serve before or after
// an event, a filler play before or after a play, a point entered in edit
// mode after a selected play) and deleted again.
TEST_P(PbpConsistency, InsertingAndDeletingAPlayLeavesNoTrace) {
    EnterMatch(GetParam(), {2, 12});
    std::mt19937 rng(GetParam() * 7919u + 1);
    for (int trial = 0; trial < 6; ++trial) {
        const std::vector<CPlixSegment*> plays = Plays();
        CPlixSegment* at = plays[rng() % plays.size()];
        CKorvexEvent* event = at->GetEvent();
        const auto before = Stats();
        const size_t count = plays.size();
        int placed = 0;
        const int how = static_cast<int>(rng() % 5);
        switch (how) {
            case 0:
                placed = med->InsertServe(event);
                break;
            case 1:
                placed = med->AddServe(event);
                break;
            case 2:
                placed = med->InsertPlay(at);
                break;
            case 3:
                placed = med->AddPlay(at);
                break;
            default:
                panel.editMode = 1;
                med->GetEditor()->SelectObject(at);
                placed =
                    med->EnterPlay(Make(TTmID(at->GetNextActiveTeam()), CPlixSegment::kPoint, CPlixSegment::kSubNone));
                panel.editMode = 0;
                break;
        }
        const std::string where = "seed " + std::to_string(GetParam()) + " trial " + std::to_string(trial) + " how " +
                                  std::to_string(how) + " at " + at->GetPlayText();
        if (!placed) {
            EXPECT_EQ(Plays().size(), count) << where;
            EXPECT_EQ(DiffSnapshots(before, Stats()), "") << where;
            continue;
        }
        const std::vector<CPlixSegment*> now = Plays();
        ASSERT_EQ(now.size(), count + 1) << where;
        CPlixSegment* added = nullptr;
        for (size_t i = 0; i < now.size() && !added; ++i)
            if (i == plays.size() || now[i] != plays[i]) added = now[i];
        ASSERT_NE(added, nullptr) << where;
        ExpectRebuildKeeps(where + ", inserted");
        ASSERT_EQ(med->RemovePlay(added), 1) << where;
        EXPECT_EQ(Plays().size(), count) << where;
        EXPECT_EQ(DiffSnapshots(before, Stats()), "") << where << ", deleted";
    }
    EXPECT_EQ(DiffSnapshots(entered, Stats()), "");
    ExpectRebuildKeeps("at the end");
}

// The scoring modes and lineups the events keep, and the bytes each game and
// event keeps for the match file, follow every change: entering (with the
// scorer's scoring switches), the editing commands, removals, and actions
// refused by a failing write, whose undo puts the match back.
TEST_P(PbpConsistency, KeptAnswersAndFileBytesFollowEveryChange) {
    CRandomMatch::SShape shape{2, 10};
    shape.noLineupsPercent = 30;
    EnterMatch(GetParam(), shape, true);
    std::mt19937 rng(GetParam() * 104729u + 3);
    for (int trial = 0; trial < 8; ++trial) {
        const std::vector<CPlixSegment*> plays = Plays();
        CPlixSegment* at = plays[rng() % plays.size()];
        const std::string where = "trial " + std::to_string(trial) + " at " + at->GetPlayText();
        // Every other trial is refused at its last write, the match file's
        // change number.
        std::optional<CFailingWrites> failing;
        if (trial % 2) failing.emplace(*db, "MATCHFILES");
        EditAt(at, rng);
        failing.reset();
        ExpectKeptHold(where);
    }
    // (The edits above leave players marked in game that a rebuild does not
    // mark: only the kept answers and bytes are looked at.)
    ASSERT_EQ(med->RebuildComp(0), 1);
    ExpectKeptHold("after the rebuild");
}

// An edit reworks the answers of its event and of the events after it in
// its game (lineups, servers, scoring mode, running score) and leaves what
// every event before it worked out standing: the events before it keep
// their stamps, and every answer kept afterwards is the one worked out
// afresh.
TEST_P(PbpConsistency, AnEditReworksTheAnswersFromItsEventOnAndNoneBefore) {
    EnterMatch(GetParam(), CRandomMatch::SShape{2, 12});
    std::mt19937 rng(GetParam() * 7919u + 11);
    for (int trial = 0; trial < 6; ++trial) {
        const std::vector<CPlixSegment*> plays = Plays();
        CPlixSegment* at = plays[rng() % plays.size()];
        const std::string where = "trial " + std::to_string(trial) + " at " + at->GetPlayText();
        (void)EventAnswers(Match());  // every event keeps its answers
        std::vector<std::pair<const CKorvexEvent*, uint64_t>> before;
        for (CKorvexPeriod* g = Match()->GetHeadPeriod(); g; g = g->GetNextPeriod())
            for (CKorvexEvent* e = g->GetHeadEvent(); e && e != at->GetEvent(); e = e->GetNextEvent())
                if (g == at->GetEvent()->GetPeriod() || g->GetPeriodNum() < at->GetEvent()->GetPeriodNum())
                    before.emplace_back(e, e->GetStampAt());
        EditAt(at, rng);
        for (const auto& [event, stamp] : before)
            EXPECT_EQ(event->GetStampAt(), stamp) << where << ": event " << event->GetPlayText() << " of game "
                                                  << event->GetPeriodNum() << " was worked out again";
        ExpectKeptHold(where);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PbpConsistency, ::testing::Range(1u, 9u));

}  // namespace
