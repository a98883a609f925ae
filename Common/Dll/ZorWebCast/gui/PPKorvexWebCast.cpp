/*
 * Builds the Local Webcast property page from a control table and moves its settings between the
 * dialog and the first webcast engine. OnInitDialog reads the engine into the controls. The
 * handlers wired in ConnectHandlers keep enabled states and the automatic file name consistent
 * while marking the page dirty, and ApplyTo writes every control back. The engine's Enable mask
 * gates two things: bit 0x01 goes to PermittedSwitch for the Enable Webcast box, and bit 0x02
 * allows Output in xml format. m_webOutput holds the on state that ApplyTo writes and that gates
 * Live Score.
 */
#include "Common/Dll/ZorWebCast/gui/PPKorvexWebCast.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "Common/Dll/ZorWebCast/WebCastSettings.h"
#include "Platform/UIService.h"

namespace {

// Control table of the page: id, kind, caption, four layout numbers and optional style flags,
// built once on first call and returned by reference so kLocalWebCastPage can keep its address.
const std::vector<SDlgControl>& LocalWebCastTemplate() {
    using C = CPPKorvexWebCast;
    static const std::vector<SDlgControl> controls = {
        {1004, EDlgKind::GroupBox, "Up&load Settings", 3, 18, 292, 63},
        {C::IDC_URL, EDlgKind::Edit, "", 36, 30, 237, 14},
        {1005, EDlgKind::Label, "&Port:", 15, 65, 16, 8},
        {C::IDC_PORT, EDlgKind::Edit, "", 36, 62, 29, 14, kDlgDigits},
        {C::IDC_DEFAULT_PORT, EDlgKind::CheckBox, "&Default Port", 71, 65, 53, 10},
        {1006, EDlgKind::GroupBox, "Au&thentication Settings", 3, 86, 292, 54},
        {C::IDC_ANONYMOUS, EDlgKind::CheckBox, "Use &Anonymous Access", 15, 97, 93, 10},
        {1010, EDlgKind::Label, "User&name", 15, 108, 33, 8},
        {C::IDC_USERNAME, EDlgKind::Edit, "", 15, 119, 129, 14},
        {1011, EDlgKind::Label, "Pa&ssword:", 159, 108, 34, 8},
        {C::IDC_PASSWORD, EDlgKind::Edit, "", 159, 119, 129, 14, kDlgPassword},
        {10012, EDlgKind::Label, "&URL:", 15, 33, 18, 8},
        {C::IDC_AUTO_FILE_NAME, EDlgKind::CheckBox, "Auto &File Name", 15, 49, 64, 10},
        {C::IDC_FILE_NAME, EDlgKind::Label, "123456789012345678901234.html", 80, 50, 112, 8, kDlgDisabled},
        {C::IDC_VERSION, EDlgKind::Label, "Version: 0.0.0.0", 205, 142, 59, 8},
        {C::IDC_LIVE_SCORE, EDlgKind::CheckBox, "Live Score", 140, 65, 50, 10},
        {C::IDC_OUTPUT_XML, EDlgKind::CheckBox, "Output in xml format", 205, 65, 78, 10},
        {C::IDC_UPLOAD_WEB_INDEX, EDlgKind::CheckBox, "Upload Web Index", 205, 50, 76, 10},
        {C::IDC_ENABLE, EDlgKind::CheckBox, "Enable Webcast", 5, 4, 69, 10},
        {C::IDC_MAC, EDlgKind::LabelRight, "Static", 135, 6, 158, 8},
        {10061, EDlgKind::Label, "&Results Host:", 5, 143, 46, 8},
        {C::IDC_RESULTS_HOST, EDlgKind::Edit, "", 52, 141, 140, 13},
    };
    return controls;
}

const CZorPropertyPage::SPageInfo kLocalWebCastPage = {
    "Local &Webcast", nullptr, "Properties for Korvex Webcast", 299, 155, &LocalWebCastTemplate()};

}  // namespace

CPPKorvexWebCast::CPPKorvexWebCast(IUnknown* outer) : CZorPropertyPage(outer, kLocalWebCastPage) {}

void CPPKorvexWebCast::ConnectHandlers() {
    QWidget* d = Dialog();
    // Connects a button's clicked signal to a handler, with the dialog as the context object so
    // the connection ends with it.
    const auto clicked = [&](int id, auto handler) {
        QObject::connect(Get<QAbstractButton>(id), &QAbstractButton::clicked, d, handler);
    };
    clicked(IDC_OUTPUT_XML, [this] {
        XmlSwitch();
        SetDirty(true);
    });
    clicked(IDC_ENABLE, [this] {
        EnableRule(Checked(IDC_ENABLE));
        SetDirty(true);
    });
    clicked(IDC_ANONYMOUS, [this] {
        AnonymousRule(IDC_ANONYMOUS, IDC_USERNAME, IDC_PASSWORD);
        SetDirty(true);
    });
    clicked(IDC_DEFAULT_PORT, [this] {
        DefaultPortRule(IDC_PORT, Checked(IDC_DEFAULT_PORT));
        SetDirty(true);
    });
    // The URL is rewritten before FileNameRule runs, because FileNameRule clears the file-name
    // label that the rewrite reads. The web index needs automatic names, so unticking also clears
    // and disables it.
    clicked(IDC_AUTO_FILE_NAME, [this] {
        const bool on = Checked(IDC_AUTO_FILE_NAME);
        // Without the automatic name a folder names no file to write: the
        // name the webcast gave the file there goes into the URL.
        if (!on && NamesAFolder(Text(IDC_URL)) && !Text(IDC_FILE_NAME).isEmpty())
            SetText(IDC_URL, FileInFolder(Text(IDC_URL), Text(IDC_FILE_NAME)));
        FileNameRule();
        if (!on) SetChecked(IDC_UPLOAD_WEB_INDEX, false);
        SetEnabled(IDC_UPLOAD_WEB_INDEX, on);
        SetDirty(true);
    });
    // What these two say is written on Apply: a change is a change.
    clicked(IDC_LIVE_SCORE, [this] { SetDirty(true); });
    clicked(IDC_UPLOAD_WEB_INDEX, [this] { SetDirty(true); });

    QObject::connect(Get<QLineEdit>(IDC_URL), &QLineEdit::textChanged, d, [this] { OnUrlChanged(); });
    TakePortOnly(IDC_PORT);
    // The hint callback returns an empty string when Auto File Name is ticked, since the webcast
    // supplies the file then. Otherwise its example appends game.xml or game.htm to the URL,
    // following the XML box.
    CheckUrlOnLeaving(IDC_URL, IDC_PORT, IDC_DEFAULT_PORT, [this](const QString& url) {
        if (Checked(IDC_AUTO_FILE_NAME)) return QString();
        const QString example = FileInFolder(url, Checked(IDC_OUTPUT_XML) ? "game.xml" : "game.htm");
        return "Type the name of a file in that folder after it (such as " + example +
               "), or tick Auto File Name to have the webcast name it.";
    });
    TakeHostNamesOnly(IDC_RESULTS_HOST);
    for (int id : {IDC_PORT, IDC_USERNAME, IDC_PASSWORD, IDC_RESULTS_HOST})
        QObject::connect(Get<QLineEdit>(id), &QLineEdit::textChanged, d, [this] { SetDirty(true); });
}

void CPPKorvexWebCast::OnInitDialog() {
    // Without an engine the controls keep their template state and only the dirty flag is reset.
    CComPtr<IKorvexWebCast> engine = FirstEngine();
    if (engine) {
        long mask = 0;
        Read(engine, &IKorvexWebCast::get_Enable, mask);
        QString mac;
        if (Read(engine, &IKorvexWebCast::get_MAC, mac)) SetText(IDC_MAC, "MAC Address: " + mac);

        long whiteBrand = 0;
        QString url;
        Read(engine, &IKorvexWebCast::get_IsWhiteBrand, whiteBrand);
        Read(engine, &IKorvexWebCast::get_UploadURL, url);
        // A white-brand engine with no upload URL is switched to automatic file names on the
        // engine itself, at once rather than on Apply, and the URL shown becomes its white-brand
        // local URL.
        if (whiteBrand && url.isEmpty()) {
            engine->put_AutoGenFileName(1);
            Read(engine, &IKorvexWebCast::get_WhiteBrandLocalUrl, url);
        }

        long autoName = 0, xml = 0, liveScore = 0, webIndex = 0;
        Read(engine, &IKorvexWebCast::get_AutoGenFileName, autoName);
        SetChecked(IDC_AUTO_FILE_NAME, autoName != 0);
        // Without mask bit 0x02 the XML box is disabled and the engine's XML output is turned off
        // straight away.
        if (mask & 0x02) {
            Read(engine, &IKorvexWebCast::get_OutputXML, xml);
            SetChecked(IDC_OUTPUT_XML, xml != 0);
        } else {
            SetEnabled(IDC_OUTPUT_XML, false);
            engine->put_OutputXML(0);
        }
        Read(engine, &IKorvexWebCast::get_LiveScore, liveScore);
        SetChecked(IDC_LIVE_SCORE, liveScore != 0);
        QString resultsHost;
        if (Read(engine, &IKorvexWebCast::get_ResultsHost, resultsHost)) SetText(IDC_RESULTS_HOST, resultsHost);
        // An empty box leaves the host to "WebCast.ini": the box says which.
        std::vector<std::string> problems;
        Get<QLineEdit>(IDC_RESULTS_HOST)
            ->setPlaceholderText(QString::fromStdString(LoadWebCastSettings(problems).resultsHost));

        // Example: with the name webcast.html, a URL ending in /scores/webcast.html loses the 12
        // characters of the name and shows /scores/. A URL ending in anything else is replaced by
        // the folder form that SetUrlComponents derived.
        if (autoName) {
            // The engine gives the folder with the automatic file name after
            // it: the box shows the folder as typed, its trailing slash kept.
            QString name = Option(engine, "AutoGenFileName");
            if (name.isEmpty()) name = "webcast.html";
            SetUrlComponents(url);
            if (url.endsWith("/" + name))
                url.chop(name.size());
            else
                url = QString::fromStdString(FolderUrl());  // a page's address: its folder
            SetText(IDC_URL, url);
            SetEnabled(IDC_UPLOAD_WEB_INDEX, true);
            Read(engine, &IKorvexWebCast::get_UploadWebIndex, webIndex);
            SetChecked(IDC_UPLOAD_WEB_INDEX, webIndex != 0);
        } else {
            SetEnabled(IDC_UPLOAD_WEB_INDEX, false);
            SetText(IDC_URL, url);
        }

        long port = 0, defaultPort = 0;
        if (Read(engine, &IKorvexWebCast::get_Port, port)) SetText(IDC_PORT, UnsignedText(port));
        QString user, password;
        if (Read(engine, &IKorvexWebCast::get_UserName, user)) SetText(IDC_USERNAME, user);
        if (Read(engine, &IKorvexWebCast::get_Password, password)) SetText(IDC_PASSWORD, password);
        Read(engine, &IKorvexWebCast::get_DefaultPort, defaultPort);
        // A default port greys the port box through DefaultPortRule; otherwise the box shows the
        // engine's port as QString::number gives it, replacing the text set above.
        if (defaultPort) {
            SetChecked(IDC_DEFAULT_PORT, true);
            DefaultPortRule(IDC_PORT, true);
        } else {
            SetText(IDC_PORT, QString::number(port));
            DefaultPortRule(IDC_PORT, false);
        }
        // An empty user name is taken as anonymous access, which AnonymousRule then applies to the
        // account boxes.
        if (Text(IDC_USERNAME).isEmpty()) {
            SetChecked(IDC_ANONYMOUS, true);
            AnonymousRule(IDC_ANONYMOUS, IDC_USERNAME, IDC_PASSWORD);
        }
        FileNameRule();
        ShowVersion(engine, IDC_VERSION);

        // Mask bit 0x01 and the engine's WebCastEnabled getter and setter go to PermittedSwitch
        // with EnableRule as its callback; its result becomes the on state.
        m_webOutput = PermittedSwitch(engine, (mask & 0x01) != 0, IDC_ENABLE, &IKorvexWebCast::get_WebCastEnabled,
                                      &IKorvexWebCast::put_WebCastEnabled, [this](bool on) { EnableRule(on); });
    }
    // Reset last so the page opens unchanged, whatever the filling-in above marked.
    SetDirty(false);
}

// Enables each control by the on state and its own box: account fields also need anonymous access
// off, XML needs mask bit 0x02, and the port needs Default Port off. Without an engine it returns
// after the account fields, leaving the rest and m_webOutput as they were.
void CPPKorvexWebCast::EnableRule(bool on) {
    SetEnabled(IDC_USERNAME, on && !Checked(IDC_ANONYMOUS));
    SetEnabled(IDC_PASSWORD, on && !Checked(IDC_ANONYMOUS));
    CComPtr<IKorvexWebCast> engine = FirstEngine();
    if (!engine) return;
    long mask = 0;
    Read(engine, &IKorvexWebCast::get_Enable, mask);
    SetEnabled(IDC_OUTPUT_XML, on && (mask & 0x02));
    for (int id : {IDC_AUTO_FILE_NAME, IDC_ANONYMOUS, IDC_LIVE_SCORE, IDC_DEFAULT_PORT, IDC_URL, IDC_RESULTS_HOST})
        SetEnabled(id, on);
    // The index page goes with automatic file names only, as the Auto File
    // Name box itself has it.
    SetEnabled(IDC_UPLOAD_WEB_INDEX, on && Checked(IDC_AUTO_FILE_NAME));
    SetEnabled(IDC_PORT, on && !Checked(IDC_DEFAULT_PORT));
    m_webOutput = on;
}

// Shows the automatic file name, or clears the label when Auto File Name is off. The name is the
// engine's AutoGenFileName option, or webcast.xml or webcast.html per the XML box when that option
// is empty.
void CPPKorvexWebCast::FileNameRule() {
    if (!Checked(IDC_AUTO_FILE_NAME)) {
        SetText(IDC_FILE_NAME, QString());
        return;
    }
    CComPtr<IKorvexWebCast> engine = FirstEngine();
    if (!engine) return;
    QString name = Option(engine, "AutoGenFileName");
    if (name.isEmpty()) name = Checked(IDC_OUTPUT_XML) ? "webcast.xml" : "webcast.html";
    SetText(IDC_FILE_NAME, name);

    // A URL that differs from its folder form carries a file name, which automatic names do not
    // allow. The user is told, and the box is cut back to the folder with the cursor at its end.
    const std::string folder = FolderUrl();
    if (folder != UrlTyped()) {
        GetUIService().MessageBox("When Using The Auto File Name, A URL Can Not Have A File Name!",
                                  "Auto File Name Error", MB_OK);
        auto* url = Get<QLineEdit>(IDC_URL);
        url->setText(QString::fromStdString(folder));
        url->setCursorPosition(static_cast<int>(url->text().size()));
    }
}

// Swaps the extension of the engine's AutoGenFileName option to match the XML box, then refreshes
// the label. Example: ticking XML turns live.html into live.xml, and unticking turns it back. The
// cut is at the last occurrence, so any text after it is dropped; an empty option is left alone.
void CPPKorvexWebCast::XmlSwitch() {
    CComPtr<IKorvexWebCast> engine = FirstEngine();
    if (!engine) return;
    QString name = Option(engine, "AutoGenFileName");
    if (!name.isEmpty()) {
        const bool xml = Checked(IDC_OUTPUT_XML);
        if (xml && name.contains(".html"))
            name = name.left(name.lastIndexOf(".html")) + ".xml";
        else if (!xml && name.contains(".xml"))
            name = name.left(name.lastIndexOf(".xml")) + ".html";
        PutOption(engine, "AutoGenFileName", name);
    }
    FileNameRule();
}

// Re-splits the edited URL so the port rule and the file-name check work on the new text.
void CPPKorvexWebCast::OnUrlChanged() {
    SetUrlComponents(Text(IDC_URL));
    DefaultPortRule(IDC_PORT, Checked(IDC_DEFAULT_PORT));
    FileNameRule();
    SetDirty(true);
}

void CPPKorvexWebCast::ApplyTo(IKorvexWebCast* engine) {
    engine->put_AutoGenFileName(Checked(IDC_AUTO_FILE_NAME) ? 1 : 0);
    engine->put_OutputXML(Checked(IDC_OUTPUT_XML) ? 1 : 0);
    // Live Score is stored as on only while web output is on too.
    engine->put_LiveScore(Checked(IDC_LIVE_SCORE) && m_webOutput ? 1 : 0);
    Put(engine, &IKorvexWebCast::put_ResultsHost, Text(IDC_RESULTS_HOST));
    Put(engine, &IKorvexWebCast::put_UploadURL, Text(IDC_URL));
    engine->put_Port(ReadUnsigned(Text(IDC_PORT)));
    engine->put_DefaultPort(Checked(IDC_DEFAULT_PORT) ? 1 : 0);
    Put(engine, &IKorvexWebCast::put_UserName, Text(IDC_USERNAME));
    Put(engine, &IKorvexWebCast::put_Password, Text(IDC_PASSWORD));
    // The index page is stored as on only when its box is both ticked and enabled, which needs
    // Auto File Name.
    engine->put_UploadWebIndex(Enabled(IDC_UPLOAD_WEB_INDEX) && Checked(IDC_UPLOAD_WEB_INDEX) ? 1 : 0);
    engine->put_WebCastEnabled(m_webOutput);
}
