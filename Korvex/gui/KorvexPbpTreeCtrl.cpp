#include "Korvex/gui/KorvexPbpTreeCtrl.h"

#include <QTimer>

#include <QAbstractItemModel>
#include <QBrush>
#include <QHeaderView>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEditableObject.h"
#include "Korvex/core/pbp/KorvexPbpEditor.h"
#include "Korvex/core/pbp/KorvexPlaybyPlayMediator.h"
#include "Korvex/core/pbp/KorvexSegment.h"

namespace {

// The match itself is not a row: its games are the list's first level.
// Asked for every row each time the list is laid out: the object's own
// class record answers it with a few pointer steps, where a dynamic_cast
// compared type names (a third of a long match's opening).
bool IsMatch(const IZorLibEditableObject* obj) { return obj->IsKindOf(RUNTIME_CLASS(CKorvexCompetition)); }

// A play holds no rows, nor ever will.
bool IsPlay(const IZorLibEditableObject* obj) { return obj->IsKindOf(RUNTIME_CLASS(CKorvexSegment)); }

}  // namespace

// The rows as the list was told of them. Only an object that holds others
// shown in the list (a game, an event) has a node: the pointers of its
// children in their order. A row's index carries the node of its parent, so
// a play costs the list one pointer.
class CKorvexPbpTreeCtrl::CModel : public QAbstractItemModel {
public:
    struct SNode {
        IZorLibEditableObject* obj = nullptr;  // nullptr for the match
        SNode* parent = nullptr;
        std::vector<IZorLibEditableObject*> children;
        int row = 0;  // where obj was last found among its parent's rows
    };

    // The node of the rows under obj (the match's for the match or no
    // object); nullptr when obj holds no row. The view asks for the rows of
    // one parent after another, row by row: the last answer is kept.
    SNode* NodeOf(const IZorLibEditableObject* obj) const {
        if (!obj || IsMatch(obj)) return const_cast<SNode*>(&m_root);
        if (obj == m_lastAsked) return m_lastNode;
        // A play holds no rows: it is not looked for.
        if (IsPlay(obj)) return nullptr;
        auto it = m_nodes.find(obj);
        if (it == m_nodes.end()) return nullptr;
        m_lastAsked = obj;
        m_lastNode = it->second.get();
        return m_lastNode;
    }

    // Where obj stands among node's rows, -1 when it is not one of them.
    static int RowIn(const SNode& node, const IZorLibEditableObject* obj, int hint) {
        const int count = static_cast<int>(node.children.size());
        if (hint >= 0 && hint < count && node.children[hint] == obj) return hint;
        auto it = std::find(node.children.begin(), node.children.end(), obj);
        return it == node.children.end() ? -1 : static_cast<int>(it - node.children.begin());
    }

    QModelIndex IndexOfNode(SNode* node) const {
        if (!node || node == &m_root || !node->parent) return {};
        node->row = RowIn(*node->parent, node->obj, node->row);
        return node->row < 0 ? QModelIndex() : createIndex(node->row, 0, node->parent);
    }

    // The row of an object of the match, found under the parent it has now.
    QModelIndex IndexOf(const IZorLibEditableObject* obj) const {
        if (!obj || IsMatch(obj)) return {};
        SNode* parent = NodeOf(obj->GetParent());
        if (!parent) return {};
        const int row = RowIn(*parent, obj, obj->GetIndex());
        return row < 0 ? QModelIndex() : createIndex(row, 0, parent);
    }

    IZorLibEditableObject* ObjectAt(const QModelIndex& index) const {
        if (!index.isValid() || index.model() != this) return nullptr;
        const SNode* parent = static_cast<const SNode*>(index.internalPointer());
        return index.row() < static_cast<int>(parent->children.size()) ? parent->children[index.row()] : nullptr;
    }

    // Places obj, and what it holds, among the rows of its parent (shown
    // already) where it stands among its siblings.
    void Insert(IZorLibEditableObject* obj) {
        IZorLibEditableObject* parentObj = obj->GetParent();
        SNode* parent = NodeOf(parentObj);
        if (!parent) {
            auto node = std::make_unique<SNode>();
            node->obj = parentObj;
            node->parent = NodeOf(parentObj->GetParent());
            parent = node.get();
            m_nodes.emplace(parentObj, std::move(node));
        }
        int index = 0;
        for (IZorLibEditableObject* p = obj->GetPrev(); p; p = p->GetPrev()) ++index;
        const int row = std::min(index, static_cast<int>(parent->children.size()));
        beginInsertRows(IndexOfNode(parent), row, row);
        parent->children.insert(parent->children.begin() + row, obj);
        Build(obj, parent);
        endInsertRows();
    }

    // Takes obj's row and those under it away; obj has already left parentObj.
    void Remove(const IZorLibEditableObject* obj, const IZorLibEditableObject* parentObj) {
        SNode* parent = NodeOf(parentObj);
        const int row = parent ? RowIn(*parent, obj, -1) : -1;
        if (row < 0) return;
        beginRemoveRows(IndexOfNode(parent), row, row);
        Forget(obj);
        parent->children.erase(parent->children.begin() + row);
        endRemoveRows();
    }

    // Every game of the match, or nothing.
    void Reset(const IZorLibEditableObject* match) {
        beginResetModel();
        ForgetLastAsked();
        m_nodes.clear();
        m_flagged.clear();
        m_root.children.clear();
        if (match)
            for (IZorLibEditableObject* g = match->GetFirstChild(); g; g = g->GetNext())
                if (!IsMatch(g)) {
                    m_root.children.push_back(g);
                    Build(g, &m_root);
                }
        endResetModel();
    }

    void Changed(const IZorLibEditableObject* obj) {
        const QModelIndex index = IndexOf(obj);
        if (index.isValid()) emit dataChanged(index, index);
    }

    // Only a row shown takes the mark: one shown later comes without it.
    void SetFlag(const IZorLibEditableObject* obj, bool flagged) {
        if (flagged ? IndexOf(obj).isValid() && m_flagged.insert(obj).second : m_flagged.erase(obj) > 0) Changed(obj);
    }

    QModelIndex index(int row, int column, const QModelIndex& parentIndex = {}) const override {
        const SNode* parent = parentIndex.isValid() ? NodeOf(ObjectAt(parentIndex)) : &m_root;
        if (!parent || column != 0 || row < 0 || row >= static_cast<int>(parent->children.size())) return {};
        return createIndex(row, 0, const_cast<SNode*>(parent));
    }
    QModelIndex parent(const QModelIndex& index) const override {
        return index.isValid() ? IndexOfNode(static_cast<SNode*>(index.internalPointer())) : QModelIndex();
    }
    int rowCount(const QModelIndex& parentIndex = {}) const override {
        if (parentIndex.column() > 0) return 0;
        const SNode* node = parentIndex.isValid() ? NodeOf(ObjectAt(parentIndex)) : &m_root;
        return node ? static_cast<int>(node->children.size()) : 0;
    }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        const IZorLibEditableObject* obj = ObjectAt(index);
        if (!obj) return {};
        if (role == Qt::DisplayRole) return QString::fromStdString(obj->GetPlayText());
        if (role == Qt::ForegroundRole && m_flagged.count(obj)) return QBrush(Qt::red);
        return {};
    }
    // A row whose object can hold none (a play) says so: the view then
    // neither asks for its rows nor looks for it among the rows it opened,
    // which it would do for each of a long match's plays at every layout.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const IZorLibEditableObject* obj = ObjectAt(index);
        if (!obj) return Qt::NoItemFlags;
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return IsPlay(obj) ? flags | Qt::ItemNeverHasChildren : flags;
    }

private:
    // The nodes of obj and of everything under it that holds others.
    void Build(IZorLibEditableObject* obj, SNode* parent) {
        if (!obj->GetFirstChild()) return;
        if (obj == m_lastAsked) ForgetLastAsked();
        auto node = std::make_unique<SNode>();
        node->obj = obj;
        node->parent = parent;
        node->children.reserve(static_cast<size_t>(obj->GetChildCount()));
        for (IZorLibEditableObject* c = obj->GetFirstChild(); c; c = c->GetNext()) node->children.push_back(c);
        SNode* own = node.get();
        m_nodes[obj] = std::move(node);
        for (IZorLibEditableObject* c : own->children) Build(c, own);
    }
    void ForgetLastAsked() {
        m_lastAsked = nullptr;
        m_lastNode = nullptr;
    }
    void Forget(const IZorLibEditableObject* obj) {
        ForgetLastAsked();
        m_flagged.erase(obj);
        auto it = m_nodes.find(obj);
        if (it == m_nodes.end()) return;
        std::unique_ptr<SNode> node = std::move(it->second);
        m_nodes.erase(it);
        for (const IZorLibEditableObject* c : node->children) Forget(c);
    }

    SNode m_root;
    std::unordered_map<const IZorLibEditableObject*, std::unique_ptr<SNode>> m_nodes;
    std::unordered_set<const IZorLibEditableObject*> m_flagged;
    mutable const IZorLibEditableObject* m_lastAsked = nullptr;
    mutable SNode* m_lastNode = nullptr;
};

CKorvexPbpTreeCtrl::CKorvexPbpTreeCtrl(QWidget* parent) : QTreeView(parent), m_model(std::make_unique<CModel>()) {
    setModel(m_model.get());
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selecting) OnUserSelection();
    });
}

CKorvexPbpTreeCtrl::~CKorvexPbpTreeCtrl() {
    if (m_doc) m_doc->RemoveObserver(this);
    // The view lets go of the model before the model goes, choosing nothing.
    m_selecting = true;
    setModel(nullptr);
}

void CKorvexPbpTreeCtrl::SetDocument(CKorvexPbpDoc* doc) {
    if (doc == m_doc) return;
    if (m_doc) m_doc->RemoveObserver(this);
    m_doc = doc;
    if (m_doc) m_doc->AddObserver(this);
    Empty();
}

void CKorvexPbpTreeCtrl::OnDocumentReplaced(CKorvexPbpDoc&) { Empty(); }

void CKorvexPbpTreeCtrl::OnDocumentDestroyed(CKorvexPbpDoc&) {
    m_doc = nullptr;
    Empty();
}

void CKorvexPbpTreeCtrl::Empty() {
    m_selecting = true;
    m_model->Reset(nullptr);
    m_selecting = false;
}

QModelIndex CKorvexPbpTreeCtrl::FindItem(const IZorLibEditableObject* obj) const { return m_model->IndexOf(obj); }

IKorvexEditableObject* CKorvexPbpTreeCtrl::GetObject(const QModelIndex& index) const {
    return static_cast<IKorvexEditableObject*>(m_model->ObjectAt(index));
}

namespace {

// Opens the row and those under it that hold others. A play holds none:
// opening it would only keep a persistent index for it in the view.
void ExpandHolders(QTreeView& view, const QModelIndex& index) {
    const QAbstractItemModel* model = view.model();
    const int rows = model->rowCount(index);
    if (rows == 0) return;
    view.expand(index);
    for (int i = 0; i < rows; ++i) ExpandHolders(view, model->index(i, 0, index));
}

}  // namespace

void CKorvexPbpTreeCtrl::AddItem(IZorLibEditableObject* obj) {
    if (!obj || IsMatch(obj) || FindItem(obj).isValid()) return;
    IZorLibEditableObject* parent = obj->GetParent();
    const bool topLevel = !parent || IsMatch(parent);
    if (!topLevel && !FindItem(parent).isValid()) {
        // A parent not shown yet brings its children, this one included.
        AddItem(parent);
        return;
    }
    // A parent that held nothing was never opened: its first child opens it.
    const bool first = !topLevel && m_model->rowCount(FindItem(parent)) == 0;
    m_model->Insert(obj);
    ExpandHolders(*this, FindItem(obj));
    if (first) expand(FindItem(parent));
}

void CKorvexPbpTreeCtrl::ObjectAdded(IKorvexEditableObject* obj) {
    if (FindItem(obj).isValid()) {
        m_model->Changed(obj);
        return;
    }
    AddItem(obj);
    const QModelIndex index = FindItem(obj);
    if (index.isValid()) scrollTo(index);
}

void CKorvexPbpTreeCtrl::ObjectRemoved(IKorvexEditableObject* obj, IKorvexEditableObject* parent) {
    m_selecting = true;
    m_model->Remove(obj, parent);
    m_selecting = false;
}

void CKorvexPbpTreeCtrl::ObjectUpdated(IKorvexEditableObject* obj) { m_model->Changed(obj); }

void CKorvexPbpTreeCtrl::SelectObject(IKorvexEditableObject* obj) {
    m_selecting = true;
    const QModelIndex index = FindItem(obj);
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index);
    } else {
        clearSelection();
    }
    m_selecting = false;
}

void CKorvexPbpTreeCtrl::SetFlag(IKorvexEditableObject* obj, int flagged) { m_model->SetFlag(obj, flagged != 0); }

void CKorvexPbpTreeCtrl::Reload() {
    m_selecting = true;
    m_model->Reset(m_doc ? m_doc->GetCompetition() : nullptr);
    // Every game and event opened as the rows are laid out, once (a play
    // holds none: see the model's flags).
    expandAll();
    m_selecting = false;
    // The list opens where the match stands: at its last play. Once more
    // when control is back in the event loop, after the view is laid out.
    scrollToBottom();
    QTimer::singleShot(0, this, [this] { scrollToBottom(); });
}

void CKorvexPbpTreeCtrl::OnUserSelection() {
    const QModelIndexList rows = selectionModel()->selectedRows();
    IKorvexEditableObject* obj = rows.isEmpty() ? nullptr : GetObject(rows.front());
    if (!obj || !m_mediator) return;
    if (IKorvexPbpEditor* editor = m_mediator->GetEditor()) editor->SelectObject(obj);
    m_mediator->ShowObject(obj);
}
