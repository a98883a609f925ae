#pragma once
// Which SEASON cells a play credits, by its sub-play type: the table that
// CPlixSegment::SetStats walks. Kept as data so that the statistics of every
// kind of play can be read (and checked) in one place.

#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexStatBatch.h"

enum class EPlixCreditKind {
    // Add the amount to the column of the slot's player and mark the player
    // as having played the game. Nothing for an empty slot.
    Credit,
    // The first blocker: the amount goes to the group column when a second
    // or third blocker is named, else to the solo column; then the player is
    // marked as having played.
    LeadBlocker,
    // Only when crediting (amount above 0): set the column of the slot's
    // player to the step's value, or to the amount when the value is
    // kPlixCreditAmount. Removing the play leaves the cell as it is.
    SetWhenCrediting,
};

// The value of a SetWhenCrediting step that stands for the call's amount.
constexpr int kPlixCreditAmount = -1000;

struct SPlixCreditStep {
    EPlixCreditKind kind;
    const char* column;      // SEASON column; the group column of LeadBlocker
    const char* soloColumn;  // LeadBlocker only
    int slot;                // PlixPlay::ESlot
    int value;               // SetWhenCrediting only
    // column and soloColumn (column again when there is none) as the
    // numbered columns a play credits.
    CKorvexStatColumn numbered;
    CKorvexStatColumn soloNumbered;
};

struct SPlixCreditRow {
    int subPlayType;  // PlixPlay::ESubType
    // The row applies only to plays of this type; 0 for any play type.
    int onlyPlayType;
    std::vector<SPlixCreditStep> steps;
};

// Every row, in sub-play type order.
const std::vector<SPlixCreditRow>& GetPlixCreditTable();

// The row of each sub-play type from 0 (null for one without), the first of
// the table's rows of that type.
struct SPlixCreditRowsByType {
    static constexpr int kCount = 32;
    const SPlixCreditRow* rows[kCount] = {};
};
SPlixCreditRowsByType PlixCreditRowsByType();

// The row of a sub-play type, or nullptr for a value that has none (10, 11,
// 12, 14 and anything outside 0 to 27), which the program reports as an
// invalid sub-play type. Rows without steps credit nothing (cards, the
// rally-scoring switch). Every play credited looks its row up.
inline const SPlixCreditRow* FindPlixCreditRow(int subPlayType) {
    static const SPlixCreditRowsByType byType = PlixCreditRowsByType();
    if (subPlayType < 0 || subPlayType >= SPlixCreditRowsByType::kCount) return nullptr;
    return byType.rows[subPlayType];
}

// Every credited player is marked in this column as having played the game.
inline constexpr char kPlixPlayedColumn[] = "PLAYED";
// Events mark in this column the players on court after substitutions and
// side outs.
inline constexpr char kPlixInGameColumn[] = "INGAME";
// The two as numbered columns.
inline const CKorvexStatColumn& PlixPlayedColumn() {
    static const CKorvexStatColumn column(kPlixPlayedColumn);
    return column;
}
const CKorvexStatColumn& PlixInGameColumn();

// The SEASON columns that plays, events and games write: what Rebuild Stats
// zeroes before crediting the match again. Every column the table names,
// and the two above.
const std::vector<std::string>& GetPlixCreditedColumns();
