/*
 * Answers the engine's questions about a play mostly from the facts of its play type, and reads
 * and writes the play's own part of the archive after the base segment's part. Whether the entry
 * side changes can depend on the play before it in the rally, or on the last play of the previous
 * event. On storing, a marker, the play time and the commentary follow the base part. On loading,
 * the base part's object schema and then that marker choose what is read.
 */
#include "Volleyball/model/PlixSegment.h"

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexStatCells.h"
#include "Platform/Archive.h"
#include "Platform/Format.h"

IMPLEMENT_RUNTIME_CLASS(CPlixSegment, CKorvexSegment, CPlixSegment::kSchema, true)

namespace {

// Schemas of the play's own part: up to 230 there was none, 231 carried the
// commentary only.
constexpr unsigned kSchemaWithoutOwnPart = 230;
// The marker a schema-231 play wrote before its commentary, read back as an int32 and compared
// with kSchema's value.
constexpr int32_t kMarkerCommentaryOnly = 231;

}  // namespace

CPlixSegment::CPlixSegment(TTmID team, int playType, int subPlayType)
    : CKorvexSegment(team.GetValue(), playType, subPlayType) {
    // Gives the team play its player slots, all empty.
    FillPlayerArray();
}

CPlixSegment::CPlixSegment(const TPbpPlayerArray* players, int playType, int subPlayType)
    : CKorvexSegment(players, playType, subPlayType) {}

int CPlixSegment::ContinuesRally() const { return GetFacts().continuesRally ? 1 : 0; }

int CPlixSegment::IsSubOrStarter() const { return GetFacts().entry == EPlixEntry::SubOrStarter ? 1 : 0; }

// Replays, ends of game and ends of match are the play types whose credit is not BySubPlayType.
int CPlixSegment::IsReplayOrEnd() const { return GetFacts().credit != EPlixPlayCredit::BySubPlayType ? 1 : 0; }

// A play with no previous segment is the first of its event, where a point or side out also opens
// a rally.
int CPlixSegment::StartsRally() const { return PlixStartsRally(GetPlayType(), GetPrevSegment() == nullptr) ? 1 : 0; }

int CPlixSegment::NeedsEntryPlayer() const { return NeedsPlayer() && GetFacts().namesEntryPlayer ? 1 : 0; }

int CPlixSegment::TogglesActiveTeam() const {
    switch (GetFacts().sideChange) {
        case EPlixSideChange::Always:
            return 1;
        case EPlixSideChange::Never:
            return 0;
        case EPlixSideChange::UnlessBlockedBack:
            return GetSubPlayType() == kSubAttackBlockedBack ? 0 : 1;
        case EPlixSideChange::WhenPreviousLeftOtherSide:
        case EPlixSideChange::UnlessPreviousLeftOtherSide: {
            // Whether the side changes follows from who would enter after the
            // play before this one in the rally.
            const bool unless = GetFacts().sideChange == EPlixSideChange::UnlessPreviousLeftOtherSide;
            const CKorvexSegment* prev = GetPrevSegment();
            const CKorvexEvent* event = GetEvent();
            // With no play before it or no event, the Unless kind changes the side and the When
            // kind keeps it.
            if (!prev || !event) return unless ? 1 : 0;
            // Example: previous play hands entry to the visitors while the event is the home
            // team's: otherSide is true, so the When kind gives 1 and the Unless kind 0.
            const bool otherSide = prev->GetNextActiveTeam() != event->GetTeamid();
            return otherSide != unless ? 1 : 0;
        }
        case EPlixSideChange::AsPreviousEvent: {
            const CKorvexEvent* event = GetEvent();
            const IZorLibEditableObject* prevEvent = event ? event->GetPrev() : nullptr;
            // The first event, or a previous object that is not an event, keeps the side.
            if (!prevEvent || !prevEvent->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) return 0;
            const CKorvexSegment* last = static_cast<const CKorvexEvent*>(prevEvent)->GetTailSegment();
            return last ? last->TogglesActiveTeam() : 0;
        }
    }
    // A side-change value not handled above changes the side.
    return 1;
}

int CPlixSegment::GetEventKind() const {
    const int kind = GetFacts().eventKind;
    // A starter belongs in its side's starting lineup.
    if (kind == eEventSubs && GetSubPlayType() == kSubStarter)
        return TTmID(GetTMID()) == GActiveTeam::GetHomeTMID() ? eEventHomeStarters : eEventVisitorStarters;
    return kind;
}

void CPlixSegment::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.SerializeClass(RUNTIME_CLASS(CKorvexSegment));
        CKorvexSegment::Serialize(ar);
        // The marker comes first so loading can tell this layout from the commentary-only one.
        ar << static_cast<int32_t>(kSchema) << static_cast<int32_t>(GetPlayHours())
           << static_cast<int32_t>(GetPlayMinutes()) << static_cast<int32_t>(GetPlaySeconds()) << GetCommentary();
        return;
    }
    unsigned schema = ar.GetObjectSchema();
    ar.SerializeClass(RUNTIME_CLASS(CKorvexSegment));
    CKorvexSegment::Serialize(ar);
    // Schemas up to 230 end with the base part; an archive without a recorded schema still reads a
    // marker.
    if (schema != CArchive::kNoSchema && schema <= kSchemaWithoutOwnPart) return;
    int32_t marker = 0;
    ar >> marker;
    if (marker == kSchema) {
        int32_t hours = 0, minutes = 0, seconds = 0;
        // Read in the order they were stored: hours, minutes, seconds, then the commentary.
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
