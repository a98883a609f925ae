/*
 * Adapts the core match dialog to volleyball. After the base initialisation it relabels the
 * controls and shows the notes field only when the match table has that column. It sizes the text
 * fields from the column sizes of COMPETITIONS. When the fields are reset it loads the volleyball
 * columns of a selected match or defaults to 5 games. On save, arena and referees are copied into
 * the record before the base save runs, and the tournament is written through SaveSportColumns.
 */
#include "Volleyball/app/PlixDlgMatchFull.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Korvex/core/shell/KorvexRosterTables.h"
#include "Platform/Format.h"
#include "Volleyball/stats/PlixCompRec.h"

namespace {

// A stored blank is an empty field.
QString Field(const std::string& stored) { return QString::fromStdString(Trim(stored)); }

}  // namespace

CPlixDlgMatchFull::CPlixDlgMatchFull(int mode, const std::string& season, unsigned long compId, QWidget* parent)
    : CKorvexDlgGameFull(mode, season, compId, parent) {}

int CPlixDlgMatchFull::OnInitDialog() {
    // The base initialisation must run first, because it creates the controls that are relabelled
    // here.
    CKorvexDlgGameFull::OnInitDialog();
    m_arenaLabel->setText(tr("Arena"));
    m_numPeriodsLabel->setText(tr("# of Games"));
    m_save->setText(tr("S&ave Match"));
    m_cancel->setText(tr("&Cancel Match"));
    m_delete->setText(tr("D&elete Match"));
    if (MatchTableHasColumn("NOTES")) {
        m_notes->show();
        m_notesLabel->show();
    }
    return 1;
}

void CPlixDlgMatchFull::LimitTextLength() {
    CKorvexDlgGameFull::LimitTextLength();
    auto limit = [](const char* column, int fallback) {
        int size = KorvexColumnSize("COMPETITIONS", column);
        // A column whose size cannot be read (0 or less) gets the fallback, for example 25
        // characters for ARENA.
        return size > 0 ? size : fallback;
    };
    m_arena->setMaxLength(limit("ARENA", 25));
    // Both referees take the first referee's size.
    m_referee1->setMaxLength(limit("REFEREE1", 25));
    m_referee2->setMaxLength(limit("REFEREE1", 25));
    // A number column's size in bytes gives the digits it holds.
    switch (KorvexColumnSize("COMPETITIONS", "TICKETSSOLD")) {
        case 1:
            m_tickets->setMaxLength(2);
            break;
        case 2:
            m_tickets->setMaxLength(5);
            break;
        case 4:
            m_tickets->setMaxLength(9);
            break;
        default:
            m_tickets->setMaxLength(10);
    }
}

void CPlixDlgMatchFull::ResetFields(EFieldSet set) {
    CKorvexDlgGameFull::ResetFields(set);
    // The flag is raised only while these fields are written, and it is lowered again before
    // returning.
    m_resetting = true;
    // New, cancelled and deleted matches all show the default of five games.
    if (set == kFieldsNew || set == kFieldsCancel || set == kFieldsDeleted) m_numPeriods->setText("5");
    if (set == kFieldsSelected && GetSelectedMatch() != 0) {
        CPlixCompRec rec;
        rec.SetAutoNumber(GetSelectedMatch());
        if (rec.GetRecord()) {
            m_referee1->setText(Field(rec.REFEREE1));
            m_referee2->setText(Field(rec.REFEREE2));
            m_numPeriods->setText(QString::number(rec.NUMPERIODS));
            m_arena->setText(Field(rec.ARENA));
            m_tournament->setCurrentIndex(-1);
            // If the stored tournament is not in the list, findData gives -1 and the box ends with
            // no tournament chosen.
            m_tournament->setCurrentIndex(m_tournament->findData(static_cast<qulonglong>(rec.TOURNID)));
        }
    }
    m_resetting = false;
}

int CPlixDlgMatchFull::OnButtonSaveGame() {
    if (auto* rec = dynamic_cast<CPlixCompRec*>(m_record.get())) {
        // The text is copied as typed, without trimming, and only when the record is a volleyball
        // match record. In either case the base save runs next.
        rec->ARENA = m_arena->text().toStdString();
        rec->REFEREE1 = m_referee1->text().toStdString();
        rec->REFEREE2 = m_referee2->text().toStdString();
    }
    return CKorvexDlgGameFull::OnButtonSaveGame();
}

int CPlixDlgMatchFull::SaveSportColumns(CKorvexDBCompRec& record) {
    auto* rec = dynamic_cast<CPlixCompRec*>(&record);
    // A record that is not a volleyball match record has no volleyball columns, so this returns 1
    // without storing anything.
    if (!rec) return 1;
    // No tournament chosen stores 0.
    return rec->SetTournamentID(m_tournament->currentIndex() < 0 ? 0 : m_tournament->currentData().toInt());
}
