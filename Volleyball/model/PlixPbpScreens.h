#pragma once
// What the volleyball play mediator asks of the play-by-play screens beyond
// the core's screen interfaces, and of the play-by-play checker. The program
// implements them with its panel, view and checker; tests with fakes.
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexPbpScreens.h"
#include "Korvex/core/records/KorvexIds.h"

class CKorvexEvent;
class CKorvexPbpDoc;
class CKorvexSegment;
class IKorvexEditableObject;

// The play-entry panel of the volleyball program. Entry states: 1 serve,
// 2 rally, 3 substitutions or starters, 4 card, 5 time-out, 6 rally-scoring
// switch; any other value closes entry.
class IPlixPlayEntryPanel : public IKorvexPlayEntryPanel {
public:
    // Chooses the state that follows a play just entered.
    virtual void SwitchStateAfterPlay(CKorvexSegment* play) = 0;
    virtual int SwitchState(int state) = 0;
    // Shows the player who serves next in the serve field (state 1 only).
    virtual void SetDefaultServer(const TPlrID& server) = 0;
    // Shows a player in the field being entered.
    virtual void ShowPlayer(const TPlrID& player) = 0;
    // The quick players the keys ",", "." and ";" enter (setter, opposite,
    // libero) for each team; the empty id for none.
    virtual TPlrID GetHomeQuickPlayer1() const = 0;
    virtual TPlrID GetHomeQuickPlayer2() const = 0;
    virtual TPlrID GetHomeQuickPlayer3() const = 0;
    virtual TPlrID GetVisitorQuickPlayer1() const = 0;
    virtual TPlrID GetVisitorQuickPlayer2() const = 0;
    virtual TPlrID GetVisitorQuickPlayer3() const = 0;
    virtual void SetHomeQuickPlayer1(TPlrID player) = 0;
    virtual void SetHomeQuickPlayer2(TPlrID player) = 0;
    virtual void SetHomeQuickPlayer3(TPlrID player) = 0;
    virtual void SetVisitorQuickPlayer1(TPlrID player) = 0;
    virtual void SetVisitorQuickPlayer2(TPlrID player) = 0;
    virtual void SetVisitorQuickPlayer3(TPlrID player) = 0;
    // 1: rally entry starts in the attacker's field; 0: in the assist field.
    virtual void SetStartWithAttacker(int attacker) = 0;
};

// The play-by-play view, for what the mediator changes on it.
class IPlixPbpView {
public:
    virtual ~IPlixPbpView() = default;
    // Relabels the twelve quick-substitution buttons.
    virtual void UpdateQuickSubButtons() = 0;
};

// One finding of the play-by-play check: the object it concerns and its text.
struct SPlixPbpFinding {
    IKorvexEditableObject* object = nullptr;
    std::string text;
};

// The play-by-play checker, built for one check or one search.
class IPlixPbpChecker {
public:
    virtual ~IPlixPbpChecker() = default;
    // Appends the findings of the whole document, in document order.
    virtual void CheckDocument(std::vector<SPlixPbpFinding>& findings) = 0;
    // Appends the findings of one event of the document with its plays, as
    // CheckDocument finds them there: asked of every event in document
    // order, it finds what CheckDocument finds. false (nothing appended)
    // for a checker that checks only whole documents.
    virtual bool CheckEvent(CKorvexEvent& event, std::vector<SPlixPbpFinding>& findings) {
        (void)event;
        (void)findings;
        return false;
    }
    // The later substitution that takes a starter's player out; nullptr for none.
    virtual CKorvexSegment* FindMatchingSubOut(CKorvexSegment* starter) = 0;
    // The later substitution that brings a substitution's outgoing player
    // back; nullptr for none.
    virtual CKorvexSegment* FindMatchingSubIn(CKorvexSegment* substitution) = 0;
};

// Makes the checker for a document; nullptr when there is none.
using PlixPbpCheckerFactory = std::function<std::unique_ptr<IPlixPbpChecker>(CKorvexPbpDoc& doc)>;
