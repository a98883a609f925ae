#pragma once
// The frame around an object's settings pages: a tabbed dialog with OK,
// Cancel and Apply. Each page is made by its class id (through the class
// table), given the objects and a site, and shown when its tab is first
// chosen. Apply is enabled while a page is dirty and applies the dirty
// pages; OK applies them and closes; Cancel closes and applies nothing.
// User-interface thread.

#include <QDialog>
#include <string>
#include <vector>

#include "Platform/Com/PropertyPage.h"

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

class CPropertyFrame : public QDialog {
    Q_OBJECT

public:
    CPropertyFrame(QWidget* parent, const std::string& caption, const std::vector<IUnknown*>& objects,
                   const std::vector<CLSID>& pages);
    // Lets go of the pages: each is deactivated and loses its objects and
    // its site.
    ~CPropertyFrame() override;

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    IPropertyPage* Page(int index) const { return m_pages[index].page; }
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // Why pages could not be made, one text for each.
    const std::vector<std::string>& Problems() const { return m_problems; }

    // Applies every dirty page; false when one refused.
    bool ApplyPages();
    void accept() override;

private:
    class CSite;
    struct SPage {
        CComPtr<IPropertyPage> page;
        CSite* site = nullptr;  // owned through its references
        QWidget* container = nullptr;
        bool active = false;
    };

    void ActivatePage(int index);
    void UpdateApply();

    std::vector<CComPtr<IUnknown>> m_objects;
    std::vector<SPage> m_pages;
    std::vector<std::string> m_problems;
    QTabWidget* m_tabs;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_apply;
};

// Shows the frame modally; 1 when closed with OK, 0 when cancelled or when
// no page could be made (the user is told why).
int ShowPropertyFrame(QWidget* parent, const std::string& caption, const std::vector<IUnknown*>& objects,
                      const std::vector<CLSID>& pages);
