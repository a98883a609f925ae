#pragma once
// Strings across the engine interfaces: BSTR (wide characters with their
// length kept in front, freed by the receiver), a holder for one, and the
// conversions the engines need. Text inside the program is UTF-8; the
// "8-bit code page" that sent text is written in is ISO-8859-1, where a
// character outside it becomes '?'.

#include <cstdint>
#include <string>
#include <utility>

#include "Platform/Com/ComBase.h"

using OLECHAR = wchar_t;
using BSTR = OLECHAR*;

// A new string with the characters of s (nullptr gives nullptr).
BSTR SysAllocString(const OLECHAR* s);
// A new string of len characters from s (or zeros when s is nullptr).
BSTR SysAllocStringLen(const OLECHAR* s, uint32_t len);
void SysFreeString(BSTR s);
// Length in characters; 0 for nullptr.
uint32_t SysStringLen(BSTR s);

// UTF-8 and wide text; invalid UTF-8 bytes become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
// A wide C string as UTF-8; nullptr gives "".
std::string WideCStringToUtf8(const wchar_t* text);
std::string BstrToUtf8(BSTR s);
BSTR Utf8ToBstr(const std::string& text);

// Text in the 8-bit code page (ISO-8859-1) and back.
std::string Utf8ToCodePage(const std::string& text);
std::string CodePageToUtf8(const std::string& text);

// Owns one BSTR.
class CComBSTR {
public:
    CComBSTR() = default;
    explicit CComBSTR(const OLECHAR* s) : m_str(SysAllocString(s)) {}
    explicit CComBSTR(const std::string& utf8) : m_str(Utf8ToBstr(utf8)) {}
    explicit CComBSTR(const char* utf8) : m_str(utf8 ? Utf8ToBstr(utf8) : nullptr) {}
    CComBSTR(const CComBSTR& o) : m_str(o.m_str ? SysAllocStringLen(o.m_str, SysStringLen(o.m_str)) : nullptr) {}
    CComBSTR(CComBSTR&& o) noexcept : m_str(std::exchange(o.m_str, nullptr)) {}
    ~CComBSTR() { SysFreeString(m_str); }
    CComBSTR& operator=(CComBSTR o) noexcept {
        std::swap(m_str, o.m_str);
        return *this;
    }

    BSTR Get() const { return m_str; }
    operator BSTR() const { return m_str; }  // NOLINT
    BSTR* operator&() {
        Empty();
        return &m_str;
    }
    void Empty() {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    void Attach(BSTR s) {
        SysFreeString(m_str);
        m_str = s;
    }
    BSTR Detach() { return std::exchange(m_str, nullptr); }
    // A new copy the caller owns.
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    uint32_t Length() const { return SysStringLen(m_str); }
    std::string Utf8() const { return BstrToUtf8(m_str); }

private:
    BSTR m_str = nullptr;
};
