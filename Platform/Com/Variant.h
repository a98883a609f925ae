#pragma once
// VARIANT and SAFEARRAY, the subset the webcast engines use: empty, null,
// integers, reals, booleans, strings, interfaces (VT_UNKNOWN, VT_DISPATCH:
// the variant holds a reference), and arrays of strings or
// variants. Text forms are those of the C locale whatever the user's locale.

#include <cstdint>
#include <string>

#include "Platform/Com/Bstr.h"
#include "Platform/Com/ComBase.h"

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    // With VT_VARIANT: a reference to the caller's variant, for a late-bound
    // call's out parameter; the variant does not own it.
    VT_BYREF = 0x4000,
};

struct SAFEARRAY;
class IDispatch;

struct VARIANT {
    VARTYPE vt;
    union {
        int8_t cVal;
        uint8_t bVal;
        int16_t iVal;
        uint16_t uiVal;
        int32_t lVal;
        uint32_t ulVal;
        int32_t intVal;
        uint32_t uintVal;
        int64_t llVal;
        uint64_t ullVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        VARIANT* pvarVal;
    };
};

void VariantInit(VARIANT* v);
// Frees what the variant holds and leaves it VT_EMPTY. Fails (and keeps the
// value) for an array that is locked.
HRESULT VariantClear(VARIANT* v);
// dest = a deep copy of src (dest is cleared first).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// dest = src converted to vt (dest may be src). VT_NULL converts to nothing
// but VT_NULL and VT_EMPTY (DISP_E_TYPEMISMATCH); text that is not a
// number gives DISP_E_TYPEMISMATCH, a number out of range DISP_E_OVERFLOW.
// Booleans read and write as "True" and "False".
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt);

// ---- SAFEARRAY ----

struct SAFEARRAYBOUND {
    uint32_t cElements;
    int32_t lLbound;
};

struct SAFEARRAY {
    uint16_t cDims;
    uint32_t cbElements;
    uint32_t cLocks;
    VARTYPE vt;
    void* pvData;
    SAFEARRAYBOUND rgsabound[8];  // dimension 1 first
};

// A new array of VT_BSTR, VT_VARIANT, VT_I4 or VT_R8 elements; bounds[0] is
// dimension 1. nullptr for another type, no or more than 8 dimensions.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t dims, const SAFEARRAYBOUND* bounds);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);  // DISP_E_ARRAYISLOCKED while locked
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);  // E_UNEXPECTED when not locked
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);
// indexes[0] is the index in dimension 1. For VT_BSTR value is the string
// (copied), for VT_VARIANT a VARIANT* (copied), else a pointer to the value.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const int32_t* indexes, const void* value);
// The element copied to out (a BSTR*, VARIANT* or value pointer).
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const int32_t* indexes, void* out);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, uint32_t dim, int32_t* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, uint32_t dim, int32_t* bound);
uint32_t SafeArrayGetDim(SAFEARRAY* psa);

// Owns one VARIANT.
class CComVariant : public VARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& v) {  // NOLINT
        VariantInit(this);
        VariantCopy(this, &v);
    }
    CComVariant(const CComVariant& v) : CComVariant(static_cast<const VARIANT&>(v)) {}
    CComVariant(CComVariant&& v) noexcept : VARIANT(v) { v.vt = VT_EMPTY; }
    explicit CComVariant(int32_t value) {
        vt = VT_I4;
        lVal = value;
    }
    explicit CComVariant(double value) {
        vt = VT_R8;
        dblVal = value;
    }
    explicit CComVariant(const std::string& utf8) {
        vt = VT_BSTR;
        bstrVal = Utf8ToBstr(utf8);
    }
    explicit CComVariant(const char* utf8) : CComVariant(std::string(utf8)) {}
    ~CComVariant() { VariantClear(this); }
    CComVariant& operator=(const CComVariant& v) {
        if (this != &v) VariantCopy(this, &v);
        return *this;
    }
    CComVariant& operator=(CComVariant&& v) noexcept {
        if (this != &v) {
            VariantClear(this);
            static_cast<VARIANT&>(*this) = v;
            v.vt = VT_EMPTY;
        }
        return *this;
    }
    static CComVariant Null() {
        CComVariant v;
        v.vt = VT_NULL;
        return v;
    }
    HRESULT Clear() { return VariantClear(this); }
    HRESULT ChangeType(VARTYPE to) { return VariantChangeType(this, this, 0, to); }
    // The value as UTF-8 text; false when it has no text form.
    bool ToText(std::string& text) const;
};
