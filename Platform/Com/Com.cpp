/*
 * Implements the process-wide interface table, an empty connection-point enumerator, GUID text
 * conversion and task memory. The table maps nonzero cookies to an object pointer obtained through
 * the object's own QueryInterface, so each entry holds one reference, which revocation gives back.
 * Lookups hand out fresh references through QueryInterface while the table's mutex is held. The
 * table is a single heap object that is never freed and does no counting, while the enumerator
 * counts its references and deletes itself. GuidToString and CLSIDFromString use the same braced
 * layout, so text written by one parses back in the other.
 */
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "Platform/Com/ComBase.h"

namespace {

class CGlobalInterfaceTable final : public IGlobalInterfaceTable {
public:
    // No AddRef is taken, because the table is never deleted and counting would change nothing.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IGlobalInterfaceTable) return E_NOINTERFACE;
        *ppv = static_cast<IGlobalInterfaceTable*>(this);
        return S_OK;
    }
    // The table lives as long as the process.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    // The object's QueryInterface both checks that it offers riid and takes the reference the
    // entry keeps. It runs before the lock, so it is never called with the table's mutex held.
    HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID riid, DWORD* cookie) override {
        if (!object || !cookie) return E_INVALIDARG;
        *cookie = 0;
        void* p = nullptr;
        HRESULT hr = object->QueryInterface(riid, &p);
        if (FAILED(hr)) return hr;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cookies count up from 1. After 0xFFFFFFFF the counter wraps to 0, which is skipped, and
        // a number still in use is skipped too, so no two live entries share a cookie.
        do {
            ++m_next;
        } while (m_next == 0 || m_entries.count(m_next));
        m_entries[m_next] = {static_cast<IUnknown*>(p), riid};
        *cookie = m_next;
        return S_OK;
    }
    // An unknown or already revoked cookie gives E_INVALIDARG. Otherwise the reference taken at
    // registration is given back.
    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override {
        IUnknown* object = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_entries.find(cookie);
            if (it == m_entries.end()) return E_INVALIDARG;
            object = it->second.object;
            m_entries.erase(it);
        }
        object->Release();  // outside the lock: the object may revoke more
        return S_OK;
    }
    // riid is resolved on the object itself, so it may differ from the interface it was registered
    // as. The mutex is held across QueryInterface, so a concurrent revoke cannot release the
    // object before the caller's reference is added.
    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) override {
        if (!ppv) return E_INVALIDARG;
        *ppv = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(cookie);
        if (it == m_entries.end()) return E_INVALIDARG;
        return it->second.object->QueryInterface(riid, ppv);
    }

private:
    // object carries the reference taken by RegisterInterfaceInGlobal.
    struct SEntry {
        IUnknown* object;
        IID iid;
    };
    std::mutex m_mutex;
    std::map<DWORD, SEntry> m_entries;
    // Last cookie handed out; starting at 0 makes the first cookie 1.
    DWORD m_next = 0;
};

// Enumerates an empty set: Next yields nothing, Skip succeeds only for a count of 0, and Reset has
// nothing to rewind.
class CNoConnectionPoints final : public IEnumConnectionPoints {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IEnumConnectionPoints>(this, IID_IEnumConnectionPoints, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }
    HRESULT Next(ULONG, IConnectionPoint** points, ULONG* fetched) override {
        if (!points) return E_POINTER;
        if (fetched) *fetched = 0;
        // S_FALSE with *fetched set to 0 tells the caller that fewer than count points came back,
        // here none.
        return S_FALSE;
    }
    HRESULT Skip(ULONG count) override { return count == 0 ? S_OK : S_FALSE; }
    HRESULT Reset() override { return S_OK; }

private:
    CComRefCount m_refs;
};

}  // namespace

HRESULT CoGetStdGlobalInterfaceTable(IGlobalInterfaceTable** table) {
    if (!table) return E_POINTER;
    // The function-local static is created once, with thread-safe initialization, and is never
    // deleted.
    static CGlobalInterfaceTable* const s_table = new CGlobalInterfaceTable;
    *table = s_table;
    return S_OK;
}

HRESULT NoConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = MakeComObject<CNoConnectionPoints>().Detach();
    return S_OK;
}

// riid is ignored: the empty map has no point for any interface.
HRESULT NoConnectionPoint(REFIID, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    return CONNECT_E_NOCONNECTION;
}

std::string GuidToString(const GUID& g) {
    // The braced form is 38 characters, so 40 leaves room for the terminator.
    char text[40];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// For "{01234567-89AB-CDEF-0123-456789ABCDEF}" this gives Data1 0x01234567, Data2 0x89AB, Data3
// 0xCDEF and Data4 01 23 45 67 89 AB CD EF.
HRESULT CLSIDFromString(const std::string& text, GUID* guid) {
    if (!guid) return E_POINTER;
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return CO_E_CLASSSTRING;
    uint8_t bytes[16];
    size_t b = 0;
    // Positions 1 to 36 hold dashes at 9, 14, 19 and 24 and 32 hex digits in pairs. No pair
    // straddles a dash, and each pair fills one byte, so b ends at 16.
    for (size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-') return CO_E_CLASSSTRING;
            continue;
        }
        const auto digit = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        // A character that is not a hex digit rejects the whole text.
        if (hi < 0 || lo < 0 || i + 1 >= 37 || text[i + 1] == '-') return CO_E_CLASSSTRING;
        bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
        // Steps over the low digit; the loop's own increment then moves past the pair.
        ++i;
    }
    GUID g{};
    // Data1, Data2 and Data3 take their bytes most significant first, while Data4 takes its bytes
    // in text order.
    g.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
    *guid = g;
    return S_OK;
}

// A zero-size request is turned into 1 byte, so it gets a real block instead of malloc's
// implementation-defined answer for 0.
void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(void* block) { std::free(block); }
