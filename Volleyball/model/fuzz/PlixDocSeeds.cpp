// Writes a few volleyball match files into a folder, as the starting corpus
// of the loading fuzzer: games of rallies, time-outs, substitutions and
// lineups, with commentaries of each string length form.
#include <string>

#include "Korvex/core/fuzz/FuzzSeedWriter.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixGame.h"
#include "Volleyball/model/PlixSegment.h"

namespace {

const TTmID kHome(1), kVisitor(2);

// False when an object was refused (a seed would then not be what it says).
bool Fill(CKorvexPbpDoc& doc, int games, int rallies, size_t commentary) {
    doc.NewDocument(7);
    bool placed = true;
    CKorvexCompetition* comp = doc.GetCompetition();
    for (int g = 0; g < games; ++g) {
        auto* game = new CPlixGame;
        placed &= comp->AddObject(game, comp->GetLastChild()) == 1;
        auto* lineup = new CPlixEvent(eEventHomeStarters, kHome);
        placed &= game->AddEvent(lineup, nullptr) == 1;
        for (int slot = 0; slot < 6; ++slot) {
            auto* starter = new CPlixSegment(kHome, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter);
            starter->SetPlayer(CPlixSegment::kSlotIn, 10 + static_cast<unsigned long>(slot));
            starter->SetPlayer(CPlixSegment::kSlotPosition, static_cast<unsigned long>(slot));
            placed &= lineup->AddSegment(starter, nullptr) == 1;
        }
        for (int r = 0; r < rallies; ++r) {
            TTmID team = r % 2 ? kVisitor : kHome;
            auto* rally = new CPlixEvent(r % 7 == 6 ? eEventTimeOut : eEventRally, team);
            placed &= game->AddEvent(rally, nullptr) == 1;
            auto* serve = new CPlixSegment(team, CPlixSegment::kServe, CPlixSegment::kSubServeReceived);
            serve->SetPlayer(CPlixSegment::kSlotLead, 10 + static_cast<unsigned long>(r % 6));
            serve->SetCommentary(std::string(commentary, 'c'));
            serve->SetPlayHours(19), serve->SetPlayMinutes(r % 60), serve->SetPlaySeconds(5);
            placed &= rally->AddSegment(serve, nullptr) == 1;
            auto* end = new CPlixSegment(team, r % 3 ? CPlixSegment::kKill : CPlixSegment::kSideOut,
                                         r % 3 ? CPlixSegment::kSubKillAssisted : CPlixSegment::kSubNone);
            placed &= rally->AddSegment(end, nullptr) == 1;
        }
    }
    return placed;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (!SeedFolderFromArgs(argc, argv, folder)) return 2;
    CKorvexPbpDoc doc;
    bool ok = true;
    ok &= Fill(doc, 1, 3, 4);
    ok &= WriteSeedFile(folder, "plix-small.plx", doc);
    ok &= Fill(doc, 1, 2, 300);
    ok &= WriteSeedFile(folder, "plix-long-text.plx", doc);
    ok &= Fill(doc, 3, 8, 0);
    ok &= WriteSeedFile(folder, "plix-three-games.plx", doc);
    return ok ? 0 : 1;
}
