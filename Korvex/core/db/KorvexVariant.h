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
    CKorvexVariant(int v) : m_value(static_cast<int64_t>(v)) {}
    CKorvexVariant(unsigned v) : m_value(static_cast<int64_t>(v)) {}
    CKorvexVariant(long v) : m_value(static_cast<int64_t>(v)) {}
    CKorvexVariant(unsigned long v) : m_value(static_cast<int64_t>(v)) {}
    CKorvexVariant(long long v) : m_value(static_cast<int64_t>(v)) {}
    CKorvexVariant(double v) : m_value(v) {}
    CKorvexVariant(std::string v) : m_value(std::move(v)) {}
    CKorvexVariant(const char* v) : m_value(std::string(v ? v : "")) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool IsInt() const { return std::holds_alternative<int64_t>(m_value); }
    bool IsDouble() const { return std::holds_alternative<double>(m_value); }
    bool IsString() const { return std::holds_alternative<std::string>(m_value); }

    int64_t AsInt64() const;
    int AsInt() const { return static_cast<int>(AsInt64()); }
    double AsDouble() const;
    std::string AsString() const;

    bool operator==(const CKorvexVariant& o) const { return m_value == o.m_value; }

    const std::variant<std::monostate, int64_t, double, std::string>& Raw() const { return m_value; }

private:
    std::variant<std::monostate, int64_t, double, std::string> m_value;
};
