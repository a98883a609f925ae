#include "Volleyball/model/PlixEvent.h"

#include "Korvex/core/db/KorvexDatabase.h"
#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/pbp/KorvexStatBatch.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Archive.h"
#include "Platform/UIService.h"
#include "Volleyball/model/PlixSegment.h"

IMPLEMENT_RUNTIME_CLASS(CPlixEvent, CKorvexEvent, 240, true)

const char* const CPlixEvent::kNotInGame = " Is Not In The Game And Can Not Be Subbed Out";

namespace {

constexpr int kStarterPositions = 6;

}  // namespace

CPlixEvent::CPlixEvent() : CPlixEvent(eEventDummy, TTmID()) {}

CPlixEvent::CPlixEvent(int kind, TTmID team) : CKorvexEvent(kind, team.GetValue()) {}

CPlixRules CPlixEvent::GetRules() const {
    // Read when asked, not when the event is made: a match holds thousands
    // of events and only a report's game heading asks.
    CPlixRules rules;
    const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
    if (!season.empty()) rules.LoadRulesCollection(GKorvexNameGenerator::GetSeasonPath(season) + "\\Rules.ini", 0);
    return rules;
}

CPlixEvent::~CPlixEvent() = default;

void CPlixEvent::Serialize(CArchive& ar) {
    // Nothing of its own: the running state and the lineup are recomputed.
    if (ar.IsLoading()) (void)ar.GetObjectSchema();
    ar.SerializeClass(RUNTIME_CLASS(CKorvexEvent));
    CKorvexEvent::Serialize(ar);
}

namespace {

// The event's neighbour as a volleyball event, asked of its class record: a
// few pointer steps where a dynamic_cast compared type names, and the
// running state, the lineups and the rebuild ask it of every event.
CPlixEvent* AsPlixEvent(IZorLibEditableObject* o) {
    return o && o->IsKindOf(RUNTIME_CLASS(CPlixEvent)) ? static_cast<CPlixEvent*>(o) : nullptr;
}

}  // namespace

CPlixEvent* CPlixEvent::PrevEvent() const { return AsPlixEvent(GetPrev()); }

CPlixEvent* CPlixEvent::NextPlixEvent() const { return AsPlixEvent(GetNext()); }

CPlixEvent* CPlixEvent::LastEventOfGame() const { return AsPlixEvent(GetTailofList()); }

// ---------------------------------------------------------------- adding plays

int CPlixEvent::AddObject(IZorLibEditableObject* obj, IZorLibEditableObject* after) {
    auto* play = dynamic_cast<CKorvexSegment*>(obj);
    if (play && IsStartingLineup()) return AddStarterPlay(play, after);
    if (play && GetEventType() == eEventSubs) return AddSubstitutionPlay(play, after);
    return CKorvexEvent::AddObject(obj, after);
}

int CPlixEvent::AddStarterPlay(CKorvexSegment* play, IZorLibEditableObject* after) {
    if (NumberOfSegments() >= kStarterPositions) return 0;
    TTmID team(play->GetTMID());
    if (Team().IsValid() && Team() != team) return 0;

    // The lineup is read with the play's team as the event's; a refused play
    // leaves the event as it was.
    const TPbpTeamID formerTeam = GetTeamid();
    SetTeamid(team.GetValue());
    CPlixPlrIDArray lineup;
    GetStartingLineup(team, lineup);
    const bool positionTyped = static_cast<long>(play->GetPlayer(CPlixSegment::kSlotPosition)) >= 0;
    const int slot = PlaceStarter(*play, lineup);
    if (slot < 0) {
        SetTeamid(formerTeam);
        return 0;
    }
    if (!positionTyped) play->SetPlayer(CPlixSegment::kSlotPosition, static_cast<TPbpPlayerID>(slot));
    int added = CKorvexEvent::AddObject(play, after);
    if (!added) SetTeamid(formerTeam);
    return added;
}

int CPlixEvent::PlaceStarter(const CKorvexSegment& starter, CPlixPlrIDArray& lineup) {
    const TPlrID player(starter.GetPlayer(CPlixSegment::kSlotIn));
    // The entry field stores the typed position minus one; none is negative.
    const long position = static_cast<long>(starter.GetPlayer(CPlixSegment::kSlotPosition));
    if (position < 0) return lineup.AddPlayer(player);
    return position < kStarterPositions && lineup.SetAtPosition(static_cast<int>(position), player)
               ? static_cast<int>(position)
               : -1;
}

int CPlixEvent::AddSubstitutionPlay(CKorvexSegment* play, IZorLibEditableObject* after) {
    CPlixPlrIDArray lineup;
    GetLineup(TTmID(play->GetTMID()), lineup);
    if (!SubstitutionFits(*play, lineup)) return 0;
    return CKorvexEvent::AddObject(play, after);
}

bool CPlixEvent::SubstitutionFits(const CKorvexSegment& sub, const CPlixPlrIDArray& lineup) {
    TPlrID in(sub.GetPlayer(CPlixSegment::kSlotIn)), out(sub.GetPlayer(CPlixSegment::kSlotOut));
    if (lineup.Member(in)) {
        ShowLineupMessage(in, CPlixPlrIDArray::kAlreadyInGame);
        return false;
    }
    if (!lineup.Member(out)) {
        ShowLineupMessage(out, kNotInGame);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- predicates

bool CPlixEvent::IsRallyEvent() const {
    int kind = GetEventType();
    return kind == eEventDummy || kind == eEventRally || kind > eEventVisitorStarters;
}

bool CPlixEvent::IsOpenForPlays() const {
    if (NeedsSegments()) return true;
    if (!IsRallyEvent()) return true;
    const CKorvexSegment* last = GetTailSegment();
    return last && last->ContinuesRally();
}

bool CPlixEvent::CanAddPlayAfter() const {
    auto* next = dynamic_cast<const CKorvexEvent*>(GetNext());
    if (next && next->IsStartingLineup()) return false;
    int kind = GetEventType();
    return kind != eEventEndOfPeriod && kind != eEventEndOfComp;
}

bool CPlixEvent::CanInsertBefore() const {
    int kind = GetEventType();
    return kind != eEventEndOfComp && kind != eEventHomeStarters && kind != eEventVisitorStarters;
}

int CPlixEvent::GetEventNumber() const { return GetIndex() + 1; }

std::string CPlixEvent::GetPlayText() const {
    SEventTextParts p;
    p.kind = GetEventType();
    p.eventNumber = GetEventNumber();
    p.gameNumber = GetPeriodNum();
    p.homePoints = m_gip.m_nHomePoints;
    p.visitorPoints = m_gip.m_nVisitorPoints;
    p.teamAbbr = Team().GetAbbr();
    p.homeAbbr = GActiveTeam::GetHomeTMID().GetAbbr();
    p.visitorAbbr = GActiveTeam::GetVisitorTMID().GetAbbr();
    return ComposeEventText(p);
}

// ---------------------------------------------------------------- crediting

int CPlixEvent::SetStats(int n) {
    // A batch gathering credits every event of the game in turn (a rebuild)
    // or keeps no deferred step (a game's marks): its score is handed over
    // by the game's last event, which every earlier one would only name
    // again.
    if (CKorvexStatBatch::Active()) return MarkLineupInGame(n) ? (GetNext() ? 1 : WriteScoreOfGame()) : 0;
    return SetStatsInOwnAction(n);
}

int CPlixEvent::SetStatsInOwnAction(int n) {
    return KorvexWrite([&] { return MarkLineupInGame(n) ? WriteScoreOfGame() : 0; });
}

int CPlixEvent::MarkLineupInGame(int n) const {
    if (n <= 0) return 1;
    // After substitutions or a side out. A rally holds no substitutions; a
    // rebuild asks every rally, so its stamp is read once for the side out
    // and the lineup both.
    uint64_t stamp = 0;
    if (GetEventType() == eEventRally) {
        stamp = GetStampAt();
        if (!IsSideOutAt(stamp)) return 1;
    } else {
        if (!HasSubs()) return 1;
        stamp = GetStampAt();
    }
    // The lineup kept at the event, not a copy of it; the event's own game:
    // a rebuild credits every game while another one is open. A rebuild asks
    // the game's number once per game, as the plays of the game ask it (the
    // open game for an event outside one).
    const SLineupAt* kept = KeptLineup(Team(), stamp);
    const SLineupAt& at = kept ? *kept : LineupAt(Team());
    if (!at.complete) return 1;
    const auto game = [this] {
        const int number = GetPeriodNum();
        return number > 0 ? number : GKorvexActiveCompClient::GetOpenPeriod();
    };
    return at.lineup.MarkInGame(CKorvexStatBatch::GameOfActive(GetParent(), game));
}

int CPlixEvent::WriteScoreOfGame() const {
    CPlixEvent* last = LastEventOfGame();
    return last ? last->WriteGameScore() : 0;
}

int CPlixEvent::DeleteStats() { return WriteScoreOfGame(); }

int CPlixEvent::VoidPlaysBeforeReplay() {
    for (CKorvexSegment* p = GetHeadSegment(); p && p->GetPlayType() != CPlixSegment::kReplay; p = p->GetNextSegment())
        if (p->GetStatsSet() && !p->DeleteStats()) return 0;
    return 1;
}

int CPlixEvent::RecreditPlaysBeforeReplay() {
    for (CKorvexSegment* p = GetHeadSegment(); p && p->GetPlayType() != CPlixSegment::kReplay; p = p->GetNextSegment())
        if (!p->GetStatsSet() && !p->SetStats(1)) return 0;
    return 1;
}

int CPlixEvent::CreditPlaysAsRebuilt() {
    bool replayAhead = false;
    for (CKorvexSegment* p = GetHeadSegment(); p; p = p->GetNextSegment())
        if (p->GetPlayType() == CPlixSegment::kReplay) replayAhead = true;
    // A replay credited here takes back the credited plays before the
    // rally's first replay itself, as the walk voids them: they end the same.
    for (CKorvexSegment* p = GetHeadSegment(); p; p = p->GetNextSegment()) {
        if (p->GetPlayType() == CPlixSegment::kReplay) replayAhead = false;
        const int ok = replayAhead ? (!p->GetStatsSet() || p->DeleteStats()) : (p->GetStatsSet() || p->SetStats(1));
        if (!ok) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- copies

void CPlixEvent::Assign(const IZorLibEditableObject& other) {
    CKorvexEvent::Assign(other);
    if (auto* o = dynamic_cast<const CPlixEvent*>(&other)) o->GetGIPRec(m_gip);
}

bool CPlixEvent::IsEqual(const IZorLibEditableObject& other) const {
    if (!CKorvexEvent::IsEqual(other)) return false;
    auto* o = dynamic_cast<const CPlixEvent*>(&other);
    if (!o) return false;
    GIPRec theirs;
    o->GetGIPRec(theirs);
    return m_gip == theirs;
}
