/*
 * Runs the match dialog for one season. A match picker ("(New Match)" with id 0, then the season's
 * matches by comp id) decides which record fills the form; Save, Cancel and Delete act on that
 * selection. DoModal fills the season, team and match lists through OnInitDialog, then shows
 * either a blank form or the chosen match. ResetFields loads the fields from a freshly read record
 * or blanks them, and TakeFields checks the fields and copies them into m_record. Before writing
 * or deleting, the match's lock is taken so that a program entering it keeps it. EnableControls
 * leaves the form read-only while another program holds the selected match.
 */
#include "Korvex/gui/KorvexDlgGameFull.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <filesystem>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexMatchLock.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Korvex/core/shell/KorvexRosterTables.h"
#include "Korvex/core/shell/KorvexSeasonCatalog.h"
#include "Korvex/gui/KorvexQtText.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"
#include "Platform/Utf8.h"

namespace fs = std::filesystem;

namespace {

// 1900-01-01 is both the date edit's minimum and its special value, shown as "(choose a date)". A
// stored date that does not parse shows as this value, and TakeFields refuses it.
const QDate kNoDate(1900, 1, 1);

std::string FieldText(const QLineEdit* e) { return e->text().toStdString(); }

QLineEdit* DigitsEdit(int maxLength) {
    auto* e = new QLineEdit;
    // Digits only, with empty allowed; the length cap is the only bound, so attendance takes at
    // most nine digits.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    e->setMaxLength(maxLength);
    return e;
}

QLineEdit* TimeEdit() {
    auto* e = new QLineEdit;
    // Accepts partial input while typing, such as "1", "19:" or "19:0"; StoreTime decides what
    // counts as a complete time.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}(:[0-9]{0,2})?"), e));
    e->setPlaceholderText("HH:MM");
    e->setMaxLength(5);
    return e;
}

// "19:05:00" as "19:05"; and back: "" stays "", "7:5" is not a time.
QString ShowTime(const std::string& stored) { return ToQString(stored.substr(0, 5)); }
// Empty text stores empty and succeeds. Otherwise the text must be exactly five characters with
// the colon third, and the first character of each half must be a digit: "07:05" stores
// "07:05:00", while "7:05" and "24:00" are refused.
bool StoreTime(const std::string& typed, std::string& stored) {
    if (typed.empty()) {
        stored.clear();
        return true;
    }
    long long h = 0, m = 0;
    if (typed.size() != 5 || typed[2] != ':' || !IsAsciiDigit(typed[0]) || !IsAsciiDigit(typed[3]) ||
        !ParseWholeInteger(typed.substr(0, 2), h) || !ParseWholeInteger(typed.substr(3, 2), m) || h > 23 || m > 59)
        return false;
    stored = Format("%02lld:%02lld:00", h, m);
    return true;
}

// Takes the match's lock into `hold` for a change. True when another
// program has it (or it cannot be taken): the user is told who, and the
// dialog shows the match as it may be shown now.
bool RefusedAsHeld(CKorvexDlgGameFull& dlg, const std::string& season, unsigned long compId, CKorvexMatchLock& hold) {
    // The result is the message naming the holder; it is empty when the lock was taken into hold.
    const std::string held = GKorvexActiveCompClient::HoldMatchForChange(season, compId, hold);
    if (held.empty()) return false;
    ShowError(held);
    // EnableControls asks again who holds the match, so the form turns read-only with the holder's
    // note shown.
    dlg.EnableControls(true);
    return true;
}

}  // namespace

CKorvexDlgGameFull::CKorvexDlgGameFull(int mode, const std::string& season, unsigned long compId, QWidget* parent)
    : QDialog(parent),
      m_season(new QComboBox),
      m_matchSelect(new QComboBox),
      m_visitor(new QComboBox),
      m_home(new QComboBox),
      m_date(new QDateEdit),
      m_startTime(TimeEdit()),
      m_endTime(TimeEdit()),
      m_attendance(DigitsEdit(9)),
      m_tickets(DigitsEdit(10)),
      m_site(new QComboBox),
      m_conference(new QCheckBox(tr("Con&ference match"))),
      m_nightGame(new QCheckBox(tr("&Night game"))),
      m_entryMode(new QComboBox),
      m_numPeriods(DigitsEdit(1)),
      m_tournament(new QComboBox),
      m_referee1(new QLineEdit),
      m_referee2(new QLineEdit),
      m_arena(new QLineEdit),
      m_notes(new QPlainTextEdit),
      m_notesLabel(new QLabel(tr("Notes"))),
      m_arenaLabel(new QLabel(tr("Site"))),
      m_numPeriodsLabel(new QLabel(tr("# of Periods"))),
      m_heldNote(new QLabel),
      m_save(new QPushButton(tr("&Save"))),
      m_cancel(new QPushButton(tr("&Cancel"))),
      m_delete(new QPushButton(tr("&Delete"))),
      m_close(new QPushButton(tr("Close"))),
      m_record(GKorvexActiveCompClient::CreateCompRec()),
      m_compId(compId),
      m_mode(mode),
      m_seasonName(season.empty() ? GKorvexSeasonDBClient::GetOpenSeasonName() : season) {
    setWindowTitle(tr("Matches"));
    setObjectName("matchDialog");
    const std::pair<QWidget*, const char*> names[] = {{m_season, "season"},
                                                      {m_matchSelect, "matchSelect"},
                                                      {m_visitor, "visitor"},
                                                      {m_home, "home"},
                                                      {m_date, "date"},
                                                      {m_startTime, "startTime"},
                                                      {m_endTime, "endTime"},
                                                      {m_attendance, "attendance"},
                                                      {m_tickets, "tickets"},
                                                      {m_site, "site"},
                                                      {m_conference, "conference"},
                                                      {m_nightGame, "nightGame"},
                                                      {m_entryMode, "entryMode"},
                                                      {m_numPeriods, "numPeriods"},
                                                      {m_tournament, "tournament"},
                                                      {m_referee1, "referee1"},
                                                      {m_referee2, "referee2"},
                                                      {m_arena, "arena"},
                                                      {m_notes, "notes"},
                                                      {m_heldNote, "heldNote"},
                                                      {m_save, "save"},
                                                      {m_cancel, "cancel"},
                                                      {m_delete, "delete"},
                                                      {m_close, "close"}};
    // Each control gets a fixed object name, so it can be found by name.
    for (const auto& [w, name] : names) w->setObjectName(name);

    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat("yyyy-MM-dd");
    m_date->setMinimumDate(kNoDate);
    m_date->setSpecialValueText(tr("(choose a date)"));
    // The item data "H" and "N" is what TakeFields stores as LOCATION.
    m_site->addItem(tr("Home team's site"), "H");
    m_site->addItem(tr("Neutral site"), "N");
    // Index and data coincide (0, 1, 2). ResetFields relies on this when it sets the index from
    // the stored mode, and TakeFields stores the data.
    m_entryMode->addItem(tr("Box Score by Match"), 0);
    m_entryMode->addItem(tr("Box Score by Game"), 1);
    m_entryMode->addItem(tr("Play by Play"), 2);
    m_notes->setFixedHeight(70);
    // The notes start hidden but are still loaded from and saved with the record.
    m_notes->hide();
    m_notesLabel->hide();
    m_heldNote->setWordWrap(true);
    // The holder's name comes from a file anyone may write.
    m_heldNote->setTextFormat(Qt::PlainText);
    m_heldNote->hide();

    auto* top = new QFormLayout;
    top->addRow(tr("Season"), m_season);
    top->addRow(tr("&Match"), m_matchSelect);

    auto* grid = new QGridLayout;
    int row = 0;
    // Places fields two to a grid row: the nth call goes to row n/2, with its label in column 0 or
    // 2 and its field in column 1 or 3. For example, Date (n=2) starts row 1 at columns 0 and 1.
    // own reuses a label kept as a member, so its text can be read later.
    auto add = [&](const QString& label, QWidget* field, QLabel* own = nullptr) {
        QLabel* l = own ? own : new QLabel(label);
        l->setBuddy(field);
        grid->addWidget(l, row / 2, (row % 2) * 2);
        grid->addWidget(field, row / 2, (row % 2) * 2 + 1);
        ++row;
    };
    add(tr("&Visitor"), m_visitor);
    add(tr("&Home"), m_home);
    add(tr("&Date"), m_date);
    add(tr("Location"), m_site);
    add(tr("Start time"), m_startTime);
    add(tr("End time"), m_endTime);
    add(tr("Attendance"), m_attendance);
    add(tr("Tickets sold"), m_tickets);
    add(tr("Entry mode"), m_entryMode);
    add(QString(), m_numPeriods, m_numPeriodsLabel);
    add(tr("&Tournament"), m_tournament);
    add(QString(), m_arena, m_arenaLabel);
    add(tr("Referee 1"), m_referee1);
    add(tr("Referee 2"), m_referee2);
    // After 14 fields the row counter is 14, so the fields fill grid rows 0 to 6. The check boxes
    // go in row 8, leaving row 7 empty, and the notes go in row 9.
    grid->addWidget(m_conference, row / 2 + 1, 1);
    grid->addWidget(m_nightGame, row / 2 + 1, 3);
    grid->addWidget(m_notesLabel, row / 2 + 2, 0);
    grid->addWidget(m_notes, row / 2 + 2, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_save, m_cancel, m_delete}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    // Enter presses Save.
    m_save->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_heldNote);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, [this] { OnButtonSaveGame(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnButtonCancelGame(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnButtonDeleteGame(); });
    // Close ends the dialog without taking the form's edits.
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_matchSelect, &QComboBox::currentIndexChanged, this, [this] {
        // Selection changes made while ResetFields runs are ignored.
        if (!m_resetting) OnSelchangeComboGameSelect();
    });
}

CKorvexDlgGameFull::~CKorvexDlgGameFull() = default;

int CKorvexDlgGameFull::DoModal() {
    // The lists are filled before exec, so the dialog appears with them in place.
    OnInitDialog();
    return exec();
}

int CKorvexDlgGameFull::OnInitDialog() {
    m_season->clear();
    m_season->addItem(ToQString(m_seasonName));
    // The season box shows one fixed name; the dialog never changes season.
    m_season->setEnabled(false);
    LimitTextLength();
    // Locks the form until the lists are in. EnableControls(true) reopens it later, and only when
    // nothing holds the match.
    EnableControls(false);
    OnSelchangeComboSeason();
    if (m_compId != 0) {
        // A given match is selected and shown even in mode 0, replacing the blank form that
        // OnSelchangeComboSeason set up.
        SelectByData(m_matchSelect, m_compId);
        OnSelchangeComboGameSelect();
    }
    return 1;
}

void CKorvexDlgGameFull::LimitTextLength() {
    for (auto [edit, column] :
         {std::pair{m_referee1, "REFEREE1"}, std::pair{m_referee2, "REFEREE2"}, std::pair{m_arena, "ARENA"}}) {
        int size = KorvexColumnSize("COMPETITIONS", column);
        // A size of 0 or less falls back to 32767, QLineEdit's default maximum.
        edit->setMaxLength(size > 0 ? size : 32767);
    }
}

std::string CKorvexDlgGameFull::HeldReason() const {
    return GKorvexActiveCompClient::WhyMatchCannotChange(m_seasonName, GetSelectedMatch());
}

void CKorvexDlgGameFull::EnableControls(bool on) {
    // The program that holds the open match is the one that changes it.
    const std::string held = HeldReason();
    // The fields, Save and Cancel are enabled only when asked and when nothing holds the match;
    // Delete also needs a stored match. The held reason becomes the buttons' tool tip and the
    // note, and an empty reason hides the note.
    const bool edit = on && held.empty();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_visitor, m_home, m_date, m_startTime, m_endTime, m_attendance, m_tickets,
                                         m_site, m_conference, m_nightGame, m_entryMode, m_numPeriods, m_tournament,
                                         m_referee1, m_referee2, m_arena, m_notes, m_save, m_cancel})
        w->setEnabled(edit);
    m_delete->setEnabled(edit && GetSelectedMatch() != 0);
    for (QPushButton* b : {m_save, m_cancel, m_delete}) b->setToolTip(PlainToolTip(held));
    m_heldNote->setText(ToQString(held));
    m_heldNote->setVisible(!held.empty());
}

void CKorvexDlgGameFull::OnSelchangeComboSeason() {
    // Teams and tournaments are listed only when the dialog's season is the open one. For another
    // season the team lists stay empty, tournament keeps "(none)", and the form stays disabled as
    // OnInitDialog left it.
    const bool open = !m_seasonName.empty() && m_seasonName == GKorvexSeasonDBClient::GetOpenSeasonName();
    m_visitor->clear();
    m_home->clear();
    m_tournament->clear();
    m_tournament->addItem(tr("(none)"), 0);
    if (open) {
        for (const auto& [id, name] : CKorvexSeasonCatalog::ListTeams()) {
            m_visitor->addItem(ToQString(name), static_cast<qulonglong>(id));
            m_home->addItem(ToQString(name), static_cast<qulonglong>(id));
        }
        for (const auto& [id, name] : CKorvexSeasonCatalog::ListTournaments())
            m_tournament->addItem(ToQString(name), static_cast<qulonglong>(id));
    }
    // Mode 0 selects "(New Match)". Otherwise it selects m_compId, or the first match when
    // m_compId is 0.
    FillMatchList(m_mode == 0 ? 0 : m_compId);
    if (!open) return;
    // A blank, enabled form when adding or when nothing stored is selected; otherwise the selected
    // match is loaded.
    if (m_mode == 0 || GetSelectedMatch() == 0) {
        ResetFields(kFieldsNew);
        EnableControls(true);
    } else {
        OnSelchangeComboGameSelect();
    }
}

void CKorvexDlgGameFull::FillMatchList(unsigned long select) {
    // Refilling chooses nothing: the caller shows the match it leaves
    // selected. A choice signalled from here would reset the fields, and a
    // reset refills the list.
    const QSignalBlocker quiet(m_matchSelect);
    m_matchSelect->clear();
    m_matchSelect->addItem(tr("(New Match)"), 0);
    for (const SKorvexMatchRow& m : CKorvexSeasonCatalog::ListMatches())
        m_matchSelect->addItem(ToQString(CKorvexSeasonCatalog::Describe(m)), static_cast<qulonglong>(m.compId));
    // In mode 1 with no match asked for, the first listed match (index 1, after "(New Match)") is
    // chosen, provided the season has one.
    if (select == 0 && m_mode == 1 && m_matchSelect->count() > 1) select = m_matchSelect->itemData(1).toULongLong();
    SelectByData(m_matchSelect, select);
}

void CKorvexDlgGameFull::SelectByData(QComboBox* combo, unsigned long data) {
    // findData gives -1 for an id not in the list, which clears the selection. GetSelectedMatch
    // then reads 0, as for a new match, and a team box is left with no team, which TakeFields
    // refuses.
    int index = combo->findData(static_cast<qulonglong>(data));
    combo->setCurrentIndex(index);
}

unsigned long CKorvexDlgGameFull::GetSelectedMatch() const {
    return m_matchSelect->currentIndex() < 0 ? 0
                                             : static_cast<unsigned long>(m_matchSelect->currentData().toULongLong());
}

void CKorvexDlgGameFull::OnSelchangeComboGameSelect() {
    if (GetSelectedMatch() == 0) {
        ResetFields(kFieldsNew);
    } else {
        ResetFields(kFieldsSelected);
    }
    EnableControls(true);
}

// kFieldsSelected reads the selected match into a fresh record and fills the form. When the id is
// 0 or the read fails, the fields keep their earlier values. Every other set blanks the form to
// the new-match defaults and selects "(New Match)".
void CKorvexDlgGameFull::ResetFields(EFieldSet set) {
    m_resetting = true;
    if (set == kFieldsSelected) {
        m_record = GKorvexActiveCompClient::CreateCompRec();
        m_record->SetAutoNumber(GetSelectedMatch());
        if (GetSelectedMatch() != 0 && m_record->GetRecord()) {
            const CKorvexDBCompRec& r = *m_record;
            SelectByData(m_visitor, r.V_TMID);
            SelectByData(m_home, r.H_TMID);
            // Only the first ten characters ("yyyy-MM-dd") are read, so a stored date with a time
            // part still parses.
            QDate d = QDate::fromString(ToQString(r.DATE.substr(0, 10)), "yyyy-MM-dd");
            m_date->setDate(d.isValid() ? d : kNoDate);
            m_startTime->setText(ShowTime(r.STARTTIME));
            m_endTime->setText(ShowTime(r.ENDTIME));
            m_attendance->setText(r.ATTENDANCE ? QString::number(r.ATTENDANCE) : QString());
            // Any value but "N", with case and spaces ignored, shows as the home team's site.
            m_site->setCurrentIndex(EqualsNoCase(Trim(r.LOCATION), "N") ? 1 : 0);
            // TakeFields writes 3 when the box is checked and, when it is unchecked, turns a
            // stored 3 back into 0.
            m_conference->setChecked(r.COMPTYPEID == 3);
            m_nightGame->setChecked(r.NIGHTGAME != 0);
            // Stored modes outside 0 to 2 show as the nearest one: 5 shows as Play by Play.
            m_entryMode->setCurrentIndex(std::clamp(r.ENTRYMODE, 0, 2));
            m_numPeriods->setText(QString::number(r.NUMPERIODS));
            m_notes->setPlainText(ToQString(r.NOTES));
            int64_t tickets = 0;
            // Tickets sold are read straight from COMPETITIONS by comp id. Without a database they
            // stay 0, which shows as an empty field.
            if (CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase())
                KorvexGuard([&] {
                    CKorvexStatement st(*db, "SELECT TICKETSSOLD FROM COMPETITIONS WHERE COMPID = ?");
                    st.Bind(1, static_cast<int64_t>(GetSelectedMatch()));
                    if (st.Step()) tickets = st.ColumnInt(0);
                    return 1;
                });
            m_tickets->setText(tickets ? QString::number(tickets) : QString());
        }
    } else {
        m_record = GKorvexActiveCompClient::CreateCompRec();
        m_visitor->setCurrentIndex(-1);
        m_home->setCurrentIndex(-1);
        // A new match is most often played today: the picker opens there and
        // a typed date replaces it section by section.
        m_date->setDate(QDate::currentDate());
        for (QLineEdit* e :
             {m_startTime, m_endTime, m_attendance, m_tickets, m_numPeriods, m_referee1, m_referee2, m_arena})
            e->clear();
        m_site->setCurrentIndex(0);
        m_conference->setChecked(false);
        m_nightGame->setChecked(false);
        // A new match defaults to Play by Play.
        m_entryMode->setCurrentIndex(2);
        m_tournament->setCurrentIndex(0);
        m_notes->clear();
        if (set != kFieldsSelected) {
            // The refill puts "(New Match)" first, and the blocked setCurrentIndex(0) selects it
            // without signalling a change.
            FillMatchList(0);
            const QSignalBlocker quiet(m_matchSelect);
            m_matchSelect->setCurrentIndex(0);
        }
    }
    m_resetting = false;
}

std::string CKorvexDlgGameFull::TakeFields() {
    // A box with nothing chosen gives 0, which the team check below refuses.
    const unsigned long visitor = m_visitor->currentIndex() < 0 ? 0 : m_visitor->currentData().toULongLong();
    const unsigned long home = m_home->currentIndex() < 0 ? 0 : m_home->currentData().toULongLong();
    // All checks except the notes length run before anything is copied into m_record. A refused
    // notes length therefore leaves the record already changed.
    if (visitor == 0 || home == 0 || visitor == home) return "Please choose two different teams.";
    if (m_date->date() == kNoDate) return "Please enter the match date.";
    std::string start, end;
    if (!StoreTime(FieldText(m_startTime), start)) return "Start time: please enter the time as HH:MM (24-hour clock).";
    if (!StoreTime(FieldText(m_endTime), end)) return "End time: please enter the time as HH:MM (24-hour clock).";
    const std::string periods = FieldText(m_numPeriods);
    // The message names the field by its label's current text, without the '&' mnemonic marker.
    const std::string periodsName = Trim(m_numPeriodsLabel->text().remove('&').toStdString());
    // Exactly one digit, no greater than kMaxPeriods: "" and "12" are refused.
    if (periods.empty() || periods.size() > 1 || !IsAsciiDigit(periods[0]) || ParseLeadingInt(periods) > kMaxPeriods)
        return Format("%s: please enter a number from 0 to %d.", periodsName.c_str(), kMaxPeriods);
    CKorvexDBCompRec& r = *m_record;
    r.V_TMID = visitor;
    r.H_TMID = home;
    r.DATE = m_date->date().toString("yyyy-MM-dd").toStdString();
    r.STARTTIME = start;
    r.ENDTIME = end;
    r.ATTENDANCE = m_attendance->text().isEmpty() ? 0 : m_attendance->text().toInt();
    r.LOCATION = m_site->currentData().toString().toStdString();
    // Unchecking clears only type 3; any other competition type stays as it was.
    if (m_conference->isChecked())
        r.COMPTYPEID = 3;
    else if (r.COMPTYPEID == 3)
        r.COMPTYPEID = 0;
    r.NIGHTGAME = m_nightGame->isChecked() ? 1 : 0;
    r.ENTRYMODE = m_entryMode->currentData().toInt();
    r.NUMPERIODS = ParseLeadingInt(periods);
    r.NOTES = m_notes->toPlainText().toStdString();
    // Checked only when the schema gives NOTES a size.
    if (KorvexColumnSize("COMPETITIONS", "NOTES") > 0 &&
        Utf8Length(r.NOTES) > static_cast<size_t>(KorvexColumnSize("COMPETITIONS", "NOTES")))
        return Format("Notes: at most %d characters.", KorvexColumnSize("COMPETITIONS", "NOTES"));
    return std::string();
}

int CKorvexDlgGameFull::OnButtonSaveGame() {
    // A save writes only into the season that is open, and that must be the dialog's season.
    if (!GKorvexSeasonDBClient::IsSeasonOpen() || m_seasonName != GKorvexSeasonDBClient::GetOpenSeasonName()) {
        GKorvexSeasonDBClient::ReportNoSeason();
        return 0;
    }
    const unsigned long compId = GetSelectedMatch();
    // The match is this program's while the change is written: a program
    // entering it keeps it.
    CKorvexMatchLock hold;
    if (RefusedAsHeld(*this, m_seasonName, compId, hold)) return 0;
    // The match as stored: an earlier save that was refused may have left
    // its edits in the record.
    auto stored = GKorvexActiveCompClient::CreateCompRec();
    stored->SetAutoNumber(compId);
    const bool isStored = compId != 0 && stored->GetRecord();
    // The stored number of games, compared below to tell whether games are being removed.
    const int oldPeriods = isStored ? stored->NUMPERIODS : 0;
    std::string why = TakeFields();
    if (!why.empty()) {
        ShowError(why);
        return 0;
    }
    CKorvexDBCompRec& r = *m_record;
    // The record a team brought to the match (from a game file) is that
    // team's: it goes with the team when the sides are swapped, and a team
    // new to the match brings none, rather than show another team's.
    if (isStored) {
        // Gives each side the record its team brought. For example, with A at home and B visiting
        // stored, saving with B at home makes HOMERECORD the old VISITORRECORD. A team not in the
        // stored match gets an empty record.
        auto recordOf = [&](unsigned long team) {
            return team == stored->H_TMID   ? stored->HOMERECORD
                   : team == stored->V_TMID ? stored->VISITORRECORD
                                            : std::string();
        };
        r.HOMERECORD = recordOf(r.H_TMID);
        r.VISITORRECORD = recordOf(r.V_TMID);
        // So is a forfeit (1: the home team forfeited, 2: the visitor): the
        // code names the forfeiting team's side after a swap, or the swap
        // handed the forfeit's win to the team that forfeited.
        if (stored->FORFEIT == 1 || stored->FORFEIT == 2) {
            // For example, with FORFEIT 1 and team A at home, moving A to the visitor's side makes
            // FORFEIT 2.
            const unsigned long forfeiting = stored->FORFEIT == 1 ? stored->H_TMID : stored->V_TMID;
            if (forfeiting == r.H_TMID)
                r.FORFEIT = 1;
            else if (forfeiting == r.V_TMID)
                r.FORFEIT = 2;
        }
    }
    // Only a stored match whose game count goes down: lowering 5 games to 3 removes the statistics
    // of games 4 and 5.
    const bool fewer = compId != 0 && r.NUMPERIODS < oldPeriods;
    // The statistics of a game entered play by play are worked out from its
    // plays: deleting them here would leave the plays in the match file, to
    // be shown and counted again the next time the match is rebuilt.
    if (fewer) {
        const int played = GamesInMatchFile(m_seasonName, compId);
        // A negative count also stops the save.
        if (played < 0 || played > r.NUMPERIODS) {
            ShowError(
                Format("The play-by-play of this match holds games after game %d. Delete them in the "
                       "play-by-play (Edit > Delete Game) before lowering the number of games.",
                       r.NUMPERIODS));
            return 0;
        }
    }
    // Asks only when later games hold statistics; No, the default button, stops the save.
    if (fewer && r.CheckCompHasStatsBeyond(r.NUMPERIODS) &&
        GetUIService().MessageBox(Format("The match has statistics in games after game %d. Delete them?", r.NUMPERIODS),
                                  "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 0;
    SStatsPlan plan;
    // The plan is worked out from the stored and the edited record before anything is written;
    // false stops the save. CarryOutStatistics applies the plan inside the write.
    if (isStored && !PlanStatistics(*stored, r, plan)) return 0;
    const int64_t tickets = m_tickets->text().isEmpty() ? 0 : m_tickets->text().toLongLong();
    // Decided before the write, so the in-memory record of the open match is read again
    // afterwards.
    const bool isOpenMatch = compId != 0 && compId == GKorvexActiveCompClient::GetOpenCompIDValue();
    // The steps run as one write action, and any step answering 0 ends it with 0.
    int ok = KorvexWrite([&] {
        if (compId == 0) {
            // A new match is added as not played.
            r.STATUS = eCompNotPlayed;
            if (!r.AddRecord()) return 0;
        } else if (!r.SetRecord()) {
            return 0;
        }
        CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                            "UPDATE COMPETITIONS SET TICKETSSOLD = ? WHERE COMPID = ?");
        // Tickets sold go in by a separate statement, keyed by the id that the add or set left in
        // the record.
        st.Bind(1, tickets).Bind(2, static_cast<int64_t>(r.GetAutoNumber())).Run();
        if (fewer && !r.DeleteStatsBeyond(r.NUMPERIODS)) return 0;
        if (!CarryOutStatistics(r, plan)) return 0;
        if (!r.AddPeriodRecs() || !r.AddPeriodTotalRecs()) return 0;
        return SaveSportColumns(r);
    });
    // Written (or not): the match is free again before the dialog shows it,
    // or it would find this program's own hold and name it as another's.
    hold.Release();
    if (!ok) {
        // The record as stored again, for another try.
        if (compId) ResetFields(kFieldsSelected);
        return 0;
    }
    if (isOpenMatch) GKorvexActiveCompClient::GetActiveComp()->GetComp().GetRecord();
    // After a save the dialog works in mode 1 on the saved match, so a newly added match stays
    // selected.
    m_mode = 1;
    m_compId = r.GetAutoNumber();
    FillMatchList(m_compId);
    OnSelchangeComboGameSelect();
    return 1;
}

int CKorvexDlgGameFull::OnButtonDeleteGame() {
    const unsigned long compId = GetSelectedMatch();
    // "(New Match)" has nothing to delete.
    if (compId == 0) return 0;
    if (compId == GKorvexActiveCompClient::GetOpenCompIDValue()) {
        ShowError("This match is open. Close it before deleting it.");
        return 0;
    }
    if (GetUIService().MessageBox(
            "Delete the match " + m_matchSelect->currentText().toStdString() + " with all its statistics?", "",
            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 0;
    // Another program may have taken the match since it was shown.
    CKorvexMatchLock hold;
    if (RefusedAsHeld(*this, m_seasonName, compId, hold)) return 0;
    // A separate record for the deletion, so m_record and the form are left untouched.
    auto record = GKorvexActiveCompClient::CreateCompRec();
    record->SetAutoNumber(compId);
    const fs::path file = GKorvexNameGenerator::GetPbpFilePath(m_seasonName, compId);
    // The match file is set aside beside itself, with ".deleted" added to its name.
    const fs::path parked = file.string() + ".deleted";
    int ok = KorvexWrite([&] {
        // The statistics, the index rows, and then the match record are removed in one write; a
        // failure in any step ends it with 0.
        if (!record->DeleteStats()) return 0;
        // The match's report index and the change number of its file go
        // with it.
        for (const char* table : {"REPORTINDEX", "MATCHFILES"}) {
            CKorvexStatement st(*GKorvexSeasonDBClient::GetDatabase(),
                                std::string("DELETE FROM ") + table + " WHERE COMPID = ?");
            st.Bind(1, static_cast<int64_t>(compId)).Run();
        }
        if (!record->DeleteRecord()) return 0;
        // The match file goes with the match: set aside before the commit,
        // put back if the action rolls back, removed once it has committed.
        CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
        db->BeforeCommit([file, parked] {
            std::error_code ec;
            if (fs::exists(file, ec)) fs::rename(file, parked);
        });
        db->OnRollback([file, parked] {
            std::error_code ec;
            if (fs::exists(parked, ec)) fs::rename(parked, file, ec);
        });
        db->AfterCommit([parked] {
            std::error_code ec;
            fs::remove(parked, ec);
        });
        return 1;
    });
    hold.Release();
    if (!ok) return 0;
    // The form is blanked and "(New Match)" selected.
    m_compId = 0;
    FillMatchList(0);
    ResetFields(kFieldsDeleted);
    // In mode 1, selecting the first remaining match signals the change, which loads and enables
    // it.
    if (m_mode == 1 && m_matchSelect->count() > 1) {
        m_matchSelect->setCurrentIndex(1);
    } else {
        // In mode 0, or with no match left, the blank form is enabled directly.
        EnableControls(true);
    }
    return 1;
}

void CKorvexDlgGameFull::OnButtonCancelGame() {
    // Cancel drops the edits by reading the stored match again, or by blanking the form for a new
    // one.
    if (GetSelectedMatch() != 0)
        ResetFields(kFieldsSelected);
    else
        ResetFields(kFieldsCancel);
    EnableControls(true);
}

// Reads the column names of COMPETITIONS and compares each with column, ignoring case. Without a
// database the answer is false.
bool CKorvexDlgGameFull::MatchTableHasColumn(const std::string& column) {
    CKorvexDatabase* db = GKorvexSeasonDBClient::GetDatabase();
    if (!db) return false;
    bool found = false;
    KorvexGuard([&] {
        CKorvexStatement st(*db, "SELECT name FROM pragma_table_info('COMPETITIONS')");
        while (st.Step()) found = found || EqualsNoCase(st.ColumnText(0), column);
        return 1;
    });
    return found;
}
