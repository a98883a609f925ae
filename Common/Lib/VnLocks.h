#pragma once
// Locks and COM helpers shared by both webcast libraries: a recursive
// critical section with a scoped lock that counts its own entries, the
// holder of the process-wide interface table, and a SAFEARRAY wrapper.

#include <mutex>

#include "Platform/Com/Variant.h"

// A section one thread holds at a time; the holder may enter it again.
class CVnCriticalSection {
public:
    CVnCriticalSection() = default;
    virtual ~CVnCriticalSection() = default;
    CVnCriticalSection(const CVnCriticalSection&) = delete;
    CVnCriticalSection& operator=(const CVnCriticalSection&) = delete;

private:
    friend class CVnCriticalSectionLock;
    std::recursive_mutex m_section;
};

// Enters the section when made; leaves it on destruction exactly as often
// as this object entered it. One thread, one scope.
class CVnCriticalSectionLock {
public:
    explicit CVnCriticalSectionLock(CVnCriticalSection& section) : m_section(&section.m_section) { Enter(); }
    virtual ~CVnCriticalSectionLock() {
        while (m_count > 0) Leave();
    }
    CVnCriticalSectionLock(const CVnCriticalSectionLock&) = delete;
    CVnCriticalSectionLock& operator=(const CVnCriticalSectionLock&) = delete;

    void Enter() {
        ++m_count;
        m_section->lock();
    }
    // Does nothing when this object holds no entry.
    void Leave() {
        if (m_count <= 0) return;
        --m_count;
        m_section->unlock();
    }
    int Count() const { return m_count; }

private:
    std::recursive_mutex* m_section;
    int m_count = 0;
};

// The library's hold on the process-wide interface table: objects are
// registered once and each thread asks for its own reference by cookie.
class CSmartGIT {
public:
    static constexpr DWORD kNoCookie = 0xFFFFFFFF;

    CSmartGIT() = default;
    virtual ~CSmartGIT() { Release(); }
    CSmartGIT(const CSmartGIT&) = delete;
    CSmartGIT& operator=(const CSmartGIT&) = delete;

    // False when a table is already held (nothing changes).
    bool Create();
    bool IsCreated() const;
    // kNoCookie for a null object, no table, or a refusal.
    DWORD Register(REFIID riid, IUnknown* object);
    bool Revoke(DWORD cookie);
    // A new reference the caller releases; false when there is none.
    bool Get(DWORD cookie, REFIID riid, void** ppv);
    void Release();

private:
    mutable std::mutex m_mutex;
    IGlobalInterfaceTable* m_table = nullptr;
};

// Runs a step that may throw the integer failure of CVnSafeArray (or
// anything else) and turns a throw into E_FAIL, so that no exception
// reaches an interface method's caller.
template <class F>
HRESULT VnGuarded(F&& step) {
    try {
        return step();
    } catch (...) {
        return E_FAIL;
    }
}

// A SAFEARRAY of strings (VT_BSTR) or variants (VT_VARIANT) of up to five
// dimensions, locked while held. Dimensions are given as (count, lower
// bound) pairs, and index -1000 means "dimension not used". Create,
// Attach and Destroy throw the long 1 on failure; call them inside
// VnGuarded where the result crosses an interface.
template <class T, VARTYPE VT>
class CVnSafeArray {
public:
    static constexpr long kUnused = -1000;

    CVnSafeArray() { VariantInit(&m_var); }
    CVnSafeArray(unsigned c1, long lb1, unsigned c2 = 0, long lb2 = 0, unsigned c3 = 0, long lb3 = 0, unsigned c4 = 0,
                 long lb4 = 0, unsigned c5 = 0, long lb5 = 0) {
        VariantInit(&m_var);
        const unsigned counts[5] = {c1, c2, c3, c4, c5};
        const long lbs[5] = {lb1, lb2, lb3, lb4, lb5};
        SAFEARRAYBOUND bounds[5];
        unsigned dims = 0;
        for (int i = 4; i >= 0; --i)  // the last pair given first
            if (counts[i] != 0) bounds[dims++] = {counts[i], static_cast<int32_t>(lbs[i])};
        Create(dims, bounds);
    }
    virtual ~CVnSafeArray() {
        try {
            Destroy();
        } catch (...) {
        }
    }
    CVnSafeArray(const CVnSafeArray&) = delete;
    CVnSafeArray& operator=(const CVnSafeArray&) = delete;

    void Create(unsigned dims, const SAFEARRAYBOUND* bounds) {
        Destroy();
        for (unsigned d = 0; d < dims; ++d)
            if (bounds[d].lLbound < -999) throw 1L;
        SAFEARRAY* psa = SafeArrayCreate(VT, dims, bounds);
        if (!psa) throw 1L;
        if (FAILED(SafeArrayLock(psa))) {
            SafeArrayDestroy(psa);
            throw 1L;
        }
        m_var.vt = VT_ARRAY | VT;
        m_var.parray = psa;
    }
    void Destroy() {
        if (!m_var.parray) return;
        if (FAILED(SafeArrayUnlock(m_var.parray))) throw 1L;
        if (FAILED(SafeArrayDestroy(m_var.parray))) throw 1L;
        m_var.parray = nullptr;
        m_var.vt = VT_EMPTY;
    }
    // Takes over the array of a VT_ARRAY|VT_BSTR variant (string arrays
    // only); any other variant throws and both stay as they were.
    void Attach(VARIANT& source) {
        if (VT != VT_BSTR || source.vt != (VT_ARRAY | VT_BSTR) || !source.parray) throw 1L;
        Destroy();
        m_var = source;
        source.vt = VT_EMPTY;
        source.parray = nullptr;
        if (FAILED(SafeArrayLock(m_var.parray))) throw 1L;
    }
    bool IsValid() const { return m_var.parray != nullptr; }

    bool PutElement(T value, long i1, long i2 = kUnused, long i3 = kUnused, long i4 = kUnused, long i5 = kUnused) {
        int32_t idx[5];
        if (!m_var.parray || !Indexes(idx, i1, i2, i3, i4, i5)) return false;
        if constexpr (VT == VT_VARIANT)
            return SafeArrayPutElement(m_var.parray, idx, &value) == S_OK;
        else
            return SafeArrayPutElement(m_var.parray, idx, value) == S_OK;
    }
    bool GetElement(T* out, long i1, long i2 = kUnused, long i3 = kUnused, long i4 = kUnused, long i5 = kUnused) {
        int32_t idx[5];
        if (!m_var.parray || !out || !Indexes(idx, i1, i2, i3, i4, i5)) return false;
        return SafeArrayGetElement(m_var.parray, idx, out) == S_OK;
    }
    long GetLBound(unsigned dim) const {
        int32_t b = 0;
        return m_var.parray && SafeArrayGetLBound(m_var.parray, dim, &b) == S_OK ? b : -1;
    }
    long GetUBound(unsigned dim) const {
        int32_t b = 0;
        return m_var.parray && SafeArrayGetUBound(m_var.parray, dim, &b) == S_OK ? b : -1;
    }
    long GetCount(unsigned dim) const {
        long lb = GetLBound(dim), ub = GetUBound(dim);
        return lb == -1 || ub == -1 ? -1 : ub - lb + 1;
    }
    // A copy of the held array in a variant the caller owns.
    bool GetVariant(VARIANT* out) {
        if (!m_var.parray || !out) return false;
        VariantInit(out);
        if (FAILED(SafeArrayUnlock(m_var.parray))) throw 1L;
        HRESULT hr = VariantCopy(out, &m_var);
        if (FAILED(SafeArrayLock(m_var.parray))) throw 1L;
        return SUCCEEDED(hr);
    }

private:
    // The indexes in use, the last given first; false when none is.
    bool Indexes(int32_t* idx, long i1, long i2, long i3, long i4, long i5) const {
        const long given[5] = {i1, i2, i3, i4, i5};
        unsigned n = 0;
        for (int i = 4; i >= 0; --i)
            if (given[i] != kUnused) idx[n++] = static_cast<int32_t>(given[i]);
        return n > 0 && n == m_var.parray->cDims;
    }

    VARIANT m_var;
};

using CVnSafeArrayString = CVnSafeArray<BSTR, VT_BSTR>;
using CVnSafeArrayVariant = CVnSafeArray<VARIANT, VT_VARIANT>;
