/*
 * Builds the event texts from plain values: the list line (number, score or blank padding, a
 * phrase by event kind) and the two play-by-play report cells (score and description). The list
 * line joins EventNumberPiece and EventScorePiece in front of the phrase, except for a game's or
 * match's end, which shows only the winner by the lower score or a tie. The report cells are HTML:
 * spacing is written as entities and names are escaped.
 */
#include "Volleyball/model/PlixEventText.h"

#include "Platform/Format.h"
#include "Volleyball/model/PlixPbpCell.h"

namespace {

std::string Repeat(const char* piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The first character of a UTF-8 text (all of its bytes).
std::string FirstCharacter(const std::string& text) {
    if (text.empty()) return std::string();
    // Counts the lead byte plus each following byte whose top two bits are 10, a UTF-8
    // continuation byte; for a two-byte letter followed by ASCII, n stops at 2.
    size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return text.substr(0, n);
}

// The side with more points wins: 25-20 gives wonBy plus homeAbbr, while equal points give the tie
// text.
std::string Outcome(const char* wonBy, const char* tie, const SEventTextParts& p) {
    if (p.homePoints < p.visitorPoints) return std::string(wonBy) + p.visitorAbbr;
    if (p.visitorPoints < p.homePoints) return std::string(wonBy) + p.homeAbbr;
    return tie;
}

}  // namespace

std::string EventNumberPiece(int eventNumber, int gameNumber) {
    return Format("%d ", eventNumber * 10 + gameNumber * 1000);
}

std::string EventScorePiece(int kind, int homePoints, int visitorPoints) {
    std::string score = Format(" (%d-%d) ", homePoints, visitorPoints);
    if (kind == eEventRally) return score;
    // " (4-3) " is 7 characters and gives 9 blanks, " (12-10) " is 9 and gives 11, and " (100-10)
    // " is 10 and gives nothing.
    if (score.size() >= 7 && score.size() <= 9) return std::string(score.size() + 2, ' ');
    return std::string();
}

std::string ComposeEventText(const SEventTextParts& p) {
    std::string number = EventNumberPiece(p.eventNumber, p.gameNumber);
    std::string score = EventScorePiece(p.kind, p.homePoints, p.visitorPoints);
    switch (p.kind) {
        case eEventDummy:
            return number + score + "Dummy Event";
        case eEventRally:
            return number + score + " " + p.teamAbbr + " serving : ";
        case eEventTimeOut:
            return number + score + " Time out ";
        case eEventCard:
            return number + score + " Penalty card issued";
        case eEventRallyScoring:
            return number + score + " Rally Score ";
        case eEventEndOfPeriod:
            return Outcome("Game won by ", "Game ends in a tie", p);
        case eEventEndOfComp:
            return Outcome("Match won by ", "Match ended in a tie.", p);
        case eEventSubs:
            return number + score + " Substitutions";
        case eEventHomeStarters:
        case eEventVisitorStarters:
            // A starting lineup shows its number but no score or padding.
            return number + " Starting for " + p.teamAbbr;
        default:
            return "NA";
    }
}

std::string PbpScoreCellText(int homePoints, int visitorPoints) {
    // A home score below 10 gets one leading space and a visitor score below 10 one extra trailing
    // space, so 4-3 becomes "&nbsp;4-3&nbsp;&nbsp;&nbsp;", as wide on screen as 14-13.
    std::string home = homePoints < 10 ? Format("&nbsp;%d-", homePoints) : Format("%d-", homePoints);
    std::string visitor =
        visitorPoints < 10 ? Format("%d&nbsp;&nbsp;&nbsp;", visitorPoints) : Format("%d&nbsp;&nbsp;", visitorPoints);
    return home + visitor;
}

std::string PbpDescriptionCellText(int kind, bool visitorTeam, const std::string& serverLastName,
                                   const std::string& serverFirstName) {
    // Only the end of a game and of the match ignore this indent.
    std::string prefix = visitorTeam ? Repeat(kPlixNbsp, 10) : std::string();
    switch (kind) {
        case eEventRally:
            if (serverLastName.empty() && serverFirstName.empty()) return prefix;
            // A name without a first name (the team entry that a point or
            // side out given with F8 or F7 names) has no comma after it.
            if (serverFirstName.empty()) return prefix + HtmlEscape(serverLastName);
            if (serverLastName.empty()) return prefix + HtmlEscape(FirstCharacter(serverFirstName));
            // Lastname "Smith" and firstname "Ann" give the escaped "Smith", a comma entity,
            // kPlixNbsp and "A".
            return prefix + HtmlEscape(serverLastName) + "&#44;" + kPlixNbsp +
                   HtmlEscape(FirstCharacter(serverFirstName));
        case eEventTimeOut:
            return prefix + "Time Out:";
        case eEventCard:
            return prefix + "Penalty";
        case eEventRallyScoring:
            return prefix + "Rally Mode";
        case eEventEndOfPeriod:
            return "Game Over";
        case eEventEndOfComp:
            return "Match Over";
        case eEventSubs:
            return prefix + "Sub:";
        case 10:
            return kPlixNbsp;
        default:
            return prefix;
    }
}
