#pragma once
// Settings pages: an object names its pages (ISpecifyPropertyPages,
// Persist.h); a frame makes each page by its class id, hands it the
// objects to edit and a site, shows it in a parent window, and applies it.
// A page tells its site when it turns dirty or clean. The parent window is
// the frame's widget (a QWidget*), passed untyped so that this layer stays
// free of the toolkit. User-interface thread.

#include <string>

#include "Platform/Com/ComBase.h"

constexpr IID IID_IPropertyPageSite = {0xB196B28C, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr IID IID_IPropertyPage = {0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// OnStatusChange flags.
enum : DWORD {
    PROPPAGESTATUS_DIRTY = 0x1,     // a value changed and may be applied
    PROPPAGESTATUS_VALIDATE = 0x2,  // the frame may check now
    PROPPAGESTATUS_CLEAN = 0x4,     // nothing left to apply
};

struct RECT {
    long left, top, right, bottom;
};

struct SIZE {
    long cx, cy;
};

// What a page says of itself.
struct PROPPAGEINFO {
    std::string title;  // the tab's text, with its "&" mnemonic
    SIZE size;          // pixels
    std::string docString;
    std::string helpFile;
};

class IPropertyPageSite : public IUnknown {
public:
    virtual HRESULT OnStatusChange(DWORD flags) = 0;
};

class IPropertyPage : public IUnknown {
public:
    // The frame's site for the page (null when the frame lets go).
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    // Makes the page's window in `parent` (a QWidget*) over `rect`.
    virtual HRESULT Activate(void* parent, const RECT* rect, BOOL modal) = 0;
    // Destroys the page's window.
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    // The objects the page edits (count 0: none).
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    virtual HRESULT Show(unsigned cmdShow) = 0;
    virtual HRESULT Move(const RECT* rect) = 0;
    // S_OK while changed and not applied, else S_FALSE.
    virtual HRESULT IsPageDirty() = 0;
    // Writes the page's values into every object.
    virtual HRESULT Apply() = 0;
};

// Show's commands.
enum : unsigned { SW_HIDE = 0, SW_SHOW = 5 };
