#pragma once
// A report list of a dialog (a QListWidget) as the print-outs models fill
// and read it: an entry's report id is its item data, its selection the
// widget's. User-interface thread.

#include <QListWidget>
#include <string>

#include "Korvex/core/report/KorvexPrintOutsModel.h"

class CKorvexQtReportList : public IKorvexReportList {
public:
    explicit CKorvexQtReportList(QListWidget* list) : m_list(list) {}
    int AddString(const std::string& title) override {
        m_list->addItem(QString::fromStdString(title));
        return m_list->count() - 1;
    }
    int SetItemData(int index, int id) override {
        QListWidgetItem* item = index >= 0 ? m_list->item(index) : nullptr;
        if (!item) return -1;
        item->setData(Qt::UserRole, id);
        return 0;
    }
    int GetCount() const override { return m_list->count(); }
    int GetItemData(int index) const override {
        QListWidgetItem* item = m_list->item(index);
        return item && item->data(Qt::UserRole).isValid() ? item->data(Qt::UserRole).toInt() : -1;
    }
    bool GetSel(int index) const override {
        QListWidgetItem* item = m_list->item(index);
        return item && item->isSelected();
    }
    void SetSel(int index, bool selected) override {
        if (QListWidgetItem* item = m_list->item(index)) item->setSelected(selected);
    }

private:
    QListWidget* m_list;
};
