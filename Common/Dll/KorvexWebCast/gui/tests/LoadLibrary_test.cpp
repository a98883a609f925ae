// The screens' shared library as a program loads it: one call installs the
// dialog into the engine library's own default, the dialog's class is
// visible, the shared screen code inside is hidden.
#include <dlfcn.h>

#include <QDialog>

#include "Common/Dll/KorvexWebCast/IWebCastConfigDialog.h"
#include "Common/Dll/KorvexWebCast/gui/tests/GridFixture.h"

namespace {

TEST(KorvexWebCastGuiLibrary, InstallsItsDialogAsTheEngineLibrarysDefault) {
    UseFusion();
    void* lib = dlopen(PLIX_KORVEXWEBCASTGUI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto install = reinterpret_cast<void (*)()>(dlsym(lib, "KorvexWebCastInstallDialogs"));
    ASSERT_NE(install, nullptr);
    EXPECT_NE(dlsym(lib, "_ZN17CKorvexWebCastDlg16CastTypeToStringB5cxx11EN14KorvexWebCast211WebcastTypeE"), nullptr);
    EXPECT_EQ(dlsym(lib, "_ZNK15CDialogTemplate7ControlEi"), nullptr);

    // The engine library the screens use, found through them.
    using GetFactory = KorvexWebCast2::WebCastConfigDialogFactory (*)();
    auto getFactory = reinterpret_cast<GetFactory>(dlsym(lib, "_ZN14KorvexWebCast229GetDefaultConfigDialogFactoryEv"));
    ASSERT_NE(getFactory, nullptr);
    EXPECT_FALSE(getFactory());
    install();
    KorvexWebCast2::WebCastConfigDialogFactory factory = getFactory();
    ASSERT_TRUE(factory);
    std::unique_ptr<KorvexWebCast2::IWebCastConfigDialog> dialog = factory(nullptr);
    auto* window = dynamic_cast<QDialog*>(dialog.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Configure");
    EXPECT_EQ(dialog->GetTidelinkTimeout(), 20);
    // The library stays loaded: Qt keeps the dialog's class registered.
}

}  // namespace
