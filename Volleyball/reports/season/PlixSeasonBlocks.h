#pragma once
// The player reports read all the team's players in one query, ordered by
// player, and draw each player's block from its rows: far cheaper than a
// query per player, whose SQL would be built, translated and prepared
// again for every player.

#include <cstdint>
#include <string>

#include "Korvex/core/db/KorvexRecordSet.h"

// Puts the set on the first row whose field holds id: from the current row
// on, else from the first row; at the end when no row does.
inline void PlixSeekBlock(CKorvexRecordSet& set, const std::string& field, int64_t id) {
    if (!set.IsOpen()) return;
    auto find = [&] {
        for (; !set.IsEOF(); set.MoveNext())
            if (set.GetFieldValueAsInt(field) == id) return true;
        return false;
    };
    if (find()) return;
    set.MoveFirst();
    find();
}
