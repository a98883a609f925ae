/*
 * Builds the window from the choice: its text, the list of candidates with the given row made
 * current, and one button per answer. A button's click records its index and accepts the dialog.
 * Selection changes enable and disable the buttons again, and a double click clicks the first
 * enabled button that needs a candidate.
 */
#include "Korvex/gui/KorvexQtChoiceDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CKorvexQtChoiceDialog::CKorvexQtChoiceDialog(const SUIChoice& choice, QWidget* parent)
    : QDialog(parent), m_choice(choice) {
    setWindowTitle(QString::fromStdString(choice.title));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromStdString(choice.text), this);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    m_list = new QListWidget(this);
    for (const auto& item : choice.items) m_list->addItem(QString::fromStdString(item));
    // A selected index out of range leaves no row current.
    if (choice.selected >= 0 && choice.selected < m_list->count()) m_list->setCurrentRow(choice.selected);
    layout->addWidget(m_list);
    auto* box = new QDialogButtonBox(this);
    for (size_t i = 0; i < choice.actions.size(); ++i) {
        QPushButton* b = box->addButton(QString::fromStdString(choice.actions[i]), QDialogButtonBox::ActionRole);
        // With auto-default off, no answer button becomes the default just by taking the focus.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_action = static_cast<int>(i);
            accept();
        });
        m_buttons.push_back(b);
    }
    layout->addWidget(box);
    // A candidate counts once it is picked: the list taking the focus marks
    // a row as current without picking it.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        for (size_t i = 0; i < m_choice.needsItem.size(); ++i)
            if (m_choice.needsItem[i] && m_buttons[i]->isEnabled()) {
                m_buttons[i]->click();
                return;
            }
    });
    UpdateButtons();
}

int CKorvexQtChoiceDialog::GetSelected() const {
    const QList<QListWidgetItem*> picked = m_list->selectedItems();
    // The first selected row, or -1 when nothing is selected.
    return picked.isEmpty() ? -1 : m_list->row(picked.front());
}

void CKorvexQtChoiceDialog::UpdateButtons() {
    const bool picked = GetSelected() >= 0;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setEnabled(!(i < m_choice.needsItem.size() && m_choice.needsItem[i]) || picked);
}
