#include "Platform/Com/Dispatch.h"

#include <cstring>

HRESULT DispGetParam(const DISPPARAMS* params, UINT position, VARTYPE vt, VARIANT* out, UINT* argErr) {
    if (!params || !out) return E_INVALIDARG;
    const UINT positional = params->cArgs - params->cNamedArgs;
    if (params->cNamedArgs > params->cArgs || position >= positional) return DISP_E_PARAMNOTFOUND;
    // rgvarg holds the named arguments first, then the positional ones from
    // the last to the first.
    const UINT index = params->cArgs - 1 - position;
    HRESULT hr = VariantChangeType(out, &params->rgvarg[index], 0, vt);
    if (FAILED(hr) && argErr) *argErr = index;
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

HRESULT DispFailure(HRESULT hr, EXCEPINFO* info) {
    if (info) {
        std::memset(info, 0, sizeof(*info));
        info->scode = hr;
    }
    return DISP_E_EXCEPTION;
}
