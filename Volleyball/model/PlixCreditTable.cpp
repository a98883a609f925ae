/*
 * Builds the credit table once, indexes its rows by sub-play type and lists the SEASON columns
 * that crediting can write. Both of the latter read the one static table, so their pointers and
 * strings stay valid for the program's run.
 */
#include "Volleyball/model/PlixCreditTable.h"

#include <algorithm>

#include "Volleyball/model/PlixPlayFacts.h"

namespace {

using namespace PlixPlay;
using K = EPlixCreditKind;

// Both numbered columns come from the same column, since a plain credit has no solo column.
SPlixCreditStep Credit(const char* column, int slot) {
    return {K::Credit, column, nullptr, slot, 0, CKorvexStatColumn(column), CKorvexStatColumn(column)};
}
// Always the first blocker's slot: the group column fills column and numbered, the solo column
// soloColumn and soloNumbered.
SPlixCreditStep LeadBlocker(const char* group, const char* solo) {
    return {K::LeadBlocker, group, solo, kSlotFirstBlocker, 0, CKorvexStatColumn(group), CKorvexStatColumn(solo)};
}
// value may be kPlixCreditAmount, which stands for the call's amount rather than a fixed value.
SPlixCreditStep SetWhenCrediting(const char* column, int slot, int value) {
    return {K::SetWhenCrediting, column, nullptr, slot, value, CKorvexStatColumn(column), CKorvexStatColumn(column)};
}

// The two service-error rows carry kServiceError, so they apply only to plays of that type; rows
// with no steps credit nothing. A substitution marks the incoming player in game and played, and
// the outgoing player out of game.
std::vector<SPlixCreditRow> BuildTable() {
    return {
        {kSubNone, kServiceError, {Credit("SE", kSlotLead)}},  // a service error entered without detail
        {kSubServeReceived, 0, {Credit("SO", kSlotLead), Credit("REC", kSlotDefender)}},
        {kSubServeNoReception, 0, {Credit("SO", kSlotLead)}},
        {kSubAceReceptionError, 0, {Credit("SA", kSlotLead), Credit("RE", kSlotDefender)}},
        {kSubAceTeamReceptionError, 0, {Credit("SA", kSlotLead), Credit("RE", kSlotDefender)}},
        {kSubKillAssisted, 0, {Credit("ASSIST", kSlotSetter), Credit("K", kSlotLead)}},
        {kSubKillOffBlockError,
         0,
         {Credit("ASSIST", kSlotSetter), Credit("K", kSlotLead), Credit("BE", kSlotDefender)}},
        {kSubKillOffBallHandling,
         0,
         {Credit("ASSIST", kSlotSetter), Credit("K", kSlotLead), Credit("BHE", kSlotDefender)}},
        {kSubAttackError, 0, {Credit("OASSIST", kSlotSetter), Credit("E", kSlotLead)}},
        {kSubAttackBlocked,
         0,
         {Credit("BA", kSlotSecondBlocker), Credit("BA", kSlotThirdBlocker), LeadBlocker("BA", "BS"),
          Credit("E", kSlotLead), Credit("OASSIST", kSlotSetter)}},
        {kSubBallHandling, 0, {Credit("BHE", kSlotSetter)}},
        {kSubAttackDug, 0, {Credit("OASSIST", kSlotSetter), Credit("OA", kSlotLead), Credit("DIG", kSlotDefender)}},
        {kSubAttackBlockedBack,
         0,
         {Credit("OBLOCKA", kSlotSecondBlocker), Credit("OBLOCKA", kSlotThirdBlocker),
          LeadBlocker("OBLOCKA", "OBLOCKS"), Credit("OA", kSlotLead), Credit("OASSIST", kSlotSetter)}},
        {kSubStarter, 0, {Credit("STARTED", kSlotIn), SetWhenCrediting(kPlixInGameColumn, kSlotIn, kPlixCreditAmount)}},
        {kSubSubstitution,
         0,
         {SetWhenCrediting(kPlixInGameColumn, kSlotIn, 1), SetWhenCrediting(kPlixInGameColumn, kSlotOut, 0),
          SetWhenCrediting(kPlixPlayedColumn, kSlotIn, 1)}},
        {kSubCardPlayer, 0, {}},
        {kSubCardCoach, 0, {}},
        {kSubCardBench, 0, {}},
        {kSubCardCrowd, 0, {}},
        {kSubRallyScoringOn, 0, {}},
        {kSubRallyScoringOff, 0, {}},
        {kSubNoDetail, kServiceError, {Credit("SE", kSlotLead)}},  // a service error entered from the panel
        {kSubSetError, 0, {Credit("EASSIST", kSlotSetter)}},
        {kSubSetErrorBallHandling, 0, {Credit("BHE", kSlotSetter), Credit("EASSIST", kSlotSetter)}},
    };
}

}  // namespace

// Built on the first call; C++ runs a local static's initialization once even with concurrent
// callers.
const std::vector<SPlixCreditRow>& GetPlixCreditTable() {
    static const std::vector<SPlixCreditRow> table = BuildTable();
    return table;
}

const CKorvexStatColumn& PlixInGameColumn() {
    static const CKorvexStatColumn column(kPlixInGameColumn);
    return column;
}

// Types outside 0 to 31 are skipped, and when two rows share a type only the earlier one is kept.
SPlixCreditRowsByType PlixCreditRowsByType() {
    SPlixCreditRowsByType out;
    for (const SPlixCreditRow& row : GetPlixCreditTable()) {
        if (row.subPlayType < 0 || row.subPlayType >= SPlixCreditRowsByType::kCount) continue;
        const SPlixCreditRow*& at = out.rows[row.subPlayType];
        if (!at) at = &row;
    }
    return out;
}

// PLAYED and INGAME come first, then each step's column and solo column in table order, skipping
// nulls and repeats, so the list begins PLAYED, INGAME, SE, SO, REC, SA, RE.
const std::vector<std::string>& GetPlixCreditedColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> out = {kPlixPlayedColumn, kPlixInGameColumn};
        auto add = [&out](const char* column) {
            if (column && std::find(out.begin(), out.end(), column) == out.end()) out.emplace_back(column);
        };
        for (const SPlixCreditRow& row : GetPlixCreditTable())
            for (const SPlixCreditStep& step : row.steps) {
                add(step.column);
                add(step.soloColumn);
            }
        return out;
    }();
    return columns;
}
