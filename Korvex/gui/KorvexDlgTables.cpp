/*
 * Two table editors for the season's team and roster records. Each row keeps the record number it
 * was loaded with under Qt::UserRole of its first cell, or 0 for a row added in the dialog.
 * Deleting a stored row queues its number in m_deleted. On save, all rows and the queued numbers
 * go to the table class's Save. Column delegates limit cell length to the database column size,
 * allow only digits where asked, and offer the positions as a combo box. The roster dialog tracks
 * unsaved edits in m_changed, ignores them while m_loading is set, and asks before switching
 * teams.
 */
#include "Korvex/gui/KorvexDlgTables.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Platform/UIService.h"

namespace {

std::string CellText(const QTableWidget* t, int row, int col) {
    const QTableWidgetItem* item = t->item(row, col);
    // A cell with no item reads as an empty string.
    return item ? item->text().toStdString() : std::string();
}

// A cell editor bounded by its column, digits only when asked.
class CBoundedDelegate : public QStyledItemDelegate {
public:
    CBoundedDelegate(int maxLength, bool digits, QObject* parent)
        : QStyledItemDelegate(parent), m_maxLength(maxLength), m_digits(digits) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        // A size of 0 or less leaves the length unlimited.
        if (m_maxLength > 0) edit->setMaxLength(m_maxLength);
        // The pattern also accepts an empty cell; the validator is parented to the editor, so it
        // goes with it.
        if (m_digits) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        return edit;
    }

private:
    int m_maxLength;
    bool m_digits;
};

// A cell editor offering a fixed list (and nothing).
class CListDelegate : public QStyledItemDelegate {
public:
    CListDelegate(QStringList items, QObject* parent) : QStyledItemDelegate(parent), m_items(std::move(items)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        // The blank first entry lets a cell be emptied.
        combo->addItem(QString());
        combo->addItems(m_items);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // Text that is not in the list makes findText return -1, which is clamped to the blank
        // entry at index 0.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    QStringList m_items;
};

void Bound(QTableWidget* table, int col, const char* dbTable, const char* column, bool digits = false) {
    // The delegate is parented to the table, which owns it.
    table->setItemDelegateForColumn(col, new CBoundedDelegate(KorvexColumnSize(dbTable, column), digits, table));
}

QTableWidget* NewTable(const QStringList& headers) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setObjectName("table");
    return t;
}

// The record number a row was loaded with; 0 for a row added here.
unsigned long RowId(const QTableWidget* table, int row) {
    // Expects the row to have an item in column 0; every row built in this file sets one.
    return static_cast<unsigned long>(table->item(row, 0)->data(Qt::UserRole).toULongLong());
}

// Takes a row out, keeping a stored row's number for the save. False when
// there is no such row.
bool TakeRow(QTableWidget* table, int row, std::vector<unsigned long>& deleted) {
    if (row < 0 || row >= table->rowCount()) return false;
    // Only stored rows (nonzero id) are queued; removing a new row leaves nothing to delete.
    if (unsigned long id = RowId(table, row)) deleted.push_back(id);
    table->removeRow(row);
    return true;
}

QHBoxLayout* RowButtons(QDialog* dlg, const QString& add, const QString& remove, QPushButton** addOut,
                        QPushButton** removeOut) {
    auto* row = new QHBoxLayout;
    *addOut = new QPushButton(add, dlg);
    *removeOut = new QPushButton(remove, dlg);
    (*addOut)->setObjectName("addRow");
    (*removeOut)->setObjectName("deleteRow");
    row->addWidget(*addOut);
    row->addWidget(*removeOut);
    row->addStretch(1);
    return row;
}

}  // namespace

// --- Teams.

enum ETeamColumn { kLocation, kNickname, kAbbrev, kShort, kTeamColumns };

CKorvexDlgTeams::CKorvexDlgTeams(QWidget* parent)
    : QDialog(parent), m_table(NewTable({tr("Location"), tr("Nickname"), tr("Abbreviation"), tr("Short Name")})) {
    setWindowTitle(tr("Teams"));
    Bound(m_table, kLocation, "TEAMS", "LOCATION");
    Bound(m_table, kNickname, "TEAMS", "NICKNAME");
    Bound(m_table, kAbbrev, "TEAMS", "ABBREV");
    Bound(m_table, kShort, "TEAMS", "TEAMSHORT");
    for (const SKorvexTeamRow& t : CKorvexTeamTable::Load()) {
        int r = m_table->rowCount();
        m_table->insertRow(r);
        const std::string texts[kTeamColumns] = {t.location, t.nickname, t.abbrev, t.shortName};
        for (int c = 0; c < kTeamColumns; ++c) m_table->setItem(r, c, new QTableWidgetItem(ToQString(texts[c])));
        // Only the first cell carries the record number; RowId reads it there.
        m_table->item(r, 0)->setData(Qt::UserRole, static_cast<qulonglong>(t.tmid));
    }
    m_table->resizeColumnsToContents();
    QPushButton *add, *remove;
    auto* rowButtons = RowButtons(this, tr("&Add Team"), tr("&Delete Team"), &add, &remove);
    connect(add, &QPushButton::clicked, this, &CKorvexDlgTeams::AddRow);
    connect(remove, &QPushButton::clicked, this, [this] { DeleteRow(m_table->currentRow()); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CKorvexDlgTeams::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(rowButtons);
    layout->addWidget(buttons);
    resize(620, 380);
}

void CKorvexDlgTeams::AddRow() {
    int r = m_table->rowCount();
    m_table->insertRow(r);
    for (int c = 0; c < kTeamColumns; ++c) m_table->setItem(r, c, new QTableWidgetItem);
    // Id 0 marks the row as new, so a later delete queues nothing for it.
    m_table->item(r, 0)->setData(Qt::UserRole, qulonglong(0));
    m_table->setCurrentCell(r, 0);
    // Opens the editor on the new row's first cell right away.
    m_table->editItem(m_table->item(r, 0));
}

void CKorvexDlgTeams::DeleteRow(int row) { TakeRow(m_table, row, m_deleted); }

void CKorvexDlgTeams::accept() {
    std::vector<SKorvexTeamRow> rows;
    for (int r = 0; r < m_table->rowCount(); ++r)
        rows.push_back({RowId(m_table, r), CellText(m_table, r, kLocation), CellText(m_table, r, kNickname),
                        CellText(m_table, r, kAbbrev), CellText(m_table, r, kShort)});
    // If the save fails, the dialog stays open with its rows and queued deletions kept.
    if (CKorvexTeamTable::Save(rows, m_deleted)) QDialog::accept();
}

// --- Rosters.

enum EPlayerColumn { kNumber, kFirst, kLast, kYear, kPosition, kActive, kPlayerColumns };

CKorvexDlgRosters::CKorvexDlgRosters(const std::vector<std::string>& positions, QWidget* parent)
    : QDialog(parent),
      m_positions(positions),
      m_team(new QComboBox),
      m_table(NewTable({tr("#"), tr("First Name"), tr("Last Name"), tr("Year"), tr("Position"), tr("Active")})) {
    setWindowTitle(tr("Rosters"));
    m_team->setObjectName("teamChooser");
    for (const auto& [id, name] : CKorvexSeasonCatalog::ListTeams())
        m_team->addItem(ToQString(name), static_cast<qulonglong>(id));
    Bound(m_table, kNumber, "ROSTERS", "NUMBER", true);
    Bound(m_table, kFirst, "ROSTERS", "FIRSTNAME");
    Bound(m_table, kLast, "ROSTERS", "LASTNAME");
    Bound(m_table, kYear, "ROSTERS", "YEAR");
    QStringList list;
    for (const std::string& p : m_positions) list << ToQString(p);
    m_table->setItemDelegateForColumn(kPosition, new CListDelegate(list, m_table));
    // The last-name column stretches instead of Active, which is the last column.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(kLast, QHeaderView::Stretch);
    // itemChanged also fires when the code sets text or checks. m_loading filters those out, so
    // only user edits set the flag, and only LoadTeam clears it.
    connect(m_table, &QTableWidget::itemChanged, this, [this] { m_changed = m_changed || !m_loading; });

    auto* teamRow = new QHBoxLayout;
    auto* teamLabel = new QLabel(tr("&Team:"));
    teamLabel->setBuddy(m_team);
    teamRow->addWidget(teamLabel);
    teamRow->addWidget(m_team, 1);
    QPushButton *add, *remove;
    auto* rowButtons = RowButtons(this, tr("&Add Player"), tr("&Delete Player"), &add, &remove);
    connect(add, &QPushButton::clicked, this, &CKorvexDlgRosters::AddRow);
    connect(remove, &QPushButton::clicked, this, [this] { DeleteRow(m_table->currentRow()); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CKorvexDlgRosters::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Save(); });
    connect(m_team, &QComboBox::currentIndexChanged, this, &CKorvexDlgRosters::OnTeamChosen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(teamRow);
    layout->addWidget(m_table);
    layout->addLayout(rowButtons);
    layout->addWidget(buttons);
    resize(640, 480);
    LoadTeam();
}

void CKorvexDlgRosters::LoadTeam() {
    m_loading = true;
    // With no team in the box, the id is 0, which Save treats as nothing to save.
    m_teamId = m_team->currentIndex() < 0 ? 0 : static_cast<unsigned long>(m_team->currentData().toULongLong());
    m_table->setRowCount(0);
    // Rows and queued deletions of the previous team are discarded here, so they must be saved
    // before this call.
    m_deleted.clear();
    for (const SKorvexPlayerRow& p : CKorvexRosterTable::Load(m_teamId)) {
        // AddRow builds the row's items; while m_loading is set it neither marks a change nor
        // opens an editor.
        AddRow();
        int r = m_table->rowCount() - 1;
        const std::string texts[] = {p.number, p.firstName, p.lastName, p.year, p.position};
        // Columns before kActive take text; Active uses the check state instead.
        for (int c = 0; c < kActive; ++c) m_table->item(r, c)->setText(ToQString(texts[c]));
        m_table->item(r, kActive)->setCheckState(p.active ? Qt::Checked : Qt::Unchecked);
        m_table->item(r, 0)->setData(Qt::UserRole, static_cast<qulonglong>(p.plrid));
    }
    m_table->resizeColumnsToContents();
    m_changed = false;
    m_loading = false;
}

void CKorvexDlgRosters::OnTeamChosen() {
    // Answering No discards the edits by loading the new team.
    if (m_changed) {
        int answer = GetUIService().MessageBox("Save the changes to the roster before showing another team?", "",
                                               MB_YESNO | MB_ICONQUESTION);
        // When the save fails, the box goes back to the old team with its signals blocked, so this
        // slot does not run again, and the edits stay in the table.
        if (answer == IDYES && !Save()) {
            // Stay with the team whose roster could not be saved.
            QSignalBlocker block(m_team);
            m_team->setCurrentIndex(m_team->findData(static_cast<qulonglong>(m_teamId)));
            return;
        }
    }
    LoadTeam();
}

void CKorvexDlgRosters::AddRow() {
    // Keeps the caller's m_loading and restores it, so a call from LoadTeam stays in loading mode
    // after the row is built.
    const bool loading = m_loading;
    m_loading = true;
    int r = m_table->rowCount();
    m_table->insertRow(r);
    for (int c = 0; c < kActive; ++c) m_table->setItem(r, c, new QTableWidgetItem);
    auto* active = new QTableWidgetItem;
    // The Active cell is checkable but its text cannot be edited; new players start active.
    active->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    active->setCheckState(Qt::Checked);
    m_table->setItem(r, kActive, active);
    m_table->item(r, 0)->setData(Qt::UserRole, qulonglong(0));
    m_loading = loading;
    // Only a user's add marks the roster changed and opens the editor.
    if (!m_loading) {
        m_changed = true;
        m_table->setCurrentCell(r, 0);
        m_table->editItem(m_table->item(r, 0));
    }
}

void CKorvexDlgRosters::DeleteRow(int row) {
    // Marks a change only when a row was actually removed.
    if (TakeRow(m_table, row, m_deleted)) m_changed = true;
}

std::vector<SKorvexPlayerRow> CKorvexDlgRosters::Rows() const {
    std::vector<SKorvexPlayerRow> rows;
    for (int r = 0; r < m_table->rowCount(); ++r)
        rows.push_back({RowId(m_table, r), CellText(m_table, r, kNumber), CellText(m_table, r, kFirst),
                        CellText(m_table, r, kLast), CellText(m_table, r, kYear), CellText(m_table, r, kPosition),
                        m_table->item(r, kActive)->checkState() == Qt::Checked ? 1 : 0});
    return rows;
}

int CKorvexDlgRosters::Save() {
    // With no edits or no team, Save reports success without storing. For example, Apply with
    // nothing changed returns 1.
    if (!m_changed || m_teamId == 0) return 1;
    std::vector<SKorvexPlayerRow> rows = Rows();
    if (!CKorvexRosterTable::Save(m_teamId, rows, m_deleted)) return 0;
    // Reloads the team after a successful save, so the table shows what Load returns, with the
    // deletion queue emptied and the change flag reset.
    LoadTeam();
    return 1;
}

void CKorvexDlgRosters::accept() {
    // A failed save keeps the dialog open with the edits in place.
    if (Save()) QDialog::accept();
}
