/*
 * A property page for the sync post. It builds its dialog from a fixed control table and fills the
 * boxes from the first engine in OnInitDialog. Two rule methods keep the port and enable boxes in
 * step as the user clicks. Set Default looks up the service's address, and ApplyTo writes the
 * boxes back to an engine. The engine's white-brand flag, read again each time, picks which URL
 * and port properties are read and written. m_sync carries the enable state from PermittedSwitch
 * and EnableRule to ApplyTo.
 */
#include "Common/Dll/ZorWebCast/gui/PPKorvexTidelink.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "Common/Dll/ZorWebCast/ClientUrl.h"
#include "Common/Dll/ZorWebCast/WebCastSettings.h"
#include "Common/Lib/gui/BesideWindow.h"

namespace {

const std::vector<SDlgControl>& TidelinkTemplate() {
    using C = CPPKorvexTidelink;
    // Each row gives id, kind, text, then position and size. The labels and group boxes with
    // literal ids are never addressed by the page's code.
    static const std::vector<SDlgControl> controls = {
        {C::IDC_URL, EDlgKind::Edit, "", 40, 60, 237, 14},
        {C::IDC_PORT, EDlgKind::Edit, "", 40, 78, 29, 14, kDlgDigits},
        {C::IDC_DEFAULT_PORT, EDlgKind::CheckBox, "&Default Port", 75, 82, 53, 10},
        {10012, EDlgKind::Label, "&URL:", 19, 62, 18, 8},
        {C::IDC_ENABLE, EDlgKind::CheckBox, "Enable Tide-link", 9, 6, 73, 10},
        {C::IDC_SET_DEFAULT, EDlgKind::PushButton, "Set Default", 225, 78, 50, 14},
        {1004, EDlgKind::GroupBox, "Post Settings", 5, 48, 292, 48},
        {1006, EDlgKind::GroupBox, "Au&thentication Settings", 4, 100, 292, 41},
        {C::IDC_ANONYMOUS, EDlgKind::CheckBox, "Use &Anonymous Access", 15, 112, 93, 10},
        {C::IDC_USERNAME, EDlgKind::Edit, "", 15, 123, 129, 14},
        {C::IDC_PASSWORD, EDlgKind::Edit, "", 159, 123, 129, 14, kDlgPassword},
        {1005, EDlgKind::Label, "&Port:", 18, 82, 16, 8},
        {0, EDlgKind::Label,
         "The Tide-link Webcast is only used by teams that use the Tide-link Statistics Service from Vantorix.  "
         "Enabling this option will submit your scores and webcast to your team's Tide-link site.  ",
         9, 19, 286, 23},
        {C::IDC_VERSION, EDlgKind::Label, "Version: 0.0.0.0", 205, 146, 59, 8},
        {10063, EDlgKind::Label, "&Config Host:", 9, 147, 44, 8},
        {C::IDC_CONFIG_HOST, EDlgKind::Edit, "", 54, 145, 140, 13},
    };
    return controls;
}

// The page info keeps a pointer to the template; the function-static table lives for the whole
// run, so the pointer stays valid.
const CZorPropertyPage::SPageInfo kTidelinkPage = {"Tide-link", "Tide-link", "Tide-link",
                                                   307,         160,         &TidelinkTemplate()};

// The settings file is read again on each call and its problem lines are dropped, so edits to the
// file show without a restart.
SWebCastSettings Settings() {
    std::vector<std::string> problems;
    return LoadWebCastSettings(problems);
}

}  // namespace

CPPKorvexTidelink::CPPKorvexTidelink(IUnknown* outer) : CZorPropertyPage(outer, kTidelinkPage) {}

void CPPKorvexTidelink::ConnectHandlers() {
    QWidget* d = Dialog();
    const auto clicked = [&](int id, auto handler) {
        QObject::connect(Get<QAbstractButton>(id), &QAbstractButton::clicked, d, handler);
    };
    clicked(IDC_SET_DEFAULT, [this] { OnSetDefault(); });
    // Ticking the default-port box puts "80" in the port box and locks it; unticking frees it.
    clicked(IDC_DEFAULT_PORT, [this] {
        DefaultPortRule(Checked(IDC_DEFAULT_PORT));
        SetDirty(true);
    });
    clicked(IDC_ENABLE, [this] {
        EnableRule(Checked(IDC_ENABLE));
        SetDirty(true);
    });
    // Each edit of the URL feeds the address to the base class and applies the default-port rule
    // again, so the port box keeps "80" while the box is ticked.
    QObject::connect(Get<QLineEdit>(IDC_URL), &QLineEdit::textChanged, d, [this] {
        SetUrlComponents(Text(IDC_URL));
        DefaultPortRule(Checked(IDC_DEFAULT_PORT));
        SetDirty(true);
    });
    // The post goes to whatever path the service gives: a folder is fine.
    TakePortOnly(IDC_PORT);
    // The check returns an empty message for every address, so a folder address is accepted.
    CheckUrlOnLeaving(IDC_URL, IDC_PORT, IDC_DEFAULT_PORT, [](const QString&) { return QString(); });
    TakeHostNamesOnly(IDC_CONFIG_HOST);
    for (int id : {IDC_PORT, IDC_USERNAME, IDC_PASSWORD, IDC_CONFIG_HOST})
        QObject::connect(Get<QLineEdit>(id), &QLineEdit::textChanged, d, [this] { SetDirty(true); });
}

void CPPKorvexTidelink::ShowDefaultAccount() {
    const SWebCastSettings settings = Settings();
    // The account boxes always show the settings file's account, never values read from the
    // engine, and OnInitDialog leaves them disabled.
    SetText(IDC_USERNAME, QString::fromStdString(settings.defaultSyncUser));
    SetText(IDC_PASSWORD, QString::fromStdString(settings.defaultSyncPassword));
}

void CPPKorvexTidelink::OnInitDialog() {
    CComPtr<IKorvexWebCast> engine = FirstEngine();
    if (engine) {
        long mask = 0, whiteBrand = 0;
        Read(engine, &IKorvexWebCast::get_Enable, mask);
        Read(engine, &IKorvexWebCast::get_IsWhiteBrand, whiteBrand);
        QString url;
        // A failed Read leaves the box empty.
        if (Read(engine, whiteBrand ? &IKorvexWebCast::get_WhiteBrandUrl : &IKorvexWebCast::get_TidelinkURL, url))
            SetText(IDC_URL, url);
        const LongGetter portOf = whiteBrand ? &IKorvexWebCast::get_WhiteBrandPort : &IKorvexWebCast::get_SyncPort;
        long port = 0;
        const bool havePort = Read(engine, portOf, port);
        // With the default-port box ticked, DefaultPortRule below overwrites this with "80": a
        // stored 8080 then shows as 80.
        if (havePort) SetText(IDC_PORT, UnsignedText(port));
        ShowDefaultAccount();
        QString configHost;
        if (Read(engine, &IKorvexWebCast::get_ConfigHost, configHost)) SetText(IDC_CONFIG_HOST, configHost);
        // An empty box leaves the host to "WebCast.ini": the box says which.
        Get<QLineEdit>(IDC_CONFIG_HOST)->setPlaceholderText(QString::fromStdString(Settings().configHost));
        long defaultPort = 0;
        Read(engine, &IKorvexWebCast::get_SyncDefaultPort, defaultPort);
        if (defaultPort) {
            SetChecked(IDC_DEFAULT_PORT, true);
            DefaultPortRule(true);
        } else {
            if (havePort) SetText(IDC_PORT, QString::number(port));
            DefaultPortRule(false);
        }
        ShowVersion(engine, IDC_VERSION);
        // Bit 0x01 of the engine's enable mask is passed with the switch's getter and setter; the
        // result becomes m_sync and ApplyTo writes it.
        m_sync = PermittedSwitch(engine, (mask & 0x01) != 0, IDC_ENABLE, &IKorvexWebCast::get_TidelinkEnabled,
                                 &IKorvexWebCast::put_TidelinkEnabled, [this](bool on) { EnableRule(on); });
    }
    // These three boxes are disabled with or without an engine, so the user never edits them.
    for (int id : {IDC_ANONYMOUS, IDC_USERNAME, IDC_PASSWORD}) SetEnabled(id, false);
    // Cleared last, so the page starts clean after the boxes were filled.
    SetDirty(false);
}

void CPPKorvexTidelink::EnableRule(bool on) {
    // Without an engine the controls are left as they are and m_sync is unchanged.
    if (!FirstEngine()) return;
    SetEnabled(IDC_DEFAULT_PORT, on);
    // The port box is editable only when the page is enabled and the default port is off.
    SetEnabled(IDC_PORT, on && !Checked(IDC_DEFAULT_PORT));
    SetEnabled(IDC_URL, on);
    m_sync = on;
}

void CPPKorvexTidelink::DefaultPortRule(bool on) {
    if (on) SetText(IDC_PORT, "80");
    SetEnabled(IDC_PORT, !on);
}

void CPPKorvexTidelink::OnSetDefault() {
    CComPtr<IKorvexWebCast> engine = FirstEngine();
    if (!engine) return;
    long whiteBrand = 0;
    Read(engine, &IKorvexWebCast::get_IsWhiteBrand, whiteBrand);
    QString url;
    // The white-brand address comes from the engine with no network lookup.
    if (whiteBrand) {
        Read(engine, &IKorvexWebCast::get_WhiteBrandDefaultUrl, url);
    } else {
        // The service's own answer for this program, from the host in the
        // box (else the file's), else the service's usual address.
        SWebCastSettings settings = Settings();
        // A host typed in the box overrides the file's host; an empty box keeps the file's.
        if (!Text(IDC_CONFIG_HOST).isEmpty()) settings.configHost = Text(IDC_CONFIG_HOST).toStdString();
        std::string found;
        // Without any config host no lookup is made, and the address falls back to DefaultSyncUrl,
        // which is empty when no sync host is set.
        if (!settings.ClientUrlFile().empty()) {
            // The host may take the connection and never answer: the
            // window answers meanwhile, and Cancel leaves the box as it was.
            CVnInetFile::STimeouts t;
            t.connectS = settings.connectTimeoutS;
            t.totalS = settings.totalTimeoutS;
            t.lowSpeedTimeS = settings.lowSpeedTimeS;
            t.lowSpeedLimit = settings.lowSpeedLimit;
            const std::string list = settings.ClientUrlFile();
            // The lookup gives up once its transfer's time is out: the bar
            // fills towards that.
            const bool answered = RunBesideWindow(
                Dialog(), "Set Default",
                QString("Asking %1 for the service's address (waiting at most %2 s for an answer)...")
                    .arg(QString::fromStdString(settings.configHost))
                    .arg(t.totalS),
                [&](const std::atomic<bool>& stop) {
                    // A fresh transfer object per lookup, with the settings' timeouts and the
                    // window's stop flag, so stopping ends the transfer.
                    CVnInetFile inet("Korvex Webcast", 4);
                    inet.SetTimeouts(t);
                    inet.SetStopFlag(&stop);
                    LookupClientUrl(inet, list, "KVWEBCAST", found);
                },
                std::chrono::seconds(t.totalS));
            if (!answered) return;
        }
        // A lookup that found nothing falls back to the default sync address.
        url = QString::fromStdString(found.empty() ? settings.DefaultSyncUrl() : found);
    }
    SetText(IDC_URL, url);
    // A default address always goes with the default port 80, and the account boxes are refilled
    // from the settings file.
    SetChecked(IDC_DEFAULT_PORT, true);
    DefaultPortRule(true);
    ShowDefaultAccount();
}

void CPPKorvexTidelink::ApplyTo(IKorvexWebCast* engine) {
    long whiteBrand = 0;
    Read(engine, &IKorvexWebCast::get_IsWhiteBrand, whiteBrand);
    // The white-brand flag is read again here, so the URL goes to the property that flag selects
    // at apply time.
    Put(engine, whiteBrand ? &IKorvexWebCast::put_WhiteBrandUrl : &IKorvexWebCast::put_TidelinkURL, Text(IDC_URL));
    const long port = ReadUnsigned(Text(IDC_PORT));
    if (whiteBrand)
        engine->put_WhiteBrandPort(port);
    else
        engine->put_SyncPort(port);
    // Written as 1 or 0 from the box.
    engine->put_SyncDefaultPort(Checked(IDC_DEFAULT_PORT) ? 1 : 0);
    Put(engine, &IKorvexWebCast::put_ConfigHost, Text(IDC_CONFIG_HOST));
    // Written last, from m_sync, which the enable switch and EnableRule keep.
    engine->put_TidelinkEnabled(m_sync);
}
