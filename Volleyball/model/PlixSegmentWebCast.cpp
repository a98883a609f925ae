// The play's nodes in the webcast's play-by-play: the point-deciding plays
// and substitutions with their short text and the score, and the starting
// lineup before the first play after it.

#include "Korvex/core/pbp/KorvexDocIterator.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexWebCastClient.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Platform/Format.h"
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

constexpr const char* kPlayNode = "play";

// "#12 Anna Smith".
std::string FullName(TPlrID player) {
    return "#" + player.GetTrimmedJerseyNumber() + " " + player.GetFirstName() + " " + player.GetLastName();
}

// Any team that is not the visitor, an invalid one included, maps to the visitor; only the visitor
// maps to home.
TTmID OtherTeam(TTmID team) {
    return team == GActiveTeam::GetVisitorTMID() ? GActiveTeam::GetHomeTMID() : GActiveTeam::GetVisitorTMID();
}

}  // namespace

// Numbers events across the whole match: each earlier game adds its tail event's index, then this
// event adds its own index plus one. Earlier tail indexes 30 and 40, with this event at index 4,
// give 30 + 40 + 4 + 1 = 75. A null event gives 0, and an event with no game gives just its index
// plus one.
int CPlixSegment::GetWebCastPlayNumber(const CKorvexEvent* event) const {
    if (!event) return 0;
    int number = 0;
    if (const CKorvexPeriod* game = event->GetPeriod()) {
        for (const CKorvexPeriod* g = game->GetPrevPeriod(); g; g = g->GetPrevPeriod())
            if (const CKorvexEvent* last = g->GetTailEvent()) number += last->GetIndex();
    }
    return number + event->GetIndex() + 1;
}

// The detail level chooses how much is written. At 0 it sets the number and text. At 1 it adds the
// lead player's team as the serving team. At 2 it also adds the point team and the visitor and
// home scores this play's event computes. Without a node or a valid lead nothing is set and 0
// comes back.
int CPlixSegment::SetPlayNodeAttributes(TPlrID lead, TTmID pointTeam, const std::string& number,
                                        const std::string& text, int detail, CKorvexXmlNode* node) const {
    if (!node || !lead.IsValid()) return 0;
    node->SetAttribute("number", number);
    if (detail > 0) node->SetAttribute("serveteam", lead.GetTeam().GetAbbr());
    if (detail > 1) {
        node->SetAttribute("point", pointTeam.GetAbbr());
        GIPRec after;
        if (const CKorvexEvent* event = GetEvent()) event->ComputeGIP(after);
        node->SetAttribute("vscore", Format("%d", after.m_nVisitorPoints));
        node->SetAttribute("hscore", Format("%d", after.m_nHomePoints));
    }
    if (!text.empty()) node->SetAttribute("text", text);
    return 1;
}

// Publishes the lineup held in the event just before this play's event, only when that event opens
// with starters. It is one node listing each segment's incoming player, e.g. "HOM starters: #1 Ann
// Lee;#2 Bo Kim", numbered by the lineup event, at detail 0.
void CPlixSegment::AddStartersWebCastNode(uint32_t gameId, uint32_t nextPlayId, CKorvexWebCast* client) const {
    const CKorvexEvent* event = GetEvent();
    const CKorvexEvent* lineup = event ? event->GetPrevEvent() : nullptr;
    if (!client || !lineup) return;
    const TTmID team(lineup->GetTeamid());
    const CKorvexSegment* first = lineup->GetHeadSegment();
    if (!first) return;
    // Only a starting lineup: its plays are starters, not substitutions.
    if (first->GetPlayType() != kSubOrStarter || first->GetSubPlayType() == kSubSubstitution) return;
    const TPlrID lead(first->GetPlayer(kSlotLead));

    std::string text = team.GetAbbr() + " starters: ";
    for (const CKorvexSegment* p = first; p; p = p->GetNextSegment()) {
        if (p != first) text += ";";
        text += FullName(TPlrID(p->GetPlayer(kSlotIn)));
    }

    std::unique_ptr<CKorvexXmlNode> node;
    client->CreateXmlNodeForWebcast(kPlayNode, std::string(), GetWebCastID(), node);
    if (!node) return;
    SetPlayNodeAttributes(lead, team, Format("%d", GetWebCastPlayNumber(lineup)), text, 0, node.get());
    client->PbpAddXml(CKorvexWebCast::kPbpRoot, gameId, nextPlayId, std::move(node));
}

// Replaces this play's webcast nodes. It deletes the old ones, publishes the lineup before the
// event's first play, then adds one node for aces, errors, kills and substitutions, each placed by
// the game's id and the following play's id.
void CPlixSegment::GetWebCastStringXml(CKorvexWebCast* client) const {
    if (!client) return;
    const CKorvexEvent* event = GetEvent();
    if (!event) return;
    const CKorvexPeriod* game = event->GetPeriod();
    const CKorvexSegment* first = event->GetHeadSegment();
    if (!first) return;

    const CKorvexSegment* next = GetNextSegment();
    // The last play of an event finds the next play through a forward walk of the document; with
    // none found the following id is 0.
    if (!next) {
        UKorvexDocIterator walk(nullptr);
        walk.StartAt(const_cast<CPlixSegment*>(this));
        for (IKorvexEditableObject* o = walk.NextObject(); o && !next; o = walk.NextObject())
            if (o->IsKindOf(RUNTIME_CLASS(CPlixSegment))) next = static_cast<const CKorvexSegment*>(o);
    }
    const uint32_t gameId = game ? game->GetWebCastID() : 0;
    const uint32_t nextId = next ? next->GetWebCastID() : 0;

    // The play's earlier nodes go first, so that publishing it again (after
    // an edit, including one of the last play) leaves one set of them.
    if (game) DeleteWebCastCstvPbpNodes(client);

    {
        // A throwaway node checks that the client can make nodes at all; if not, nothing is
        // published, not even the lineup.
        std::unique_ptr<CKorvexXmlNode> probe;
        client->CreateXmlNodeForWebcast(kPlayNode, std::string(), GetWebCastID(), probe);
        if (!probe) return;
    }

    // The server is the lead of the event's first play, and every scoring line starts with that
    // tag, e.g. "[#4 Ann Lee] ".
    const TPlrID lead(first->GetPlayer(kSlotLead));
    const std::string serverTag =
        "[#" + lead.GetTrimmedJerseyNumber() + " " + lead.GetFirstName() + " " + lead.GetLastName() + "] ";
    const TPlrID setter = GetSlotPlayer(kSlotSetter), attacker = GetSlotPlayer(kSlotLead);
    const std::string attackerName = attacker.IsValid() ? FullName(attacker) : std::string();

    if (first == this) AddStartersWebCastNode(gameId, nextId, client);

    // By default the point goes to the lead player's team at full detail. Errors give it to the
    // other team, so a service error by a home server scores for the visitor.
    int detail = 2;
    TTmID pointTeam = attacker.GetTeam();
    std::string text;
    switch (GetPlayType()) {
        case kServiceAce:
            text = serverTag + "Service ace (" + FullName(GetSlotPlayer(kSlotDefender)) + ")";
            break;
        case kServiceError:
            pointTeam = OtherTeam(attacker.GetTeam());
            text = serverTag + "Service error";
            break;
        case kKill:
            text = serverTag + "Kill by " + attackerName;
            if (setter.IsValid()) text += " (from " + FullName(setter) + ")";
            break;
        case kAttackError:
            pointTeam = OtherTeam(attacker.GetTeam());
            text = serverTag + "Attack error by " + attackerName;
            if (GetSubPlayType() == kSubAttackBlocked) {
                // Blockers are listed second, third, then first: "(block by #3 A B; #5 C D; and #9
                // E F)".
                const TPlrID blocker = GetSlotPlayer(kSlotFirstBlocker), second = GetSlotPlayer(kSlotSecondBlocker),
                             third = GetSlotPlayer(kSlotThirdBlocker);
                text += " (block by ";
                if (second.IsValid()) text += FullName(second) + "; ";
                if (third.IsValid()) text += FullName(third) + "; and ";
                if (blocker.IsValid()) text += FullName(blocker);
                text += ")";
            }
            break;
        case kBallHandlingError:
            pointTeam = OtherTeam(setter.GetTeam());
            text = serverTag + "Ball handling error by " + FullName(setter);
            break;
        case kSetError:
            pointTeam = OtherTeam(setter.GetTeam());
            text = serverTag + "Set error by " + FullName(setter);
            break;
        case kSubOrStarter:
            detail = 0;
            if (GetSubPlayType() == kSubSubstitution)
                text = TTmID(event->GetTeamid()).GetAbbr() + " sub: " + FullName(attacker);
            break;
        case kHomeTimeOut:
        case kVisitorTimeOut:
            detail = 1;
            break;
        default:
            break;
    }
    // Only plays given text above publish a node; for the rest, the deletion above leaves none of
    // their own.
    if (text.empty()) return;

    std::unique_ptr<CKorvexXmlNode> node;
    client->CreateXmlNodeForWebcast(kPlayNode, std::string(), GetWebCastID(), node);
    if (!node) return;
    SetPlayNodeAttributes(lead, pointTeam, Format("%d", GetWebCastPlayNumber(event)), text, detail, node.get());
    client->PbpAddXml(CKorvexWebCast::kPbpRoot, gameId, nextId, std::move(node));
}
