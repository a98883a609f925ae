/*
 * Runs the engine's "Configure" dialog: a grid listing webcast outputs and three interval boxes
 * laid out from a fixed table. Construction builds the grid through the template's factory, wires
 * the buttons, then OnInitDialog fills the boxes and grid from the configuration when one was
 * given. Each output added, from the configuration or from the HTML button's sub-dialog, joins
 * m_outputs and gets a row whose item data is its index there. On OK the boxes are read back and
 * checked; the engine then reads the intervals and outputs through its interface.
 */
#include "Common/Dll/KorvexWebCast/gui/KorvexWebCastDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Common/Dll/KorvexWebCast/gui/KorvexHTMLWebCast.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

using namespace KorvexWebCast2;

namespace {

// Ids used to find widgets; table entries with id 0 or an id missing here are never looked up.
enum : int {
    IDOK_BUTTON = 1,
    IDCANCEL_BUTTON = 2,
    IDC_HTML_TIMEOUT = 1018,
    IDC_BUTTON_HTML = 1019,
    IDC_BUTTON_XML = 1020,
    IDC_BUTTON_TIDELINK = 1021,
    IDC_XML_TIMEOUT = 1022,
    IDC_TIDELINK_TIMEOUT = 1023,
    IDC_LIST = 1024,
};

// Built once and shared by every dialog; the Custom entry marks where the grid goes.
const std::vector<SDlgControl>& WebCastDlgTemplate() {
    static const std::vector<SDlgControl> controls = {
        {IDC_LIST, EDlgKind::Custom, "", 7, 7, 276, 129},
        {IDC_BUTTON_HTML, EDlgKind::PushButton, "HTML", 291, 7, 41, 14},
        {IDC_BUTTON_XML, EDlgKind::PushButton, "XML", 291, 28, 41, 14},
        {IDC_BUTTON_TIDELINK, EDlgKind::PushButton, "Tide-link", 291, 47, 41, 14},
        {IDOK_BUTTON, EDlgKind::DefPushButton, "OK", 291, 138, 41, 14},
        {IDCANCEL_BUTTON, EDlgKind::PushButton, "Cancel", 291, 157, 41, 14},
        {0, EDlgKind::GroupBox, "Update Intervals - In Secs", 7, 142, 275, 29},
        {1028, EDlgKind::Label, "Html", 24, 153, 0, 0},
        {IDC_HTML_TIMEOUT, EDlgKind::Edit, "", 43, 151, 27, 12, kDlgDigits},
        {0, EDlgKind::Label, "XML", 89, 153, 0, 0},
        {IDC_XML_TIMEOUT, EDlgKind::Edit, "", 108, 151, 27, 12, kDlgDigits},
        {0, EDlgKind::Label, "Tide-link", 152, 152, 0, 0},
        {IDC_TIDELINK_TIMEOUT, EDlgKind::Edit, "", 190, 150, 27, 12, kDlgDigits},
    };
    return controls;
}

// The intervals a dialog without a configuration starts from, in seconds:
// the web page and the game XML as often as the server engine sends them,
// the sync post as often as it posts.
constexpr int kStartHtml = 10, kStartXml = 10, kStartTidelink = 20;

// Shown for the first box that fails to read, with an empty caption.
const char kIntegerMessage[] = "Please enter an integer.";

// A whole int, blanks around it allowed, as the boxes are read.
bool ReadInt(const QString& text, int& value) {
    // Read as long long so values beyond int are refused instead of wrapping: " 15 " gives 15,
    // while "3000000000" fails the range check.
    long long v = 0;
    if (!ParseWholeInteger(text.trimmed().toStdString(), v) || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

// Intervals start at the defaults so a dialog without a configuration still shows numbers.
CKorvexWebCastDlg::CKorvexWebCastDlg(std::shared_ptr<CWebCastConfig> config, QWidget* parent)
    : QDialog(parent),
      m_htmlTimeout(kStartHtml),
      m_xmlTimeout(kStartXml),
      m_tidelinkTimeout(kStartTidelink),
      m_config(std::move(config)) {
    setWindowTitle(QStringLiteral("Configure"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The factory stores the grid it makes in m_list, which InitListCtrl and every row insert use,
    // so the template must exist before OnInitDialog runs.
    m_template = std::make_unique<CDialogTemplate>(
        this, DialogFont("Microsoft Sans Serif", 10), 340, 178, WebCastDlgTemplate(),
        [this](const SDlgControl&, QWidget* owner) { return m_list = new CVnGridListCtrl(owner); });
    connect(Get<QPushButton>(IDC_BUTTON_HTML), &QPushButton::clicked, this, &CKorvexWebCastDlg::OnBnClickedButtonHtml);
    connect(Get<QPushButton>(IDC_BUTTON_XML), &QPushButton::clicked, this, &CKorvexWebCastDlg::OnBnClickedButtonXml);
    connect(Get<QPushButton>(IDC_BUTTON_TIDELINK), &QPushButton::clicked, this,
            &CKorvexWebCastDlg::OnBnClickedButtonTidelink);
    connect(Get<QPushButton>(IDOK_BUTTON), &QPushButton::clicked, this, &CKorvexWebCastDlg::accept);
    connect(Get<QPushButton>(IDCANCEL_BUTTON), &QPushButton::clicked, this, &CKorvexWebCastDlg::reject);
    // Runs last, after every button is connected and the grid exists.
    OnInitDialog();
}

CKorvexWebCastDlg::~CKorvexWebCastDlg() = default;

void CKorvexWebCastDlg::OnInitDialog() {
    // The first exchange shows the starting intervals; the second, after the configuration is
    // read, replaces them with the configured ones.
    DoDataExchange(false);
    InitListCtrl();
    if (m_config) {
        m_htmlTimeout = m_config->GetHtmlTimeout();
        m_xmlTimeout = m_config->GetXmlTimeout();
        m_tidelinkTimeout = m_config->GetWebcastTimeout();
        // Each configured output goes on top in turn, so the last one listed ends up in the first
        // row.
        for (const auto& output : m_config->Outputs()) InsertListCtrlItem(output);
    }
    DoDataExchange(false);
}

void CKorvexWebCastDlg::InitListCtrl() {
    // InsertListCtrlItem gives column 0 no text; with GLC_ROWHEADER it is the column
    // EnsureCellVisible treats as the row header.
    m_list->InsertColumn(0, QStringLiteral("Remove"), LVCFMT_LEFT, 75);
    m_list->InsertColumn(1, QStringLiteral("Enabled"), LVCFMT_LEFT, 75);
    m_list->InsertColumn(2, QStringLiteral("Type"), LVCFMT_LEFT, 75);
    m_list->InsertColumn(3, QStringLiteral("Upload Dest"), LVCFMT_LEFT, 300);
    m_list->EnableGroupView(true);
    // Assigns all flags at once, so any bits set earlier are cleared.
    m_list->m_flags = GLC_ROWHEADER | GLC_FULLROWSELECT | GLC_EDITABLE | GLC_CHECKBOXES | GLC_EDITONFIRSTCLICK;
}

void CKorvexWebCastDlg::InsertListCtrlItem(std::shared_ptr<CZorWebCastBase> output) {
    // A null output adds neither a row nor a list entry.
    if (!output) return;
    // Always row 0, so row numbers shift with each insert and do not match positions in m_outputs.
    const int row = m_list->InsertItem(0, QString());
    m_list->SetItemText(row, 1, output->GetEnabled() ? m_list->m_trueText : m_list->m_falseText);
    m_list->SetItemText(row, 2, QString::fromStdString(CastTypeToString(output->GetType())));
    m_list->SetItemText(row, 3, QString::fromStdString(output->GetUrl()));
    m_list->SetRowBackground(row);
    m_outputs.push_back(std::move(output));
    // The item data holds the output's index in m_outputs, which stays correct as later rows push
    // this one down: with two outputs, the first added sits in row 1 and carries 0.
    m_list->SetItemData(row, static_cast<int>(m_outputs.size()) - 1);
}

void CKorvexWebCastDlg::OnBnClickedButtonHtml() {
    // A fresh HTML output owned here; the sub-dialog holds only its raw pointer, and this
    // shared_ptr keeps it alive until exec returns.
    auto output = std::make_shared<CZorWebCastBase>(WEBCAST_HTML);
    CKorvexHTMLWebCast dialog(output.get(), this);
    // Cancel drops the new output; only an accepted one is listed and handed to the engine.
    if (dialog.exec() == QDialog::Accepted) InsertListCtrlItem(output);
}

bool CKorvexWebCastDlg::DoDataExchange(bool save) {
    // Pairs each box with the interval it edits so both directions share one loop.
    const struct {
        int id;
        int* value;
    } boxes[] = {{IDC_HTML_TIMEOUT, &m_htmlTimeout},
                 {IDC_XML_TIMEOUT, &m_xmlTimeout},
                 {IDC_TIDELINK_TIMEOUT, &m_tidelinkTimeout}};
    for (const auto& box : boxes) {
        auto* edit = Get<QLineEdit>(box.id);
        if (!save) {
            edit->setText(QString::number(*box.value));
            continue;
        }
        int value = 0;
        // Boxes are read in table order and the first bad one stops the loop; intervals for boxes
        // before it have already been written.
        if (!ReadInt(edit->text(), value)) {
            GetUIService().MessageBox(kIntegerMessage, "", MB_OK | MB_ICONWARNING);
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return false;
        }
        *box.value = value;
    }
    return true;
}

void CKorvexWebCastDlg::accept() {
    // The dialog stays open until every box holds an integer.
    if (DoDataExchange(true)) QDialog::accept();
}

// True only when OK closed the dialog.
bool CKorvexWebCastDlg::DoModal() { return exec() == QDialog::Accepted; }

void CKorvexWebCastDlg::ShowSaveError(const std::string& text) {
    // The caption is the dialog's own title, "Configure".
    GetUIService().MessageBox(text, windowTitle().toStdString(), MB_OK | MB_ICONERROR);
}

// This and the next two forward to the engine namespace's functions of the same names.
std::string CKorvexWebCastDlg::CastTypeToString(WebcastType type) { return KorvexWebCast2::CastTypeToString(type); }

WebcastType CKorvexWebCastDlg::StringToCastType(const std::string& word) {
    return KorvexWebCast2::StringToCastType(word);
}

std::string CKorvexWebCastDlg::GetAppDir() { return KorvexWebCast2::GetAppDir(); }
