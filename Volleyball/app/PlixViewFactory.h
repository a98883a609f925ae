#pragma once
// Makes the in-game view of an entry mode by the view's class name: the
// box-score view "CPlixViewBox" for modes 0 and 1 (form 160), the
// play-by-play view "CPlixViewPbp" for modes 2 and 3 (form 101). A view class
// is made only once it is registered (RegisterViewClass, from RegisterViews);
// until then, and for any other mode, the core's base view is shown.
// User-interface thread.

#include <functional>
#include <memory>
#include <string>

#include "Korvex/gui/KorvexViewFactory.h"

class CPlixViewFactory : public CKorvexViewFactory {
public:
    using Creator = std::function<std::unique_ptr<CKorvexView>()>;

    CPlixViewFactory();
    ~CPlixViewFactory() override = default;

    std::unique_ptr<CKorvexView> NewView(int entryMode) override;
    int GetWndResource(int entryMode) override;

    // The class name of the view of a mode; "" for a mode without one.
    static const char* GetViewClassName(int entryMode);
    // How a view class is made (replacing an earlier registration); an empty
    // creator removes it.
    static void RegisterViewClass(const std::string& className, Creator creator);
    static bool IsViewClassRegistered(const std::string& className);
    // Registers the program's in-game views: each view adds its
    // RegisterViewClass call here.
    static void RegisterViews();
};
