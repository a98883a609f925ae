/*
 * Builds the CSTV Webcast property page and moves its upload settings between the dialog and the
 * first webcast engine. OnInitDialog fills the URL, port, refresh list and account from the
 * engine's Cstv values. The handlers keep the port and account boxes' enabled states in step while
 * marking the page dirty, and ApplyTo writes them back. The engine's expansion of the URL is shown
 * under the box when the page opens and after each Apply. Mask bit 0x02 goes to PermittedSwitch
 * for the Enable box, and m_cstv holds the on state that ApplyTo writes.
 */
#include "Common/Dll/ZorWebCast/gui/PPWebCastCSTV.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

// The refresh list in order; the chosen entry's index, 0 to 5, is what the engine stores as
// CstvRefreshTime.
const char* const CPPWebCastCSTV::kRefreshChoices[6] = {"Dial-up 30", "Dial-up 60", "Network 10",
                                                        "Network 20", "Network 30", "On Change"};

namespace {

// Control table, built once and returned by reference; the URL box starts disabled until
// EnableRule turns it on.
const std::vector<SDlgControl>& CstvTemplate() {
    using C = CPPWebCastCSTV;
    static const std::vector<SDlgControl> controls = {
        {1004, EDlgKind::GroupBox, "Up&load Settings", 3, 15, 292, 64},
        {C::IDC_URL, EDlgKind::Edit, "", 36, 28, 237, 14, kDlgDisabled},
        {1005, EDlgKind::Label, "&Port:", 15, 61, 16, 8},
        {C::IDC_PORT, EDlgKind::Edit, "", 36, 59, 29, 14, kDlgDigits},
        {C::IDC_DEFAULT_PORT, EDlgKind::CheckBox, "&Default Port", 71, 62, 53, 10},
        {1006, EDlgKind::GroupBox, "Au&thentication Settings", 3, 82, 292, 56},
        {C::IDC_ANONYMOUS, EDlgKind::CheckBox, "Use &Anonymous Access", 15, 94, 93, 10},
        {1010, EDlgKind::Label, "User&name", 15, 106, 33, 8},
        {C::IDC_USERNAME, EDlgKind::Edit, "", 15, 117, 129, 14},
        {1011, EDlgKind::Label, "Pa&ssword:", 159, 102, 34, 8},
        {C::IDC_PASSWORD, EDlgKind::Edit, "", 159, 117, 129, 14, kDlgPassword},
        {10012, EDlgKind::Label, "&URL:", 15, 30, 18, 8},
        {C::IDC_VERSION, EDlgKind::Label, "Version: 0.0.0.0", 205, 141, 59, 8},
        {C::IDC_ENABLE, EDlgKind::CheckBox, "Enable output to CSTV", 5, 4, 144, 10},
        {C::IDC_REFRESH, EDlgKind::DropList, "", 195, 60, 79, 94},
        {0, EDlgKind::Label, "Refresh Interval", 140, 62, 51, 8},
        {C::IDC_EXPANDED_URL, EDlgKind::Label, "", 35, 43, 238, 8},
    };
    return controls;
}

const CZorPropertyPage::SPageInfo kCstvPage = {"CSTV Webcast", "PPWebCastCSTV", "PPWebCastCSTV", 304, 152,
                                               &CstvTemplate()};

}  // namespace

CPPWebCastCSTV::CPPWebCastCSTV(IUnknown* outer) : CZorPropertyPage(outer, kCstvPage) {}

void CPPWebCastCSTV::ConnectHandlers() {
    QWidget* d = Dialog();
    const auto clicked = [&](int id, auto handler) {
        QObject::connect(Get<QAbstractButton>(id), &QAbstractButton::clicked, d, handler);
    };
    clicked(IDC_ENABLE, [this] {
        EnableRule(Checked(IDC_ENABLE));
        SetDirty(true);
    });
    clicked(IDC_DEFAULT_PORT, [this] {
        DefaultPortRule(IDC_PORT, Checked(IDC_DEFAULT_PORT));
        SetDirty(true);
    });
    clicked(IDC_ANONYMOUS, [this] {
        AnonymousRule(IDC_ANONYMOUS, IDC_USERNAME, IDC_PASSWORD);
        SetDirty(true);
    });
    // Another interval chosen is written on Apply: a change is a change.
    QObject::connect(Get<QComboBox>(IDC_REFRESH), qOverload<int>(&QComboBox::activated), d, [this] { SetDirty(true); });
    // Each URL edit re-splits the URL so the default port rule sees the new text.
    QObject::connect(Get<QLineEdit>(IDC_URL), &QLineEdit::textChanged, d, [this] {
        SetUrlComponents(Text(IDC_URL));
        DefaultPortRule(IDC_PORT, Checked(IDC_DEFAULT_PORT));
        SetDirty(true);
    });
    TakePortOnly(IDC_PORT);
    // The hint always suggests a file in the folder, with game.xml as the example.
    CheckUrlOnLeaving(IDC_URL, IDC_PORT, IDC_DEFAULT_PORT, [](const QString& url) {
        return "Type the name of a file in that folder after it (such as " + FileInFolder(url, "game.xml") + ").";
    });
    for (int id : {IDC_PORT, IDC_USERNAME, IDC_PASSWORD})
        QObject::connect(Get<QLineEdit>(id), &QLineEdit::textChanged, d, [this] { SetDirty(true); });
}

// Keeps the expanded URL in m_expandedUrl as well as on the label.
void CPPWebCastCSTV::ShowExpandedUrl(IKorvexWebCast* engine) {
    // A URL that cannot be expanded leaves the label as it was.
    if (Read(engine, &IKorvexWebCast::get_CstvUrlPath, m_expandedUrl)) SetText(IDC_EXPANDED_URL, m_expandedUrl);
}

void CPPWebCastCSTV::OnInitDialog() {
    CComPtr<IKorvexWebCast> engine = FirstEngine();
    if (engine) {
        long mask = 0;
        Read(engine, &IKorvexWebCast::get_Enable, mask);
        QString url;
        if (Read(engine, &IKorvexWebCast::get_CstvUrl, url)) SetText(IDC_URL, url);
        ShowExpandedUrl(engine);
        long port = 0;
        if (Read(engine, &IKorvexWebCast::get_CstvPort, port)) SetText(IDC_PORT, UnsignedText(port));

        auto* refresh = Get<QComboBox>(IDC_REFRESH);
        for (const char* choice : kRefreshChoices) refresh->addItem(choice);
        long chosen = 0;
        Read(engine, &IKorvexWebCast::get_CstvRefreshTime, chosen);
        // An index outside 0 to 5 selects the first entry; for example, 7 shows Dial-up 30.
        refresh->setCurrentIndex(chosen >= 0 && chosen <= 5 ? static_cast<int>(chosen) : 0);

        QString user, password;
        if (Read(engine, &IKorvexWebCast::get_CstvUsn, user)) SetText(IDC_USERNAME, user);
        if (Read(engine, &IKorvexWebCast::get_CstvPsw, password)) SetText(IDC_PASSWORD, password);
        long defaultPort = 0;
        Read(engine, &IKorvexWebCast::get_CstvDefaultPort, defaultPort);
        // A default port greys the box; otherwise the box shows the engine's port as
        // QString::number gives it, replacing the text set above.
        if (defaultPort) {
            SetChecked(IDC_DEFAULT_PORT, true);
            DefaultPortRule(IDC_PORT, true);
        } else {
            SetText(IDC_PORT, QString::number(port));
            DefaultPortRule(IDC_PORT, false);
        }
        // An empty user name is taken as anonymous access.
        if (Text(IDC_USERNAME).isEmpty()) {
            SetChecked(IDC_ANONYMOUS, true);
            AnonymousRule(IDC_ANONYMOUS, IDC_USERNAME, IDC_PASSWORD);
        }
        ShowVersion(engine, IDC_VERSION);
        // Its result becomes the on state, with EnableRule as the callback it is given.
        m_cstv = PermittedSwitch(engine, (mask & 0x02) != 0, IDC_ENABLE, &IKorvexWebCast::get_CstvEnabled,
                                 &IKorvexWebCast::put_CstvEnabled, [this](bool on) { EnableRule(on); });
    }
    // Reset last so the page opens unchanged.
    SetDirty(false);
}

// Enables the controls with the on state; the account boxes also need anonymous access off, and
// the port needs Default Port off.
void CPPWebCastCSTV::EnableRule(bool on) {
    const bool anonymous = Checked(IDC_ANONYMOUS);
    SetEnabled(IDC_URL, on);
    SetEnabled(IDC_USERNAME, on && !anonymous);
    SetEnabled(IDC_PASSWORD, on && !anonymous);
    for (int id : {IDC_ANONYMOUS, IDC_DEFAULT_PORT, IDC_REFRESH}) SetEnabled(id, on);
    SetEnabled(IDC_PORT, on && !Checked(IDC_DEFAULT_PORT));
    m_cstv = on;
}

void CPPWebCastCSTV::ApplyTo(IKorvexWebCast* engine) {
    // The URL is put first so ShowExpandedUrl reads the engine's expansion of the new text.
    Put(engine, &IKorvexWebCast::put_CstvUrl, Text(IDC_URL));
    ShowExpandedUrl(engine);
    // If there was no engine when the page opened, the list was never filled, and currentIndex()
    // then gives -1.
    engine->put_CstvRefreshTime(Get<QComboBox>(IDC_REFRESH)->currentIndex());
    engine->put_CstvPort(ReadUnsigned(Text(IDC_PORT)));
    engine->put_CstvDefaultPort(Checked(IDC_DEFAULT_PORT) ? 1 : 0);
    Put(engine, &IKorvexWebCast::put_CstvUsn, Text(IDC_USERNAME));
    Put(engine, &IKorvexWebCast::put_CstvPsw, Text(IDC_PASSWORD));
    engine->put_CstvEnabled(m_cstv);
}
