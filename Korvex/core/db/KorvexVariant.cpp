/*
 * Converts a stored value to a whole number, a real number or text; NULL gives 0, 0.0 or "".
 */
#include "Korvex/core/db/KorvexVariant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "Platform/Format.h"

int64_t CKorvexVariant::AsInt64() const {
    if (auto p = std::get_if<int64_t>(&m_value)) return *p;
    // A real number rounds to nearest with halves away from zero: 2.5 gives 3, -2.5 gives -3. NaN
    // and infinities give 0.
    if (auto p = std::get_if<double>(&m_value)) return std::isfinite(*p) ? static_cast<int64_t>(std::llround(*p)) : 0;
    if (auto p = std::get_if<std::string>(&m_value)) return ParseLeadingInteger(*p);
    return 0;
}

double CKorvexVariant::AsDouble() const {
    if (auto p = std::get_if<int64_t>(&m_value)) return static_cast<double>(*p);
    if (auto p = std::get_if<double>(&m_value)) return *p;
    if (auto p = std::get_if<std::string>(&m_value)) {
        // The database text is always in the C locale.
        return ParseLeadingDouble(Trim(*p));
    }
    return 0;
}

std::string CKorvexVariant::AsString() const {
    if (auto p = std::get_if<int64_t>(&m_value)) return std::to_string(*p);
    // Whole numbers use plain decimal text, while reals go through FormatNumber.
    if (auto p = std::get_if<double>(&m_value)) return FormatNumber(*p);
    if (auto p = std::get_if<std::string>(&m_value)) return *p;
    return std::string();
}
