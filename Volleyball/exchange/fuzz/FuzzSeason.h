#pragma once
// The season the exchange fuzzers and their seed writer work on: the sample
// season in a fresh folder, and a UI service that answers every question
// without a person (teams and players added, used or refused in turn,
// dates cancelled) and keeps nothing.

#include <stdlib.h>

#include <string>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/UIService.h"
#include "tools/SampleSeason.h"

class CFuzzUIService : public CUIServiceBase {
public:
    int MessageBox(const std::string&, const std::string&, unsigned type) override { return DefaultAnswer(type); }
    void ShowExceptionMessage(const std::string&) override {}
    int ChooseResolution(const SUIChoice& choice, int* selected) override {
        // Add, use the first candidate, stop: every answer comes up.
        const int turn = m_turn++ % 3;
        *selected = choice.items.empty() ? -1 : 0;
        return turn == 0 ? 1 : turn == 1 ? 2 : 0;
    }

private:
    int m_turn = 0;
};

// Opens the sample season in a new temporary folder; false when it cannot.
inline bool OpenFuzzSeason() {
    char folder[] = "/tmp/plix-fuzz-XXXXXX";
    if (!mkdtemp(folder)) return false;
    GKorvexNameGenerator::SetDataRoot(folder);
    GKorvexNameGenerator::SetConfigRoot(std::string(folder) + "/config");
    SSampleSeason ids = CreateSampleSeason("Fuzz");
    return ids.compId != 0;
}
