#pragma once
// The play-by-play list of the play-by-play screen: the match's games, their
// events and the events' plays as a tree, each with its narrative text. It
// follows the editor's notices: an added object adds its row where it
// stands, a removed one takes its rows away, nothing is rebuilt unless the
// whole match is shown again. Choosing a play shows it in the entry panel
// through the mediator. User-interface thread.
//
// A long match has tens of thousands of plays, so the list keeps no item and
// no text per play: a row's text is asked of its object when the row is
// drawn. What it keeps is the order of the objects it was told of, one
// pointer per row, so that a row stays where the view knows it between a
// change of the match and the notice of it. A match replaced in the
// document empties the list until it is shown again: its rows would point
// into the tree that goes.

#include <QTreeView>
#include <memory>

#include "Korvex/core/pbp/KorvexPbpDoc.h"
#include "Korvex/core/pbp/KorvexPbpScreens.h"

class CKorvexPlaybyPlayMediator;
class IZorLibEditableObject;

class CKorvexPbpTreeCtrl : public QTreeView, public IKorvexPbpTreeScreen, public IKorvexPbpDocObserver {
    Q_OBJECT
public:
    explicit CKorvexPbpTreeCtrl(QWidget* parent = nullptr);
    ~CKorvexPbpTreeCtrl() override;

    // The match shown and the mediator told of choices (not owned). A
    // document taken away empties the list: its objects are about to go.
    void SetDocument(CKorvexPbpDoc* doc);
    void OnDocumentReplaced(CKorvexPbpDoc& doc) override;
    void OnDocumentDestroyed(CKorvexPbpDoc& doc) override;
    void SetMediator(CKorvexPlaybyPlayMediator* mediator) { m_mediator = mediator; }

    void ObjectAdded(IKorvexEditableObject* obj) override;
    void ObjectRemoved(IKorvexEditableObject* obj, IKorvexEditableObject* parent) override;
    void ObjectUpdated(IKorvexEditableObject* obj) override;
    void SelectObject(IKorvexEditableObject* obj) override;
    void SetFlag(IKorvexEditableObject* obj, int flagged) override;
    void Reload() override;

    // The row of an object; invalid when the list does not show it.
    QModelIndex FindItem(const IZorLibEditableObject* obj) const;
    IKorvexEditableObject* GetObject(const QModelIndex& index) const;

    class CModel;

private:
    void AddItem(IZorLibEditableObject* obj);
    void OnUserSelection();
    void Empty();

    CKorvexPbpDoc* m_doc = nullptr;
    CKorvexPlaybyPlayMediator* m_mediator = nullptr;
    std::unique_ptr<CModel> m_model;
    bool m_selecting = false;
};
