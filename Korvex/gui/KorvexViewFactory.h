#pragma once
// Makes the in-game view of an entry mode (0 box score by match, 1 box score
// by game, 2 play by play). A sport derives from it; the core's own answer
// for any mode is its base view, which only says that this entry mode has
// no screen. The caller owns the view. User-interface thread.

#include <memory>

class CKorvexView;

class CKorvexViewFactory {
public:
    virtual ~CKorvexViewFactory() = default;
    virtual std::unique_ptr<CKorvexView> NewView(int entryMode);
    // The form number of the mode's view; 0 for the base view.
    virtual int GetWndResource(int entryMode);
    // NewView, with the view told its form.
    std::unique_ptr<CKorvexView> CreateView(int entryMode);
};
