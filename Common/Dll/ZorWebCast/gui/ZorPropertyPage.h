#pragma once
// What the four settings pages of the webcast server engine share: the
// page object the frame makes by class id (IPropertyPage, aggregatable),
// the engines it edits, its site, the dirty flag the site hears of when it
// changes, the page's window made from its template while the page is
// active, and the URL last typed into the page's URL box (under the page
// lock). Reading goes through the first engine; Apply writes every engine.
// User-interface thread.

#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Common/Dll/ZorWebCast/IKorvexWebCast.h"
#include "Common/Dll/ZorWebCast/VnInetFile.h"
#include "Common/Lib/VnLocks.h"
#include "Common/Lib/gui/DialogTemplate.h"
#include "Platform/Com/ComModule.h"
#include "Platform/Com/PropertyPage.h"

class QWidget;

// The pages' library: its classes and what keeps it loaded.
CComModule& ZorWebCastPagesModule();

class CZorPropertyPage : public IPropertyPage {
public:
    // What the string table and the template say of a page.
    struct SPageInfo {
        const char* title;
        const char* helpFile;
        const char* docString;
        int cx, cy;  // dialog units
        const std::vector<SDlgControl>* controls;
    };

    // A new page of class T for the frame (aggregated in `outer` when one
    // is given: then only IUnknown may be asked for).
    template <class T>
    static HRESULT CreateObject(IUnknown* outer, REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        auto* page = new T(outer);
        page->InternalAddRef();
        const HRESULT hr = page->InternalQueryInterface(riid, ppv);
        page->InternalRelease();
        return hr;
    }

    // IUnknown (the controlling object's)
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_controlling->QueryInterface(riid, ppv); }
    ULONG AddRef() override { return m_controlling->AddRef(); }
    ULONG Release() override { return m_controlling->Release(); }

    // IPropertyPage
    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(void* parent, const RECT* rect, BOOL modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Show(unsigned cmdShow) override;
    HRESULT Move(const RECT* rect) override;
    HRESULT IsPageDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT Apply() override;

    // The page's window and its controls while active (else null).
    QWidget* Dialog() const { return m_dialog; }
    QWidget* Control(int id) const { return m_template && m_dialog ? m_template->Control(id) : nullptr; }
    template <class T>
    T* Get(int id) const {
        return qobject_cast<T*>(Control(id));
    }

protected:
    CZorPropertyPage(IUnknown* outer, const SPageInfo& info);
    virtual ~CZorPropertyPage();

    // The dialog was made: connect the handlers, then show the engine.
    virtual void ConnectHandlers() = 0;
    virtual void OnInitDialog() = 0;
    // Writes the controls into one engine.
    virtual void ApplyTo(IKorvexWebCast* engine) = 0;
    // After every engine was written.
    virtual void AfterApply() {}

    // Marks the page dirty or clean; the site hears of a change.
    void SetDirty(bool dirty);
    bool HasObjects() const { return !m_objects.empty(); }
    // The first object's engine interface, asked for each time.
    CComPtr<IKorvexWebCast> FirstEngine() const;

    // ---- Engine values; false when the engine cannot give one ----
    using StringGetter = HRESULT (IKorvexWebCast::*)(BSTR*);
    using LongGetter = HRESULT (IKorvexWebCast::*)(long*);
    using StringPutter = HRESULT (IKorvexWebCast::*)(BSTR);
    using LongPutter = HRESULT (IKorvexWebCast::*)(long);
    static bool Read(IKorvexWebCast* engine, StringGetter get, QString& value);
    static bool Read(IKorvexWebCast* engine, LongGetter get, long& value);
    static void Put(IKorvexWebCast* engine, StringPutter put, const QString& value);
    // An engine option's text ("" when it has none).
    static QString Option(IKorvexWebCast* engine, const char* name);
    static void PutOption(IKorvexWebCast* engine, const char* name, const QString& value);

    // ---- Controls ----
    QString Text(int id) const;
    void SetText(int id, const QString& text);
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    bool Enabled(int id) const;
    void SetEnabled(int id, bool on);
    void SetVisible(int id, bool on);
    // A number shown as the system shows an unsigned one (-1: 4294967295).
    static QString UnsignedText(long value);
    // A box's text read as an unsigned number; 0 when it holds none.
    static long ReadUnsigned(const QString& text);

    // ---- The URL components of the page's URL box ----
    void SetUrlComponents(const QString& url);
    CVnInetFile::CVnUrlComponents::EScheme UrlScheme() const;
    std::string UrlTyped() const;
    std::string FolderUrl() const;
    // The default-port rule of the web and CSTV pages: the scheme's port
    // in the box and the box disabled, or the box enabled.
    void DefaultPortRule(int portBox, bool on);
    // Anonymous access: the account boxes emptied and disabled, or enabled.
    void AnonymousRule(int anonymousBox, int userBox, int passwordBox);
    // A page's switch under the engine's permission: when permitted, the
    // box shows the engine's flag; otherwise the box is disabled and the
    // engine's flag put off at once. `enableRule` then follows the flag,
    // which is returned.
    int PermittedSwitch(IKorvexWebCast* engine, bool permitted, int box, LongGetter get, LongPutter put,
                        const std::function<void(bool)>& enableRule);
    // A host box: it says what it takes (a host name, with an optional
    // port); a web address pasted into it keeps its host part once the user
    // agrees, and anything else a host cannot be is refused with a message
    // (the box gets back what it held), when the user leaves the box.
    void TakeHostNamesOnly(int id);
    // A URL box's checks, run when the user leaves the box having changed
    // it. `folderAdvice` gives what to type instead of a URL that names a
    // folder (ends in "/"), or "" while a folder is fine: such a URL is
    // refused with that advice, and the box gets back what it held. A port
    // written in the URL while the Default Port box is ticked is named:
    // which port the webcast uses, and how to use the other.
    void CheckUrlOnLeaving(int urlBox, int portBox, int defaultPortBox,
                           const std::function<QString(const QString& url)>& folderAdvice);
    // A port box: when the page is applied while the box is enabled, a text
    // that is not a port (digits up to 65535; empty leaves the URL's own) is
    // refused with a message and the page is not applied (a box hidden or
    // disabled is not asked). A box with no URL to fall back on (`required`:
    // the game feed's datagrams) refuses an empty box and 0 too.
    void TakePortOnly(int id, bool required = false);
    // Whether a URL the uploads take (ftp, http, https, file) names a
    // folder: its path is empty or ends in "/".
    static bool NamesAFolder(const QString& url);
    // A file of that name in a folder URL.
    static QString FileInFolder(const QString& folderUrl, const QString& name);
    // Shows the engine's version in the version label.
    void ShowVersion(IKorvexWebCast* engine, int label);

    mutable CVnCriticalSection m_pageLock;  // guards m_url

private:
    class CInner final : public IUnknown {
    public:
        explicit CInner(CZorPropertyPage& page) : m_page(page) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return m_page.InternalQueryInterface(riid, ppv); }
        ULONG AddRef() override { return m_page.InternalAddRef(); }
        ULONG Release() override { return m_page.InternalRelease(); }

    private:
        CZorPropertyPage& m_page;
    };
    HRESULT InternalQueryInterface(REFIID riid, void** ppv);
    ULONG InternalAddRef() { return ++m_count; }
    ULONG InternalRelease();

    std::atomic<ULONG> m_count{0};
    CInner m_inner{*this};
    IUnknown* m_controlling;
    CComModuleLock m_moduleLock{ZorWebCastPagesModule()};
    SPageInfo m_info;
    CComPtr<IPropertyPageSite> m_site;
    std::vector<CComPtr<IUnknown>> m_objects;
    bool m_dirty = false;
    QPointer<QWidget> m_dialog;
    std::unique_ptr<CDialogTemplate> m_template;
    CVnInetFile::CVnUrlComponents m_url;
    std::vector<std::pair<int, bool>> m_portBoxes;  // a port box, and whether it needs a port of its own
};
