#pragma once
// The tweet bar: the text of the next message about the match, made from the
// tweet templates, for the user to edit and copy. Posting is not part of
// this program. User-interface thread.

#include <QWidget>
#include <string>

#include "Korvex/core/pbp/KorvexPbpScreens.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CKorvexDlgBarTwitter : public QWidget, public IKorvexTweetBar {
    Q_OBJECT
public:
    // Messages longer than this do not fit a post.
    static constexpr int kMaxLength = 280;

    explicit CKorvexDlgBarTwitter(QWidget* parent = nullptr);

    void SetTwitterText(const std::string& text);
    std::string GetTwitterText() const;
    void SetTweetText(const std::string& text) override { SetTwitterText(text); }
    // Puts the text on the clipboard.
    void CopyText();

private:
    void UpdateCount();

    QPlainTextEdit* m_text;
    QLabel* m_count;
    QPushButton* m_copy;
};
