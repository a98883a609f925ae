#include "Volleyball/model/PlixSegment.h"

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Platform/Archive.h"
#include "Platform/Format.h"

IMPLEMENT_RUNTIME_CLASS(CPlixSegment, CKorvexSegment, CPlixSegment::kSchema, true)

namespace {

// Event kinds a play belongs in.
enum : int {
    kRallyEvent = 1,
    kTimeOutEvent = 2,
    kCardEvent = 3,
    kRallyScoringEvent = 4,
    kGameEndEvent = 5,
    kMatchEndEvent = 6,
    kSubsEvent = 7,
    kHomeStartersEvent = 8,
    kVisitorStartersEvent = 9,
};

// Schemas of the play's own part: up to 230 there was none, 231 carried the
// commentary only.
constexpr unsigned kSchemaWithoutOwnPart = 230;
constexpr int32_t kMarkerCommentaryOnly = 231;

}  // namespace

CPlixSegment::CPlixSegment(TTmID team, int playType, int subPlayType)
    : CKorvexSegment(team.GetValue(), playType, subPlayType) {
    FillPlayerArray();
}

CPlixSegment::CPlixSegment(const TPbpPlayerArray* players, int playType, int subPlayType)
    : CKorvexSegment(players, playType, subPlayType) {}

int CPlixSegment::ContinuesRally() const {
    switch (GetPlayType()) {
        case kServe:
        case kAttack:
        case kFreeBall:
        case kDummyPlay:
            return 1;
        default:
            return 0;
    }
}

int CPlixSegment::IsSubOrStarter() const { return GetPlayType() == kSubOrStarter ? 1 : 0; }

int CPlixSegment::IsReplayOrEnd() const {
    int type = GetPlayType();
    return type == kEndOfGame || type == kEndOfMatch || type == kReplay ? 1 : 0;
}

int CPlixSegment::NeedsEntryPlayer() const { return NeedsPlayer() && !IsEndOfGame() && !IsEndOfMatch() ? 1 : 0; }

int CPlixSegment::TogglesActiveTeam() const {
    switch (GetPlayType()) {
        case kAttack:
            return GetSubPlayType() == kSubAttackBlockedBack ? 0 : 1;
        case kServiceAce:
        case kKill:
        case kHomeTimeOut:
        case kVisitorTimeOut:
            return 0;
        case kPoint:
        case kReplay:
        case kSideOut: {
            // Whether the side changes follows from who would enter after the
            // play before this one in the rally.
            const CKorvexSegment* prev = GetPrevSegment();
            const CKorvexEvent* event = GetEvent();
            if (!prev || !event) return GetPlayType() == kSideOut ? 1 : 0;
            bool otherSide = prev->GetNextActiveTeam() != event->GetTeamid();
            if (GetPlayType() == kSideOut) return otherSide ? 0 : 1;
            return otherSide ? 1 : 0;
        }
        case 0:
        case kYellowCard:
        case kSubOrStarter:
        case kRedCard:
        case kRallyScoringSwitch:
        case kDummyPlay: {
            // As the last play of the event before this play's event.
            const CKorvexEvent* event = GetEvent();
            const IZorLibEditableObject* prevEvent = event ? event->GetPrev() : nullptr;
            if (!prevEvent || !prevEvent->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) return 0;
            const CKorvexSegment* last = static_cast<const CKorvexEvent*>(prevEvent)->GetTailSegment();
            return last ? last->TogglesActiveTeam() : 0;
        }
        default:
            return 1;  // serve, errors, free ball, the ends, anything unknown
    }
}

int CPlixSegment::GetEventKind() const {
    // Serves, attacks and their outcomes, points, side outs and replays are
    // rallies; so is anything not named below.
    switch (GetPlayType()) {
        case kYellowCard:
        case kRedCard:
            return kCardEvent;
        case kEndOfGame:
            return kGameEndEvent;
        case kEndOfMatch:
            return kMatchEndEvent;
        case kSubOrStarter:
            if (GetSubPlayType() != kSubStarter) return kSubsEvent;
            return TTmID(GetTMID()) == GActiveTeam::GetHomeTMID() ? kHomeStartersEvent : kVisitorStartersEvent;
        case kHomeTimeOut:
        case kVisitorTimeOut:
            return kTimeOutEvent;
        case kRallyScoringSwitch:
            return kRallyScoringEvent;
        default:
            return kRallyEvent;
    }
}

void CPlixSegment::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.SerializeClass(RUNTIME_CLASS(CKorvexSegment));
        CKorvexSegment::Serialize(ar);
        ar << static_cast<int32_t>(kSchema) << static_cast<int32_t>(GetPlayHours())
           << static_cast<int32_t>(GetPlayMinutes()) << static_cast<int32_t>(GetPlaySeconds()) << GetCommentary();
        return;
    }
    unsigned schema = ar.GetObjectSchema();
    ar.SerializeClass(RUNTIME_CLASS(CKorvexSegment));
    CKorvexSegment::Serialize(ar);
    if (schema != CArchive::kNoSchema && schema <= kSchemaWithoutOwnPart) return;
    int32_t marker = 0;
    ar >> marker;
    if (marker == kSchema) {
        int32_t hours = 0, minutes = 0, seconds = 0;
        ar >> hours >> minutes >> seconds;
        std::string commentary = ar.ReadString();
        SetPlayHours(hours);
        SetPlayMinutes(minutes);
        SetPlaySeconds(seconds);
        SetCommentary(commentary);
    } else if (marker == kMarkerCommentaryOnly) {
        SetCommentary(ar.ReadString());
    } else {
        // Reading on would take the rest of the play as the next object.
        throw CArchiveException(CArchiveException::badSchema,
                                Format("CPlixSegment carries the unknown version marker %d", static_cast<int>(marker)));
    }
}
