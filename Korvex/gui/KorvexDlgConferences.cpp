/*
 * Edits a CKorvexConferenceTable that the constructor loads and that is saved only on OK. m_shown
 * is the row whose fields are on the right. TakeEdits writes those fields back before the
 * selection moves, before a row is added or deleted, and before OK saves. m_filling is set while
 * lists and fields are filled from code, so the row-change handler ignores the selections this
 * causes. The team list is built once; only its check marks change from one conference to the
 * next.
 */
#include "Korvex/gui/KorvexDlgConferences.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Korvex/gui/KorvexQtText.h"
#include "Platform/UIService.h"

CKorvexDlgConferences::CKorvexDlgConferences(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Conferences"));
    m_list = new QListWidget;
    m_new = new QPushButton(tr("&New"));
    m_delete = new QPushButton(tr("&Delete"));
    m_name = new QLineEdit;
    m_name->setMaxLength(static_cast<int>(CKorvexConferenceTable::kNameLength));
    m_abbrev = new QLineEdit;
    m_abbrev->setMaxLength(static_cast<int>(CKorvexConferenceTable::kAbbrevLength));
    m_teams = new QListWidget;

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Conferences:")));
    left->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_new);
    buttons->addWidget(m_delete);
    left->addLayout(buttons);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(tr("&Name:"), m_name);
    form->addRow(tr("&Abbreviation:"), m_abbrev);
    right->addLayout(form);
    right->addWidget(new QLabel(tr("Member teams:")));
    right->addWidget(m_teams);

    auto* sides = new QHBoxLayout;
    sides->addLayout(left, 1);
    sides->addLayout(right, 2);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(sides);
    all->addWidget(box);

    connect(box, &QDialogButtonBox::accepted, this, &CKorvexDlgConferences::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CKorvexDlgConferences::reject);
    connect(m_new, &QPushButton::clicked, this, &CKorvexDlgConferences::AddConference);
    connect(m_delete, &QPushButton::clicked, this, &CKorvexDlgConferences::DeleteConference);
    connect(m_list, &QListWidget::currentRowChanged, this, &CKorvexDlgConferences::OnRowChanged);
    // A changed name shows in the list at once.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        // item(m_shown) is null while m_shown is -1, as during a refill, so nothing is renamed
        // then.
        if (QListWidgetItem* item = m_list->item(m_shown)) item->setText(text);
    });

    m_table.Load();
    m_filling = true;
    for (const SKorvexConferenceTeam& t : m_table.GetTeams()) {
        auto* item = new QListWidgetItem(ToQString(t.name), m_teams);
        // The team id rides in UserRole, so check marks are matched to ids rather than to list
        // positions.
        item->setData(Qt::UserRole, static_cast<qulonglong>(t.id));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
    FillList(m_table.GetRows().empty() ? -1 : 0);
    resize(560, 420);
}

void CKorvexDlgConferences::FillList(int select) {
    m_filling = true;
    m_list->clear();
    for (const SKorvexConferenceRow& row : m_table.GetRows()) m_list->addItem(ToQString(row.name));
    // While the list is rebuilt, m_shown is -1, so nothing refers to an old row. Afterwards it is
    // the list's actual current row, which is -1 for an empty table.
    m_shown = -1;
    m_list->setCurrentRow(select);
    m_filling = false;
    m_shown = m_list->currentRow();
    ShowConference();
}

void CKorvexDlgConferences::ShowConference() {
    // With no row shown, the fields are emptied, every team is unchecked, and the right side and
    // Delete are disabled at the end.
    const SKorvexConferenceRow* row = m_shown >= 0 ? &m_table.GetRows()[static_cast<size_t>(m_shown)] : nullptr;
    m_filling = true;
    m_name->setText(row ? ToQString(row->name) : QString());
    m_abbrev->setText(row ? ToQString(row->abbrev) : QString());
    for (int i = 0; i < m_teams->count(); ++i) {
        QListWidgetItem* item = m_teams->item(i);
        const unsigned long id = static_cast<unsigned long>(item->data(Qt::UserRole).toULongLong());
        const bool member = row && std::find(row->teams.begin(), row->teams.end(), id) != row->teams.end();
        item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_abbrev, m_teams, m_delete}) w->setEnabled(row);
}

void CKorvexDlgConferences::TakeEdits() {
    SKorvexConferenceRow* row = m_shown >= 0 ? m_table.Row(static_cast<size_t>(m_shown)) : nullptr;
    if (!row) return;
    SKorvexConferenceRow edited = *row;
    edited.name = m_name->text().toStdString();
    edited.abbrev = m_abbrev->text().toStdString();
    edited.teams.clear();
    for (int i = 0; i < m_teams->count(); ++i)
        if (m_teams->item(i)->checkState() == Qt::Checked)
            edited.teams.push_back(static_cast<unsigned long>(m_teams->item(i)->data(Qt::UserRole).toULongLong()));
    // Only a real difference marks the table modified, so browsing without edits lets OK close
    // without a save.
    if (edited.name != row->name || edited.abbrev != row->abbrev || edited.teams != row->teams) {
        *row = edited;
        m_table.SetModified();
    }
}

void CKorvexDlgConferences::OnRowChanged(int row) {
    if (m_filling) return;
    // The old row's edits are taken before m_shown moves, or they would land in the newly selected
    // row.
    TakeEdits();
    m_shown = row;
    ShowConference();
}

void CKorvexDlgConferences::AddConference() {
    TakeEdits();
    // Add returns the new row's index; that row is selected with its name ready to type over.
    const size_t added = m_table.Add(tr("New Conference").toStdString());
    FillList(static_cast<int>(added));
    m_name->setFocus();
    m_name->selectAll();
}

void CKorvexDlgConferences::DeleteConference() {
    if (m_shown < 0) return;
    TakeEdits();
    const int at = m_shown;
    m_table.Remove(static_cast<size_t>(at));
    const int left = static_cast<int>(m_table.GetRows().size());
    // Keeps the position or takes the new last row: deleting row 1 of 4 selects the row that
    // followed it, and deleting row 3 of 4 leaves 3 rows and selects row 2.
    FillList(left == 0 ? -1 : std::min(at, left - 1));
}

void CKorvexDlgConferences::accept() {
    TakeEdits();
    // A table with no changes closes without writing; otherwise only a successful Save closes the
    // dialog.
    if (!m_table.IsModified() || m_table.Save()) {
        QDialog::accept();
        return;
    }
    // The write path has shown its own failure; a table that cannot be
    // saved as it stands is explained here.
    const std::string why = m_table.Check();
    if (!why.empty()) GetUIService().MessageBox(why, "", MB_OK | MB_ICONERROR);
    // The dialog stays open, refilled from the table with the same conference shown.
    FillList(m_shown);
}
