#pragma once
// The program's settings object: the core's settings plus the volleyball
// settings of the section "Preferences", and the one-time move of old
// settings at the first start. Build one on the stack for each read or write.
// User-interface thread.

#include <string>
#include <utility>
#include <vector>

#include "Korvex/core/settings/KvRegistry.h"

class CPlixRegistry : public CKvRegistry {
public:
    static constexpr const char* kSection = "Preferences";
    static constexpr const char* kIncludeSubsInCheckForErrors = "Include Subs in Check for Errors";
    static constexpr const char* kStartWithAttacker = "Start With Attacker";

    CPlixRegistry() = default;
    ~CPlixRegistry() override = default;

    // Whether the play-by-play check also checks substitutions: 0 unless set.
    // The result is 1 when the value was read.
    int GetIncludeSubsInCheckForErrors(int* value) const;
    int SetIncludeSubsInCheckForErrors(int value) const;
    // Whether rally entry starts in the attack field: 1 unless set.
    int GetStartWithAttacker(int* value) const;
    int SetStartWithAttacker(int value) const;
    // The Configurations dialog's two defaults, start with attacker and
    // match totals, in one change of the file: a value the settings give
    // already (stored or by default) is not written, so a read-only file is
    // told about once, and only when a default changed.
    int SetInGameDefaults(int startWithAttacker, int matchTotals) const;

    // Moves "Start With Attacker" and the conference report collections out
    // of the old registry settings; the registry switch is clear afterwards.
    int MigrateSettings() override;
    // The report collections handed over by the move: (report type, keys).
    static std::vector<std::pair<int, std::vector<std::string>>> GetPoCollections();

private:
    int ReadBool(const char* name, int* value) const;
};
