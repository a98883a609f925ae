#include "Volleyball/model/PlixDocumentParser.h"

#include <typeinfo>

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
#include "Volleyball/model/PlixPbpScreens.h"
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

// Where a check puts what it finds: the parser's error records, or the
// findings the play mediator shows. A rebuild checks every event of the
// match, so it has them put straight into the findings rather than into
// records copied over afterwards.
class CFoundList {
public:
    explicit CFoundList(UKorvexObjectErrorArray& errors) : m_errors(&errors) {}
    explicit CFoundList(std::vector<SPlixPbpFinding>& findings) : m_findings(&findings) {}
    // Kept out of line: most plays find nothing, and the loops over them
    // stay short without it.
    [[gnu::noinline]] void Add(int code, IKorvexEditableObject* obj, const char* text) {
        if (m_findings)
            m_findings->push_back({obj, text});
        else
            m_errors->emplace_back(code, obj, text);
    }
    size_t Count() const { return m_findings ? m_findings->size() : m_errors->size(); }

private:
    UKorvexObjectErrorArray* m_errors = nullptr;
    std::vector<SPlixPbpFinding>* m_findings = nullptr;
};

// Whether the rally goes on after the play. A volleyball play answers from
// its type's facts, which the check holds already; a play of another class
// is asked.
bool RallyGoesOnAfter(const CKorvexSegment& play, const SPlixPlayFacts& facts) {
    if (typeid(play) == typeid(CPlixSegment)) return facts.continuesRally;
    return play.ContinuesRally() != 0;
}

// The same player twice in an attack: as setter and attacker, or among the
// blockers of a block. Asked of every attack; the findings themselves are
// made out of line, by CheckAttack, for the few plays that have one.
inline bool AttackRepeatsPlayer(const CKorvexSegment& play) {
    const TPbpPlayerID setter = play.GetPlayer(CPlixSegment::kSlotSetter);
    if (IsValidPbpID(setter) && setter == play.GetPlayer(CPlixSegment::kSlotLead)) return true;
    return CreditsBlock(play.GetSubPlayType()) && HasRepeatedBlocker(play);
}

[[gnu::noinline]] void CheckAttack(CFoundList& out, CKorvexSegment* play) {
    const TPbpPlayerID setter = play->GetPlayer(CPlixSegment::kSlotSetter);
    const TPbpPlayerID attacker = play->GetPlayer(CPlixSegment::kSlotLead);
    if (IsValidPbpID(setter) && setter == attacker)
        out.Add(CPlixDocumentParser::kSameAssistAndAttack, play, CPlixDocumentParser::kSameAssistAndAttackText);
    if (CreditsBlock(play->GetSubPlayType()) && HasRepeatedBlocker(*play))
        out.Add(CPlixDocumentParser::kBlockerTwice, play, CPlixDocumentParser::kBlockerTwiceText);
}

// Plays after one that ends the rally, each named once for every such play
// before it.
void CheckAfterEndOfPoint(CFoundList& out, CKorvexSegment* later) {
    for (; later; later = later->GetNextSegment())
        out.Add(CPlixDocumentParser::kAfterEndOfPoint, later, CPlixDocumentParser::kAfterEndOfPointText);
}

// A play of an event, and the next one: a rally that goes on needs its
// next play; one that ended has none.
inline void CheckPlay(CFoundList& out, CKorvexSegment* play, const SPlixPlayFacts& facts) {
    CKorvexSegment* next = play->GetNextSegment();
    if (RallyGoesOnAfter(*play, facts)) {
        if (!next) out.Add(CPlixDocumentParser::kNeedsMoreInfo, play, CPlixDocumentParser::kNeedsMoreInfoText);
    } else if (!facts.sharesEvent && next) {
        CheckAfterEndOfPoint(out, next);
    }
    if (facts.attackType && AttackRepeatsPlayer(*play)) CheckAttack(out, play);
}

// Asked only with the on-court check on: kept out of the loop over events.
[[gnu::noinline]] void CheckOnCourt(CFoundList& out, CKorvexEvent* event) {
    if (!event->IsKindOf(RUNTIME_CLASS(CPlixEvent))) return;
    const auto* rally = static_cast<const CPlixEvent*>(event);
    const TTmID active = GActiveTeam::GetActiveTMID();
    const TTmID other = GActiveTeam::GetCompetitor(active);
    CPlixPlrIDArray activeLineup, otherLineup;
    if (!rally->GetLineup(active, activeLineup) || !rally->GetLineup(other, otherLineup)) return;
    if (!activeLineup.IsComplete() || !otherLineup.IsComplete()) return;
    const TPlrIDArray onCourt = activeLineup.ToPlrIDArray().Union(otherLineup.ToPlrIDArray());
    const TPlrID homeTeamPlayer = GActiveTeam::GetHomeTMID().GetTeamPlayer();
    const TPlrID visitorTeamPlayer = GActiveTeam::GetVisitorTMID().GetTeamPlayer();

    for (CKorvexSegment* play = event->GetHeadSegment(); play; play = play->GetNextSegment()) {
        for (TPbpPlayerID id : play->GetPlridArray()) {
            const TPlrID player(id);
            if (!player.IsValid() || player == homeTeamPlayer || player == visitorTeamPlayer) continue;
            if (!onCourt.Contains(player)) {
                out.Add(CPlixDocumentParser::kNotInGame, play, CPlixDocumentParser::kNotInGameText);
                break;  // one finding per play
            }
        }
    }
}

[[gnu::noinline]] void CheckSubstitutions(CFoundList& out, CKorvexEvent* event) {
    if (!event->IsKindOf(RUNTIME_CLASS(CPlixEvent))) return;
    const auto* subs = static_cast<const CPlixEvent*>(event);
    // A substitution that cannot be made where it stands (the one that
    // brought its outgoing player on deleted since) changes nothing on
    // court: it takes out a player who is not in the game, or brings in one
    // who is.
    for (CKorvexSegment* play = event->GetHeadSegment(); play; play = play->GetNextSegment())
        if (play->GetSubPlayType() == CPlixSegment::kSubSubstitution && !subs->SubstitutionTakesPlace(*play))
            out.Add(CPlixDocumentParser::kNotInGame, play, CPlixDocumentParser::kNotInGameText);
}

// An event with its plays: the event's own findings first, then each play's
// in order. The first play's facts serve both the serve's test and its own
// check.
void CheckEventAndPlays(CFoundList& out, CKorvexEvent* event, bool includeSubs) {
    CKorvexSegment* play = event->GetHeadSegment();
    const SPlixPlayFacts* facts = play ? &PlixPlayFactsOf(play->GetPlayType()) : nullptr;
    switch (event->GetEventType()) {
        case eEventRally:
            if (!play) break;
            // Placed first in its event, a play opens the rally unless its
            // type never does.
            if (facts->startsRally == EPlixRallyStart::Never)
                out.Add(CPlixDocumentParser::kMissingServe, event, CPlixDocumentParser::kMissingServeText);
            if (includeSubs) CheckOnCourt(out, event);
            break;
        case eEventSubs:
            if (!play) out.Add(CPlixDocumentParser::kNoData, event, CPlixDocumentParser::kNoDataText);
            if (includeSubs) CheckSubstitutions(out, event);
            break;
        case eEventCard:
        case eEventHomeStarters:
        case eEventVisitorStarters:
            if (!play) out.Add(CPlixDocumentParser::kNoData, event, CPlixDocumentParser::kNoDataText);
            break;
        default:
            break;
    }
    while (play) {
        CheckPlay(out, play, *facts);
        play = play->GetNextSegment();
        if (play) facts = &PlixPlayFactsOf(play->GetPlayType());
    }
}

}  // namespace

bool IsRallyStartPlay(const CKorvexSegment* play) {
    return play && PlixStartsRally(play->GetPlayType(), play->GetPrev() == nullptr);
}

CPlixDocumentParser::CPlixDocumentParser(CKorvexPbpDoc* doc) : IKorvexDocumentParser(nullptr) { SetDocument(doc); }

bool CPlixDocumentParser::ParseDocument(UKorvexObjectErrorArray& errors, CKorvexPbpDoc* doc) {
    if (!doc) doc = GetDocument();
    if (!doc) return false;
    const bool includeSubs = IncludeSubsInCheck();
    CFoundList out(errors);
    const size_t before = out.Count();
    // A game itself has nothing to check; its events are events and their
    // plays plays, so each goes straight to its own check.
    for (CKorvexPeriod* game = doc->GetCompetition()->GetHeadPeriod(); game; game = game->GetNextPeriod())
        for (CKorvexEvent* event = game->GetHeadEvent(); event; event = event->GetNextEvent())
            CheckEventAndPlays(out, event, includeSubs);
    return out.Count() > before;
}

void CPlixDocumentParser::CheckEventOfMatch(std::vector<SPlixPbpFinding>& findings, CKorvexEvent& event) {
    if (m_includeSubs < 0) m_includeSubs = IncludeSubsInCheck() ? 1 : 0;
    CFoundList out(findings);
    CheckEventAndPlays(out, &event, m_includeSubs != 0);
}

bool CPlixDocumentParser::CheckObject(UKorvexObjectErrorArray& errors, IKorvexEditableObject* obj) {
    if (!obj) return false;
    CFoundList out(errors);
    const size_t before = out.Count();
    if (obj->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) {
        CheckEventAndPlays(out, static_cast<CKorvexEvent*>(obj), IncludeSubsInCheck());
    } else if (obj->IsKindOf(RUNTIME_CLASS(CKorvexSegment))) {
        auto* play = static_cast<CKorvexSegment*>(obj);
        CheckPlay(out, play, PlixPlayFactsOf(play->GetPlayType()));
    }
    return out.Count() > before;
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
