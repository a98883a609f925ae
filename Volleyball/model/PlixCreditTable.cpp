#include "Volleyball/model/PlixCreditTable.h"

namespace {

using K = EPlixCreditKind;

SPlixCreditStep Credit(const char* column, int slot) { return {K::Credit, column, nullptr, slot, 0}; }
SPlixCreditStep LeadBlocker(const char* group, const char* solo) { return {K::LeadBlocker, group, solo, 2, 0}; }
SPlixCreditStep SetWhenCrediting(const char* column, int slot, int value) {
    return {K::SetWhenCrediting, column, nullptr, slot, value};
}

// Slots: 0 setter, 1 server / attacker / incoming player, 2 receiver /
// digger / first blocker / outgoing player, 3 and 4 second and third blocker.
std::vector<SPlixCreditRow> BuildTable() {
    return {
        {0, 4, {Credit("SE", 1)}},  // a service error entered without detail
        {1, 0, {Credit("SO", 1), Credit("REC", 2)}},
        {2, 0, {Credit("SO", 1)}},
        {3, 0, {Credit("SA", 1), Credit("RE", 2)}},
        {4, 0, {Credit("SA", 1), Credit("RE", 2)}},
        {5, 0, {Credit("ASSIST", 0), Credit("K", 1)}},
        {6, 0, {Credit("ASSIST", 0), Credit("K", 1), Credit("BE", 2)}},
        {7, 0, {Credit("ASSIST", 0), Credit("K", 1), Credit("BHE", 2)}},
        {8, 0, {Credit("OASSIST", 0), Credit("E", 1)}},
        {9, 0, {Credit("BA", 3), Credit("BA", 4), LeadBlocker("BA", "BS"), Credit("E", 1), Credit("OASSIST", 0)}},
        {13, 0, {Credit("BHE", 0)}},
        {15, 0, {Credit("OASSIST", 0), Credit("OA", 1), Credit("DIG", 2)}},
        {16,
         0,
         {Credit("OBLOCKA", 3), Credit("OBLOCKA", 4), LeadBlocker("OBLOCKA", "OBLOCKS"), Credit("OA", 1),
          Credit("OASSIST", 0)}},
        {17, 0, {Credit("STARTED", 1), SetWhenCrediting("INGAME", 1, kPlixCreditAmount)}},
        {18, 0, {SetWhenCrediting("INGAME", 1, 1), SetWhenCrediting("INGAME", 2, 0), SetWhenCrediting("PLAYED", 1, 1)}},
        {19, 0, {}},
        {20, 0, {}},
        {21, 0, {}},
        {22, 0, {}},
        {23, 0, {}},
        {24, 0, {}},
        {25, 4, {Credit("SE", 1)}},  // a service error entered from the panel
        {26, 0, {Credit("EASSIST", 0)}},
        {27, 0, {Credit("BHE", 0), Credit("EASSIST", 0)}},
    };
}

}  // namespace

const std::vector<SPlixCreditRow>& GetPlixCreditTable() {
    static const std::vector<SPlixCreditRow> table = BuildTable();
    return table;
}

const SPlixCreditRow* FindPlixCreditRow(int subPlayType) {
    for (const SPlixCreditRow& row : GetPlixCreditTable())
        if (row.subPlayType == subPlayType) return &row;
    return nullptr;
}
