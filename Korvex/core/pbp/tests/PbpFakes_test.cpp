// The stand-ins of PbpFakes.h. (Named like the tests so the test target
// picks it up.)
#include "Korvex/core/testkit/PbpFakes.h"

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Platform/Archive.h"
#include "Platform/UIService.h"

// Null unless a test sets one; while it is null the overrides below fall back to their base
// classes and Record keeps nothing.
SFakeStats* g_fakeStats = nullptr;

// Every call counts toward writes, including a failing one; when the incremented count equals
// failAtWrite the call returns 0 and leaves cells untouched.
int SFakeStats::Write(TPbpCompID comp, int period, TPbpPlayerID player, const std::string& column, int value,
                      bool add) {
    if (++writes == failAtWrite) return 0;
    // The cell for (comp, period, player, column) is created as 0 when absent.
    int& cell = cells[{comp, period, player, column}];
    if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase())
        db->OnRollback([this, key = std::make_tuple(comp, period, player, column), was = cell] { cells[key] = was; });
    cell = add ? cell + value : value;
    return 1;
}

IMPLEMENT_RUNTIME_CLASS(CFakeGIP, IKorvexGIPRec, 270, true)
IMPLEMENT_RUNTIME_CLASS(CFakePlay, CKorvexSegment, 232, true)
IMPLEMENT_RUNTIME_CLASS(CFakeEvent, CKorvexEvent, 240, true)
IMPLEMENT_RUNTIME_CLASS(CFakeGame, CKorvexPeriod, 250, true)

namespace {
void Record(const IKorvexEditableObject* obj, int amount) {
    // The third field records whether the object had a parent at the time of the call.
    if (g_fakeStats) g_fakeStats->calls.push_back({obj, amount, obj->GetParent() != nullptr});
}
}  // namespace

int CFakePlay::SetStats(int amount) {
    // A positive amount on a play whose stats are already set, or a negative one on a play whose
    // stats are not set, returns 0 and records nothing.
    if ((amount > 0 && GetStatsSet()) || (amount < 0 && !GetStatsSet())) return 0;
    Record(this, amount);
    int ok = 1;
    // Player 1 gets amount added to K and PLAYED set to 1; a kBadColumn play writes to a column
    // AddToStat refuses, and && then skips PLAYED.
    if (IsValidPbpID(GetPlayer(1)))
        ok = AddToStat(GetPlayer(1), GetPlayType() == kBadColumn ? "NO_SUCH_COLUMN" : "K", amount) &&
             SetStat(GetPlayer(1), "PLAYED", 1);
    // The base SetStats runs only when the player writes succeeded.
    return ok && CKorvexSegment::SetStats(amount);
}

int CFakePlay::AddToStat(TPbpPlayerID player, const std::string& column, int amount) {
    if (!g_fakeStats) return CKorvexSegment::AddToStat(player, column, amount);
    // Refused before Write, so this failure does not advance writes.
    if (column == "NO_SUCH_COLUMN") return 0;
    return g_fakeStats->Write(GetCompID(), GetPeriodNum(), player, column, amount, true);
}

int CFakePlay::SetStat(TPbpPlayerID player, const std::string& column, int value) {
    if (!g_fakeStats) return CKorvexSegment::SetStat(player, column, value);
    return g_fakeStats->Write(GetCompID(), GetPeriodNum(), player, column, value, false);
}

void CFakePlay::Serialize(CArchive& ar) {
    if (ar.IsStoring() && GetPlayType() == kUnsavable) CArchive::ThrowFormat("this play cannot be stored");
    // Storing always writes schema 232; on loading, an object of schema 230 or lower ends after
    // the base data with no marker.
    unsigned schema = ar.IsLoading() ? ar.GetObjectSchema() : 232;
    ar.SerializeClass(RUNTIME_CLASS(CKorvexSegment));
    CKorvexSegment::Serialize(ar);
    if (schema <= 230) return;
    if (ar.IsStoring()) {
        ar << 232;
    } else {
        int32_t marker;
        ar >> marker;
        if (marker != 232) CArchive::ThrowFormat("unknown play marker");
    }
}

void CFakeEvent::ComputeGIP(IKorvexGIPRec& out) const {
    // A negative stored count is taken as 0, then each kPoint segment adds one. Example: stored -1
    // and two point segments give 2.
    int points = state.points < 0 ? 0 : state.points;
    for (CKorvexSegment* p = GetHeadSegment(); p; p = p->GetNextSegment())
        if (p->GetPlayType() == kPoint) ++points;
    // out must really be a CFakeGIP; static_cast does not check it.
    static_cast<CFakeGIP&>(out).points = points;
}

void CFakeEvent::PropagateGIP(const IKorvexGIPRec& before) {
    // Emptiness and change are judged before the copy. An event with no earlier state, or one
    // whose state did not change, stops here; otherwise the next event receives this event's
    // recomputed totals, and so on down the chain.
    bool wasEmpty = state.IsEmpty();
    bool changed = !state.IsEqual(before);
    state.CopyFrom(before);
    if (wasEmpty || !changed) return;
    if (auto* next = GetNextEvent()) {
        CFakeGIP after;
        ComputeGIP(after);
        next->PropagateGIP(after);
    }
}

int CFakeEvent::AddObject(IZorLibEditableObject* obj, IZorLibEditableObject* after) {
    auto* play = dynamic_cast<CKorvexSegment*>(obj);
    // A starting lineup takes at most 6 segments, all of one team; the first segment fixes the
    // team when none valid is set yet.
    if (play && IsStartingLineup()) {
        if (NumberOfSegments() >= 6) return 0;
        if (IsValidPbpID(GetTeamid()) && GetTeamid() != play->GetTMID()) return 0;
        SetTeamid(play->GetTMID());
    }
    // A substitution naming player 999 is refused after telling the user.
    if (play && GetEventType() == eEventSubs && play->GetPlayer(1) == 999) {
        GetUIService().MessageBox("Player 999 Is Already In The Game", "", MB_OK);
        return 0;
    }
    return CKorvexEvent::AddObject(obj, after);
}

int CFakeEvent::SetStats(int amount) {
    Record(this, amount);
    return CKorvexEvent::SetStats(amount);
}

void CFakeEvent::Serialize(CArchive& ar) {
    if (ar.IsLoading()) ar.GetObjectSchema();
    ar.SerializeClass(RUNTIME_CLASS(CKorvexEvent));
    CKorvexEvent::Serialize(ar);
}

int CFakeGame::SetStats(int amount) {
    Record(this, amount);
    return CKorvexPeriod::SetStats(amount);
}

void CFakeGame::Serialize(CArchive& ar) {
    if (ar.IsLoading()) ar.GetObjectSchema();
    ar.SerializeClass(RUNTIME_CLASS(CKorvexPeriod));
    CKorvexPeriod::Serialize(ar);
}

int CFakeMediator::ClearCompTables(TPbpCompID compId) {
    if (!g_fakeStats) return CKorvexPlaybyPlayMediator::ClearCompTables(compId);
    // clears counts every call, including one that fails next.
    ++clears;
    if (failClear) return 0;
    // Cells of that comp are zeroed, not removed; other comps' cells keep their values.
    for (auto& [key, value] : g_fakeStats->cells)
        if (std::get<0>(key) == compId) value = 0;
    return 1;
}

CKorvexDatabase* CFakeMediator::GetStatsDatabase() {
    // Null whenever g_fakeStats is set.
    return g_fakeStats ? nullptr : CKorvexPlaybyPlayMediator::GetStatsDatabase();
}

int StoredPoints(const CKorvexEvent* event) {
    CFakeGIP rec;
    event->GetGIPRec(rec);
    return rec.points;
}

::testing::AssertionResult SameTree(const IZorLibEditableObject* a, const IZorLibEditableObject* b) {
    // Walks both trees depth first: the objects themselves, then child counts, then each child
    // pair in sibling order, returning the first mismatch with class names.
    if (!a || !b) return ::testing::AssertionFailure() << "missing object";
    if (!a->IsEqual(*b))
        return ::testing::AssertionFailure()
               << a->GetRuntimeClass()->name << " differs from " << b->GetRuntimeClass()->name;
    if (a->GetChildCount() != b->GetChildCount())
        return ::testing::AssertionFailure() << a->GetRuntimeClass()->name << " holds " << a->GetChildCount()
                                             << " objects, not " << b->GetChildCount();
    // Equal child counts were checked above, so y has a child for every x.
    for (auto *x = a->GetFirstChild(), *y = b->GetFirstChild(); x; x = x->GetNext(), y = y->GetNext()) {
        auto r = SameTree(x, y);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}
