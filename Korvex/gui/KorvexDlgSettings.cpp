/*
 * Two small dialogs. The colour dialog copies the current colour pair of each chosen button kind
 * into m_colors. It lets the user change the background or text through a colour picker, or
 * restore the defaults, and repaints disabled sample buttons with a style sheet after each change.
 * The pairs are written back only on OK. The season dialog lists the season names with the open
 * season preselected, and the caller reads the choice.
 */
#include "Korvex/gui/KorvexDlgSettings.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"

namespace {

// Colours are packed as 0xRRGGBB. Example: 0x336699 gives red 0x33, green 0x66 and blue 0x99.
// FromQColor packs them back the same way, and alpha is dropped.
QColor ToQColor(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
unsigned FromQColor(const QColor& c) {
    return (static_cast<unsigned>(c.red()) << 16) | (static_cast<unsigned>(c.green()) << 8) |
           static_cast<unsigned>(c.blue());
}

// Any kind other than the two team buttons gets the play-entry label.
QString NameOf(CKorvexButtonColors::EWhich which) {
    switch (which) {
        case CKorvexButtonColors::HomeTeam:
            return QObject::tr("Home team button");
        case CKorvexButtonColors::VisitorTeam:
            return QObject::tr("Visiting team button");
        default:
            return QObject::tr("Play entry buttons");
    }
}

}  // namespace

CKorvexDlgBtnColors::CKorvexDlgBtnColors(std::vector<CKorvexButtonColors::EWhich> which, const QString& title,
                                         QWidget* parent)
    : QDialog(parent), m_which(std::move(which)) {
    setWindowTitle(title);
    auto* form = new QFormLayout;
    for (CKorvexButtonColors::EWhich w : m_which) {
        m_colors[w] = CKorvexButtonColors::Get(w);
        auto* sample = new QPushButton(NameOf(w));
        sample->setObjectName(QString("sample%1").arg(static_cast<int>(w)));
        // The sample only shows the colours and cannot be clicked.
        sample->setEnabled(false);
        sample->setMinimumWidth(160);
        m_samples[w] = sample;
        auto* back = new QPushButton(tr("Background..."));
        auto* text = new QPushButton(tr("Text..."));
        back->setObjectName(QString("back%1").arg(static_cast<int>(w)));
        text->setObjectName(QString("text%1").arg(static_cast<int>(w)));
        connect(back, &QPushButton::clicked, this, [this, w] {
            QColor c = QColorDialog::getColor(ToQColor(m_colors[w].back), this, tr("Background"));
            // Cancelling the picker gives an invalid colour and changes nothing; otherwise only
            // the background is replaced and the text colour is kept.
            if (c.isValid()) SetColors(w, {FromQColor(c), m_colors[w].text});
        });
        connect(text, &QPushButton::clicked, this, [this, w] {
            QColor c = QColorDialog::getColor(ToQColor(m_colors[w].text), this, tr("Text"));
            if (c.isValid()) SetColors(w, {m_colors[w].back, FromQColor(c)});
        });
        auto* row = new QHBoxLayout;
        row->addWidget(sample);
        row->addWidget(back);
        row->addWidget(text);
        form->addRow(NameOf(w) + ":", row);
    }
    auto* defaults = new QPushButton(tr("&Defaults"));
    connect(defaults, &QPushButton::clicked, this, [this] {
        // Defaults change only m_colors; nothing is stored until OK.
        for (CKorvexButtonColors::EWhich w : m_which) SetColors(w, CKorvexButtonColors::GetDefault(w));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(defaults, QDialogButtonBox::ResetRole);
    // Routed to the override below, so OK saves before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CKorvexDlgBtnColors::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    ShowColors();
}

void CKorvexDlgBtnColors::SetColors(CKorvexButtonColors::EWhich which, const SKorvexColorPair& colors) {
    m_colors[which] = colors;
    ShowColors();
}

void CKorvexDlgBtnColors::ShowColors() {
    // Repaints every sample, not only the one whose pair changed.
    for (const auto& [w, sample] : m_samples)
        sample->setStyleSheet(QString("background-color: %1; color: %2;")
                                  .arg(QString::fromStdString(CKorvexButtonColors::FormatColor(m_colors[w].back)),
                                       QString::fromStdString(CKorvexButtonColors::FormatColor(m_colors[w].text))));
}

void CKorvexDlgBtnColors::accept() {
    for (CKorvexButtonColors::EWhich w : m_which)
        if (!CKorvexButtonColors::Set(w, m_colors[w])) return;
    QDialog::accept();
}

CKorvexDlgSeason::CKorvexDlgSeason(QWidget* parent) : QDialog(parent), m_season(new QComboBox) {
    setWindowTitle(tr("Season and System Preferences"));
    m_season->setObjectName("seasonChooser");
    for (const std::string& s : GKorvexNameGenerator::GetSeasonNames()) m_season->addItem(QString::fromStdString(s));
    // If the open season is not among the names, findText gives -1 and no entry is current.
    m_season->setCurrentIndex(m_season->findText(QString::fromStdString(GKorvexSeasonDBClient::GetOpenSeasonName())));
    auto* form = new QFormLayout;
    form->addRow(tr("&Season:"), m_season);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::string CKorvexDlgSeason::GetSeason() const { return m_season->currentText().toStdString(); }
