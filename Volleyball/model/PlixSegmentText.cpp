// The play's narrative: the line the entry screen and the play-by-play
// report show for it.

#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Platform/Format.h"
#include "Volleyball/model/GIPRec.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

// "#12 Smith": jersey number and last name (both empty for nobody).
std::string Label(TPlrID player) { return "#" + player.GetTrimmedJerseyNumber() + " " + player.GetLastName(); }

std::string TeamOf(TPlrID player) { return player.GetTeamAbbrev(); }

// The blockers after the first one, each followed by its separator.
std::string OtherBlockers(TPlrID second, TPlrID third) {
    // Each of the second and third blockers gets its own separator. Both valid gives "#3 Kim, #5
    // Roe, and ", only the third gives "#5 Roe, and ", and neither gives empty text, so the
    // caller's tail ends where the defender's label is joined.
    std::string text;
    if (second.IsValid()) text += Label(second) + ", ";
    if (third.IsValid()) text += Label(third) + ", and ";
    return text;
}

}  // namespace

// Switches on the play type. Most types return their whole line at once. Serves, attacks, aces,
// service errors, kills and attack errors only fill head and tail, then break out to the joining
// step at the end, which adds the teams, the defender and the commentary.
std::string CPlixSegment::GetPlayText() const {
    const TPlrID setter = GetSlotPlayer(kSlotSetter), lead = GetSlotPlayer(kSlotLead),
                 defender = GetSlotPlayer(kSlotDefender);
    // An invalid lead gives an empty name, so the head reads just "Serve by " and no team follows
    // it.
    const std::string leadName = lead.IsValid() ? Label(lead) : std::string();
    const std::string& commentary = GetCommentary();
    std::string head, tail;

    switch (GetPlayType()) {
        case kServe:
            head = "Serve by " + leadName;
            // A serve has a tail only when there is a receiver; without one the line ends at the
            // server's team.
            if (defender.IsValid()) tail = " reception by ";
            break;
        case kAttack:
            head = "Attack by " + leadName;
            if (setter.IsValid())
                head += " assist attempt by #" + setter.GetTrimmedJerseyNumber() + " " + setter.GetLastName();
            // A dig takes precedence over a block. Its tail is set even with no defender, and the
            // defender's label is joined later only when valid. With defender #9 Fox of XYZ,
            // second blocker #3 Kim and no third, the tail reads " blocked back by #3 Kim, #9 Fox
            // (XYZ)".
            if (GetSubPlayType() == kSubAttackDug)
                tail = " dug by ";
            else if (defender.IsValid())
                tail = " blocked back by " +
                       OtherBlockers(GetSlotPlayer(kSlotSecondBlocker), GetSlotPlayer(kSlotThirdBlocker));
            else
                tail = " blocked back";
            break;
        case kServiceAce:
            head = "Service ace by " + leadName;
            tail = " reception error by ";
            break;
        case kServiceError:
            head = "Service error by " + leadName;
            break;
        case kKill:
            head = "Kill by " + leadName;
            if (setter.IsValid()) head += " assist by #" + setter.GetTrimmedJerseyNumber() + " " + setter.GetLastName();
            if (GetSubPlayType() == kSubKillOffBlockError) tail = " block error by ";
            if (GetSubPlayType() == kSubKillOffBallHandling) tail = " BHE by ";
            break;
        case kAttackError:
            head = "Attack error by " + leadName;
            if (setter.IsValid())
                head += " assist attempt by #" + setter.GetTrimmedJerseyNumber() + " " + setter.GetLastName();
            if (GetSubPlayType() == kSubAttackBlocked)
                tail =
                    " block by " + OtherBlockers(GetSlotPlayer(kSlotSecondBlocker), GetSlotPlayer(kSlotThirdBlocker));
            break;
        case kBallHandlingError: {
            // Ball-handling lines name the player in the setter slot; the team in brackets is
            // added only when that player is valid.
            std::string text = GetSubPlayType() == kSubSetErrorBallHandling ? "Set Error (BHE) by #" : "BHE by #";
            text += setter.GetTrimmedJerseyNumber() + " " + setter.GetLastName();
            if (setter.IsValid()) text += " (" + TeamOf(setter) + ")";
            return text;
        }
        case kPoint:
            return "Point " + commentary;
        case kSideOut:
            return "Side Out " + commentary;
        case kReplay:
            return "Replay " + commentary;
        case kYellowCard:
        case kRedCard: {
            std::string text = GetPlayType() == kRedCard ? "Red Card Received By " : "Yellow Card Received By ";
            // A player card names the lead player. Coach, bench and crowd cards name only the team
            // of the player in the setter slot. Any other subtype leaves just the "... Received By
            // " prefix.
            switch (GetSubPlayType()) {
                case kSubCardPlayer:
                    text += Label(lead);
                    if (lead.IsValid()) text += " (" + TeamOf(lead) + ")";
                    break;
                case kSubCardCoach:
                    text += TeamOf(setter) + " Coach";
                    break;
                case kSubCardBench:
                    text += TeamOf(setter) + " Bench";
                    break;
                case kSubCardCrowd:
                    text += TeamOf(setter) + " Crowd";
                    break;
                default:
                    break;
            }
            return text;
        }
        case kSubOrStarter:
            // A substitution reads lead "in for" defender, e.g. "#12 Smith in for #7 Lee",
            // followed by the commentary.
            if (GetSubPlayType() == kSubSubstitution)
                return Label(lead) + " in for #" + defender.GetTrimmedJerseyNumber() + " " + defender.GetLastName() +
                       " " + commentary;
            // A starter: the position slot holds the rotation position minus one.
            return leadName + " starting at position " +
                   Format("%d", static_cast<int>(static_cast<int32_t>(GetPlayer(kSlotPosition))) + 1) + " " +
                   commentary;
        case kHomeTimeOut:
        case kVisitorTimeOut:
            return "Time Out Taken By " + TeamOf(lead) + " " + commentary;
        case kEndOfGame:
            return GetEndOfGameText();
        case kEndOfMatch:
            return GetEndOfMatchText();
        case kRallyScoringSwitch:
            return (GetSubPlayType() == kSubRallyScoringOn ? "Start Rally Scoring " : "End Rally Scoring ") +
                   commentary;
        case kDummyPlay:
            return "Dummy Play " + commentary;
        case kSetError: {
            std::string text = "Set Error by #" + setter.GetTrimmedJerseyNumber() + " " + setter.GetLastName();
            if (setter.IsValid()) text += " (" + TeamOf(setter) + ")";
            return text;
        }
        case kFreeBall:
            return TTmID(GetTMID()).GetAbbr() + " keeps the ball in play and sends a free ball over the net";
        default:
            return "Unknown Play Type " + commentary;
    }

    // Serves, attacks and their outcomes: the lead player's team follows the
    // head, the defender and the defender's team end the tail.
    if (!tail.empty() && defender.IsValid()) tail += Label(defender);
    // Worked through: a serve by #4 Ann of HOM, received by #9 Bo of VIS, with no commentary comes
    // out as "Serve by #4 Ann (HOM) reception by #9 Bo (VIS)".
    if (lead.IsValid()) head += " (" + TeamOf(lead) + ")";
    if (defender.IsValid()) tail += " (" + TeamOf(defender) + ")";
    // Commentary, when present, is joined after one space; an empty commentary adds nothing, so
    // there is no trailing space.
    return commentary.empty() ? head + tail : head + tail + " " + commentary;
}

// Names the winning team, or "Tie" when the play has no valid team, and always gives the higher
// score first. Home 25 and visitor 23 in 48 rallies reads "HOM wins 25 - 23 in 48 rallies".
std::string CPlixSegment::GetEndOfGameText() const {
    // The score after the event before this play's event; the empty score
    // when this play's event opens its game.
    GIPRec score;
    const CKorvexEvent* event = GetEvent();
    const IZorLibEditableObject* prev = event ? event->GetPrev() : nullptr;
    if (prev && prev->IsKindOf(RUNTIME_CLASS(CKorvexEvent))) static_cast<const CKorvexEvent*>(prev)->ComputeGIP(score);

    TTmID team(GetTMID());
    std::string text = team.IsValid() ? team.GetAbbr() + " wins " : "Tie ";
    if (score.m_nHomePoints > score.m_nVisitorPoints)
        return text + Format("%d - %d in %d rallies", score.m_nHomePoints, score.m_nVisitorPoints, score.m_nRallyCount);
    return text + Format("%d - %d in %d rallies", score.m_nVisitorPoints, score.m_nHomePoints, score.m_nRallyCount);
}

// Reads the score of the open competition from a fresh record, from the side of its H_TMID team.
// With no open competition (id 0) or no record found, it prints "Match Over: 0 - 0".
std::string CPlixSegment::GetEndOfMatchText() const {
    int home = 0, visitor = 0;
    std::unique_ptr<CKorvexDBCompRec> match = GKorvexActiveCompClient::CreateCompRec();
    match->SetAutoNumber(GKorvexActiveCompClient::GetOpenCompIDValue());
    if (match->GetAutoNumber() != 0 && match->GetRecord()) match->GetScoreWinLoss(match->H_TMID, &home, &visitor);
    return Format("Match Over: %d - %d", home, visitor);
}

void CPlixSegment::AddPbpTextCell(TPlixPbpCellRow& row) const {
    // The visitor's plays are indented in the report.
    std::string prefix;
    // Visitor plays get ten non-breaking spaces; plays of any other team start flush left.
    if (TTmID(GetTMID()) == GActiveTeam::GetVisitorTMID())
        prefix = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    CHTMLCell cell;
    // Only the play text is escaped; the prefix is joined after escaping so its entities reach the
    // HTML intact.
    cell.text = prefix + HtmlEscape(GetPlayText());
    cell.hAlign = "LEFT";
    row.push_back(cell);
}
