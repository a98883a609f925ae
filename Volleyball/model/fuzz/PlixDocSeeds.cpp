// Writes a few volleyball match files into a folder, as the starting corpus
// of the loading fuzzer: games of rallies, time-outs, substitutions and
// lineups, with commentaries of each string length form; long games (a
// thousand rallies, runs of hundreds of time-outs) and a match of 2,000
// games, within the fuzzer's input limit. With a second folder, files near
// the largest a match file may be go there: a game of 64,000 rallies, one
// with runs of thousands of time-outs, a match of 20,000 games, which the
// fuzzer loads once each before it starts.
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

// One long game, near the largest file a match may be: both lineups, then
// rallies of an ace or of a serve and a kill, the serve following the
// winner; every `timeOuts`-th rally a run of time-outs instead (each hands
// on the state before it, however many follow one another).
bool LongGame(CKorvexPbpDoc& doc, int rallies, int timeOuts, int runOfTimeOuts) {
    doc.NewDocument(7);
    bool placed = true;
    auto* game = new CPlixGame;
    placed &= doc.GetCompetition()->AddObject(game, nullptr) == 1;
    for (TTmID team : {kHome, kVisitor}) {
        auto* lineup = new CPlixEvent(team == kHome ? eEventHomeStarters : eEventVisitorStarters, team);
        placed &= game->AddEvent(lineup, game->GetTailEvent()) == 1;
        for (int slot = 0; slot < 6; ++slot) {
            auto* starter = new CPlixSegment(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter);
            starter->SetPlayer(CPlixSegment::kSlotIn, team.GetValue() * 100 + static_cast<unsigned long>(slot));
            starter->SetPlayer(CPlixSegment::kSlotPosition, static_cast<unsigned long>(slot));
            placed &= lineup->AddSegment(starter, nullptr) == 1;
        }
    }
    TTmID serving = kHome;
    for (int r = 0; r < rallies && placed; ++r) {
        const TTmID other = serving == kHome ? kVisitor : kHome;
        if (timeOuts && r % timeOuts == timeOuts - 1) {
            for (int t = 0; t < runOfTimeOuts; ++t) {
                auto* timeOut = new CPlixEvent(eEventTimeOut, serving);
                placed &= game->AddEvent(timeOut, game->GetTailEvent()) == 1;
                placed &= timeOut->AddSegment(
                              new CPlixSegment(serving, CPlixSegment::kHomeTimeOut, CPlixSegment::kSubNoDetail),
                              nullptr) == 1;
            }
            continue;
        }
        auto* rally = new CPlixEvent(eEventRally, serving);
        placed &= game->AddEvent(rally, game->GetTailEvent()) == 1;
        const unsigned long server = serving.GetValue() * 100 + static_cast<unsigned long>(r % 6);
        if (r % 5 == 0) {
            auto* ace = new CPlixSegment(serving, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError);
            ace->SetPlayer(CPlixSegment::kSlotLead, server);
            placed &= rally->AddSegment(ace, nullptr) == 1;
            continue;
        }
        auto* serve = new CPlixSegment(serving, CPlixSegment::kServe, CPlixSegment::kSubServeReceived);
        serve->SetPlayer(CPlixSegment::kSlotLead, server);
        placed &= rally->AddSegment(serve, nullptr) == 1;
        const bool theyWin = r % 3 == 0;
        auto* kill = new CPlixSegment(theyWin ? other : serving, CPlixSegment::kKill, CPlixSegment::kSubKillAssisted);
        placed &= rally->AddSegment(kill, nullptr) == 1;
        if (theyWin) serving = other;
    }
    return placed;
}

// Many games of one rally each.
bool ManyGames(CKorvexPbpDoc& doc, int games) {
    doc.NewDocument(7);
    bool placed = true;
    for (int g = 0; g < games && placed; ++g) {
        auto* game = new CPlixGame;
        placed &= doc.GetCompetition()->AddObject(game, doc.GetCompetition()->GetLastChild()) == 1;
        auto* rally = new CPlixEvent(eEventRally, kHome);
        placed &= game->AddEvent(rally, nullptr) == 1;
        placed &=
            rally->AddSegment(new CPlixSegment(kHome, CPlixSegment::kServiceAce, CPlixSegment::kSubNone), nullptr) == 1;
    }
    return placed;
}

}  // namespace

int main(int argc, char** argv) {
    if (SeedHelpAsked(argc, argv, "plixdoc_fuzz_seeds FOLDER [LARGE]",
                      "Writes the starting corpus of the volleyball match-file fuzzer into FOLDER (and its matches near\n"
                      "the largest a match file may be into the folder LARGE)."))
        return 0;
    std::string folder, large;
    if (argc == 3) large = argv[--argc];
    if (!SeedFolderFromArgs(argc, argv, folder)) return 2;
    CKorvexPbpDoc doc;
    bool ok = true;
    ok &= Fill(doc, 1, 3, 4);
    ok &= WriteSeedFile(folder, "plix-small.plx", doc);
    ok &= Fill(doc, 1, 2, 300);
    ok &= WriteSeedFile(folder, "plix-long-text.plx", doc);
    ok &= Fill(doc, 3, 8, 0);
    ok &= WriteSeedFile(folder, "plix-three-games.plx", doc);
    // Long games and many games, which loading must take in one pass: within
    // the fuzzer's input limit, and (in the second folder) near the largest
    // a match file may be.
    struct SLong {
        bool large;
        const char* name;
        int rallies, timeOutsEvery, runOfTimeOuts, games;  // games: ManyGames instead
    };
    const SLong kLong[] = {
        {false, "plix-long-game.plx", 1000, 0, 0, 0},
        {false, "plix-runs-of-time-outs.plx", 400, 100, 300, 0},
        {false, "plix-many-games.plx", 0, 0, 0, 2000},
        {true, "plix-64000-rallies.plx", 64000, 0, 0, 0},
        {true, "plix-runs-of-5000-time-outs.plx", 8000, 1000, 5000, 0},
        {true, "plix-20000-games.plx", 0, 0, 0, 20000},
    };
    for (const SLong& s : kLong) {
        if (s.large && large.empty()) continue;
        ok &= s.games ? ManyGames(doc, s.games) : LongGame(doc, s.rallies, s.timeOutsEvery, s.runOfTimeOuts);
        ok &= WriteSeedFile(s.large ? large : folder, s.name, doc);
    }
    return ok ? 0 : 1;
}
