#pragma once
// The volleyball play-by-play checker: finds a rally without its serve,
// events that should hold plays and hold none, plays after the end of a
// rally, a rally that stops in the middle, the same player twice in one
// attack or one block, and (when the scorer asks for it) players who are not
// on court and substitutions that cannot be made where they stand. It also
// finds the substitution that belongs to a starter or substitution play.
// Built on the stack for one check or search.
// User-interface thread.

#include <vector>

#include "Korvex/core/pbp/KorvexDocumentParser.h"

class CKorvexEvent;
class CKorvexSegment;
struct SPlixPbpFinding;

class CPlixDocumentParser : public IKorvexDocumentParser {
public:
    // Error codes.
    enum : int {
        kNoData = 2,
        kMissingServe = 3,
        kNotInGame = 5,
        kNeedsMoreInfo = 6,
        kAfterEndOfPoint = 7,
        kSameAssistAndAttack = 8,
        kBlockerTwice = 9,
    };
    static const char* const kNoDataText;
    static const char* const kMissingServeText;
    static const char* const kNotInGameText;
    static const char* const kNeedsMoreInfoText;
    static const char* const kAfterEndOfPointText;
    static const char* const kSameAssistAndAttackText;
    static const char* const kBlockerTwiceText;

    // The setting that asks for the on-court check.
    static constexpr const char* kPreferencesSection = "Preferences";
    static constexpr const char* kIncludeSubsKey = "Include Subs in Check for Errors";

    explicit CPlixDocumentParser(CKorvexPbpDoc* doc);

    // Checks every game's events in order; the stored document when doc is
    // null, false without any.
    bool ParseDocument(UKorvexObjectErrorArray& errors, CKorvexPbpDoc* doc) override;
    // Checks an event with its plays, or one play; false for anything else.
    bool CheckObject(UKorvexObjectErrorArray& errors, IKorvexEditableObject* obj) override;
    // Checks an event with its plays as ParseDocument checks it, one event
    // of a match after another, and appends what it finds to findings: the
    // setting is read for the first event and holds for the later ones this
    // parser checks so.
    void CheckEventOfMatch(std::vector<SPlixPbpFinding>& findings, CKorvexEvent& event);

    // The substitution that takes a starter's player out again, searching on
    // from the starter; nullptr when none.
    CKorvexSegment* FindMatchingSubOut(const CKorvexSegment* play);
    // The substitution that brings a substitution's outgoing player back,
    // searching on from the object selected in the play-by-play editor (from
    // the play itself when nothing is selected); nullptr when none.
    CKorvexSegment* FindMatchingSubIn(const CKorvexSegment* play);

private:
    // Whether CheckEventOfMatch makes the on-court check: the setting as
    // read for the first event it checked (-1 before).
    int m_includeSubs = -1;
};

// True for a play that opens a rally: a serve, service ace or service error,
// or a point or side out that is the first play of its event.
bool IsRallyStartPlay(const CKorvexSegment* play);
