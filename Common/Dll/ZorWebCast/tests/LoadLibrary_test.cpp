// The shared library as its users load it: one export, an engine that
// works through its interfaces, and nothing else visible.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "Common/Dll/ZorWebCast/IKorvexWebCast.h"

namespace {

TEST(ZorWebCastLibrary, LoadsAndMakesAnEngine) {
    void* lib = dlopen(PLIX_ZORWEBCAST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Create = HRESULT (*)(IKorvexWebCast**);
    auto create = reinterpret_cast<Create>(dlsym(lib, "ZorWebCastCreateEngine"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(dlsym(lib, "_ZN10ZorWebCast14CKorvexWebCast14CreateInstanceEPPS0_"), nullptr);  // hidden
    EXPECT_EQ(dlsym(lib, "_Z17CreateXmlDocumentPP16IXMLDOMDocument2"), nullptr);
    IKorvexWebCast* engine = nullptr;
    ASSERT_EQ(create(&engine), S_OK);
    long refresh = 0;
    EXPECT_EQ(engine->get_RefreshTime(&refresh), S_OK);
    EXPECT_EQ(refresh, 10000);
    IKorvexWebCastPbp* pbp = nullptr;
    ASSERT_EQ(engine->QueryInterface(IID_IKorvexWebCastPbp, reinterpret_cast<void**>(&pbp)), S_OK);
    long ok = 0;
    EXPECT_EQ(pbp->Delete(ZORCAST_ID_ROOT, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    pbp->Release();
    EXPECT_EQ(engine->Start(), S_OK);
    EXPECT_EQ(engine->Stop(), S_OK);
    EXPECT_EQ(engine->Release(), 0u);
    EXPECT_EQ(create(nullptr), E_POINTER);
    // The library stays loaded: its process-wide log and interface table
    // live until the process ends.
}

}  // namespace
