/*
 * Implements VARIANT and SAFEARRAY in-process. Variants are cleared, deep-copied and converted
 * between types, and arrays are created, copied, indexed and destroyed. Clearing and copying call
 * each other: a variant holding an array destroys or copies it through the SafeArray functions,
 * and an array of VT_VARIANT elements clears or copies each element through VariantClear and
 * VariantCopy. Conversions read the source through ToNumber as either a 64-bit integer or a
 * double, then narrow it with ToRange. VariantCopy and VariantChangeType build their result in a
 * local variant and clear the destination only once the result is complete, so when they fail
 * early the destination is left as it was.
 */
#include "Platform/Com/Variant.h"

#include "Platform/Com/Dispatch.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Byte size of one element, only for the four element types SafeArrayCreate accepts; 0 for any
// other type makes that creation fail.
size_t ElementSize(VARTYPE vt) {
    switch (vt) {
        case VT_BSTR:
            return sizeof(BSTR);
        case VT_VARIANT:
            return sizeof(VARIANT);
        case VT_I4:
            return sizeof(int32_t);
        case VT_R8:
            return sizeof(double);
        default:
            return 0;
    }
}

// Product of the element counts of all dimensions, so bounds of 2 and 3 elements give 6. A
// dimension with 0 elements makes the total 0.
size_t ElementCount(const SAFEARRAY* psa) {
    size_t n = 1;
    for (uint16_t d = 0; d < psa->cDims; ++d) n *= psa->rgsabound[d].cElements;
    return n;
}

// The element's offset, dimension 1 varying fastest; false when an index is
// outside its bounds.
bool Offset(const SAFEARRAY* psa, const int32_t* indexes, size_t& offset) {
    size_t stride = 1;
    offset = 0;
    for (uint16_t d = 0; d < psa->cDims; ++d) {
        const SAFEARRAYBOUND& b = psa->rgsabound[d];
        // Index relative to the lower bound, computed in 64 bits so a negative index minus the
        // bound cannot wrap. With lLbound 1 and 3 elements, index 3 gives 2 and index 4 is
        // refused.
        int64_t i = int64_t(indexes[d]) - b.lLbound;
        if (i < 0 || i >= int64_t(b.cElements)) return false;
        // With bounds of 2 and 3 elements, both starting at 0, indexes {1, 2} give 1*1 + 2*2 = 5,
        // the last of the six elements.
        offset += size_t(i) * stride;
        stride *= b.cElements;
    }
    return true;
}

// Releases what each element owns and leaves the data block allocated; VT_I4 and VT_R8 elements
// own nothing and are skipped.
void FreeElements(SAFEARRAY* psa) {
    const size_t n = ElementCount(psa);
    if (psa->vt == VT_BSTR) {
        auto* items = static_cast<BSTR*>(psa->pvData);
        for (size_t i = 0; i < n; ++i) SysFreeString(items[i]);
    } else if (psa->vt == VT_VARIANT) {
        auto* items = static_cast<VARIANT*>(psa->pvData);
        for (size_t i = 0; i < n; ++i) VariantClear(&items[i]);
    }
}

// The types IntegerOf reads as integers; VT_ERROR counts as one through its scode.
bool IsInteger(VARTYPE vt) {
    switch (vt) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_I8:
        case VT_UI8:
        case VT_ERROR:
            return true;
        default:
            return false;
    }
}

// Integers as a wide signed value; unsigned 64-bit values above its range
// are refused by the callers' range checks through the double path.
int64_t IntegerOf(const VARIANT& v) {
    switch (v.vt) {
        case VT_I1:
            return v.cVal;
        case VT_UI1:
            return v.bVal;
        case VT_I2:
            return v.iVal;
        case VT_UI2:
            return v.uiVal;
        case VT_I4:
        case VT_INT:
            return v.lVal;
        case VT_UI4:
        case VT_UINT:
            return v.ulVal;
        case VT_I8:
            return v.llVal;
        case VT_UI8:
            // A VT_UI8 value above INT64_MAX is clamped to INT64_MAX rather than wrapped to a
            // negative number.
            return v.ullVal > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                            : int64_t(v.ullVal);
        case VT_ERROR:
            return v.scode;
        default:
            return 0;
    }
}

// Shortest round-trip text from std::to_chars, which ignores the locale, with the exponent letter
// upper-cased: 1e+20 becomes "1E+20", while 0.5 stays "0.5".
std::string DoubleText(double d) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), d);
    std::string s(buf, res.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

// Reads the variant as a number: an integer or a double.
HRESULT ToNumber(const VARIANT& v, bool& isInt, int64_t& i, double& d) {
    isInt = false;
    // VT_EMPTY reads as the integer 0, so converting it to any number gives 0 and to VT_BOOL gives
    // false.
    if (v.vt == VT_EMPTY) {
        isInt = true;
        i = 0;
        return S_OK;
    }
    if (IsInteger(v.vt)) {
        isInt = true;
        i = IntegerOf(v);
        return S_OK;
    }
    switch (v.vt) {
        case VT_R4:
            d = v.fltVal;
            return S_OK;
        case VT_R8:
            d = v.dblVal;
            return S_OK;
        case VT_BOOL:
            isInt = true;
            // True reads as -1, the value of VARIANT_TRUE.
            i = v.boolVal ? -1 : 0;
            return S_OK;
        case VT_BSTR: {
            std::string text = BstrToUtf8(v.bstrVal);
            // Only spaces and tabs around the text are trimmed. Text that is empty or all blanks
            // has no number and is a type mismatch.
            size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
            if (b == std::string::npos) return DISP_E_TYPEMISMATCH;
            text = text.substr(b, e - b + 1);
            // Only these three spellings of each boolean word are accepted; "tRUE" falls through
            // to the number parse and fails.
            if (text == "True" || text == "true" || text == "TRUE") {
                isInt = true;
                i = -1;
                return S_OK;
            }
            if (text == "False" || text == "false" || text == "FALSE") {
                isInt = true;
                i = 0;
                return S_OK;
            }
            // A leading '+' is skipped because from_chars does not accept it, while '-' is left
            // for from_chars; "+42" gives the integer 42.
            const char* first = text.data() + (text[0] == '+' ? 1 : 0);
            const char* last = text.data() + text.size();
            // The integer parse must consume all of the text. "42" succeeds here, while "4.5"
            // stops at the dot and goes on to the double parse.
            auto ri = std::from_chars(first, last, i);
            if (ri.ec == std::errc() && ri.ptr == last) {
                isInt = true;
                return S_OK;
            }
            // An integer too large for int64 is reported as an overflow and is not retried as a
            // double.
            if (ri.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
            // The double parse takes the general format, so "1e3" gives 1000.0 as a double;
            // trailing characters are a mismatch.
            auto rd = std::from_chars(first, last, d);
            if (rd.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
            if (rd.ec != std::errc() || rd.ptr != last) return DISP_E_TYPEMISMATCH;
            return S_OK;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Narrows ToNumber's result to T and writes out only on success. A value outside T's range gives
// DISP_E_OVERFLOW.
template <class T>
HRESULT ToRange(bool isInt, int64_t i, double d, T& out) {
    if (isInt) {
        // Integer case: for VT_UI1, 300 overflows while 255 fits.
        if (i < int64_t(std::numeric_limits<T>::min()) || i > int64_t(std::numeric_limits<T>::max()))
            return DISP_E_OVERFLOW;
        out = static_cast<T>(i);
        return S_OK;
    }
    // Rounds half to even, as the conversions of its model do.
    double r = std::nearbyint(d);
    // Written as a negated range test so that NaN, for which every comparison is false, is also
    // refused. Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(r);
    return S_OK;
}

}  // namespace

void VariantInit(VARIANT* v) {
    // Zeroing the whole union makes every pointer member read as null for the clear and copy code.
    std::memset(v, 0, sizeof(*v));
    v->vt = VT_EMPTY;
}

// Releases the payload that matches vt. Null strings, interfaces and arrays are skipped, and
// VT_BYREF variants free nothing.
HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    if (v->vt & VT_ARRAY) {
        if (v->parray) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            // A locked array makes SafeArrayDestroy fail; returning before VariantInit keeps the
            // array in the variant.
            if (FAILED(hr)) return hr;
        }
    } else if (v->vt == VT_BSTR) {
        SysFreeString(v->bstrVal);
    } else if (v->vt == VT_UNKNOWN) {
        if (v->punkVal) v->punkVal->Release();
    } else if (v->vt == VT_DISPATCH) {
        if (v->pdispVal) v->pdispVal->Release();
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    // Self-copy returns at once, because clearing dest first would free the source.
    if (dest == src) return S_OK;
    VARIANT copy;
    VariantInit(&copy);
    // The bitwise copy carries vt and plain values; the owned payloads below are then replaced by
    // copies of their own.
    copy = *src;
    if (src->vt & VT_ARRAY) {
        // Reset so the copy never shares the source's array, even when the source's array pointer
        // is null.
        copy.parray = nullptr;
        if (src->parray) {
            HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
            if (FAILED(hr)) return hr;
        }
    } else if (src->vt == VT_BSTR) {
        // Copies by length so that embedded null characters survive.
        copy.bstrVal = src->bstrVal ? SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal)) : nullptr;
    } else if (src->vt == VT_UNKNOWN) {
        // Interfaces are shared, not duplicated: the copy takes one more reference.
        if (copy.punkVal) copy.punkVal->AddRef();
    } else if (src->vt == VT_DISPATCH) {
        if (copy.pdispVal) copy.pdispVal->AddRef();
    }
    // dest is cleared only now. If that fails on a locked array, the finished copy is released and
    // dest keeps its value.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    // A by-reference variant is followed to the caller's variant. When the target is the
    // by-reference type itself, the branch is skipped and the variant is copied as is.
    if (src->vt == (VT_BYREF | VT_VARIANT) && vt != src->vt) {
        if (!src->pvarVal) return E_INVALIDARG;
        return VariantChangeType(dest, src->pvarVal, flags, vt);
    }
    // Same type means a plain deep copy; this is also the path for ChangeType to the type the
    // variant already has.
    if (src->vt == vt) return VariantCopy(dest, src);
    VARIANT out;
    VariantInit(&out);
    // out takes the target type up front; for a VT_EMPTY target nothing else is set.
    out.vt = vt;
    // VT_NULL to VT_NULL already went through the copy above, so only VT_EMPTY is left as a valid
    // target.
    if (src->vt == VT_NULL) {
        if (vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    } else if (vt == VT_EMPTY) {
        // nothing to convert
    } else if (vt == VT_NULL || (src->vt & VT_ARRAY) || (vt & VT_ARRAY) || src->vt == VT_UNKNOWN || vt == VT_UNKNOWN ||
               src->vt == VT_DISPATCH || vt == VT_DISPATCH) {
        // Arrays, interfaces and a VT_NULL target have no conversion here.
        return DISP_E_TYPEMISMATCH;
    } else if (vt == VT_BSTR) {
        // Text forms: empty for VT_EMPTY, "True" or "False" for booleans, DoubleText for reals,
        // decimal for integers. VT_UI8 is printed unsigned so that values above INT64_MAX are not
        // clamped by IntegerOf.
        std::string text;
        if (src->vt == VT_EMPTY)
            text.clear();
        else if (src->vt == VT_BOOL)
            text = src->boolVal ? "True" : "False";
        else if (src->vt == VT_R4)
            text = DoubleText(src->fltVal);
        else if (src->vt == VT_R8)
            text = DoubleText(src->dblVal);
        else if (src->vt == VT_UI8)
            text = std::to_string(src->ullVal);
        else if (IsInteger(src->vt))
            text = std::to_string(IntegerOf(*src));
        else
            return DISP_E_TYPEMISMATCH;
        out.bstrVal = Utf8ToBstr(text);
    } else {
        bool isInt = false;
        int64_t i = 0;
        double d = 0;
        // Every other target needs a number. A mismatch or overflow from ToNumber is returned with
        // dest untouched.
        HRESULT hr = ToNumber(*src, isInt, i, d);
        if (FAILED(hr)) return hr;
        switch (vt) {
            case VT_BOOL:
                // Any nonzero number is true, so the text "0.0" gives false and "2" gives true.
                out.boolVal = (isInt ? i != 0 : d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case VT_R8:
                out.dblVal = isInt ? double(i) : d;
                break;
            case VT_R4:
                out.fltVal = static_cast<float>(isInt ? double(i) : d);
                break;
            case VT_I1:
                // A double is rounded before the range check, so 127.5 rounds to 128 and overflows
                // VT_I1.
                hr = ToRange(isInt, i, d, out.cVal);
                break;
            case VT_UI1:
                hr = ToRange(isInt, i, d, out.bVal);
                break;
            case VT_I2:
                hr = ToRange(isInt, i, d, out.iVal);
                break;
            case VT_UI2:
                hr = ToRange(isInt, i, d, out.uiVal);
                break;
            case VT_I4:
            case VT_INT:
                hr = ToRange(isInt, i, d, out.lVal);
                break;
            case VT_UI4:
            case VT_UINT:
                hr = ToRange(isInt, i, d, out.ulVal);
                break;
            case VT_I8:
                hr = ToRange(isInt, i, d, out.llVal);
                break;
            case VT_UI8:
                hr = ToRange(isInt, i, d, out.ullVal);
                break;
            default:
                // Targets with no numeric form, such as VT_ERROR or VT_VARIANT.
                return DISP_E_BADVARTYPE;
        }
        if (FAILED(hr)) return hr;
    }
    // Clearing dest last also makes dest == src work, because the source has been read in full by
    // now.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    *dest = out;
    return S_OK;
}

bool CComVariant::ToText(std::string& text) const {
    // Converts a copy so this variant keeps its own type; the copy's destructor frees the
    // temporary BSTR. Arrays, interfaces and VT_NULL give false.
    CComVariant copy;
    if (FAILED(VariantChangeType(&copy, this, 0, VT_BSTR))) return false;
    text = BstrToUtf8(copy.bstrVal);
    return true;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t dims, const SAFEARRAYBOUND* bounds) {
    const size_t size = ElementSize(vt);
    if (size == 0 || dims == 0 || dims > 8 || !bounds) return nullptr;
    auto* psa = new (std::nothrow) SAFEARRAY{};
    if (!psa) return nullptr;
    psa->cDims = static_cast<uint16_t>(dims);
    psa->cbElements = static_cast<uint32_t>(size);
    psa->vt = vt;
    for (uint32_t d = 0; d < dims; ++d) psa->rgsabound[d] = bounds[d];
    const size_t n = ElementCount(psa);
    // calloc zeroes the data, so BSTR elements start null and numbers start at 0. At least one
    // element is allocated, so an array with no elements still gets a non-null block, and a null
    // block means the allocation failed.
    psa->pvData = std::calloc(n ? n : 1, size);
    if (!psa->pvData) {
        delete psa;
        return nullptr;
    }
    // Each variant element is marked VT_EMPTY explicitly rather than relying on the zeroed bytes.
    if (vt == VT_VARIANT)
        for (size_t i = 0; i < n; ++i) VariantInit(&static_cast<VARIANT*>(psa->pvData)[i]);
    return psa;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    // A locked array is neither freed nor changed.
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    // The elements' payloads are freed first, while pvData still points at them.
    FreeElements(psa);
    std::free(psa->pvData);
    delete psa;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    // The lock is only a count. It blocks SafeArrayDestroy, and with it VariantClear of a variant
    // holding the array, until each lock is undone by SafeArrayUnlock.
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!psa) return S_OK;
    // Same element type and bounds; SafeArrayCreate allocates the data and sets each variant to
    // empty.
    SAFEARRAY* copy = SafeArrayCreate(psa->vt, psa->cDims, psa->rgsabound);
    if (!copy) return E_OUTOFMEMORY;
    const size_t n = ElementCount(psa);
    for (size_t i = 0; i < n; ++i) {
        if (psa->vt == VT_BSTR) {
            BSTR s = static_cast<BSTR*>(psa->pvData)[i];
            static_cast<BSTR*>(copy->pvData)[i] = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        } else if (psa->vt == VT_VARIANT) {
            // If an element copy fails, the partial copy is destroyed, which also frees the
            // elements already copied.
            HRESULT hr = VariantCopy(&static_cast<VARIANT*>(copy->pvData)[i], &static_cast<VARIANT*>(psa->pvData)[i]);
            if (FAILED(hr)) {
                SafeArrayDestroy(copy);
                return hr;
            }
        } else {
            // Plain values are copied byte for byte at a stride of cbElements.
            std::memcpy(static_cast<char*>(copy->pvData) + i * psa->cbElements,
                        static_cast<char*>(psa->pvData) + i * psa->cbElements, psa->cbElements);
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const int32_t* indexes, const void* value) {
    if (!psa || !indexes) return E_INVALIDARG;
    size_t at = 0;
    if (!Offset(psa, indexes, at)) return DISP_E_BADINDEX;
    char* slot = static_cast<char*>(psa->pvData) + at * psa->cbElements;
    // For VT_BSTR the value pointer is the string itself, so a null value stores a null element.
    // The new copy is made before the old string is freed.
    if (psa->vt == VT_BSTR) {
        auto s = static_cast<BSTR>(const_cast<void*>(value));
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        SysFreeString(*reinterpret_cast<BSTR*>(slot));
        *reinterpret_cast<BSTR*>(slot) = copy;
        return S_OK;
    }
    if (!value) return E_INVALIDARG;
    // VariantCopy clears the old element before storing the copy.
    if (psa->vt == VT_VARIANT) return VariantCopy(reinterpret_cast<VARIANT*>(slot), static_cast<const VARIANT*>(value));
    std::memcpy(slot, value, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const int32_t* indexes, void* out) {
    if (!psa || !indexes || !out) return E_INVALIDARG;
    size_t at = 0;
    if (!Offset(psa, indexes, at)) return DISP_E_BADINDEX;
    char* slot = static_cast<char*>(psa->pvData) + at * psa->cbElements;
    if (psa->vt == VT_BSTR) {
        BSTR s = *reinterpret_cast<BSTR*>(slot);
        *static_cast<BSTR*>(out) = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        return S_OK;
    }
    if (psa->vt == VT_VARIANT) {
        auto* v = static_cast<VARIANT*>(out);
        // out is initialised first because VariantCopy clears its destination, and out may hold
        // arbitrary bytes.
        VariantInit(v);
        return VariantCopy(v, reinterpret_cast<VARIANT*>(slot));
    }
    std::memcpy(out, slot, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, uint32_t dim, int32_t* bound) {
    if (!psa || !bound) return E_INVALIDARG;
    // dim counts from 1, matching rgsabound[dim - 1].
    if (dim < 1 || dim > psa->cDims) return DISP_E_BADINDEX;
    *bound = psa->rgsabound[dim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, uint32_t dim, int32_t* bound) {
    if (!psa || !bound) return E_INVALIDARG;
    if (dim < 1 || dim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = psa->rgsabound[dim - 1];
    *bound = static_cast<int32_t>(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
    return S_OK;
}

// 0 for a null array.
uint32_t SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
