/*
 * Builds and runs the modal settings frame. The constructor creates each page through the COM
 * runtime, gives it a site and the objects, and sizes every tab to the largest page. It activates
 * only the first page; the others are activated when their tab is first selected. The site's
 * status changes, the Apply button and a refused OK all go through UpdateApply, which asks every
 * page whether it is dirty. The destructor undoes the constructor's steps in reverse and cuts each
 * site, so a page that keeps its site no longer calls into the frame.
 */
#include "Common/Lib/gui/PropertyFrame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Platform/Com/ComRuntime.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

// A page's way back to the frame; the frame cuts it when it closes, as a
// page may keep its site a little longer.
class CPropertyFrame::CSite final : public IPropertyPageSite {
public:
    // The frame pointer is raw and stays usable only until Cut clears it.
    explicit CSite(CPropertyFrame* frame) : m_frame(frame) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return QueryOneInterface<IPropertyPageSite>(this, IID_IPropertyPageSite, riid, ppv);
    }
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }
    // Rather than tracking which page changed, the frame asks every page again whether it is
    // dirty; after Cut the call does nothing.
    HRESULT OnStatusChange(DWORD) override {
        if (m_frame) m_frame->UpdateApply();
        return S_OK;
    }
    void Cut() { m_frame = nullptr; }

private:
    CComRefCount m_refs;
    CPropertyFrame* m_frame;
};

CPropertyFrame::CPropertyFrame(QWidget* parent, const std::string& caption, const std::vector<IUnknown*>& objects,
                               const std::vector<CLSID>& pages)
    : QDialog(parent), m_tabs(new QTabWidget(this)) {
    setWindowTitle(QString::fromStdString(caption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Null objects are dropped, so pages never receive a null entry; m_objects keeps the objects
    // for the frame's life behind the raw pointers handed to pages.
    for (IUnknown* object : objects)
        if (object) m_objects.emplace_back(object);
    std::vector<IUnknown*> raw;
    for (const auto& object : m_objects) raw.push_back(object.Get());

    QSize largest(0, 0);
    std::vector<PROPPAGEINFO> infos;
    // A page that fails is only reported and skipped, so m_pages and infos grow in step and index
    // i means the same page in both, which the tab loop below relies on.
    for (const CLSID& clsid : pages) {
        SPage entry;
        std::string why;
        const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                            reinterpret_cast<void**>(&entry.page), &why);
        if (FAILED(hr) || !entry.page) {
            // With no reason from the runtime the text ends in "."; otherwise ": " and the reason
            // follow the code.
            m_problems.push_back(Format("The settings page %s could not be opened (0x%08X)%s%s",
                                        GuidToString(clsid).c_str(), static_cast<unsigned>(hr),
                                        why.empty() ? "." : ": ", why.c_str()));
            continue;
        }
        // The frame holds one reference of its own, which the destructor releases after Cut.
        entry.site = new CSite(this);
        entry.site->AddRef();
        entry.page->SetPageSite(entry.site);
        entry.page->SetObjects(static_cast<ULONG>(raw.size()), raw.data());
        PROPPAGEINFO info{};
        entry.page->GetPageInfo(&info);
        // Every container gets the largest width and height seen: pages of 200x150 and 250x120
        // give 250x150 for all tabs.
        largest = largest.expandedTo(QSize(info.size.cx, info.size.cy));
        infos.push_back(info);
        m_pages.push_back(std::move(entry));
    }
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // The container has no parent until addTab places it in the tab widget.
        auto* container = new QWidget;
        container->setFixedSize(largest);
        m_pages[i].container = container;
        m_tabs->addTab(container, QString::fromStdString(infos[i].title));
    }

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_apply = buttons->addButton(QDialogButtonBox::Apply);
    // UpdateApply sets the real state once a page is activated.
    m_apply->setEnabled(false);
    connect(m_ok, &QPushButton::clicked, this, &CPropertyFrame::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CPropertyFrame::reject);
    // After applying, the dirtiness is asked again, so the button shows whatever pages are still
    // dirty.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        ApplyPages();
        UpdateApply();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // With fixed-size containers, this makes the dialog take its size from the largest page, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Adding the first tab has already emitted currentChanged before this connection exists, so
    // page 0 is activated by hand.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertyFrame::ActivatePage);
    if (!m_pages.empty()) ActivatePage(0);
}

CPropertyFrame::~CPropertyFrame() {
    for (SPage& entry : m_pages) {
        // Only pages whose Activate succeeded are deactivated.
        if (entry.active) entry.page->Deactivate();
        entry.page->SetObjects(0, nullptr);
        entry.page->SetPageSite(nullptr);
        entry.site->Cut();
        entry.site->Release();
    }
}

void CPropertyFrame::ActivatePage(int index) {
    // A page stays active once activated, so coming back to its tab does nothing; a failed
    // Activate leaves active false, and the next selection tries again.
    if (index < 0 || index >= PageCount() || m_pages[index].active) return;
    SPage& entry = m_pages[index];
    const QSize size = entry.container->size();
    // The rectangle is in the container's own coordinates, starting at its origin.
    const RECT rect{0, 0, size.width(), size.height()};
    entry.active = SUCCEEDED(entry.page->Activate(entry.container, &rect, 1));
    if (entry.active) entry.page->Show(SW_SHOW);
    UpdateApply();
}

void CPropertyFrame::UpdateApply() {
    bool dirty = false;
    // Once one page is dirty the later ones are not asked; pages never activated are asked too.
    for (const SPage& entry : m_pages) dirty = dirty || entry.page->IsPageDirty() == S_OK;
    m_apply->setEnabled(dirty);
}

bool CPropertyFrame::ApplyPages() {
    bool ok = true;
    for (SPage& entry : m_pages)
        if (entry.page->IsPageDirty() == S_OK && FAILED(entry.page->Apply())) ok = false;
    return ok;
}

void CPropertyFrame::accept() {
    // A page that refused keeps the frame open, with its values as typed.
    if (!ApplyPages()) {
        // This runs before returning, so Apply shows whatever pages are still dirty after the
        // pages that applied went through.
        UpdateApply();
        return;
    }
    QDialog::accept();
}

int ShowPropertyFrame(QWidget* parent, const std::string& caption, const std::vector<IUnknown*>& objects,
                      const std::vector<CLSID>& pages) {
    // The frame lives on the stack; its destructor lets go of the pages when this returns.
    CPropertyFrame frame(parent, caption, objects, pages);
    std::string problems;
    // Each problem becomes one line of the message.
    for (const std::string& p : frame.Problems()) problems += p + "\n";
    // With no page at all the frame is never shown: the user sees the problems, or the fallback
    // text when there were none.
    if (frame.PageCount() == 0) {
        GetUIService().MessageBox(problems.empty() ? "There are no settings to show." : problems, caption,
                                  MB_OK | MB_ICONERROR);
        return 0;
    }
    // When only some pages failed, the user is warned and the remaining pages are still shown.
    if (!problems.empty()) GetUIService().MessageBox(problems, caption, MB_OK | MB_ICONWARNING);
    return frame.exec() == QDialog::Accepted ? 1 : 0;
}
