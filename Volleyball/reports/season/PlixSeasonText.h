#pragma once
// How the season reports write their numbers: counts as whole numbers,
// per-set rates that read 0 when no set was played, and fractions without
// their leading 0 (".250"; "1.000" and "-0.100" stay as they are). Always in
// the C locale.

#include <string>

#include "Korvex/core/report/KorvexReportText.h"

// A count ("%.0f"); whole numbers, the usual case, without printf.
inline std::string PlixSeasonCount(double value) {
    if (value == static_cast<double>(static_cast<long long>(value)) && value != 0 && value > -1e15 && value < 1e15)
        return std::to_string(static_cast<long long>(value));
    return KorvexFormatValue("%.0f", value);
}

// value per set; 0 when no set was played.
inline double PlixSeasonPerSet(double value, double sets) { return sets == 0 ? 0 : value / sets; }

// The value in the form, less a leading "0".
inline std::string PlixSeasonCut(const std::string& form, double value) {
    std::string text = KorvexFormatValue(form, value == 0 ? 0.0 : value);
    // Only a leading "0" goes: a negative fraction keeps its 0 ("-0.100").
    if (text.size() > 1 && text[0] == '0') text.erase(0, 1);
    return text;
}
