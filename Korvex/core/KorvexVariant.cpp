/*
 * Converts a stored value to a whole number, a real number or text, with null giving 0 or an empty
 * string.
 */
#include "KorvexVariant.h"

#include <cmath>
#include <charconv>
#include <cstdlib>

#include "Format.h"

int64_t CKorvexVariant::AsInt64() const {
    if (auto p = std::get_if<int64_t>(&value_)) return *p;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3; NaN and infinities give
    // 0.
    if (auto p = std::get_if<double>(&value_)) return std::isfinite(*p) ? static_cast<int64_t>(std::llround(*p)) : 0;
    // strtoll reads only the leading digits: "12abc" gives 12 and "abc" gives 0.
    if (auto p = std::get_if<std::string>(&value_)) return std::strtoll(p->c_str(), nullptr, 10);
    return 0;
}

double CKorvexVariant::AsDouble() const {
    if (auto p = std::get_if<int64_t>(&value_)) return static_cast<double>(*p);
    if (auto p = std::get_if<double>(&value_)) return *p;
    if (auto p = std::get_if<std::string>(&value_)) {
        // strtod follows the locale; the database text is always C locale.
        std::string t = Trim(*p);
        double d = 0;
        // from_chars needs no full match: "1.5x" gives 1.5, while "+1" fails and gives 0.
        auto res = std::from_chars(t.data(), t.data() + t.size(), d);
        return (res.ec == std::errc() && std::isfinite(d)) ? d : 0;
    }
    return 0;
}

std::string CKorvexVariant::AsString() const {
    if (auto p = std::get_if<int64_t>(&value_)) return std::to_string(*p);
    if (auto p = std::get_if<double>(&value_)) return FormatNumber(*p);
    if (auto p = std::get_if<std::string>(&value_)) return *p;
    return std::string();
}
