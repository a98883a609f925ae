#pragma once
// Writes a rule of the test season's "Rules.ini" and has the shared rules
// read it again.

#include <gtest/gtest.h>

#include "Volleyball/model/PlixRules.h"

inline void WriteSeasonRule(const char* key, int value) {
    CPlixRules rules;
    rules.LoadRules("Test");
    ASSERT_EQ(rules.SetIntRule(key, value), 1);
    GPlixRulesClient::GetRules().LoadRules("Test");
    GPlixRulesClient::RebuildRallyModeCache();
}
