#pragma once
// Stand-ins for the sport's classes on the core's play-by-play tree: a play
// that credits one statistic, an event with a running score, a period, and
// recording screens. Their statistics go to an in-memory store when one is
// installed, else to the open season.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexGIPRec.h"
#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"

enum { kHome = 1, kVisitor = 2 };
// Play types of the stand-in play.
enum { kServe = 1, kAttack = 2, kKill = 5, kPoint = 8, kUnsavable = 98, kBadColumn = 99 };

// In-memory SEASON cells and a record of every crediting call. A write
// inside an action on the open season is undone with it, as the season's
// would be.
struct SFakeStats {
    struct SCall {
        const IKorvexEditableObject* obj;
        int amount;
        bool linked;  // whether the object was still in the match
    };
    std::map<std::tuple<TPbpCompID, int, TPbpPlayerID, std::string>, int> cells;
    std::vector<SCall> calls;
    int writes = 0;
    int failAtWrite = 0;  // the n-th write fails (from 1); 0: none does

    int Cell(TPbpCompID comp, int period, TPbpPlayerID player, const std::string& column) const {
        auto it = cells.find({comp, period, player, column});
        return it == cells.end() ? 0 : it->second;
    }
    int Write(TPbpCompID comp, int period, TPbpPlayerID player, const std::string& column, int value, bool add);
};

// The store in use; null sends statistics to the open season.
extern SFakeStats* g_fakeStats;

class CFakeGIP : public IKorvexGIPRec {
    DECLARE_RUNTIME_CLASS(CFakeGIP)
public:
    int points = -1;  // -1: no state given yet
    void CopyFrom(const IKorvexGIPRec& other) override { points = static_cast<const CFakeGIP&>(other).points; }
    bool IsEqual(const IKorvexGIPRec& other) const override {
        return points == static_cast<const CFakeGIP&>(other).points;
    }
    bool IsEmpty() const override { return points < 0; }
};

// A play that credits "K" to its slot-1 player (an unknown column for play
// type kBadColumn), archived in the sport's manner: its schema, the base's
// class record, the base part, its own version marker.
class CFakePlay : public CKorvexSegment {
    DECLARE_RUNTIME_CLASS(CFakePlay)
public:
    CFakePlay() = default;
    CFakePlay(TPbpTeamID team, int type, TPbpPlayerID player = 0) : CKorvexSegment(team, type, 0) {
        FillPlayerArray();
        SetPlayer(1, player);
    }
    [[nodiscard]] int SetStats(int amount) override;
    [[nodiscard]] int AddToStat(TPbpPlayerID player, const std::string& column, int amount) override;
    [[nodiscard]] int SetStat(TPbpPlayerID player, const std::string& column, int value) override;
    int ContinuesRally() const override { return GetPlayType() == kServe || GetPlayType() == kAttack; }
    int TogglesActiveTeam() const override { return GetPlayType() == kServe || GetPlayType() == kAttack; }
    void Serialize(CArchive& ar) override;
};

// An event whose running score counts its point plays; a starting lineup
// takes at most six plays of one team, and a substitution of player 999
// ("already on court") is refused with a message.
class CFakeEvent : public CKorvexEvent {
    DECLARE_RUNTIME_CLASS(CFakeEvent)
public:
    CFakeEvent() = default;
    CFakeEvent(int kind, TPbpTeamID team) : CKorvexEvent(kind, team) {}

    CFakeGIP state;
    IKorvexGIPRec* CreateGIPRec() const override {
        auto* rec = new CFakeGIP;
        rec->points = 0;
        return rec;
    }
    void ComputeGIP(IKorvexGIPRec& out) const override;
    void GetGIPRec(IKorvexGIPRec& out) const override { out.CopyFrom(state); }
    void PropagateGIP(const IKorvexGIPRec& before) override;
    [[nodiscard]] int AddObject(IZorLibEditableObject* obj, IZorLibEditableObject* after) override;
    [[nodiscard]] int SetStats(int amount) override;
    void Serialize(CArchive& ar) override;
};

class CFakeGame : public CKorvexPeriod {
    DECLARE_RUNTIME_CLASS(CFakeGame)
public:
    [[nodiscard]] int SetStats(int amount) override;
    void Serialize(CArchive& ar) override;
};

// A mediator whose statistics go to the in-memory store when one is in use.
class CFakeMediator : public CKorvexPlaybyPlayMediator {
public:
    int clears = 0;
    bool failClear = false;
    [[nodiscard]] int ClearCompTables(TPbpCompID compId) override;
    // What CFakePlay credits.
    std::vector<std::string> GetCreditedColumns() const override { return {"K", "PLAYED"}; }
    CKorvexDatabase* GetStatsDatabase() override;
    CKorvexEvent* CreateEvent(int kind, TPbpTeamID team) override { return new CFakeEvent(kind, team); }
};

// The play-by-play list, recording what it was told.
class CFakeTreeScreen : public IKorvexPbpTreeScreen {
public:
    std::vector<const IKorvexEditableObject*> added, removed, updated;
    const IKorvexEditableObject* selected = nullptr;
    int reloads = 0;
    void ObjectAdded(IKorvexEditableObject* obj) override { added.push_back(obj); }
    void ObjectRemoved(IKorvexEditableObject* obj, IKorvexEditableObject*) override { removed.push_back(obj); }
    void ObjectUpdated(IKorvexEditableObject* obj) override { updated.push_back(obj); }
    void SelectObject(IKorvexEditableObject* obj) override { selected = obj; }
    void SetFlag(IKorvexEditableObject*, int) override {}
    void Reload() override { ++reloads; }
};

class CFakePanel : public IKorvexPlayEntryPanel {
public:
    int editMode = 0;
    std::vector<const IKorvexEditableObject*> shown;
    int GetEditMode() const override { return editMode; }
    void SetEditMode(int mode, int) override { editMode = mode; }
    CKorvexSegment* GetDisplayedPlay() const override { return nullptr; }
    int ShowObject(IKorvexEditableObject* obj) override {
        shown.push_back(obj);
        return 1;
    }
    void EnablePlayEntry(int) override {}
    void RefreshPlayers() override {}
};

class CFakeLineScore : public IKorvexLineScore {
public:
    int redraws = 0;
    TPbpTeamID serving = 0;
    void SetActiveTeam(TPbpTeamID team) override { serving = team; }
    void UpdateStatsList() override { ++redraws; }
};

class CFakeInGameList : public IKorvexInGameList {
public:
    TPbpPlayerArray shown;
    void ShowPlayers(const TPbpPlayerArray& players) override { shown = players; }
    void ClearPlayers() override { shown.clear(); }
    int GetSelectedRow() const override { return -1; }
    TPbpPlayerID GetPlayer(int row) const override {
        return row >= 0 && row < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(row)] : 0;
    }
};

// The number of points of an event's stored running state (-1: none).
int StoredPoints(const CKorvexEvent* event);

// Same classes and data, object by object, down the whole tree.
::testing::AssertionResult SameTree(const IZorLibEditableObject* a, const IZorLibEditableObject* b);
