#pragma once
// An object of the match (the match, a period, an event, a play) that
// credits statistics. The credited flag says whether the object's
// statistics are in the season database now:
//   SetStats(+1) credits the object, SetStats(-1) (or DeleteStats) takes
//   the credit back; the sport's classes write the statistics and then call
//   this base, which records the flag. The core calls SetStats(-1) only on
//   credited objects when it removes them (before unlinking), and the
//   rebuild clears every flag and credits each object once, in document
//   order. Add operations never credit; the caller credits what it entered.
// The flag is archived with the object, so that a match opened again still
// knows which plays must give their statistics back when deleted.
// Inside an action on the open season, every change of the flag (and of
// the data of an object in a match, see RememberUndo) is undone with the
// action when it rolls back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/pbp/KorvexNodeID.h"
#include "Korvex/core/pbp/KorvexPbpIds.h"
#include "Korvex/core/pbp/ZorLibEditableObject.h"

class CKorvexCompetition;
class CKorvexPeriod;
class CKorvexWebCast;
struct SKorvexMatchSides;

class IKorvexEditableObject : public IZorLibEditableObject {
    DECLARE_RUNTIME_CLASS(IKorvexEditableObject)
public:
    int GetStatsSet() const { return m_statsSet; }
    // Sets the flag without writing anything: for the rebuild.
    void SetStatsFlag(int credited);

    // While one lives (inside an action on the open season), the credited
    // flags of the objects under root are put back, when the action rolls
    // back, by the one undo it registered for them all, not by one undo per
    // change: a rebuild changes every flag of the match twice. When it goes,
    // only the objects whose flag ended up changed are to be written afresh
    // to the match file. Each object under root (root among them) is kept
    // by Keep before its flag first changes; the walk that changes them
    // keeps each as it comes, so that the objects are visited once.
    class CFlagsKept {
    public:
        explicit CFlagsKept(const IKorvexEditableObject& root);
        void Keep(IKorvexEditableObject& object) {
            if (m_flags) m_flags->push_back({&object, object.m_statsSet, object.m_statsSet});
        }
        // Keep and then SetStatsFlag(0), in one step.
        void KeepCleared(IKorvexEditableObject& object) {
            if (!m_flags) return object.SetStatsFlag(0);
            m_flags->push_back({&object, object.m_statsSet, 0});
            object.m_statsSet = 0;
        }
        ~CFlagsKept();
        CFlagsKept(const CFlagsKept&) = delete;
        CFlagsKept& operator=(const CFlagsKept&) = delete;

    private:
        friend class IKorvexEditableObject;
        // An object kept, its flag when kept and its flag now.
        struct SKept {
            IKorvexEditableObject* object;
            int was;
            int now;
        };
        // A kept object's flag changed: its entry, looked for among the
        // last ones kept (a rebuild changes the flag of the object it just
        // kept, or of one of the few plays before it in their rally), takes
        // the flag. false when the object is not among them: its flag is
        // then read from the object when the flags go, every object's.
        bool Track(const IKorvexEditableObject& object, int flag);
        // Track of the object kept last, the one a rebuild's walk is
        // crediting (nearly every change of a rebuild): false otherwise.
        bool TrackLast(const IKorvexEditableObject& object, int flag) {
            if (!m_flags || m_flags->empty() || m_flags->back().object != &object) return false;
            m_flags->back().now = flag;
            return true;
        }

        const IKorvexEditableObject* m_previous;
        CFlagsKept* m_previousKept;
        std::shared_ptr<std::vector<SKept>> m_flags;
        bool m_readAll = false;
    };

    // Records the credited state: credited after a positive amount, not
    // credited after a negative one. Returns 1.
    [[nodiscard]] virtual int SetStats(int amount) {
        if (amount != 0) SetStatsFlag(amount > 0);
        return 1;
    }
    // Takes the credit back: SetStats(-1).
    [[nodiscard]] virtual int DeleteStats();

    // The number of the period (game) the object belongs to, from 1; 0 for
    // the match and for an object outside any period.
    virtual int GetPeriodNum() const;
    // The match at the root of the object's tree, or nullptr.
    CKorvexCompetition* GetCompetition() const;
    // The period above the object (itself for a period), or nullptr.
    CKorvexPeriod* GetOwnerPeriod() const;
    // The match id the object's statistics belong to: the COMPID of the match
    // at its root; 0 outside a match.
    TPbpCompID GetCompID() const;

    // The object's id in the webcast's play-by-play (KorvexNodeID.h).
    uint32_t GetWebCastID() const { return m_webCastId.Get(); }
    // Hands the object's play-by-play nodes to the webcast client; the core's
    // objects have none. Nothing happens without a client.
    virtual void GetWebCastStringXml(CKorvexWebCast* client) const { (void)client; }
    // Removes the nodes this object gave the webcast's play-by-play.
    virtual void DeleteWebCastCstvPbpNodes(CKorvexWebCast* client) const;

    void Serialize(CArchive& ar) override;
    void Assign(const IZorLibEditableObject& other) override;
    bool IsEqual(const IZorLibEditableObject& other) const override;

    // What is wrong with the object itself (not its children) as read from
    // a match file, as the rest of a sentence ("the play type is 29, ...");
    // "" when nothing is. The sport's classes say what their values may be
    // (KorvexMatchFileCheck.h); the core's own objects hold nothing more to
    // check than their reading already did.
    virtual std::string FaultAsRead(const SKorvexMatchSides& sides) const {
        (void)sides;
        return std::string();
    }

protected:
    IKorvexEditableObject() = default;
    IKorvexEditableObject(const IKorvexEditableObject&) = default;
    IKorvexEditableObject& operator=(const IKorvexEditableObject&) = default;

    // Reads a version marker of a core class and refuses one this program
    // does not know.
    static void CheckVersion(CArchive& ar, const char* cls, int32_t highest);
    // Puts back a change of the object's data when the action on the open
    // season that made it rolls back. Only for an object of a match (linked
    // in its tree, or the match itself): a free object belongs to whoever
    // made it, and may be gone by then.
    void RememberUndo(std::function<void()> undo) const;

private:
    // SetStatsFlag of a flag that changes, when the object is not the one
    // the CFlagsKept at work kept last.
    void ChangeStatsFlag(int flag);
    // The CFlagsKept at work, or null.
    static CFlagsKept* s_keptBy;

    int m_statsSet = 0;
    UKorvexNodeID m_webCastId;
};

inline void IKorvexEditableObject::SetStatsFlag(int credited) {
    const int flag = credited ? 1 : 0;
    if (flag == m_statsSet) return;
    if (s_keptBy && s_keptBy->TrackLast(*this, flag)) {
        m_statsSet = flag;
        return;
    }
    ChangeStatsFlag(flag);
}
