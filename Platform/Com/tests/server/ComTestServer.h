#pragma once
// The class of the test library (ComTestServer.cpp).

#include "Platform/Com/ComBase.h"

// {5D0C1A7E-2B6F-4C1D-9E8A-3F4B5C6D7E01}
constexpr CLSID CLSID_ComTest = {0x5D0C1A7E, 0x2B6F, 0x4C1D, {0x9E, 0x8A, 0x3F, 0x4B, 0x5C, 0x6D, 0x7E, 0x01}};
constexpr const char* kComTestClsid = "{5D0C1A7E-2B6F-4C1D-9E8A-3F4B5C6D7E01}";
// {5D0C1A7E-2B6F-4C1D-9E8A-3F4B5C6D7E02}
constexpr CLSID CLSID_ComTestUnmade = {0x5D0C1A7E, 0x2B6F, 0x4C1D, {0x9E, 0x8A, 0x3F, 0x4B, 0x5C, 0x6D, 0x7E, 0x02}};
// {5D0C1A7E-2B6F-4C1D-9E8A-3F4B5C6D7E03}
constexpr IID IID_IComTest = {0x5D0C1A7E, 0x2B6F, 0x4C1D, {0x9E, 0x8A, 0x3F, 0x4B, 0x5C, 0x6D, 0x7E, 0x03}};

class IComTest : public IUnknown {
public:
    // How many objects of the class live in this copy of the library.
    virtual long Alive() = 0;
};
