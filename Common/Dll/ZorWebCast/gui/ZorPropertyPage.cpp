/*
 * Implements the page object the settings pages share. The frame gives it a site and its objects,
 * then calls Activate, which builds the window from the template and calls the page's
 * ConnectHandlers and then OnInitDialog. While the window lives, controls are found by id and the
 * page helpers edit them; once Deactivate runs, every control helper quietly does nothing. Apply
 * checks the registered port boxes, calls ApplyTo once for each object that gives an engine
 * interface, then calls AfterApply and clears the dirty flag. The host and URL boxes keep their
 * last accepted text in a widget property and put it back when an entry is refused.
 */
#include "Common/Dll/ZorWebCast/gui/ZorPropertyPage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "Platform/Com/Bstr.h"
#include "Platform/Com/Variant.h"
#include "Platform/UIService.h"

namespace {

// The longest URL a page takes from its URL box.
constexpr int kMaxUrl = 2084;

// The same font lays out the template in Activate and converts dialog units in GetPageInfo, so the
// size reported to the frame matches the window that gets built.
QFont PageFont() { return DialogFont("MS Sans Serif", 8); }

}  // namespace

// When not aggregated, the controlling unknown is the page's own inner object, so the public
// QueryInterface, AddRef and Release reach this page's own count.
CZorPropertyPage::CZorPropertyPage(IUnknown* outer, const SPageInfo& info)
    : m_controlling(outer ? outer : &m_inner), m_info(info) {}

// m_dialog is a QPointer, so if Qt has already destroyed the window with its parent, data() is
// null and the delete does nothing.
CZorPropertyPage::~CZorPropertyPage() { delete m_dialog.data(); }

// Only IUnknown and IPropertyPage are given. IUnknown gives the inner object, so an aggregated
// page still has its own identity. IPropertyPage is counted through AddRef, which goes to the
// controlling object.
HRESULT CZorPropertyPage::InternalQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
        *ppv = static_cast<IUnknown*>(&m_inner);
        InternalAddRef();
        return S_OK;
    }
    if (riid != IID_IPropertyPage) return E_NOINTERFACE;
    *ppv = static_cast<IPropertyPage*>(this);
    AddRef();
    return S_OK;
}

// CreateObject adds one reference, queries, then releases. After a failed query the count drops
// from 1 back to 0, and the new page deletes itself.
ULONG CZorPropertyPage::InternalRelease() {
    const ULONG left = --m_count;
    if (left == 0) delete this;
    return left;
}

HRESULT CZorPropertyPage::SetPageSite(IPropertyPageSite* site) {
    m_site = site;
    return S_OK;
}

// Each call replaces the earlier list. Null entries are skipped, so three objects with one null
// leave two engines to read and write.
HRESULT CZorPropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count && !objects) return E_POINTER;
    m_objects.clear();
    for (ULONG i = 0; i < count; ++i)
        if (objects[i]) m_objects.emplace_back(objects[i]);
    return S_OK;
}

HRESULT CZorPropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    const CDialogUnits units(PageFont());
    info->title = m_info.title;
    info->size = {units.ToPixelsX(m_info.cx), units.ToPixelsY(m_info.cy)};
    info->docString = m_info.docString ? m_info.docString : "";
    info->helpFile = m_info.helpFile ? m_info.helpFile : "";
    return S_OK;
}

// A second Activate without a Deactivate in between is refused. The template is built first, so
// ConnectHandlers finds its controls. Handlers are connected before OnInitDialog, so the text that
// OnInitDialog sets passes through them; the textChanged handlers record it as the fallback text.
HRESULT CZorPropertyPage::Activate(void* parent, const RECT* rect, BOOL) {
    if (!parent) return E_POINTER;
    if (m_dialog) return E_UNEXPECTED;
    auto* dialog = new QWidget(static_cast<QWidget*>(parent));
    m_dialog = dialog;
    m_template = std::make_unique<CDialogTemplate>(dialog, PageFont(), m_info.cx, m_info.cy, *m_info.controls);
    if (rect) dialog->move(rect->left, rect->top);
    ConnectHandlers();
    OnInitDialog();
    return S_OK;
}

// Once the template is reset, Control returns null, and the control helpers leave the controls
// alone until the next Activate.
HRESULT CZorPropertyPage::Deactivate() {
    delete m_dialog.data();
    m_template.reset();
    return S_OK;
}

HRESULT CZorPropertyPage::Show(unsigned cmdShow) {
    if (!m_dialog) return E_UNEXPECTED;
    m_dialog->setVisible(cmdShow != SW_HIDE);
    return S_OK;
}

HRESULT CZorPropertyPage::Move(const RECT* rect) {
    if (!rect) return E_POINTER;
    if (!m_dialog) return E_UNEXPECTED;
    m_dialog->move(rect->left, rect->top);
    return S_OK;
}

HRESULT CZorPropertyPage::Apply() {
    // A port of more than 16 bits would reach another port, cut to its low
    // 16 bits, in silence.
    // Port 0 would reach no one: where no URL's port stands in for it, an
    // empty box is refused as well.
    for (const auto& [id, required] : m_portBoxes) {
        auto* edit = Get<QLineEdit>(id);
        if (!edit || !edit->isEnabled() || edit->isHidden()) continue;
        const QString text = edit->text().trimmed();
        // Up to five digits: "65536" passes the pattern but fails the range test on the next line,
        // and "8o" fails the pattern.
        static const QRegularExpression digits("^[0-9]{1,5}$");
        const bool number = digits.match(text).hasMatch() && text.toInt() <= 65535;
        // A required box takes only 1 to 65535, so "0" or "" is refused. Any other box also takes
        // "" but takes "0".
        if (required ? number && text.toInt() > 0 : text.isEmpty() || number) continue;
        const std::string what =
            text.isEmpty() ? "The port box is empty" : "\"" + text.toStdString() + "\" is not a port";
        GetUIService().MessageBox(what + ": a port is a number from 1 to 65535.", "Port", MB_OK | MB_ICONERROR);
        edit->setFocus();
        edit->selectAll();
        // The first bad box stops Apply before any engine is written, so the page stays dirty and
        // the focus goes to that box.
        return E_FAIL;
    }
    // Objects that do not give the engine interface are skipped without an error.
    for (const auto& object : m_objects) {
        CComPtr<IKorvexWebCast> engine;
        if (SUCCEEDED(object->QueryInterface(IID_IKorvexWebCast, reinterpret_cast<void**>(&engine))) && engine)
            ApplyTo(engine);
    }
    AfterApply();
    SetDirty(false);
    return S_OK;
}

// The site hears only of real changes, so clearing a page that is already clean sends nothing.
void CZorPropertyPage::SetDirty(bool dirty) {
    if (dirty == m_dirty) return;
    m_dirty = dirty;
    if (m_site) m_site->OnStatusChange(dirty ? PROPPAGESTATUS_DIRTY : PROPPAGESTATUS_CLEAN);
}

// The query's result is not checked; the pointer stays null when there are no objects or the query
// fails.
CComPtr<IKorvexWebCast> CZorPropertyPage::FirstEngine() const {
    CComPtr<IKorvexWebCast> engine;
    if (!m_objects.empty()) m_objects.front()->QueryInterface(IID_IKorvexWebCast, reinterpret_cast<void**>(&engine));
    return engine;
}

// ---- Engine values ----

bool CZorPropertyPage::Read(IKorvexWebCast* engine, StringGetter get, QString& value) {
    // On failure the value is left as it was, so callers can preset a default.
    CComBSTR text;
    if (!engine || FAILED((engine->*get)(&text))) return false;
    value = QString::fromStdString(text.Utf8());
    return true;
}

bool CZorPropertyPage::Read(IKorvexWebCast* engine, LongGetter get, long& value) {
    // The value is read into a local first, so a failed getter leaves the caller's value as it
    // was.
    long v = 0;
    if (!engine || FAILED((engine->*get)(&v))) return false;
    value = v;
    return true;
}

void CZorPropertyPage::Put(IKorvexWebCast* engine, StringPutter put, const QString& value) {
    CComBSTR text(value.toStdString());
    (engine->*put)(text);
}

// An empty or null option gives "". Any other type is converted to text, so a numeric option of 5
// reads "5".
QString CZorPropertyPage::Option(IKorvexWebCast* engine, const char* name) {
    CComBSTR key(name);
    CComVariant value;
    if (!engine || FAILED(engine->GetOption(key, &value))) return QString();
    CComVariant text;
    if (value.vt == VT_EMPTY || value.vt == VT_NULL || FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        return QString();
    return QString::fromStdString(BstrToUtf8(text.bstrVal));
}

void CZorPropertyPage::PutOption(IKorvexWebCast* engine, const char* name, const QString& value) {
    CComBSTR key(name);
    CComVariant text(value.toStdString());
    engine->SetOption(key, text);
}

// ---- Controls ----

QString CZorPropertyPage::Text(int id) const {
    // Line edits are read directly. Other widgets are read through their "text" property, and a
    // missing control gives "".
    QWidget* w = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    return w ? w->property("text").toString() : QString();
}

void CZorPropertyPage::SetText(int id, const QString& text) {
    if (QWidget* w = Control(id)) w->setProperty("text", text);
}

bool CZorPropertyPage::Checked(int id) const {
    // A control that is missing or is not a button counts as unticked.
    auto* button = Get<QAbstractButton>(id);
    return button && button->isChecked();
}

void CZorPropertyPage::SetChecked(int id, bool on) {
    if (auto* button = Get<QAbstractButton>(id)) button->setChecked(on);
}

bool CZorPropertyPage::Enabled(int id) const {
    QWidget* w = Control(id);
    return w && w->isEnabled();
}

void CZorPropertyPage::SetEnabled(int id, bool on) {
    if (QWidget* w = Control(id)) w->setEnabled(on);
}

void CZorPropertyPage::SetVisible(int id, bool on) {
    if (QWidget* w = Control(id)) w->setVisible(on);
}

// The value is reinterpreted as 32 bits without a sign: -2 shows as 4294967294.
QString CZorPropertyPage::UnsignedText(long value) { return QString::number(static_cast<uint32_t>(value)); }

// This is the reverse of UnsignedText. "4294967295" becomes 0xFFFFFFFF and then -1, while
// "4294967296", "12a" and "" all give 0.
long CZorPropertyPage::ReadUnsigned(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return 0;
    unsigned long long value = 0;
    for (QChar c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c.unicode() - '0');
        // Checking after each digit keeps the 64-bit value below 2^32 times 10, so it can never
        // wrap.
        if (value > 0xFFFFFFFFull) return 0;
    }
    return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// ---- URL components ----

void CZorPropertyPage::SetUrlComponents(const QString& url) {
    CVnCriticalSectionLock lock(m_pageLock);
    // The text is cut to kMaxUrl characters before parsing, and the lock guards m_url against
    // concurrent readers.
    m_url.SetUrl(url.left(kMaxUrl).toStdString());
}

CVnInetFile::CVnUrlComponents::EScheme CZorPropertyPage::UrlScheme() const {
    CVnCriticalSectionLock lock(m_pageLock);
    return m_url.Scheme();
}

std::string CZorPropertyPage::UrlTyped() const {
    CVnCriticalSectionLock lock(m_pageLock);
    return m_url.Url();
}

std::string CZorPropertyPage::FolderUrl() const {
    CVnCriticalSectionLock lock(m_pageLock);
    std::string folder;
    m_url.GetFolderUrl(folder);
    return folder;
}

// The port comes from the last URL passed to SetUrlComponents, so the page must update the
// components before applying this rule. Turning the rule off re-enables the box but keeps the port
// shown.
void CZorPropertyPage::DefaultPortRule(int portBox, bool on) {
    if (!on) {
        SetEnabled(portBox, true);
        return;
    }
    using S = CVnInetFile::CVnUrlComponents;
    switch (UrlScheme()) {
        case S::kFtp:
            SetText(portBox, "21");
            break;
        case S::kHttp:
            SetText(portBox, "80");
            break;
        case S::kHttps:  // its own port, not the game feed's
            SetText(portBox, "443");
            break;
        default:
            SetText(portBox, "32233");
    }
    SetEnabled(portBox, false);
}

void CZorPropertyPage::AnonymousRule(int anonymousBox, int userBox, int passwordBox) {
    const bool anonymous = Checked(anonymousBox);
    // Unticking Anonymous later re-enables the boxes but leaves them empty.
    if (anonymous) {
        SetText(userBox, QString());
        SetText(passwordBox, QString());
    }
    SetEnabled(userBox, !anonymous);
    SetEnabled(passwordBox, !anonymous);
}

int CZorPropertyPage::PermittedSwitch(IKorvexWebCast* engine, bool permitted, int box, LongGetter get, LongPutter put,
                                      const std::function<void(bool)>& enableRule) {
    // When not permitted, the box's ticked state is left alone and only disabled. The engine's
    // flag and the returned flag are both 0.
    if (!permitted) {
        SetEnabled(box, false);
        enableRule(false);
        (engine->*put)(0);
        return 0;
    }
    long enabled = 0;
    // If the read fails, enabled stays 0 and the box shows unticked. Any nonzero engine value
    // becomes 1.
    Read(engine, get, enabled);
    const int flag = enabled != 0;
    SetChecked(box, flag != 0);
    enableRule(flag != 0);
    return flag;
}

namespace {

// A host name (letters, digits, dashes, dotted) or an IPv6 address in
// brackets, with an optional port: what the engine takes as a host.
bool IsHostWithPort(const QString& text) {
    // "results.example.org:8080" and "[::1]:80" match, while "a..b", "a_b" and "host:" do not. The
    // pattern takes five digits, so "h:99999" is rejected by the range test that follows, and
    // "h:0" is accepted.
    static const QRegularExpression host(
        "^(?:[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.?|\\[[0-9A-Fa-f:.]+\\])(?::([0-9]{1,5}))?$");
    const QRegularExpressionMatch m = host.match(text);
    return m.hasMatch() && (m.captured(1).isEmpty() || m.captured(1).toInt() <= 65535);
}

// The host and port of a pasted web address ("https://user:pw@host:8080/x"
// gives "host:8080"); empty when it names none.
QString HostPartOf(const QString& text) {
    const QUrl url = QUrl::fromUserInput(text.contains("://") ? text : "http://" + text);
    if (!url.isValid() || url.host().isEmpty()) return QString();
    QString host = url.host();
    // QUrl gives an IPv6 host without its brackets, so they are put back to keep the port
    // separate.
    if (host.contains(':')) host = "[" + host + "]";
    return url.port() > 0 ? host + ":" + QString::number(url.port()) : host;
}

}  // namespace

// A second call for the same box only changes whether a port is required. Boxes are checked in the
// order they were registered.
void CZorPropertyPage::TakePortOnly(int id, bool required) {
    const auto same = [id](const std::pair<int, bool>& box) { return box.first == id; };
    const auto found = std::find_if(m_portBoxes.begin(), m_portBoxes.end(), same);
    if (found == m_portBoxes.end())
        m_portBoxes.emplace_back(id, required);
    else
        found->second = required;
}

void CZorPropertyPage::TakeHostNamesOnly(int id) {
    auto* edit = Get<QLineEdit>(id);
    if (!edit) return;
    // 253 characters is the longest a full DNS name can be written.
    edit->setMaxLength(253);
    edit->setToolTip("A host name, with an optional port (results.example.org or results.example.org:8080)");
    // What the box held last that a host can be: it comes back when the
    // user refuses what was typed.
    edit->setProperty("plixHost", edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        // setText clears the modified flag, so only text set by the page becomes the fallback;
        // typed text waits for editingFinished.
        if (!edit->isModified()) edit->setProperty("plixHost", text);  // set by the page, not typed
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        const QString text = edit->text().trimmed();
        const QString kept = edit->property("plixHost").toString();
        // Text that is empty or a valid host is kept trimmed and becomes the new fallback.
        if (text.isEmpty() || IsHostWithPort(text)) {
            if (text != edit->text()) edit->setText(text);
            edit->setProperty("plixHost", text);
            edit->setModified(false);
            return;
        }
        const QString host = HostPartOf(text);
        // Text counts as a web address when it has a scheme, a path or an account: "host/path"
        // gives host "host", and the user is asked.
        const bool url = text.contains("://") || text.contains('/') || text.contains('@');
        if (url && IsHostWithPort(host)) {
            const std::string question = "\"" + text.toStdString() +
                                         "\" is a web address; this box takes a host name, with an optional port.\n\n"
                                         "Keep its host part \"" +
                                         host.toStdString() + "\" only?";
            // If the user answers no, control falls through and the fallback text is put back.
            if (GetUIService().MessageBox(question, "", MB_YESNO | MB_ICONQUESTION) == IDYES) {
                edit->setText(host);
                edit->setProperty("plixHost", host);
                return;
            }
        } else {
            GetUIService().MessageBox("\"" + text.toStdString() +
                                          "\" is not a host: this box takes a host name (letters, digits, dots and "
                                          "dashes), with an optional port.",
                                      "", MB_OK | MB_ICONERROR);
        }
        // setText clears the modified flag, so the textChanged handler records the restored text
        // as the fallback again.
        edit->setText(kept);
    });
}

namespace {

// The host and port of a URL ("user@host:port"), "" when it has none.
QString AuthorityOf(const QString& url) {
    const int scheme = url.indexOf("://");
    // The result is 0 when the text starts with "://" and -1 when "://" is missing; both give "".
    if (scheme <= 0) return QString();
    QString authority = url.mid(scheme + 3);
    static const QRegularExpression pathStart("[/?#]");
    const int end = authority.indexOf(pathStart);
    if (end >= 0) authority.truncate(end);
    return authority.mid(authority.lastIndexOf('@') + 1);
}

// The port a URL names after its host; 0 when it names none.
int PortNamedIn(const QString& url) {
    const QString authority = AuthorityOf(url.trimmed());
    const int colon = authority.lastIndexOf(':');
    // A colon before the last ']' belongs to an IPv6 address: "[::1]" names no port, while
    // "[::1]:8080" names 8080.
    if (colon < 0 || colon < authority.lastIndexOf(']')) return 0;
    const QString digits = authority.mid(colon + 1);
    static const QRegularExpression number("^[0-9]{1,5}$");
    if (!number.match(digits).hasMatch()) return 0;
    const int value = digits.toInt();
    // Zero and values above 65535 both count as naming no port.
    return value > 0 && value <= 65535 ? value : 0;
}

}  // namespace

bool CZorPropertyPage::NamesAFolder(const QString& url) {
    const QString text = url.trimmed();
    const int scheme = text.indexOf("://");
    if (scheme <= 0) return false;
    const QString name = text.left(scheme).toLower();
    if (name != "ftp" && name != "http" && name != "https" && name != "file") return false;
    QString rest = text.mid(scheme + 3);
    static const QRegularExpression extra("[?#]");
    const int end = rest.indexOf(extra);
    if (end >= 0) rest.truncate(end);
    return !rest.contains('/') || rest.endsWith('/');
}

QString CZorPropertyPage::FileInFolder(const QString& folderUrl, const QString& name) {
    const QString folder = folderUrl.trimmed();
    return folder + (folder.endsWith('/') ? "" : "/") + name;
}

void CZorPropertyPage::CheckUrlOnLeaving(int urlBox, int portBox, int defaultPortBox,
                                         const std::function<QString(const QString& url)>& folderAdvice) {
    auto* edit = Get<QLineEdit>(urlBox);
    if (!edit) return;
    // What the box held last that passed: it comes back when a URL is refused.
    edit->setProperty("plixUrl", edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        if (!edit->isModified()) edit->setProperty("plixUrl", text);  // set by the page, not typed
    });
    // The connection belongs to the edit box, so it ends with the window even though it captures
    // the page.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, edit, portBox, defaultPortBox, folderAdvice] {
        const QString url = edit->text();
        // The advice is asked for only when the URL names a folder, so an empty answer lets the
        // folder stand.
        const QString advice = NamesAFolder(url) ? folderAdvice(url) : QString();
        if (!advice.isEmpty()) {
            GetUIService().MessageBox("\"" + url.toStdString() +
                                          "\" names a folder, and the webcast needs a file to write there.\n\n" +
                                          advice.toStdString(),
                                      "URL Names A Folder", MB_OK | MB_ICONERROR);
            edit->setText(edit->property("plixUrl").toString());
            return;
        }
        // An accepted URL becomes the fallback, and clearing the modified flag lets the
        // textChanged handler track later changes made by the page.
        edit->setProperty("plixUrl", url);
        edit->setModified(false);
        const int named = PortNamedIn(url);
        const QString used = Text(portBox);
        if (named == 0 || !Checked(defaultPortBox) || used == QString::number(named)) return;
        const std::string port = std::to_string(named);
        GetUIService().MessageBox("The URL names port " + port +
                                      ", but Default Port is ticked, so the webcast uses port " + used.toStdString() +
                                      ".\n\nTo use port " + port + ", untick Default Port and type " + port +
                                      " in the Port box.",
                                  "Default Port", MB_OK | MB_ICONINFORMATION);
    });
}

void CZorPropertyPage::ShowVersion(IKorvexWebCast* engine, int label) {
    QString version;
    // If the engine gives no version, the label keeps its template text.
    if (Read(engine, &IKorvexWebCast::get_version, version)) SetText(label, "Version: " + version);
}
