#pragma once
// The one way engine code talks to the person at the screen. The program
// installs a Qt implementation; tests install a scripted one. Engine code
// never includes Qt.

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Failure.h"
#include "Platform/Progress.h"

// Button sets and icons, combined with |.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};

// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// A choice the user makes about one thing: what it is, a list of
// candidates to pick from and the buttons that settle it. An import asks
// this when a team or player of a file has no equal in the season.
struct SUIChoice {
    std::string title;                 // the window's title
    std::string text;                  // the thing to settle, as the file gives it
    std::vector<std::string> items;    // candidates, one line each
    std::vector<std::string> actions;  // the buttons, in order
    // Per action: true when it needs a candidate picked first.
    std::vector<bool> needsItem;
    int selected = -1;  // the candidate picked at the start
};

// One item of a popup menu. A separator has no text; an item with children
// opens a submenu and is never chosen itself.
struct SUIMenuItem {
    SUIMenuItem() = default;
    SUIMenuItem(int itemId, std::string itemText, bool isEnabled = true, bool isChecked = false)
        : id(itemId), text(std::move(itemText)), enabled(isEnabled), checked(isChecked) {}

    int id = 0;
    std::string text;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    std::vector<SUIMenuItem> children;

    static SUIMenuItem Separator() {
        SUIMenuItem item;
        item.separator = true;
        return item;
    }
};

// Every call is pure: a service that answers only some of them derives
// from CUIServiceBase, which answers the rest as a service without a screen
// would, and one that passes calls on derives from CUIServiceRelay; either
// way a call added here cannot be forgotten by a service that stands in for
// another.
class IUIService {
public:
    virtual ~IUIService() = default;
    // Shows a message and returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;
    // Reports a failure from the database or the file system to the user.
    virtual void ShowExceptionMessage(const std::string& text) = 0;
    // Tells the user of a failure: an error box with the button OK, as
    // ShowError shows. The kind is for long work that counts its items'
    // failures instead of showing each (CFailureTally): a full disk stops it.
    virtual void ShowFailure(const std::string& text, EFailureKind kind) = 0;
    // Long work in progress: a busy indicator while it is on.
    virtual void SetWaitCursor(bool on) = 0;
    // A wait for something outside the program (another program's lock):
    // a busy indicator and what it waits for until called with "".
    virtual void ShowWaiting(const std::string& what) = 0;
    // Asks for one line of text, starting from `text`; at most maxLength
    // characters when it is not 0. 1 with the entered text in `text` when
    // confirmed; 0 with `text` unchanged when cancelled.
    virtual int PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                             size_t maxLength = 0) = 0;
    // Shows a popup menu at the mouse pointer. The id of the chosen item, or
    // 0 when the menu was closed without a choice.
    virtual int TrackPopupMenu(const std::vector<SUIMenuItem>& items) = 0;
    // Shows the progress of long work, begun with its first stage, until the
    // object returned goes.
    virtual std::unique_ptr<IProgress> BeginProgress(const std::string& title, long long total) = 0;
    // Asks for an existing file to open. `filter` names the kinds offered,
    // as "XML (*.xml)"; `path` may hold a file to start from. 1 with the
    // chosen path in `path`; 0 with `path` unchanged when cancelled.
    virtual int PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) = 0;
    // Shows a choice; returns the index of the action chosen, or -1 when the
    // window was closed without one. *selected is the candidate picked (-1
    // for none).
    virtual int ChooseResolution(const SUIChoice& choice, int* selected) = 0;
    // Opens a file with the program the desktop uses for its kind. 1 when
    // that program was started.
    virtual int OpenWithDesktop(const std::string& path) = 0;
    // Says what a command did ("Imported match 12: RVR at HCH") where the
    // user looks for it without a box to close: the main window's status
    // bar.
    virtual void ShowStatus(const std::string& text) = 0;
};

// A service that answers some calls itself and the rest as a service
// without a screen: no busy indicator, prompts, menus, files and choices
// cancelled, a progress that shows nothing and is never cancelled, nothing
// opened, the status kept to itself, a failure shown as an error box.
class CUIServiceBase : public IUIService {
public:
    void ShowFailure(const std::string& text, EFailureKind kind) override;
    void SetWaitCursor(bool on) override { (void)on; }
    void ShowWaiting(const std::string& what) override { (void)what; }
    int PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                     size_t maxLength = 0) override {
        (void)caption, (void)prompt, (void)text, (void)maxLength;
        return 0;
    }
    int TrackPopupMenu(const std::vector<SUIMenuItem>& items) override {
        (void)items;
        return 0;
    }
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, long long total) override;
    int PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) override {
        (void)caption, (void)filter, (void)path;
        return 0;
    }
    int ChooseResolution(const SUIChoice& choice, int* selected) override;
    int OpenWithDesktop(const std::string& path) override;
    void ShowStatus(const std::string& text) override { (void)text; }
};

// A service that passes every call on to another (`inner`): a stand-in that
// changes a few calls derives from it and overrides those alone.
class CUIServiceRelay : public IUIService {
public:
    explicit CUIServiceRelay(IUIService& inner) : m_inner(inner) {}
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
        return m_inner.MessageBox(text, caption, type);
    }
    void ShowExceptionMessage(const std::string& text) override { m_inner.ShowExceptionMessage(text); }
    void ShowFailure(const std::string& text, EFailureKind kind) override { m_inner.ShowFailure(text, kind); }
    void SetWaitCursor(bool on) override { m_inner.SetWaitCursor(on); }
    void ShowWaiting(const std::string& what) override { m_inner.ShowWaiting(what); }
    int PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                     size_t maxLength = 0) override {
        return m_inner.PromptString(caption, prompt, text, maxLength);
    }
    int TrackPopupMenu(const std::vector<SUIMenuItem>& items) override { return m_inner.TrackPopupMenu(items); }
    std::unique_ptr<IProgress> BeginProgress(const std::string& title, long long total) override {
        return m_inner.BeginProgress(title, total);
    }
    int PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) override {
        return m_inner.PromptOpenFile(caption, filter, path);
    }
    int ChooseResolution(const SUIChoice& choice, int* selected) override {
        return m_inner.ChooseResolution(choice, selected);
    }
    int OpenWithDesktop(const std::string& path) override { return m_inner.OpenWithDesktop(path); }
    void ShowStatus(const std::string& text) override { m_inner.ShowStatus(text); }

protected:
    IUIService& Inner() const { return m_inner; }

private:
    IUIService& m_inner;
};

// The service in force. Without one installed, a console service is used
// that writes to stderr and answers with the default button.
IUIService& GetUIService();
// Tells the user of a failure: the text in an error box with the button OK.
void ShowError(const std::string& text);
// Installs a service (not owned); nullptr restores the console service.
void SetUIService(IUIService* service);
// Whether a service is installed (else the console one answers).
bool HasUIService();

// The default button of a button set: OK, or No when MB_DEFBUTTON2 is given
// with Yes/No, Cancel when given with OK/Cancel; of Yes/No/Cancel, Yes, No
// with MB_DEFBUTTON2 and Cancel with MB_DEFBUTTON3.
int DefaultAnswer(unsigned type);

// Installs a service for the lifetime of the scope.
class CUIServiceScope {
public:
    explicit CUIServiceScope(IUIService& service) { SetUIService(&service); }
    ~CUIServiceScope() { SetUIService(nullptr); }
    CUIServiceScope(const CUIServiceScope&) = delete;
    CUIServiceScope& operator=(const CUIServiceScope&) = delete;
};
