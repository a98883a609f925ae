#pragma once
// The season exports of the File menu: a team's season to date (text or
// season statistics XML) or a conference's, to a file the user names; and
// a team's career reports, written in the open season's folder. The work
// and its questions are the import/export driver's. User-interface thread.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CPlixDlgSeasonExport : public QDialog {
    Q_OBJECT
public:
    enum EKind { eSeasonToDate, eCareer };
    CPlixDlgSeasonExport(EKind kind, QWidget* parent = nullptr);

    QRadioButton* GetTeamButton() const { return m_team; }
    QRadioButton* GetConferenceButton() const { return m_conference; }
    QComboBox* GetChoiceBox() const { return m_choice; }
    QCheckBox* GetXmlBox() const { return m_xml; }
    QLineEdit* GetPathEdit() const { return m_path; }

    // Runs the export as chosen: the driver's result (1 on success).
    int Run();

private slots:
    void FillChoices();
    void Browse();
    void OnOk();

private:
    EKind m_kind;
    QRadioButton* m_team = nullptr;
    QRadioButton* m_conference = nullptr;
    QComboBox* m_choice = nullptr;
    QCheckBox* m_xml = nullptr;
    QLineEdit* m_path = nullptr;
};
