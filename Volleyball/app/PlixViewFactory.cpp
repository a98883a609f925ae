/*
 * Maps an entry mode to a view class name and builds that view from a creator kept in one shared
 * map of names to creators. The constructor registers the program's views, skipping any name
 * already registered. NewView falls back to the core factory when the mode has no name, the name
 * has no creator, or the creator returns null. GetWndResource picks the form by the same split of
 * modes.
 */
#include "Volleyball/app/PlixViewFactory.h"

#include <map>

#include "Korvex/gui/KorvexView.h"
#include "Volleyball/app/PlixResource.h"
#include "Volleyball/app/PlixViewBox.h"
#include "Volleyball/app/PlixViewPbp.h"

namespace {

std::map<std::string, CPlixViewFactory::Creator>& Creators() {
    // Built on first use, so a registration made before any factory exists still lands in it.
    static std::map<std::string, CPlixViewFactory::Creator> creators;
    return creators;
}

}  // namespace

CPlixViewFactory::CPlixViewFactory() { RegisterViews(); }

void CPlixViewFactory::RegisterViews() {
    // The play-by-play and box-score views register here as they are built;
    // a registration made before (a test's stand-in) is kept.
    if (!IsViewClassRegistered("CPlixViewPbp")) CPlixViewPbp::Register();
    if (!IsViewClassRegistered("CPlixViewBox"))
        RegisterViewClass("CPlixViewBox", [] { return std::make_unique<CPlixViewBox>(); });
}

const char* CPlixViewFactory::GetViewClassName(int entryMode) {
    switch (entryMode) {
        case 0:
        case 1:
            return "CPlixViewBox";
        case 2:
        case 3:
            return "CPlixViewPbp";
        default:
            return "";
    }
}

void CPlixViewFactory::RegisterViewClass(const std::string& className, Creator creator) {
    // An empty creator erases the name, so NewView falls back to the base view for it.
    if (creator)
        Creators()[className] = std::move(creator);
    else
        Creators().erase(className);
}

bool CPlixViewFactory::IsViewClassRegistered(const std::string& className) { return Creators().count(className) != 0; }

std::unique_ptr<CKorvexView> CPlixViewFactory::NewView(int entryMode) {
    auto it = Creators().find(GetViewClassName(entryMode));
    if (it != Creators().end())
        if (std::unique_ptr<CKorvexView> view = it->second()) return view;
    return CKorvexViewFactory::NewView(entryMode);
}

int CPlixViewFactory::GetWndResource(int entryMode) {
    switch (entryMode) {
        case 0:
        case 1:
            return IDD_FORM_BOX_SCORE;
        case 2:
        case 3:
            return IDD_FORM_PLAY_BY_PLAY;
        default:
            // Modes outside 0 to 3 take the core factory's form.
            return CKorvexViewFactory::GetWndResource(entryMode);
    }
}
