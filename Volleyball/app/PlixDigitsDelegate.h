#pragma once
// The in-place editor of the box-score screen's lists: digits only, and the
// typed text goes to the list's commit, never straight into the cell.
// User-interface thread.

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <utility>

class CPlixDigitsDelegate : public QStyledItemDelegate {
public:
    using Commit = std::function<void(const std::string&)>;
    CPlixDigitsDelegate(QObject* parent, Commit commit) : QStyledItemDelegate(parent), m_commit(std::move(commit)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), edit));
        return edit;
    }
    // The cell's text fills the editor once, when it opens: a cell changed
    // meanwhile (a remote line stepped it) leaves what the scorer types.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (editor->property(kFilled).toBool()) return;
        editor->setProperty(kFilled, true);
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) m_commit(edit->text().toStdString());
    }

private:
    static constexpr const char* kFilled = "plixEditorFilled";
    Commit m_commit;
};
