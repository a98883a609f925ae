#pragma once
// A figure at a number of decimals as a scorer rounds it by hand, for the
// tests' own models of a report: a half of the last digit rounds up, away
// from zero (2.25 to one decimal is 2.3, 0.85 is 0.9, 1 / 16 to three is
// 0.063). The value is nudged by far less than any figure of whole counts
// over a season lies from a half, so one a hair below it in binary (0.85)
// counts as the half it stands for.

#include <cmath>
#include <string>

#include "Platform/Format.h"

inline std::string FixedAsScored(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double units = std::floor(std::fabs(value) * scale * (1 + 1e-12) + 0.5);
    return Format("%.*f", decimals, std::copysign(units / scale, value));
}
