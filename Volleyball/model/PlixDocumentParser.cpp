#include "Volleyball/model/PlixDocumentParser.h"

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexDocSearch.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KvRegistry.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixSegment.h"

const char* const CPlixDocumentParser::kNoDataText =
    "This play has no data and either needs to be deleted or have information entered.";
const char* const CPlixDocumentParser::kMissingServeText = "This play is missing the starting serve.";
const char* const CPlixDocumentParser::kNotInGameText = "This play involves a player that is not marked as in-game.";
const char* const CPlixDocumentParser::kNeedsMoreInfoText = "This play requires more information be entered.";
const char* const CPlixDocumentParser::kAfterEndOfPointText = "This play exists after the end of a point.";
const char* const CPlixDocumentParser::kSameAssistAndAttackText =
    "This play has the same player for the assist and the attack.";
const char* const CPlixDocumentParser::kBlockerTwiceText = "This play has a player entered multiple times for a block.";

namespace {

bool CreditsBlock(int subType) {
    return subType == CPlixSegment::kSubAttackBlocked || subType == CPlixSegment::kSubAttackBlockedBack;
}

// Whether any valid player fills two of the three blocker slots.
bool HasRepeatedBlocker(const CKorvexSegment& play) {
    const TPbpPlayerID blockers[] = {play.GetPlayer(CPlixSegment::kSlotFirstBlocker),
                                     play.GetPlayer(CPlixSegment::kSlotSecondBlocker),
                                     play.GetPlayer(CPlixSegment::kSlotThirdBlocker)};
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (IsValidPbpID(blockers[i]) && blockers[i] == blockers[j]) return true;
    return false;
}

bool IncludeSubsInCheck() {
    CKvRegistry settings;
    int include = 0;
    if (!settings.GetIniBool(CPlixDocumentParser::kPreferencesSection, CPlixDocumentParser::kIncludeSubsKey, &include))
        return false;
    return include != 0;
}

}  // namespace

bool IsRallyStartPlay(const CKorvexSegment* play) {
    return play && PlixStartsRally(play->GetPlayType(), play->GetPrev() == nullptr);
}

CPlixDocumentParser::CPlixDocumentParser(CKorvexPbpDoc* doc) : IKorvexDocumentParser(nullptr) { SetDocument(doc); }

bool CPlixDocumentParser::ParseDocument(UKorvexObjectErrorArray& errors, CKorvexPbpDoc* doc) {
    if (!doc) doc = GetDocument();
    if (!doc) return false;
    m_includeSubs = IncludeSubsInCheck() ? 1 : 0;
    bool found = false;
    // A game itself has nothing to check; its events are events and their
    // plays plays, so each goes straight to its own check.
    for (CKorvexPeriod* game = doc->GetCompetition()->GetHeadPeriod(); game; game = game->GetNextPeriod())
        for (CKorvexEvent* event = game->GetHeadEvent(); event; event = event->GetNextEvent())
            found = CheckEvent(errors, event) || found;
    m_includeSubs = -1;
    return found;
}

bool CPlixDocumentParser::CheckEventOfMatch(UKorvexObjectErrorArray& errors, CKorvexEvent& event) {
    if (m_includeSubs < 0) m_includeSubs = IncludeSubsInCheck() ? 1 : 0;
    return CheckEvent(errors, &event);
}

bool CPlixDocumentParser::IncludeSubs() const { return m_includeSubs >= 0 ? m_includeSubs != 0 : IncludeSubsInCheck(); }

bool CPlixDocumentParser::CheckObject(UKorvexObjectErrorArray& errors, IKorvexEditableObject* obj) {
    if (!obj) return false;
    if (obj->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) return CheckEvent(errors, static_cast<CKorvexEvent*>(obj));
    if (obj->IsKindOf(RUNTIME_CLASS(CKorvexSegment))) return CheckPlay(errors, static_cast<CKorvexSegment*>(obj));
    return false;
}

bool CPlixDocumentParser::CheckEvent(UKorvexObjectErrorArray& errors, CKorvexEvent* event) {
    const size_t before = errors.size();
    switch (event->GetEventType()) {
        case eEventRally:
            if (!event->HasChildren()) break;
            if (!IsRallyStartPlay(event->GetHeadSegment()))
                errors.emplace_back(kMissingServe, event, kMissingServeText);
            if (IncludeSubs()) CheckOnCourt(errors, event);
            break;
        case eEventSubs:
            if (!event->HasChildren()) errors.emplace_back(kNoData, event, kNoDataText);
            if (IncludeSubs()) CheckSubstitutions(errors, event);
            break;
        case eEventCard:
        case eEventHomeStarters:
        case eEventVisitorStarters:
            if (!event->HasChildren()) errors.emplace_back(kNoData, event, kNoDataText);
            break;
        default:
            break;
    }
    bool found = errors.size() > before;
    for (CKorvexSegment* play = event->GetHeadSegment(); play; play = play->GetNextSegment())
        found = CheckPlay(errors, play) || found;
    return found;
}

bool CPlixDocumentParser::CheckOnCourt(UKorvexObjectErrorArray& errors, CKorvexEvent* event) {
    if (!event->IsKindOf(RUNTIME_CLASS(CPlixEvent))) return false;
    const auto* rally = static_cast<const CPlixEvent*>(event);
    const TTmID active = GActiveTeam::GetActiveTMID();
    const TTmID other = GActiveTeam::GetCompetitor(active);
    CPlixPlrIDArray activeLineup, otherLineup;
    if (!rally->GetLineup(active, activeLineup) || !rally->GetLineup(other, otherLineup)) return false;
    if (!activeLineup.IsComplete() || !otherLineup.IsComplete()) return false;
    const TPlrIDArray onCourt = activeLineup.ToPlrIDArray().Union(otherLineup.ToPlrIDArray());
    const TPlrID homeTeamPlayer = GActiveTeam::GetHomeTMID().GetTeamPlayer();
    const TPlrID visitorTeamPlayer = GActiveTeam::GetVisitorTMID().GetTeamPlayer();

    const size_t before = errors.size();
    for (CKorvexSegment* play = event->GetHeadSegment(); play; play = play->GetNextSegment()) {
        for (TPbpPlayerID id : play->GetPlridArray()) {
            const TPlrID player(id);
            if (!player.IsValid() || player == homeTeamPlayer || player == visitorTeamPlayer) continue;
            if (!onCourt.Contains(player)) {
                errors.emplace_back(kNotInGame, play, kNotInGameText);
                break;  // one finding per play
            }
        }
    }
    return errors.size() > before;
}

bool CPlixDocumentParser::CheckSubstitutions(UKorvexObjectErrorArray& errors, CKorvexEvent* event) {
    if (!event->IsKindOf(RUNTIME_CLASS(CPlixEvent))) return false;
    const auto* subs = static_cast<const CPlixEvent*>(event);
    // A substitution that cannot be made where it stands (the one that
    // brought its outgoing player on deleted since) changes nothing on
    // court: it takes out a player who is not in the game, or brings in one
    // who is.
    const size_t before = errors.size();
    for (CKorvexSegment* play = event->GetHeadSegment(); play; play = play->GetNextSegment())
        if (play->GetSubPlayType() == CPlixSegment::kSubSubstitution && !subs->SubstitutionTakesPlace(*play))
            errors.emplace_back(kNotInGame, play, kNotInGameText);
    return errors.size() > before;
}

bool CPlixDocumentParser::CheckPlay(UKorvexObjectErrorArray& errors, CKorvexSegment* play) {
    const size_t before = errors.size();
    const SPlixPlayFacts& facts = PlixPlayFactsOf(play->GetPlayType());
    if (play->ContinuesRally()) {
        if (!play->GetNextSegment()) errors.emplace_back(kNeedsMoreInfo, play, kNeedsMoreInfoText);
    } else if (!facts.sharesEvent) {
        for (CKorvexSegment* later = play->GetNextSegment(); later; later = later->GetNextSegment())
            errors.emplace_back(kAfterEndOfPoint, later, kAfterEndOfPointText);
    }
    if (facts.attackType) {
        const TPbpPlayerID setter = play->GetPlayer(CPlixSegment::kSlotSetter);
        const TPbpPlayerID attacker = play->GetPlayer(CPlixSegment::kSlotLead);
        if (IsValidPbpID(setter) && setter == attacker)
            errors.emplace_back(kSameAssistAndAttack, play, kSameAssistAndAttackText);
        if (CreditsBlock(play->GetSubPlayType()) && HasRepeatedBlocker(*play))
            errors.emplace_back(kBlockerTwice, play, kBlockerTwiceText);
    }
    return errors.size() > before;
}

CKorvexSegment* CPlixDocumentParser::FindMatchingSubOut(const CKorvexSegment* play) {
    CKorvexPbpDoc* doc = GetDocument();
    if (!play || !doc) return nullptr;
    CPlixSegment probe(TTmID(), CPlixSegment::kSubOrStarter, play->GetSubPlayType());
    probe.SetPlayer(CPlixSegment::kSlotOut, play->GetPlayer(CPlixSegment::kSlotIn));
    UKorvexDocSearch search(doc);
    search.StartAt(const_cast<CKorvexSegment*>(play));
    // A walk that cannot step stays where it is; the search must not look
    // at its starting point again.
    if (!search.GetNext()) return nullptr;
    // Any substitution that takes the player out; a starter's slot 2 holds
    // its rotation position, which may read like a player id, so starters
    // are passed over.
    for (CKorvexSegment* found = search.Find(probe, 1); found; found = search.Find(probe, 1)) {
        if (found->GetSubPlayType() != CPlixSegment::kSubStarter) return found;
        if (!search.GetNext()) break;
    }
    return nullptr;
}

CKorvexSegment* CPlixDocumentParser::FindMatchingSubIn(const CKorvexSegment* play) {
    CKorvexPbpDoc* doc = GetDocument();
    if (!play || !doc) return nullptr;
    CPlixSegment probe(TTmID(), CPlixSegment::kSubOrStarter, play->GetSubPlayType());
    probe.SetPlayer(CPlixSegment::kSlotIn, play->GetPlayer(CPlixSegment::kSlotOut));
    IKorvexEditableObject* start = const_cast<CKorvexSegment*>(play);
    if (IKorvexPbpEditor* editor = GKorvexEditorClient::GetEditor()) {
        IKorvexEditableObject* selected = editor->GetSelectedObject();
        if (selected && doc->GetCompetition()->Contains(selected)) start = selected;
    }
    UKorvexDocSearch search(doc);
    search.StartAt(start);
    if (!search.GetNext()) return nullptr;
    return search.Find(probe, 0);
}
