#pragma once
// The program's tables of statistics-list columns: each row one column as
// CKorvexColumnArray::AddColumn takes it, with a computed column's formula
// taken from its stat key.

#include <span>

#include "Korvex/core/shell/KorvexColumnArray.h"

struct SPlixColumnDef {
    const char* header;
    const char* field;
    unsigned flags;
    const char* description;
    int aggregate;
    int width;
    bool formula;  // the field is a stat key with a formula
    int decimals;
};

// Appends one column with the given flags.
void PlixAddColumn(CKorvexColumnArray& columns, const SPlixColumnDef& column, unsigned flags);
// Appends the columns of a table, each with its own flags.
void PlixAddColumns(CKorvexColumnArray& columns, std::span<const SPlixColumnDef> table);
