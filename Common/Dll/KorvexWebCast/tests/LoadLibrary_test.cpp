// The shared library as a program loads it: the create and destroy
// functions, the engine's class visible, the shared code inside hidden.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "Common/Dll/KorvexWebCast/KorvexWebCast.h"

namespace {

TEST(KorvexWebCastLibrary, LoadsMakesAnEngineAndHidesItsInsides) {
    void* lib = dlopen(PLIX_KORVEXWEBCAST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Create = KorvexWebCast2::CKorvexWebCast* (*)();
    using Destroy = void (*)(KorvexWebCast2::CKorvexWebCast*);
    auto create = reinterpret_cast<Create>(dlsym(lib, "KorvexWebCastCreateEngine"));
    auto destroy = reinterpret_cast<Destroy>(dlsym(lib, "KorvexWebCastDestroyEngine"));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    EXPECT_NE(dlsym(lib, "_ZN14KorvexWebCast214CKorvexWebCast5StartEv"), nullptr);  // the class's own
    EXPECT_NE(dlsym(lib, "_ZN13CVnThreadCore10StopThreadEij"), nullptr);
    EXPECT_EQ(dlsym(lib, "_Z15IsValidXmlNameRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"), nullptr);
    EXPECT_EQ(dlsym(lib, "_ZN13CSeasonReader4OpenERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPS5_"),
              nullptr);

    KorvexWebCast2::CKorvexWebCast* engine = create();
    ASSERT_NE(engine, nullptr);
    destroy(engine);
    destroy(nullptr);
    // The library stays loaded: its tracked threads and defaults live until
    // the process ends.
}

}  // namespace
