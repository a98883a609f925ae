#pragma once
// The texts an event shows, built from plain values so that the layout rules
// (number, score and padding; report cells) stand apart from the tree.

#include <string>

#include "Korvex/core/pbp/KorvexEvent.h"

// "2030 " for the third event of game 2.
std::string EventNumberPiece(int eventNumber, int gameNumber);
// " (4-3) " for a rally; for other kinds blanks two wider than that text
// would be (so the list's columns line up), or nothing when it would be
// longer than 9 characters.
std::string EventScorePiece(int kind, int homePoints, int visitorPoints);

// What the play-by-play list shows for an event.
struct SEventTextParts {
    int kind = eEventDummy;
    int eventNumber = 0, gameNumber = 0;
    int homePoints = 0, visitorPoints = 0;  // the score when the event began
    std::string teamAbbr, homeAbbr, visitorAbbr;
};
std::string ComposeEventText(const SEventTextParts& parts);

// Play-by-play report: the score after an event ("&nbsp;9-10&nbsp;&nbsp;").
std::string PbpScoreCellText(int homePoints, int visitorPoints);
// Play-by-play report: what an event is, indented for the visitor team. For
// a rally the server's names are given as stored (both empty when it has no
// plays or the server is not on the roster: the indent alone); they are
// escaped here, the first name cut to its first letter before escaping.
std::string PbpDescriptionCellText(int kind, bool visitorTeam, const std::string& serverLastName,
                                   const std::string& serverFirstName);
