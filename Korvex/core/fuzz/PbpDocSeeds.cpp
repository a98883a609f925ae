// Writes a few match files of the core's classes into a folder, as the
// starting corpus of the loading fuzzer: an empty match, a small one, one
// with long commentaries (each length form) and one with many plays.
#include <string>

#include "Korvex/core/fuzz/FuzzSeedWriter.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/KorvexSegment.h"

namespace {

// False when an object was refused (a seed would then not be what it says).
bool Fill(CKorvexPbpDoc& doc, int periods, int events, int plays, size_t commentary) {
    doc.NewDocument(12);
    bool placed = true;
    CKorvexCompetition* comp = doc.GetCompetition();
    for (int p = 0; p < periods; ++p) {
        auto* period = new CKorvexPeriod;
        period->SetStatsFlag(p % 2);
        placed &= comp->AddObject(period, comp->GetTailPeriod()) == 1;
        for (int e = 0; e < events; ++e) {
            auto* event = new CKorvexEvent(1 + e % 9, 1 + e % 2);
            placed &= period->AddEvent(event, nullptr) == 1;
            for (int s = 0; s < plays; ++s) {
                auto* play = new CKorvexSegment(1 + s % 2, 1 + s % 21, s % 28);
                if (s % 3) play->FillPlayerArray();
                play->SetPlayer(1, 100 + static_cast<unsigned long>(s));
                play->SetPlayHours(19), play->SetPlayMinutes(s % 60), play->SetPlaySeconds(7);
                play->SetCommentary(std::string(commentary, 'c'));
                play->SetStatsFlag(s % 2);
                placed &= event->AddSegment(play, nullptr) == 1;
            }
        }
    }
    return placed;
}

}  // namespace

int main(int argc, char** argv) {
    if (SeedHelpAsked(argc, argv, "pbpdoc_fuzz_seeds FOLDER",
                      "Writes the starting corpus of the match-file loading fuzzer (a few match files) into FOLDER."))
        return 0;
    std::string folder;
    if (!SeedFolderFromArgs(argc, argv, folder)) return 2;
    CKorvexPbpDoc doc;
    bool ok = true;
    doc.NewDocument(1);
    ok &= WriteSeedFile(folder, "empty.plx", doc);
    ok &= Fill(doc, 1, 2, 3, 4);
    ok &= WriteSeedFile(folder, "small.plx", doc);
    ok &= Fill(doc, 1, 1, 2, 300);
    ok &= WriteSeedFile(folder, "long-text.plx", doc);
    ok &= Fill(doc, 2, 3, 6, 0);
    ok &= WriteSeedFile(folder, "many-plays.plx", doc);
    return ok ? 0 : 1;
}
