/*
 * Lets the user pick a match of the open season from a four-column table, or a match file through
 * a file dialog, and keeps the choice for the caller to read after the dialog closes. Every cell
 * of a row carries the match's competition id under Qt::UserRole, so any selected cell yields the
 * id. Choosing from the table stores the id and clears the file. Choosing a file stores its path
 * and sets the match to 0, so only one of the two is meaningful after accept.
 */
#include "Korvex/gui/KorvexDlgOpenMatch.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"

CKorvexDlgOpenMatch::CKorvexDlgOpenMatch(QWidget* parent) : QDialog(parent), m_list(new QTableWidget(0, 4)) {
    setWindowTitle(tr("Open Match"));
    m_list->setObjectName("matchList");
    m_list->setHorizontalHeaderLabels({tr("Date"), tr("Visitor"), tr("Home"), tr("Status")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Rows keep the catalog's order; each of the four items gets the id so AcceptSelected can read
    // it from whichever selected item comes first.
    std::vector<SKorvexMatchRow> rows = CKorvexSeasonCatalog::ListMatches();
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SKorvexMatchRow& m = rows[static_cast<size_t>(r)];
        const std::string texts[] = {m.date, m.visitor, m.home, CKorvexSeasonCatalog::StatusText(m.status)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(texts[c]));
            item->setData(Qt::UserRole, static_cast<qulonglong>(m.compId));
            m_list->setItem(r, c, item);
        }
    }
    m_list->resizeColumnsToContents();
    // Preselecting the first row lets Open work with no click; an empty catalog leaves nothing
    // selected.
    if (!rows.empty()) m_list->selectRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    QPushButton* file = buttons->addButton(tr("Match &File..."), QDialogButtonBox::ActionRole);
    file->setObjectName("matchFile");
    connect(buttons, &QDialogButtonBox::accepted, this, &CKorvexDlgOpenMatch::AcceptSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With whole-row selection, the double-clicked row is already the selection that
    // AcceptSelected reads.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { AcceptSelected(); });
    connect(file, &QPushButton::clicked, this, [this] {
        // The file dialog starts in the open season's "pbp" folder.
        QString folder = QString::fromStdString(
            GKorvexNameGenerator::GetSeasonPath(GKorvexSeasonDBClient::GetOpenSeasonName()) + "/pbp");
        QString path = QFileDialog::getOpenFileName(this, tr("Open Match File"), folder, tr("Plix Files (*.plx)"));
        // A cancelled file dialog returns an empty path and leaves this dialog open with nothing
        // changed.
        if (path.isEmpty()) return;
        m_file = path.toStdString();
        m_match = 0;
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(560, 360);
}

void CKorvexDlgOpenMatch::AcceptSelected() {
    QList<QTableWidgetItem*> items = m_list->selectedItems();
    // With nothing selected, such as when the list is empty, Open is ignored and the dialog stays
    // up.
    if (items.empty()) return;
    m_match = static_cast<unsigned long>(items.front()->data(Qt::UserRole).toULongLong());
    m_file.clear();
    accept();
}
