#pragma once
// One play of the volleyball play-by-play: a serve, an attack and its
// outcome, a point or side out, a substitution or starter, a card, a
// time-out, the switch of the scoring mode, the end of a game or of the
// match. The leaf of the match tree (match > game > event > play): the
// engine asks each play whether the rally goes on after it, whether the
// entry side changes, which statistics it credits and what its narrative is.
//
// The play types, sub-play types and player slots, and the facts each play
// type stands for, are in PlixPlayFacts.h.

#include <cstdint>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexSegment.h"
#include "Korvex/core/records/KorvexIds.h"
#include "Volleyball/model/PlixPbpCell.h"
#include "Volleyball/model/PlixPlayFacts.h"

class CKorvexStatBatch;
class CKorvexStatColumn;
class CKorvexWebCast;
class CKorvexXmlNode;
struct SPlixCreditRow;

class CPlixSegment : public CKorvexSegment {
    DECLARE_RUNTIME_CLASS(CPlixSegment)
public:
    // Play types, sub-play types and player slots (PlixPlayFacts.h).
    using enum PlixPlay::EType;
    using enum PlixPlay::ESubType;
    using enum PlixPlay::ESlot;

    // The schema the play's own part is written with; 231 had no play time.
    static constexpr int kSchema = 232;

    // For loading: no player slots, play type 0, sub-play type 0.
    CPlixSegment() : CPlixSegment(static_cast<const TPbpPlayerArray*>(nullptr), 0, 0) {}
    // A play of a team, with five empty player slots.
    CPlixSegment(TTmID team, int playType, int subPlayType);
    // A play with the given slots (none when players is null).
    CPlixSegment(const TPbpPlayerArray* players, int playType, int subPlayType);
    CPlixSegment(const CPlixSegment& other) = default;
    ~CPlixSegment() override = default;

    IZorLibEditableObject* Clone() const override { return new CPlixSegment(*this); }

    TPlrID GetSlotPlayer(int slot) const { return TPlrID(GetPlayer(slot)); }

    // The facts of the play's type.
    const SPlixPlayFacts& GetFacts() const { return PlixPlayFactsOf(GetPlayType()); }

    int GetPlayerSlotCount() const override { return kSlotCount; }
    // 1 for a serve, attack, free ball or dummy play: the rally goes on.
    int ContinuesRally() const override;
    int IsSubOrStarter() const override;
    // 1 for a replay, the end of a game or the end of the match: the plays
    // whose crediting is not by their sub-play type.
    int IsReplayOrEnd() const;
    // 1 for a play that opens a rally: a serve, ace or service error, or a
    // point or side out that is the first play of its event.
    int StartsRally() const;
    int IsEndOfGame() const { return GetPlayType() == kEndOfGame ? 1 : 0; }
    int IsEndOfMatch() const { return GetPlayType() == kEndOfMatch ? 1 : 0; }
    // 1 when nobody is named yet and the play is not an end of game or match:
    // the entry code then names the active team's team player.
    int NeedsEntryPlayer() const;
    // 1 when entering this play hands the entry side to the other team.
    int TogglesActiveTeam() const override;
    // The kind of event the play belongs in.
    int GetEventKind() const;

    void Serialize(CArchive& ar) override;
    // A play read from a match file: a play type and a sub-play type that
    // go together, a time of day, a rotation position a lineup has, and
    // (sides known) a team of the match and players of its rosters.
    std::string FaultAsRead(const SKorvexMatchSides& sides) const override;

    // Credits the play (+1) or takes the credit back (-1): adds the amount
    // to the SEASON cells its sub-play type selects, for the players in its
    // slots, in one transaction. A replay voids (or gives back) the plays
    // of its rally before it; the end of the match finishes (or reopens)
    // the match; the ends of a game and of the match give their tweet text.
    // 1 when everything was written; 0 when refused (already credited, not
    // credited) or when a write failed, in which case nothing was written
    // and the credited flag is as it was.
    [[nodiscard]] int SetStats(int amount) override;
    [[nodiscard]] int DeleteStats() override { return SetStats(-1); }

    // The play's one-line narrative.
    std::string GetPlayText() const override;
    // Appends the play's cell to a row of the play-by-play report: the
    // narrative, escaped, indented for the visiting team.
    void AddPbpTextCell(TPlixPbpCellRow& row) const;

    // Webcast. A point-deciding play (ace, service error, kill, attack,
    // ball-handling or set error) or a substitution publishes a "play" node
    // under "plays"; the first play after a starting lineup also publishes
    // the lineup. Nothing happens without a client or when it makes no node.
    void GetWebCastStringXml(CKorvexWebCast* client) const override;
    // The lineup node of the starting-lineup event before this play's event.
    void AddStartersWebCastNode(uint32_t gameId, uint32_t nextPlayId, CKorvexWebCast* client) const;
    // Sets the node's attributes up to the detail level: "number" always,
    // "serveteam" above 0, "point", "vscore" and "hscore" above 1, "text"
    // when not empty. 0 (nothing set) for no node or an invalid lead player.
    int SetPlayNodeAttributes(TPlrID lead, TTmID pointTeam, const std::string& number, const std::string& text,
                              int detail, CKorvexXmlNode* node) const;
    // The running number of an event in the match; every play of an event
    // shares it.
    int GetWebCastPlayNumber(const CKorvexEvent* event) const;

private:
    // Credits the cells of the play's row, into batch when there is one;
    // voided: touches them (a credited player is marked as having played)
    // without moving any count. In place in SetStats, where a rebuild calls
    // it for nearly every play.
    [[gnu::always_inline]] inline int CreditSubPlayType(const SPlixCreditRow& row, int amount, bool voided,
                                                        CKorvexStatBatch* batch);
    // SetStats of a play that is not credited into a batch by its row: in a
    // transaction of its own, with what else it changes.
    [[gnu::noinline]] int SetStatsAndWrite(int amount, EPlixPlayCredit credit, const SPlixCreditRow* row);
    // A play before the first replay of its rally. Within a batch (Rebuild
    // Stats, a game's marks worked out again) every object is credited in
    // order, each after those before it, so the walk credits that replay
    // later, which voids this play.
    bool VoidedLaterInWalk() const;
    // A replay: voids (amount above 0) or credits again the plays of its
    // rally before the first replay; the plays changed are added to changed.
    int VoidOrRecreditRally(int amount, std::vector<CKorvexSegment*>& changed);
    std::string GetEndOfGameText() const;
    std::string GetEndOfMatchText() const;
};
