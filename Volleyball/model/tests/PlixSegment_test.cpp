/*
 * Checks CPlixSegment play records: their constructors, copies and clones made independent of the
 * original, the TogglesActiveTeam result that follows from the play or event before, and archive
 * storage. Store writes one object with CArchive and Load reads it back, requiring every byte to
 * be consumed. OlderForm builds older stored layouts from today's by patching the schema in the
 * class record and replacing the trailing own part, and OwnPart makes such a part by hand. The
 * PlayRecord fixture sets the home and visitor teams before each test and builds a play with every
 * field set.
 */
#include "Korvex/core/pbp/KorvexPbpIds.h"
#include "Platform/Archive.h"
#include "Volleyball/model/testkit/PlayFixture.h"

namespace {

using namespace PlixPlay;

// The stored bytes start with a new class record, which OlderForm relies on.
std::vector<uint8_t> Store(const CObject& obj) {
    CArchive ar;
    ar.WriteObject(&obj);
    return ar.TakeBuffer();
}

std::unique_ptr<CPlixSegment> Load(const std::vector<uint8_t>& bytes) {
    CArchive ar(bytes.data(), bytes.size());
    std::unique_ptr<CObject> obj = ar.ReadNewObject(RUNTIME_CLASS(CPlixSegment));
    // Any leftover bytes would mean the reader and writer disagree on the layout.
    EXPECT_EQ(ar.BytesLeft(), 0u);
    // Ownership passes from the generic object pointer to the typed one without a copy.
    return std::unique_ptr<CPlixSegment>(static_cast<CPlixSegment*>(obj.release()));
}

// A play as an older version wrote it: the class record with that schema,
// the base part, then `ownPart` in place of today's part. The base part is
// taken from a play stored today without play time or commentary, whose own
// part is the marker, three zero times and an empty string (17 bytes).
std::vector<uint8_t> OlderForm(const CPlixSegment& play, uint16_t schema, const std::vector<uint8_t>& ownPart) {
    std::vector<uint8_t> bytes = Store(play);
    EXPECT_EQ(bytes[0], 0xFF);  // a new class record: tag, then the schema
    EXPECT_EQ(bytes[1], 0xFF);
    // The schema is written low byte first into bytes 2 and 3, after the two tag bytes.
    bytes[2] = static_cast<uint8_t>(schema & 0xFF);
    bytes[3] = static_cast<uint8_t>(schema >> 8);
    // Today's own part is cut off so that the given older part can take its place.
    bytes.resize(bytes.size() - 17);
    bytes.insert(bytes.end(), ownPart.begin(), ownPart.end());
    return bytes;
}

// Writes the marker as a 32-bit integer, then the commentary in the archive's string form.
std::vector<uint8_t> OwnPart(int32_t marker, const std::string& commentary) {
    CArchive ar;
    ar << marker << commentary;
    return ar.TakeBuffer();
}

class PlayRecord : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        GActiveTeam::SetTeams(home, visitor);
    }
    // Players, play time, commentary and coordinates are all set, so any field lost by copying or
    // storage shows up in the comparisons.
    CPlixSegment* Full() {
        auto* play = MakePlay(visitor, kAttackError, kSubAttackBlocked,
                              {Player(ids.visitorTeam, 0), Player(ids.visitorTeam, 1), Player(ids.homeTeam, 0)});
        play->SetPlayHours(19);
        play->SetPlayMinutes(42);
        play->SetPlaySeconds(7);
        play->SetCommentary("long rally");
        play->SetCoordinates(3, 4);
        return play;
    }
};

}  // namespace

TEST_F(PlayRecord, ConstructionCopyAndClone) {
    CPlixSegment fromTeam(home, kPoint, kSubNone);
    // A play made from a team gets kSlotCount empty slots, all 0.
    EXPECT_EQ(fromTeam.GetSlotCount(), kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(fromTeam.GetPlayer(slot), 0u);
    EXPECT_EQ(fromTeam.GetTMID(), home.GetValue());
    EXPECT_EQ(fromTeam.GetCommentary(), "");

    // A null player array gives no slots, the same as the default object the runtime class creates
    // for loading.
    CPlixSegment fromNothing(static_cast<const TPbpPlayerArray*>(nullptr), 0, 0);
    EXPECT_EQ(fromNothing.GetSlotCount(), 0);
    std::unique_ptr<CObject> created(RUNTIME_CLASS(CPlixSegment)->CreateObject());
    auto* loaded = dynamic_cast<CPlixSegment*>(created.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSlotCount(), 0);
    EXPECT_EQ(loaded->GetPlayType(), 0);
    EXPECT_EQ(loaded->GetSubPlayType(), 0);
    // Zero entries are kept as given, so the slot array compares equal to the input.
    TPbpPlayerArray three = {7, 0, 9};
    EXPECT_EQ(CPlixSegment(&three, kAttack, kSubAttackDug).GetPlridArray(), three);

    std::unique_ptr<CPlixSegment> original(Full());
    CPlixSegment copy(*original);
    std::unique_ptr<IZorLibEditableObject> cloned(original->Clone());
    auto* clone = dynamic_cast<CPlixSegment*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    for (const CPlixSegment* c : std::vector<const CPlixSegment*>{&copy, clone}) {
        EXPECT_TRUE(c->IsEqual(*original));
        EXPECT_EQ(c->GetPlayHours(), 19);
        EXPECT_EQ(c->GetCommentary(), "long rally");
        EXPECT_EQ(c->GetPlridArray(), original->GetPlridArray());
    }
    // The original is changed after the copies are made; the copy and the clone must keep their
    // own commentary, players and play time.
    original->SetCommentary("changed");
    original->SetPlayer(kSlotSetter, 0);
    original->SetPlayMinutes(1);
    EXPECT_EQ(copy.GetCommentary(), "long rally");
    EXPECT_EQ(clone->GetCommentary(), "long rally");
    EXPECT_NE(clone->GetPlayer(kSlotSetter), 0u);
    EXPECT_EQ(clone->GetPlayMinutes(), 42);
}

// After a serve is received, a point to the receivers gives 1, a side-out gives 0, and the replay
// after that side-out gives 1; after an ace, a point gives 0 and a side-out 1.
TEST_F(PlayRecord, PointsAndSideOutsFollowThePlayBeforeThem) {
    // A serve hands the entry side to the receivers; an ace does not.
    CKorvexEvent* served = AddEvent(1, eEventRally, home);
    AddPlay(served, home, kServe, kSubServeReceived);
    CPlixSegment* point = AddPlay(served, visitor, kPoint, kSubNone);
    EXPECT_EQ(point->TogglesActiveTeam(), 1);
    CKorvexEvent* served2 = AddEvent(1, eEventRally, home);
    AddPlay(served2, home, kServe, kSubServeReceived);
    EXPECT_EQ(AddPlay(served2, visitor, kSideOut, kSubNone)->TogglesActiveTeam(), 0);
    EXPECT_EQ(AddPlay(served2, visitor, kReplay, kSubNoDetail)->TogglesActiveTeam(), 1);

    CKorvexEvent* ace = AddEvent(1, eEventRally, home);
    AddPlay(ace, home, kServiceAce, kSubAceReceptionError);
    EXPECT_EQ(AddPlay(ace, home, kPoint, kSubNone)->TogglesActiveTeam(), 0);
    CKorvexEvent* ace2 = AddEvent(1, eEventRally, home);
    AddPlay(ace2, home, kServiceAce, kSubAceReceptionError);
    EXPECT_EQ(AddPlay(ace2, home, kSideOut, kSubNone)->TogglesActiveTeam(), 1);
}

// Cards, substitutions and switches are judged by the event before them, and the first event of a
// game gives 0.
TEST_F(PlayRecord, CardsSubstitutionsAndSwitchesFollowTheEventBefore) {
    CKorvexEvent* first = AddEvent(1, eEventCard, home);
    EXPECT_EQ(AddPlay(first, home, kYellowCard, kSubCardPlayer)->TogglesActiveTeam(), 0);  // first event of its game

    CKorvexEvent* kill = AddEvent(2, eEventRally, home);
    AddPlay(kill, home, kServe, kSubServeReceived);
    AddPlay(kill, visitor, kKill, kSubKillAssisted);
    // After a rally won by the visitors' kill, each of these types in a card event gives 0.
    for (int type : {kYellowCard, kSubOrStarter, kRedCard, kRallyScoringSwitch, kDummyPlay})
        EXPECT_EQ(AddPlay(AddEvent(2, eEventCard, home), home, type, kSubCardPlayer)->TogglesActiveTeam(), 0) << type;

    CKorvexEvent* error = AddEvent(3, eEventRally, home);
    AddPlay(error, home, kServe, kSubServeReceived);
    AddPlay(error, visitor, kAttackError, kSubAttackError);
    CKorvexEvent* card = AddEvent(3, eEventCard, visitor);
    CPlixSegment* yellow = AddPlay(card, visitor, kYellowCard, kSubCardPlayer);
    // After a rally ended by the visitors' attack error, the yellow card gives 1.
    EXPECT_EQ(yellow->TogglesActiveTeam(), 1);
    // The card event's last play answers for the substitution after it.
    EXPECT_EQ(AddPlay(AddEvent(3, eEventSubs, home), home, kSubOrStarter, kSubSubstitution)->TogglesActiveTeam(), 1);
    EXPECT_EQ(AddPlay(AddEvent(3, eEventTimeOut, home), home, kHomeTimeOut, kSubNoDetail)->TogglesActiveTeam(), 0);
    // An event before without plays gives 0.
    AddEvent(4, eEventTimeOut, home);
    EXPECT_EQ(AddPlay(AddEvent(4, eEventRallyScoring, home), home, kRallyScoringSwitch, kSubRallyScoringOn)
                  ->TogglesActiveTeam(),
              0);
}

// Every field set by Full must survive storing and loading.
TEST_F(PlayRecord, TodaysFormLoadsBackWhole) {
    std::unique_ptr<CPlixSegment> play(Full());
    std::unique_ptr<CPlixSegment> back = Load(Store(*play));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsEqual(*play));
    EXPECT_EQ(back->GetPlayType(), kAttackError);
    EXPECT_EQ(back->GetSubPlayType(), kSubAttackBlocked);
    EXPECT_EQ(back->GetPlridArray(), play->GetPlridArray());
    EXPECT_EQ(back->GetPlaySeconds(), 7);
    EXPECT_EQ(back->GetCommentary(), "long rally");
    int x = 0, y = 0;
    back->GetCoordinates(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    // Two plays in one archive: the class record is written once.
    CArchive ar;
    ar.WriteObject(play.get());
    size_t first = ar.GetBuffer().size();
    ar.WriteObject(back.get());
    EXPECT_LT(ar.GetBuffer().size() - first, first);
}

// Each older layout must fill what it carried and leave the rest at its defaults, while the base
// part still loads whole.
TEST_F(PlayRecord, OlderFormsLoadWhatTheyCarried) {
    std::unique_ptr<CPlixSegment> bare(
        MakePlay(home, kKill, kSubKillAssisted, {Player(ids.homeTeam, 0), Player(ids.homeTeam, 1)}));

    // Schema 231: the commentary only, no play time.
    std::unique_ptr<CPlixSegment> v231 = Load(OlderForm(*bare, 231, OwnPart(231, "from 231")));
    EXPECT_EQ(v231->GetCommentary(), "from 231");
    EXPECT_EQ(v231->GetPlayHours(), 0);
    EXPECT_EQ(v231->GetPlridArray(), bare->GetPlridArray());

    // Schema 230 and below: the base part alone.
    for (uint16_t schema : {230, 1}) {
        std::unique_ptr<CPlixSegment> old = Load(OlderForm(*bare, schema, {}));
        EXPECT_EQ(old->GetCommentary(), "") << schema;
        EXPECT_EQ(old->GetPlayType(), kKill) << schema;
        EXPECT_EQ(old->GetPlayer(kSlotLead), bare->GetPlayer(kSlotLead)) << schema;
    }

    // The wide string form of the commentary is read too.
    CArchive wide;
    wide << int32_t(231) << uint8_t(0xFF) << uint16_t(0xFFFE) << uint8_t(2) << uint16_t('o') << uint16_t('k');
    EXPECT_EQ(Load(OlderForm(*bare, 231, wide.GetBuffer()))->GetCommentary(), "ok");
}

// Each damaged byte sequence must raise CArchiveException rather than load a partial play.
TEST_F(PlayRecord, DamagedPlaysAreRefused) {
    std::unique_ptr<CPlixSegment> bare(MakePlay(home, kKill, kSubKillAssisted, {Player(ids.homeTeam, 0)}));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"unknown marker", OlderForm(*bare, 232, OwnPart(233, "x"))},
        {"string cut short",
         [&] {
             // Dropping the last 3 bytes leaves the commentary shorter than its stored length
             // says.
             auto b = OlderForm(*bare, 231, OwnPart(231, "commentary"));
             b.resize(b.size() - 3);
             return b;
         }()},
        {"play time cut short",
         [&] {
             CArchive a;
             // Under marker 232 the own part carries three times and a string, but only one time
             // is supplied here.
             a << int32_t(232) << int32_t(1);
             return OlderForm(*bare, 232, a.GetBuffer());
         }()},
    };
    for (const Case& c : cases) {
        CArchive ar(c.bytes.data(), c.bytes.size());
        EXPECT_THROW(ar.ReadNewObject(RUNTIME_CLASS(CPlixSegment)), CArchiveException) << c.what;
    }
}
