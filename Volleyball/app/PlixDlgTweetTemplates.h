#pragma once
// "Tweet Templates": edits the open season's message templates, one per
// situation (match opened, match over, end of a game, end of a game with the
// match tied): its text and whether it is used. The markups a text may hold
// are listed beside it; a double click puts one in at the cursor. OK checks
// that every "<<...>>" in the texts is a known markup, then saves all the
// templates in one write of the season's file; a failed write keeps the
// dialog open with the edits, and the templates in use stay as they were.
// Run it with exec(). User-interface thread.

#include <QDialog>
#include <string>
#include <vector>

#include "Korvex/core/shell/KorvexTwitter.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class CPlixDlgTweetTemplates : public QDialog {
    Q_OBJECT
public:
    // The templates of the season; the twitter outlives the dialog.
    CPlixDlgTweetTemplates(CKorvexTwitter& twitter, std::string season, QWidget* parent = nullptr);

    // The markups a text holds that the twitter does not know, each once.
    static std::vector<std::string> UnknownMarkups(const std::string& text,
                                                   const std::vector<SKorvexTwitterMarkup>& known);

    QListWidget* GetSituationList() const { return m_situations; }
    QPlainTextEdit* GetTextEdit() const { return m_text; }
    QCheckBox* GetEnabledBox() const { return m_enabled; }
    QTreeWidget* GetMarkupList() const { return m_markups; }
    QPushButton* GetDefaultButton() const { return m_default; }

    void accept() override;

private:
    void ShowSituation(int row);
    void KeepShown();
    void InsertMarkup();

    CKorvexTwitter& m_twitter;
    std::string m_season;
    std::vector<SKorvexTwitterTemplate> m_edits;  // the templates as edited
    int m_shown = -1;
    QListWidget* m_situations;
    QCheckBox* m_enabled;
    QPlainTextEdit* m_text;
    QTreeWidget* m_markups;
    QPushButton* m_default;
};
