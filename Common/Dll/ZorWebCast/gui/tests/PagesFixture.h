#pragma once
// Real engines for the settings pages: the webcast server library and the
// pages' library registered in a class table of the test program's own
// settings folder, engines made through it, and a page opened on them in a
// host widget with a site that records what it hears.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Common/Dll/ZorWebCast/IKorvexWebCast.h"
#include "Common/Dll/ZorWebCast/gui/ZorPropertyPage.h"
#include "Common/Lib/gui/testkit/GuiTestApp.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Com/ComRuntime.h"
#include "Platform/Com/Variant.h"
#include "Platform/ConfigFolder.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/ScriptedUIService.h"

// One settings folder for the program (the engine library's log opens with
// its first engine), with both libraries registered in it.
class CPagesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_dir = std::make_unique<TempFolder>();
        SetPlixConfigFolder(m_dir->Path().string());
        setenv("PLIX_CONFIG_DIR", m_dir->Path().c_str(), 1);
        WriteIni("");
        std::string why;
        ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCAST_LIBRARY, false, &why), S_OK) << why;
        ASSERT_EQ(ComRegisterServer(PLIX_ZORWEBCASTPAGES_LIBRARY, false, &why), S_OK) << why;
    }
    void TearDown() override {
        CoFreeUnusedLibraries();
        unsetenv("PLIX_CONFIG_DIR");
        SetPlixConfigFolder("");
        m_dir.reset();
    }
    // "WebCast.ini" with the log folder, the sync host and `more` lines.
    static void WriteIni(const std::string& more) {
        const std::string folder = GetPlixConfigFolder();
        FILE* f = fopen((folder + "/WebCast.ini").c_str(), "w");
        fprintf(f, "[WebCast]\nLogFolder=%s\nSyncHost=sync.example.test\n%s", folder.c_str(), more.c_str());
        fclose(f);
    }

private:
    std::unique_ptr<TempFolder> m_dir;
};

// A frame's site that keeps what the page told it.
class CRecordingSite final : public IPropertyPageSite {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IPropertyPageSite>(this, IID_IPropertyPageSite, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }
    HRESULT OnStatusChange(DWORD flags) override {
        statuses.push_back(flags);
        return S_OK;
    }
    std::vector<DWORD> statuses;

private:
    CComRefCount m_refs;
};

inline CComPtr<IKorvexWebCast> NewEngine() {
    CComPtr<IKorvexWebCast> engine;
    std::string why;
    EXPECT_EQ(CoCreateInstance(CLSID_KorvexWebCast, nullptr, CLSCTX_INPROC_SERVER, IID_IKorvexWebCast,
                               reinterpret_cast<void**>(&engine), &why),
              S_OK)
        << why;
    return engine;
}

inline long LongOf(IKorvexWebCast* engine, HRESULT (IKorvexWebCast::*get)(long*)) {
    long value = -12345;
    EXPECT_EQ((engine->*get)(&value), S_OK);
    return value;
}

inline std::string TextOf(IKorvexWebCast* engine, HRESULT (IKorvexWebCast::*get)(BSTR*)) {
    CComBSTR value;
    EXPECT_EQ((engine->*get)(&value), S_OK);
    return value.Utf8();
}

inline void PutText(IKorvexWebCast* engine, HRESULT (IKorvexWebCast::*put)(BSTR), const std::string& text) {
    CComBSTR value(text);
    EXPECT_EQ((engine->*put)(value), S_OK);
}

inline std::string OptionOf(IKorvexWebCast* engine, const char* name) {
    CComBSTR key(name);
    CComVariant value;
    engine->GetOption(key, &value);
    return value.vt == VT_BSTR ? BstrToUtf8(value.bstrVal) : std::string();
}

inline void PutOption(IKorvexWebCast* engine, const char* name, const char* text) {
    CComBSTR key(name);
    CComVariant value(text);
    EXPECT_EQ(engine->SetOption(key, value), S_OK);
}

class PageTest : public ::testing::Test {
protected:
    void TearDown() override { Close(); }

    // Opens a page of class P on the engines (none: a page without objects).
    template <class P>
    P* Open(std::vector<IKorvexWebCast*> engines) {
        Close();
        EXPECT_EQ(CZorPropertyPage::CreateObject<P>(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
        site = new CRecordingSite;
        page->SetPageSite(site);
        std::vector<IUnknown*> objects(engines.begin(), engines.end());
        page->SetObjects(static_cast<ULONG>(objects.size()), objects.data());
        PROPPAGEINFO info{};
        page->GetPageInfo(&info);
        host.resize(info.size.cx, info.size.cy);
        const RECT rect{0, 0, info.size.cx, info.size.cy};
        EXPECT_EQ(page->Activate(&host, &rect, 1), S_OK);
        page->Show(SW_SHOW);
        host.show();
        return static_cast<P*>(page.Get());
    }
    void Close() {
        if (!page) return;
        page->Deactivate();
        page->SetObjects(0, nullptr);
        page->SetPageSite(nullptr);
        page.Release();
    }
    bool Dirty() { return page->IsPageDirty() == S_OK; }
    // The site heard only changes: never the same status twice in a row.
    void ExpectOnlyChangesReported() {
        for (size_t i = 1; i < site->statuses.size(); ++i)
            EXPECT_NE(site->statuses[i], site->statuses[i - 1]) << "status " << i;
    }
    template <class P>
    static void Type(P* p, int id, const QString& text) {
        auto* box = p->template Get<QLineEdit>(id);
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    SQtApp app;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
    QWidget host;
    CComPtr<IPropertyPage> page;
    CComPtr<CRecordingSite> site;
};
