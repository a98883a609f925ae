/*
 * Builds the "HTML Webcast" dialog from a fixed control table and moves its fields between the
 * widgets and one webcast output. The constructor lays out the table, wires OK and Cancel, and
 * fills the widgets from the output. accept writes the widgets back, checks the stored URL with
 * ParseInternetUrl and, only if it parses, sets the output's port from it and closes.
 * ParseInternetUrl stands alone: it resets its result, then splits the URL into scheme, host and
 * port and refuses any malformed part.
 */
#include "Common/Dll/KorvexWebCast/gui/KorvexHTMLWebCast.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "Platform/Ascii.h"

namespace {

// Control ids shared by the layout table and the Get calls below; table entries with other ids are
// never looked up.
enum : int {
    IDOK_BUTTON = 1,
    IDCANCEL_BUTTON = 2,
    IDC_ENABLE = 1000,
    IDC_URL = 1003,
    IDC_ANONYMOUS = 1013,
    IDC_USERNAME = 1014,
    IDC_PASSWORD = 1015,
};

// Built once on first use and returned by reference, so every dialog lays out from the same table.
const std::vector<SDlgControl>& HtmlWebCastTemplate() {
    static const std::vector<SDlgControl> controls = {
        {IDC_ENABLE, EDlgKind::CheckBox, "Enable Webcast", 7, 7, 0, 0},
        {1002, EDlgKind::GroupBox, "Upload Settings", 7, 24, 295, 65},
        {1004, EDlgKind::Label, "URL:", 17, 44, 0, 0},
        {IDC_URL, EDlgKind::Edit, "", 41, 42, 238, 14},
        {1008, EDlgKind::CheckBox, "Live Score", 19, 66, 0, 0},
        {1010, EDlgKind::CheckBox, "Upload Web Index", 83, 65, 0, 0},
        {1012, EDlgKind::GroupBox, "Authenication Settings", 7, 92, 295, 60},
        {IDC_ANONYMOUS, EDlgKind::CheckBox, "Use Anonymous Access", 15, 106, 0, 0},
        {1016, EDlgKind::Label, "Username", 16, 125, 0, 0},
        {IDC_USERNAME, EDlgKind::Edit, "", 15, 134, 108, 14},
        {1017, EDlgKind::Label, "Password", 183, 124, 0, 0},
        {IDC_PASSWORD, EDlgKind::Edit, "", 181, 133, 108, 14, kDlgPassword},
        {IDOK_BUTTON, EDlgKind::DefPushButton, "OK", 198, 157, 50, 14},
        {IDCANCEL_BUTTON, EDlgKind::PushButton, "Cancel", 256, 157, 50, 14},
    };
    return controls;
}

bool IsSchemeChar(char c) { return IsAsciiAlnum(c) || c == '+' || c == '-' || c == '.'; }

// Any other character in an unbracketed host, a space for one, makes the whole URL fail.
bool IsHostChar(char c) { return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '%'; }

}  // namespace

bool ParseInternetUrl(const std::string& url, SInternetUrl& parts) {
    // Cleared first, so a false return always leaves an empty scheme and host and port 0.
    parts = SInternetUrl();
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0 || !IsAsciiAlpha(url[0])) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(url[i])) return false;
    std::string scheme = ToLowerAscii(url.substr(0, colon));
    std::string authority = url.substr(colon + 3);
    // The authority ends at the first '/', '?' or '#', or runs to the end of the URL when none is
    // present.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const size_t at = authority.rfind('@');
    // Everything up to the last '@' is account data and is dropped, so an '@' inside a password
    // does not leak into the host.
    if (at != std::string::npos) authority.erase(0, at + 1);

    std::string host, port;
    if (!authority.empty() && authority[0] == '[') {  // an IPv6 address
        const size_t close = authority.find(']');
        // An unclosed bracket or empty brackets "[]" fail.
        if (close == std::string::npos || close == 1) return false;
        host = authority.substr(0, close + 1);
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            // Anything after ']' other than ":port" fails.
            if (rest[0] != ':') return false;
            port = rest.substr(1);
        }
        for (char c : host.substr(1, host.size() - 2))
            if (!(IsAsciiAlnum(c) || c == ':' || c == '.')) return false;
    } else {
        // The first ':' splits host from port, so an unbracketed IPv6 address leaves non-digit
        // port text and fails below.
        const size_t portColon = authority.find(':');
        host = authority.substr(0, portColon);
        if (portColon != std::string::npos) port = authority.substr(portColon + 1);
        for (char c : host)
            if (!IsHostChar(c)) return false;
    }
    if (host.empty()) return false;

    int number = 0;
    if (!port.empty()) {
        // More than five characters can never be a valid port, and the cap also keeps number far
        // from int overflow.
        if (port.size() > 5) return false;
        for (char c : port) {
            if (!IsAsciiDigit(c)) return false;
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) return false;
    } else {
        number = scheme == "http" ? 80 : scheme == "https" ? 443 : scheme == "ftp" ? 21 : 0;
    }
    parts.scheme = std::move(scheme);
    parts.host = std::move(host);
    parts.port = number;
    return true;
}

// The widgets are filled from the output before the dialog is shown; with a null output they keep
// the table's empty texts.
CKorvexHTMLWebCast::CKorvexHTMLWebCast(KorvexWebCast2::CZorWebCastBase* output, QWidget* parent)
    : QDialog(parent), m_output(output) {
    setWindowTitle(QStringLiteral("HTML Webcast"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_template =
        std::make_unique<CDialogTemplate>(this, DialogFont("MS Shell Dlg", 8), 313, 178, HtmlWebCastTemplate());
    connect(Get<QPushButton>(IDOK_BUTTON), &QPushButton::clicked, this, &CKorvexHTMLWebCast::accept);
    connect(Get<QPushButton>(IDCANCEL_BUTTON), &QPushButton::clicked, this, &CKorvexHTMLWebCast::reject);
    DoDataExchange(false);
}

void CKorvexHTMLWebCast::DoDataExchange(bool save) {
    auto* enable = Get<QCheckBox>(IDC_ENABLE);
    auto* url = Get<QLineEdit>(IDC_URL);
    auto* user = Get<QLineEdit>(IDC_USERNAME);
    auto* password = Get<QLineEdit>(IDC_PASSWORD);
    auto* anonymous = Get<QCheckBox>(IDC_ANONYMOUS);
    // The widgets are looked up before this check, and with no output neither direction changes
    // anything.
    if (!m_output) return;
    if (save) {
        // Check boxes are stored as 1 or 0 and read back with any nonzero value meaning checked.
        m_output->SetEnabled(enable->isChecked() ? 1 : 0);
        m_output->SetUrl(url->text().toStdString());
        m_output->SetUserName(user->text().toStdString());
        m_output->SetPassword(password->text().toStdString());
        m_output->SetAnonymous(anonymous->isChecked() ? 1 : 0);
    } else {
        enable->setChecked(m_output->GetEnabled() != 0);
        url->setText(QString::fromStdString(m_output->GetUrl()));
        user->setText(QString::fromStdString(m_output->GetUserName()));
        password->setText(QString::fromStdString(m_output->GetPassword()));
        anonymous->setChecked(m_output->GetAnonymous() != 0);
    }
}

void CKorvexHTMLWebCast::accept() {
    // The widgets are written into the output before the URL is checked, so a refused URL is
    // already stored while the dialog stays open.
    DoDataExchange(true);
    SInternetUrl parts;
    // A null output is handled like a bad URL, so OK never closes the dialog then.
    if (!m_output || !ParseInternetUrl(m_output->GetUrl(), parts)) {
        auto* url = Get<QLineEdit>(IDC_URL);
        url->setFocus(Qt::OtherFocusReason);
        // The whole URL is selected so typing replaces it at once.
        url->selectAll();
        return;
    }
    // The parsed port is at most 65535, so the narrowing keeps it intact; a scheme without a
    // default stores 0.
    m_output->SetPort(static_cast<uint16_t>(parts.port));
    QDialog::accept();
}
