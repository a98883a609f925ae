/*
 * Reads and writes the volleyball preferences through the core's settings calls, taking the old
 * registry or the settings file according to m_bGetFromRegistry. Each getter first stores its
 * default in *value, so a failed read leaves that default. MigrateSettings turns the registry
 * switch on, reads each value from the registry and hands it to the setters, then turns the switch
 * off again.
 */
#include "Volleyball/app/PlixRegistry.h"

#include "Volleyball/stats/PlixConstants.h"

// While the migration switch is on, reads under HKEY_LOCAL_MACHINE; otherwise reads the settings
// file's section. The core call's result is returned unchanged.
int CPlixRegistry::ReadBool(const char* name, int* value) const {
    if (m_bGetFromRegistry) {
        CRegKey key(HKEY_LOCAL_MACHINE, kSection);
        return GetRegistryBool(key, name, value);
    }
    return GetIniBool(kSection, name, value, "");
}

int CPlixRegistry::GetIncludeSubsInCheckForErrors(int* value) const {
    *value = 0;
    return ReadBool(kIncludeSubsInCheckForErrors, value);
}

int CPlixRegistry::SetIncludeSubsInCheckForErrors(int value) const {
    return SetRegistryBool(kSection, kIncludeSubsInCheckForErrors, &value);
}

int CPlixRegistry::GetStartWithAttacker(int* value) const {
    *value = 1;
    return ReadBool(kStartWithAttacker, value);
}

int CPlixRegistry::SetStartWithAttacker(int value) const {
    return SetRegistryBool(kSection, kStartWithAttacker, &value);
}

// Each wanted default is compared by truth only with what the settings now give (so 2 and 1 count
// the same), and only the differing ones are queued for the single write.
int CPlixRegistry::SetInGameDefaults(int startWithAttacker, int matchTotals) const {
    int attacker = 1;
    GetStartWithAttacker(&attacker);
    int totals = 0;
    if (!GetShowCompTotals(&totals)) totals = 0;
    std::vector<SIniValue> changed;
    if ((attacker != 0) != (startWithAttacker != 0))
        changed.push_back({kSection, kStartWithAttacker, startWithAttacker ? "1" : "0"});
    if ((totals != 0) != (matchTotals != 0)) changed.push_back(ShowCompTotalsValue(matchTotals));
    return SetIniValues(changed);
}

std::vector<std::pair<int, std::vector<std::string>>> CPlixRegistry::GetPoCollections() {
    return {{1001, ConstantTableEntries(ConfIndividualCategoryKeys)},
            {1000, ConstantTableEntries(ConfTeamCategoryKeys)},
            {1002, ConstantTableEntries(ConfOpponentCategoryKeys)}};
}

int CPlixRegistry::MigrateSettings() {
    m_bGetFromRegistry = 1;
    int attacker = 1;
    if (GetStartWithAttacker(&attacker)) SetStartWithAttacker(attacker);
    for (const auto& [type, keys] : GetPoCollections()) SetPoCollectionsReportTypes(keys, type);
    MovetoIniPoCollectionsReportTypes();
    m_bGetFromRegistry = 0;
    return 1;
}
