#pragma once
// The match dialog of the core: adds, edits and deletes the matches of the
// open season. Its fields are those every sport's match has (teams, date,
// times, attendance and tickets, site, conference and night game, entry
// mode, number of periods, tournament, officials, arena, notes); a sport
// derives from it to name the fields in its words and to read and write its
// own columns through its match record (made by the record factory).
//
// Save checks the match (two different teams, a date, numbers in range) and
// writes the record with its score rows as one action; when the match loses
// periods that hold statistics it asks first. When a team of the match is
// replaced, its statistics in the match go to the new team (each player's to
// the player with the same number) or are deleted, as the user answers;
// when the entry mode changes to or from match totals, the statistics are
// folded into the first period, or the totals are kept in the first period
// as played there: both asked first, and done in the same action as the
// save. The open match, and a match whose plays name the players of a team
// that leaves it, keep their teams and entry mode; a match keeps the games
// its play-by-play holds (they are deleted there, with their plays). A
// match another program holds for entry (the open match here while it is
// read-only, or any other) is shown but cannot change: its fields and
// buttons are disabled, with the holder and since when beside them; Save
// and Delete hold the match's lock while they write, and only then (they
// refuse when another program has taken it since). Delete asks, refuses
// the open match, and removes the match with its rows, the record of its
// match file's saves and the file itself as one action. Text fields take
// at most their column's characters; number fields take digits only. Run
// it with DoModal. User-interface thread.

#include <QDialog>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CKorvexDBCompRec;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CKorvexDlgGameFull : public QDialog {
    Q_OBJECT
public:
    // Which fields ResetFields fills: a new match's defaults, after Cancel,
    // after a delete, or the fields of the selected match.
    enum EFieldSet { kFieldsNew = 0, kFieldsCancel = 1, kFieldsDeleted = 2, kFieldsSelected = 3 };

    // mode 0 starts on a new match, 1 on the match list (the given match
    // selected when it is valid). season: the open season is the only one
    // the dialog edits; another name is shown but changes nothing.
    CKorvexDlgGameFull(int mode, const std::string& season, unsigned long compId, QWidget* parent = nullptr);
    ~CKorvexDlgGameFull() override;

    // OnInitDialog, then the modal loop; the dialog's result.
    int DoModal();
    virtual int OnInitDialog();
    virtual void LimitTextLength();
    virtual void ResetFields(EFieldSet set);
    // Saves the match shown. 1 when it was saved.
    virtual int OnButtonSaveGame();
    // Deletes the selected match. 1 when it was deleted.
    int OnButtonDeleteGame();
    // Drops the edits: the selected match again, or a new match's defaults.
    void OnButtonCancelGame();
    void OnSelchangeComboSeason();
    void OnSelchangeComboGameSelect();
    void EnableControls(bool on);

    // The match the dialog shows (0 for a new one).
    unsigned long GetSelectedMatch() const;
    // The games the match's play-by-play file holds: 0 when it has no
    // file, -1 when the file cannot be read.
    static int GamesInMatchFile(const std::string& season, unsigned long compId);
    // Whether the season's match table has the column (an older season file
    // may lack one).
    static bool MatchTableHasColumn(const std::string& column);

    // The fields, for the sport's part and for tests.
    QComboBox* m_season;
    QComboBox* m_matchSelect;  // item data: the match id; 0 for a new match
    QComboBox* m_visitor;
    QComboBox* m_home;
    QDateEdit* m_date;
    QLineEdit* m_startTime;
    QLineEdit* m_endTime;
    QLineEdit* m_attendance;
    QLineEdit* m_tickets;
    QComboBox* m_site;  // "H" home site, "N" neutral
    QCheckBox* m_conference;
    QCheckBox* m_nightGame;
    QComboBox* m_entryMode;
    QLineEdit* m_numPeriods;
    QComboBox* m_tournament;  // item data: the tournament id; 0 for none
    QLineEdit* m_referee1;
    QLineEdit* m_referee2;
    QLineEdit* m_arena;
    QPlainTextEdit* m_notes;
    QLabel* m_notesLabel;
    QLabel* m_arenaLabel;
    QLabel* m_numPeriodsLabel;
    // Why the selected match cannot change here; hidden while it can.
    QLabel* m_heldNote;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QPushButton* m_delete;
    QPushButton* m_close;

    // The longest number of periods a match may have.
    static constexpr int kMaxPeriods = 5;

protected:
    // The sport's columns that have operations of their own, saved in the
    // save's action once the record is stored. 1 on success.
    virtual int SaveSportColumns(CKorvexDBCompRec& record) {
        (void)record;
        return 1;
    }

    // The record being edited, made by the record factory.
    std::unique_ptr<CKorvexDBCompRec> m_record;
    unsigned long m_compId;
    int m_mode;
    std::string m_seasonName;
    bool m_resetting = false;

private:
    // What a save does to the match's statistics besides its periods.
    struct SStatsPlan {
        std::vector<std::pair<unsigned long, unsigned long>> moves;  // team a's statistics become b's
        std::vector<unsigned long> deletes;                          // teams whose statistics go
        bool foldPeriods = false;                                    // into the first period
        bool unfoldPeriods = false;                                  // match totals kept in the first period
    };
    // Works out, and asks, what changing the teams or the entry mode does to
    // the statistics. 0 when the save must not go on (refused or answered
    // so; the user has been told).
    int PlanStatistics(const CKorvexDBCompRec& stored, const CKorvexDBCompRec& edited, SStatsPlan& plan);
    // Carries the plan out inside the save's action. 1 on success.
    static int CarryOutStatistics(CKorvexDBCompRec& record, const SStatsPlan& plan);

    // Why the selected match may only be viewed: another program holds
    // it; "" when it may change.
    std::string HeldReason() const;
    // Checks the fields and copies them into m_record; "" when sound, else
    // what to correct.
    std::string TakeFields();
    void FillMatchList(unsigned long select);
    void SelectByData(QComboBox* combo, unsigned long data);
};
