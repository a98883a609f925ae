#pragma once
// The play-by-play list of the play-by-play screen: the match's games, their
// events and the events' plays as a tree, each with its narrative text. It
// follows the editor's notices: an added object adds its items where it
// stands, a removed one takes its items away, nothing is rebuilt unless the
// whole match is shown again. Choosing a play shows it in the entry panel
// through the mediator. User-interface thread.

#include <QTreeWidget>
#include <unordered_map>

#include "Korvex/core/pbp/KorvexPbpScreens.h"

class CKorvexPbpDoc;
class CKorvexPlaybyPlayMediator;
class IZorLibEditableObject;

class CKorvexPbpTreeCtrl : public QTreeWidget, public IKorvexPbpTreeScreen {
    Q_OBJECT
public:
    explicit CKorvexPbpTreeCtrl(QWidget* parent = nullptr);
    ~CKorvexPbpTreeCtrl() override;

    // The match shown and the mediator told of choices (not owned).
    void SetDocument(CKorvexPbpDoc* doc) { m_doc = doc; }
    void SetMediator(CKorvexPlaybyPlayMediator* mediator) { m_mediator = mediator; }

    void ObjectAdded(IKorvexEditableObject* obj) override;
    void ObjectRemoved(IKorvexEditableObject* obj, IKorvexEditableObject* parent) override;
    void ObjectUpdated(IKorvexEditableObject* obj) override;
    void SelectObject(IKorvexEditableObject* obj) override;
    void SetFlag(IKorvexEditableObject* obj, int flagged) override;
    void Reload() override;

    QTreeWidgetItem* FindItem(const IZorLibEditableObject* obj) const;
    IKorvexEditableObject* GetObject(const QTreeWidgetItem* item) const;

private:
    QTreeWidgetItem* AddItem(IZorLibEditableObject* obj);
    // The items of an object and of everything under it, not in the tree yet.
    QTreeWidgetItem* MakeItems(IZorLibEditableObject* obj);
    void Forget(QTreeWidgetItem* item);
    void OnUserSelection();

    CKorvexPbpDoc* m_doc = nullptr;
    CKorvexPlaybyPlayMediator* m_mediator = nullptr;
    std::unordered_map<const IZorLibEditableObject*, QTreeWidgetItem*> m_items;
    bool m_selecting = false;
};
