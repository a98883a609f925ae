/*
 * Edits a copy of the twitter's templates (m_edits) and writes them back only on OK. Choosing a
 * situation row runs ShowSituation: KeepShown first stores the text and check box on screen into
 * the entry that was shown, then the new row's entry is loaded. m_shown is the index of the entry
 * on screen, or -1 when none is shown. accept() stores the last edits and refuses any text with an
 * unknown markup by selecting its row and showing an error. Otherwise it copies texts and flags
 * into the twitter's templates and saves, putting the earlier templates back if the save fails.
 */
#include "Volleyball/app/PlixDlgTweetTemplates.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Korvex/gui/KorvexQtText.h"
#include "Platform/UIService.h"

namespace {

// A template is one line of the season's file: line breaks become blanks.
std::string OneLine(const QString& text) {
    // Each '\n' and each '\r' becomes one blank, so "Over\r\nWell played" becomes "Over  Well
    // played" with two blanks; nothing is collapsed or trimmed.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line.toStdString();
}

}  // namespace

// m_edits is a copy, so editing never touches the twitter's templates before accept copies them
// over.
CPlixDlgTweetTemplates::CPlixDlgTweetTemplates(CKorvexTwitter& twitter, std::string season, QWidget* parent)
    : QDialog(parent),
      m_twitter(twitter),
      m_season(std::move(season)),
      m_edits(twitter.GetTemplates()),
      m_situations(new QListWidget),
      m_enabled(new QCheckBox(tr("&Use this template"))),
      m_text(new QPlainTextEdit),
      m_markups(new QTreeWidget),
      m_default(new QPushButton(tr("&Default Text"))) {
    setWindowTitle(tr("Tweet Templates"));
    setObjectName("tweetTemplatesDialog");
    m_situations->setObjectName("situations");
    m_enabled->setObjectName("enabled");
    m_text->setObjectName("templateText");
    m_markups->setObjectName("markups");
    m_default->setObjectName("defaultText");

    // Rows are added in m_edits' order, so row i is m_edits[i]; ShowSituation, KeepShown and
    // accept all rely on that.
    for (const SKorvexTwitterTemplate& t : m_edits) m_situations->addItem(ToQString(t.caption));
    m_situations->setMaximumWidth(180);
    m_text->setMaximumHeight(110);
    m_markups->setColumnCount(2);
    m_markups->setHeaderLabels({tr("Markup"), tr("Stands for")});
    m_markups->setRootIsDecorated(false);
    // Each markup is listed wrapped as "<<name>>", the very text InsertMarkup puts in and
    // UnknownMarkups looks for; the tree owns the items.
    for (const SKorvexTwitterMarkup& m : m_twitter.GetMarkups())
        new QTreeWidgetItem(m_markups, {ToQString("<<" + m.name + ">>"), ToQString(m.description)});
    m_markups->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_markups->setToolTip(tr("Double-click a markup to put it into the text at the cursor"));

    auto* textLabel = new QLabel(tr("&Text:"));
    textLabel->setBuddy(m_text);
    auto* markupLabel = new QLabel(tr("&Markups the text may hold:"));
    markupLabel->setBuddy(m_markups);
    auto* situationLabel = new QLabel(tr("&Situation:"));
    situationLabel->setBuddy(m_situations);

    auto* right = new QVBoxLayout;
    right->addWidget(m_enabled);
    right->addWidget(textLabel);
    right->addWidget(m_text);
    auto* defaults = new QHBoxLayout;
    defaults->addStretch(1);
    defaults->addWidget(m_default);
    right->addLayout(defaults);
    right->addWidget(markupLabel);
    right->addWidget(m_markups, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(situationLabel);
    left->addWidget(m_situations);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    resize(680, 460);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_situations, &QListWidget::currentRowChanged, this, [this](int row) { ShowSituation(row); });
    connect(m_markups, &QTreeWidget::itemDoubleClicked, this, [this] { InsertMarkup(); });
    // Default Text replaces only the editor's text; it reaches m_edits when KeepShown runs, on the
    // next row change or on OK.
    connect(m_default, &QPushButton::clicked, this, [this] {
        if (m_shown >= 0) m_text->setPlainText(ToQString(m_edits[static_cast<size_t>(m_shown)].defaultText));
    });
    // From -1, setting row 0 already fires ShowSituation through currentRowChanged; the explicit
    // call also covers an empty list, where no signal fires, so the editing widgets end up
    // disabled.
    m_situations->setCurrentRow(m_edits.empty() ? -1 : 0);
    ShowSituation(m_situations->currentRow());
}

void CPlixDlgTweetTemplates::KeepShown() {
    // Nothing is stored while no entry is shown, as on the first ShowSituation, when m_shown is
    // still -1.
    if (m_shown < 0) return;
    SKorvexTwitterTemplate& t = m_edits[static_cast<size_t>(m_shown)];
    t.text = OneLine(m_text->toPlainText());
    t.enabled = m_enabled->isChecked() ? 1 : 0;
}

void CPlixDlgTweetTemplates::ShowSituation(int row) {
    // This must run before m_shown changes, or the text of the row being left would be lost or
    // written into the new row.
    KeepShown();
    // Any row out of range, including -1 for no selection, leaves nothing shown.
    m_shown = row >= 0 && row < static_cast<int>(m_edits.size()) ? row : -1;
    const bool any = m_shown >= 0;
    // With nothing shown the editing widgets are disabled, so nothing can be typed that KeepShown
    // would drop.
    for (QWidget* w : std::initializer_list<QWidget*>{m_enabled, m_text, m_default, m_markups}) w->setEnabled(any);
    m_text->setPlainText(any ? ToQString(m_edits[static_cast<size_t>(m_shown)].text) : QString());
    m_enabled->setChecked(any && m_edits[static_cast<size_t>(m_shown)].enabled != 0);
}

void CPlixDlgTweetTemplates::InsertMarkup() {
    QTreeWidgetItem* item = m_markups->currentItem();
    // A double click while no situation is shown inserts nothing.
    if (!item || m_shown < 0) return;
    m_text->insertPlainText(item->text(0));
    m_text->setFocus();
}

std::vector<std::string> CPlixDlgTweetTemplates::UnknownMarkups(const std::string& text,
                                                                const std::vector<SKorvexTwitterMarkup>& known) {
    std::vector<std::string> unknown;
    // Each "<<" starts a name that runs to the next ">>"; a "<<" with no ">>" after it ends the
    // scan. For "<<a<<b>>" the names "a<<b" and then "b" are both checked, since the next search
    // starts two past the last "<<".
    for (size_t at = text.find("<<"); at != std::string::npos; at = text.find("<<", at + 2)) {
        const size_t end = text.find(">>", at + 2);
        if (end == std::string::npos) break;
        const std::string name = text.substr(at + 2, end - at - 2);
        bool found = false;
        for (const SKorvexTwitterMarkup& m : known) found = found || m.name == name;
        // Volleyball keeps no clock: the markup is taken and left empty.
        found = found || name == "Clock";
        // Each unknown name is kept once, in order of its first appearance.
        if (!found && std::find(unknown.begin(), unknown.end(), name) == unknown.end()) unknown.push_back(name);
    }
    return unknown;
}

void CPlixDlgTweetTemplates::accept() {
    KeepShown();
    // Every template is checked, not only the ones edited; the first one with an unknown markup is
    // selected and OK stops there, leaving the dialog open.
    for (size_t i = 0; i < m_edits.size(); ++i) {
        const std::vector<std::string> unknown = UnknownMarkups(m_edits[i].text, m_twitter.GetMarkups());
        if (unknown.empty()) continue;
        std::string names;
        for (const std::string& n : unknown) names += (names.empty() ? "" : ", ") + ("<<" + n + ">>");
        // This fires ShowSituation, whose KeepShown writes the shown text back; KeepShown has just
        // run, so that changes nothing.
        m_situations->setCurrentRow(static_cast<int>(i));
        GetUIService().MessageBox("The template \"" + m_edits[i].caption + "\" holds what is not a markup: " + names +
                                      ". Use the markups listed beside the text.",
                                  "", MB_OK | MB_ICONERROR);
        return;
    }
    // The templates in use change only once the file holds them.
    const std::vector<SKorvexTwitterTemplate> before = m_twitter.GetTemplates();
    for (const SKorvexTwitterTemplate& t : m_edits)
        if (SKorvexTwitterTemplate* kept = m_twitter.GetTwitterTemplate(t.situation)) {
            kept->text = t.text;
            kept->enabled = t.enabled;
        }
    if (!m_twitter.SaveTemplates(m_season)) {
        // After a failed save each template is restored from before, and the return keeps the
        // dialog open with m_edits as edited.
        for (const SKorvexTwitterTemplate& t : before)
            if (SKorvexTwitterTemplate* kept = m_twitter.GetTwitterTemplate(t.situation)) *kept = t;
        return;  // the failure has been shown
    }
    // The dialog closes only after the save succeeded.
    QDialog::accept();
}
