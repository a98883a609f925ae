#pragma once
// What every header of the KorvexWebCast library shares: the export mark of
// its public classes and functions (the library hides everything else), and
// the few integer types of its interface that Platform/Com does not have.

#include <cstdint>

#include "Platform/Com/ComBase.h"

#define KWC_EXPORT __attribute__((visibility("default")))

using BOOL = int;
#ifndef TRUE
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
#endif

// Message parameters of the worker thread's queue.
using HWND = void*;
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr HRESULT E_HANDLE = MakeHResult(0x80070006u);
