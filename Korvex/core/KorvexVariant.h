#pragma once
// A value read from or written to the season database: nothing (NULL), a
// whole number, a real number or text. Conversions follow what the reports
// expect of Jet: NULL reads as 0 or "", numbers become text in the C locale.

#include <cstdint>
#include <string>
#include <variant>

class CKorvexVariant {
public:
    CKorvexVariant() = default;
    CKorvexVariant(int v) : value_(static_cast<int64_t>(v)) {}
    CKorvexVariant(unsigned v) : value_(static_cast<int64_t>(v)) {}
    CKorvexVariant(long v) : value_(static_cast<int64_t>(v)) {}
    CKorvexVariant(unsigned long v) : value_(static_cast<int64_t>(v)) {}
    CKorvexVariant(long long v) : value_(static_cast<int64_t>(v)) {}
    CKorvexVariant(double v) : value_(v) {}
    CKorvexVariant(std::string v) : value_(std::move(v)) {}
    CKorvexVariant(const char* v) : value_(std::string(v ? v : "")) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsInt() const { return std::holds_alternative<int64_t>(value_); }
    bool IsDouble() const { return std::holds_alternative<double>(value_); }
    bool IsString() const { return std::holds_alternative<std::string>(value_); }

    int64_t AsInt64() const;
    int AsInt() const { return static_cast<int>(AsInt64()); }
    double AsDouble() const;
    std::string AsString() const;

    bool operator==(const CKorvexVariant& o) const { return value_ == o.value_; }

    const std::variant<std::monostate, int64_t, double, std::string>& Raw() const { return value_; }

private:
    std::variant<std::monostate, int64_t, double, std::string> value_;
};
