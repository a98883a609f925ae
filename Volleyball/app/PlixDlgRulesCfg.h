#pragma once
// "Volleyball Rules Configuration": edits one season's rules file (games in
// a match, which games start in rally scoring, the points of a non-deciding
// and of the deciding game, and whether reports say "sets"). The user picks
// the season's file first; every control stays disabled until then. Save
// checks both point values before anything is written and then writes all
// rules in one write of the file, to the file that was loaded; closing or
// choosing another file with unsaved changes asks first. Run it with DoModal.
// User-interface thread.

#include <QDialog>
#include <string>
#include <vector>

#include "Korvex/core/shell/KorvexFileManager.h"
#include "Volleyball/model/PlixRules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPlixDlgRulesCfg : public QDialog {
    Q_OBJECT
public:
    explicit CPlixDlgRulesCfg(QWidget* parent = nullptr);

    int DoModal();
    // Fills the file list and shows the blank values.
    int OnInitDialog();

    void FillFileList();
    void SetBlankValues();
    void EnableControls();
    void LoadSelectedFile();
    void ShowRules();
    bool HasUnsavedChanges() const;
    // 1 when the dialog may close (or another file be loaded).
    int ConfirmClose();
    // 1 when the rules were written.
    int Save();
    void OnSelectionChanged();
    // The Close button: ends the dialog with 1 when allowed.
    void OnClose();
    void reject() override;

    // Controls, by their ids in the form.
    QLineEdit* m_nonDeciding;    // 1170
    QLineEdit* m_deciding;       // 1171
    QRadioButton* m_fiveGames;   // 1161
    QRadioButton* m_threeGames;  // 1160
    QCheckBox* m_game[5];        // 1162, 1163, 1165, 1166, 1167
    QPushButton* m_save;         // 1157
    QPushButton* m_reset;        // 1158
    QPushButton* m_close;        // 1159
    QCheckBox* m_showSets;       // 1179
    QComboBox* m_files;          // 1156

    const CPlixRules& GetRules() const { return m_rules; }

private:
    std::string SelectedPath() const;
    // After a save: the open match of that season takes the rules, and the
    // scorer is told from when.
    void TellWhenRulesTakeEffect(const std::string& path);

    CPlixRules m_rules;
    std::vector<CKorvexRulesFileStruc> m_entries;
};
