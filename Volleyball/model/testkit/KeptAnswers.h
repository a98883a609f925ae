#pragma once
// Checks of what the match keeps to answer quickly: the events' scoring
// modes and lineups and the objects' numbers, kept beside the change stamp,
// and the bytes each game and event keeps for the match file. Each compares
// what is kept with what is worked out (or written) afresh, so a change that
// does not reach the kept answers shows as a difference.

#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPlrIDArray.h"

// A lineup as text: its ids in slot order, the rotation index, and whether
// it is known.
inline std::string LineupText(const CPlixPlrIDArray& lineup, bool known) {
    std::string out = known ? "[" : "?[";
    for (int i = 0; i < lineup.GetSize(); ++i) out += (i ? " " : "") + std::to_string(lineup.GetAt(i).GetValue());
    return out + Format("]@%d", lineup.GetRotationIndex());
}

// Every event's answers, one line each in document order: game and event
// number, scoring mode, both teams' lineups at the event, for the next rally
// and from their starting lineups, and the next server.
inline std::vector<std::string> EventAnswers(const CKorvexCompetition* match) {
    std::vector<std::string> out;
    const TTmID teams[] = {GActiveTeam::GetHomeTMID(), GActiveTeam::GetVisitorTMID()};
    for (CKorvexPeriod* g = match->GetHeadPeriod(); g; g = g->GetNextPeriod())
        for (CKorvexEvent* e = g->GetHeadEvent(); e; e = e->GetNextEvent()) {
            auto* event = dynamic_cast<CPlixEvent*>(e);
            if (!event) continue;
            std::string line = Format("game %d event %d mode %d", g->GetPeriodNum(), event->GetEventNumber(),
                                      event->IsRallyScoring() ? 1 : 0);
            for (TTmID team : teams) {
                CPlixPlrIDArray at, next, starting;
                const bool known = event->GetLineup(team, at);
                event->GetLineupForNextRally(team, next);
                const bool started = event->GetStartingLineup(team, starting);
                line +=
                    " | " + LineupText(at, known) + " " + LineupText(next, true) + " " + LineupText(starting, started);
            }
            out.push_back(line + Format(" | server %lu", event->GetNextServer().GetValue()));
        }
    return out;
}

// The first line where the kept answers part from the answers worked out
// afresh; empty when they agree.
inline std::string StaleAnswers(const CKorvexCompetition* match) {
    const std::vector<std::string> kept = EventAnswers(match);
    IZorLibEditableObject::NoteChange();
    const std::vector<std::string> fresh = EventAnswers(match);
    for (size_t i = 0; i < kept.size() || i < fresh.size(); ++i) {
        const std::string a = i < kept.size() ? kept[i] : "(none)", b = i < fresh.size() ? fresh[i] : "(none)";
        if (a != b) return "line " + std::to_string(i + 1) + ": kept " + a + " | afresh " + b;
    }
    return "";
}

// Whether the match file written from the kept bytes is the file written
// afresh.
inline bool KeptBytesHold(const CKorvexPbpDoc& doc) {
    const std::vector<uint8_t> kept = doc.SaveToBytes();
    IZorLibEditableObject::ForgetKeptBytes();
    return kept == doc.SaveToBytes();
}
