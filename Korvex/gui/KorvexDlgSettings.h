#pragma once
// Small settings dialogs of the core: the colours of the play-entry buttons
// or of the two team buttons, and the season to work in.

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "Korvex/core/shell/KorvexButtonColors.h"

class QComboBox;
class QPushButton;

class CKorvexDlgBtnColors : public QDialog {
    Q_OBJECT
public:
    // The colour pairs to edit: the play-entry buttons, or home and visitor.
    CKorvexDlgBtnColors(std::vector<CKorvexButtonColors::EWhich> which, const QString& title,
                        QWidget* parent = nullptr);
    SKorvexColorPair GetColors(CKorvexButtonColors::EWhich which) const { return m_colors.at(which); }
    void SetColors(CKorvexButtonColors::EWhich which, const SKorvexColorPair& colors);
    // Saves every pair; closes when saved.
    void accept() override;

private:
    void ShowColors();

    std::vector<CKorvexButtonColors::EWhich> m_which;
    std::map<CKorvexButtonColors::EWhich, SKorvexColorPair> m_colors;
    std::map<CKorvexButtonColors::EWhich, QPushButton*> m_samples;
};

class CKorvexDlgSeason : public QDialog {
    Q_OBJECT
public:
    explicit CKorvexDlgSeason(QWidget* parent = nullptr);
    QComboBox* GetChooser() const { return m_season; }
    // The season chosen.
    std::string GetSeason() const;

private:
    QComboBox* m_season;
};
