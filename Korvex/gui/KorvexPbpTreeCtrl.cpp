#include "Korvex/gui/KorvexPbpTreeCtrl.h"

#include <QHeaderView>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEditableObject.h"
#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"

namespace {

// An item knows its object itself: a value stored under a role of its own
// would cost every play of a long match a second entry in the item's data.
class CObjectItem : public QTreeWidgetItem {
public:
    explicit CObjectItem(IZorLibEditableObject* obj) : m_obj(obj) {}
    IZorLibEditableObject* Object() const { return m_obj; }

private:
    IZorLibEditableObject* m_obj;
};

IZorLibEditableObject* ObjectOf(const QTreeWidgetItem* item) {
    return item ? static_cast<const CObjectItem*>(item)->Object() : nullptr;
}

// Opens the item and those under it that hold others. A play holds none:
// opening it would only keep a persistent index for it in the view.
void ExpandHolders(QTreeWidgetItem* item) {
    if (item->childCount() == 0) return;
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i) ExpandHolders(item->child(i));
}

}  // namespace

CKorvexPbpTreeCtrl::CKorvexPbpTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_selecting) OnUserSelection();
    });
}

CKorvexPbpTreeCtrl::~CKorvexPbpTreeCtrl() = default;

QTreeWidgetItem* CKorvexPbpTreeCtrl::FindItem(const IZorLibEditableObject* obj) const {
    auto it = m_items.find(obj);
    return it == m_items.end() ? nullptr : it->second;
}

IKorvexEditableObject* CKorvexPbpTreeCtrl::GetObject(const QTreeWidgetItem* item) const {
    return static_cast<IKorvexEditableObject*>(ObjectOf(item));
}

QTreeWidgetItem* CKorvexPbpTreeCtrl::MakeItems(IZorLibEditableObject* obj) {
    auto* item = new CObjectItem(obj);
    item->setText(0, QString::fromStdString(obj->GetPlayText()));
    m_items[obj] = item;
    for (IZorLibEditableObject* c = obj->GetFirstChild(); c; c = c->GetNext()) item->addChild(MakeItems(c));
    return item;
}

QTreeWidgetItem* CKorvexPbpTreeCtrl::AddItem(IZorLibEditableObject* obj) {
    if (!obj || dynamic_cast<CKorvexCompetition*>(obj)) return nullptr;
    if (QTreeWidgetItem* item = FindItem(obj)) return item;
    IZorLibEditableObject* parent = obj->GetParent();
    QTreeWidgetItem* parentItem = nullptr;
    if (parent && !dynamic_cast<CKorvexCompetition*>(parent)) {
        parentItem = FindItem(parent);
        // A parent not shown yet brings its children, this one included.
        if (!parentItem) {
            AddItem(parent);
            return FindItem(obj);
        }
    }
    int index = 0;
    for (IZorLibEditableObject* p = obj->GetPrev(); p; p = p->GetPrev()) ++index;
    // The object's items are made whole before they go into the tree, so
    // that the view hears of them once.
    QTreeWidgetItem* item = MakeItems(obj);
    if (parentItem) {
        // A parent that held nothing was never opened: its first child opens it.
        const bool first = parentItem->childCount() == 0;
        parentItem->insertChild(std::min(index, parentItem->childCount()), item);
        if (first) parentItem->setExpanded(true);
    } else
        insertTopLevelItem(std::min(index, topLevelItemCount()), item);
    ExpandHolders(item);
    return item;
}

void CKorvexPbpTreeCtrl::ObjectAdded(IKorvexEditableObject* obj) {
    if (QTreeWidgetItem* item = FindItem(obj)) {
        item->setText(0, QString::fromStdString(obj->GetPlayText()));
        return;
    }
    if (QTreeWidgetItem* item = AddItem(obj)) scrollToItem(item);
}

void CKorvexPbpTreeCtrl::Forget(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
    m_items.erase(ObjectOf(item));
}

void CKorvexPbpTreeCtrl::ObjectRemoved(IKorvexEditableObject* obj, IKorvexEditableObject* parent) {
    (void)parent;
    QTreeWidgetItem* item = FindItem(obj);
    if (!item) return;
    m_selecting = true;
    Forget(item);
    delete item;
    m_selecting = false;
}

void CKorvexPbpTreeCtrl::ObjectUpdated(IKorvexEditableObject* obj) {
    if (QTreeWidgetItem* item = FindItem(obj)) item->setText(0, QString::fromStdString(obj->GetPlayText()));
}

void CKorvexPbpTreeCtrl::SelectObject(IKorvexEditableObject* obj) {
    m_selecting = true;
    if (QTreeWidgetItem* item = FindItem(obj)) {
        setCurrentItem(item);
        scrollToItem(item);
    } else {
        clearSelection();
    }
    m_selecting = false;
}

void CKorvexPbpTreeCtrl::SetFlag(IKorvexEditableObject* obj, int flagged) {
    if (QTreeWidgetItem* item = FindItem(obj)) item->setForeground(0, flagged ? QBrush(Qt::red) : QBrush());
}

void CKorvexPbpTreeCtrl::Reload() {
    m_selecting = true;
    clear();
    m_items.clear();
    if (m_doc && m_doc->GetCompetition())
        for (IZorLibEditableObject* g = m_doc->GetCompetition()->GetFirstChild(); g; g = g->GetNext()) AddItem(g);
    m_selecting = false;
}

void CKorvexPbpTreeCtrl::OnUserSelection() {
    const QList<QTreeWidgetItem*> items = selectedItems();
    IKorvexEditableObject* obj = items.isEmpty() ? nullptr : GetObject(items.front());
    if (!obj || !m_mediator) return;
    if (IKorvexPbpEditor* editor = m_mediator->GetEditor()) editor->SelectObject(obj);
    m_mediator->ShowObject(obj);
}
