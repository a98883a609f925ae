#pragma once
// Configure > Configurations... (Ctrl+D): the in-game entry options. The
// field rally entry starts in (assist or attack), whether the statistics
// lists show the game or the match, and the three quick players of each
// team. The two defaults are settings; the quick players live in the
// play-entry panel only, and OK changes only those whose list the user
// changed. Opened modally by the main window:
//     CPlixDlgConfigurations dlg(nullptr);
//     dlg.exec();
// User-interface thread.

#include <QDialog>
#include <array>
#include <string>

class CKorvexDBPlayerRec;
class QComboBox;
class QLabel;
class QRadioButton;

class CPlixDlgConfigurations : public QDialog {
    Q_OBJECT
public:
    // Control ids of the form.
    enum : int {
        IDC_ASSIST_PLAYER = 1144,
        IDC_ATTACK_PLAYER = 1145,
        IDC_GAME_TOTALS = 1150,
        IDC_MATCH_TOTALS = 1149,
        IDC_VISITOR_LABEL1 = 1148,
        IDC_HOME_LABEL1 = 1151,
        IDC_VISITOR_LABEL2 = 1157,
        IDC_HOME_LABEL2 = 1158,
        IDC_VISITOR_LABEL3 = 1161,
        IDC_HOME_LABEL3 = 1162,
        IDC_VISITOR_LIST1 = 1154,
        IDC_HOME_LIST1 = 1153,
        IDC_VISITOR_LIST2 = 1159,
        IDC_HOME_LIST2 = 1160,
        IDC_VISITOR_LIST3 = 1163,
        IDC_HOME_LIST3 = 1164,
    };
    static const char* const kTitle;
    static const char* const kDescription;
    static const char* const kNoDefaultPlayer;

    explicit CPlixDlgConfigurations(QWidget* parent = nullptr);
    ~CPlixDlgConfigurations() override;

    // A player's line in the lists: the number (a space and one digit
    // becomes "0" and the digit), two spaces, first and last name.
    static std::string PlayerLabel(const CKorvexDBPlayerRec& player);

    QComboBox* GetList(int id) const;
    QLabel* GetLabel(int id) const;
    QRadioButton* GetRadio(int id) const;
    // 1 once the user changed that list's selection.
    int GetChangeFlag(int listId) const;
    QLabel* GetHeaderTitle() const { return m_headerTitle; }
    QLabel* GetHeaderDescription() const { return m_headerText; }

public slots:
    // OK: saves, then closes.
    void accept() override;

private:
    struct SQuick {
        int listId, labelId;
        bool home;
        int slot;  // 1 setter, 2 opposite, 3 libero
        QComboBox* list = nullptr;
        QLabel* label = nullptr;
        int changed = 0;
    };
    void BuildControls();
    void OnInitDialog();
    void FillLists();
    const SQuick* Find(int id) const;

    // In the order OK applies them: home 1-3, then visitor 1-3.
    std::array<SQuick, 6> m_quick;
    QRadioButton* m_assist = nullptr;
    QRadioButton* m_attack = nullptr;
    QRadioButton* m_gameTotals = nullptr;
    QRadioButton* m_matchTotals = nullptr;
    QLabel* m_headerTitle = nullptr;
    QLabel* m_headerText = nullptr;
    QLabel* m_headerPicture = nullptr;
};
