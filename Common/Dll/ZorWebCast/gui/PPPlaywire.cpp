/*
 * Builds the Playwire property page and moves the feed settings between the dialog and the first
 * webcast engine. Three ints carry the state: m_feed is the enable state, while m_file and
 * m_network choose which option group ShowGroups shows. The radio handlers set them, OnInitDialog
 * loads them from the engine, and ApplyTo writes them back with the text boxes. Every click
 * handler marks the page dirty after it runs.
 */
#include "Common/Dll/ZorWebCast/gui/PPPlaywire.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>

#include "Platform/UIService.h"

namespace {

// Control table of the page, built once and returned by reference so kPlaywirePage can keep its
// address.
const std::vector<SDlgControl>& PlaywireTemplate() {
    using C = CPPPlaywire;
    static const std::vector<SDlgControl> controls = {
        {C::IDC_FILE, EDlgKind::Radio, "File", 96, 5, 27, 10, kDlgNoTabStop},
        {C::IDC_NETWORK, EDlgKind::Radio, "Network", 165, 5, 43, 10, kDlgNoTabStop},
        {0, EDlgKind::GroupBox, "Options", 5, 15, 290, 125},
        {C::IDC_UDP_PORT, EDlgKind::Edit, "", 120, 34, 55, 15},
        {C::IDC_UDP_LABEL, EDlgKind::Label, "UDP Port Number", 120, 25, 58, 8},
        {C::IDC_DEFAULT, EDlgKind::CheckBox, "Default", 180, 35, 39, 10},
        {C::IDC_GAME_FILE, EDlgKind::Edit, "", 45, 35, 200, 14},
        {C::IDC_VISITOR_FILE, EDlgKind::Edit, "", 45, 95, 200, 14},
        {C::IDC_HOME_FILE, EDlgKind::Edit, "", 45, 64, 200, 14},
        {C::IDC_PICK_GAME_FILE, EDlgKind::PushButton, "...", 250, 35, 15, 14},
        {C::IDC_PICK_VISITOR_FILE, EDlgKind::PushButton, "...", 250, 95, 15, 14},
        {C::IDC_PICK_HOME_FILE, EDlgKind::PushButton, "...", 250, 65, 15, 14},
        {C::IDC_GAME_FILE_LABEL, EDlgKind::Label, "Game File", 45, 25, 32, 8},
        {10053, EDlgKind::Label, "Visitor Season File", 45, 85, 58, 8},
        {10052, EDlgKind::Label, "Home Season File", 45, 55, 58, 8},
        {C::IDC_ENABLE, EDlgKind::CheckBox, "Enable Playwire", 5, 5, 73, 10},
    };
    return controls;
}

const CZorPropertyPage::SPageInfo kPlaywirePage = {"Playwire", "Help File Name",   "Your Help String", 299,
                                                   145,        &PlaywireTemplate()};

// The controls shown only in file mode; kNetworkGroup holds those shown only in network mode.
const int kFileGroup[] = {CPPPlaywire::IDC_GAME_FILE_LABEL, CPPPlaywire::IDC_GAME_FILE,
                          CPPPlaywire::IDC_PICK_GAME_FILE};
const int kNetworkGroup[] = {CPPPlaywire::IDC_UDP_LABEL, CPPPlaywire::IDC_UDP_PORT, CPPPlaywire::IDC_DEFAULT};

}  // namespace

CPPPlaywire::CPPPlaywire(IUnknown* outer) : CZorPropertyPage(outer, kPlaywirePage) {}

void CPPPlaywire::ConnectHandlers() {
    QWidget* d = Dialog();
    // The two radio buttons are set from the engine's two flags, which may
    // both be on; the page keeps them apart itself.
    for (int id : {IDC_FILE, IDC_NETWORK}) Get<QRadioButton>(id)->setAutoExclusive(false);
    // This helper calls SetDirty(true) after each handler, so the handlers below leave it out.
    const auto clicked = [&](int id, auto handler) {
        QObject::connect(Get<QAbstractButton>(id), &QAbstractButton::clicked, d, [this, handler] {
            handler();
            SetDirty(true);
        });
    };
    // Each radio turns its own flag on and the other off by hand, since auto-exclusion is off,
    // then swaps the visible group.
    clicked(IDC_FILE, [this] {
        m_file = 1;
        m_network = 0;
        SetChecked(IDC_FILE, true);
        SetChecked(IDC_NETWORK, false);
        ShowGroups();
    });
    clicked(IDC_NETWORK, [this] {
        m_network = 1;
        m_file = 0;
        SetChecked(IDC_NETWORK, true);
        SetChecked(IDC_FILE, false);
        ShowGroups();
    });
    // Ticking Default greys the port and writes 32233 into it; unticking only re-enables the box
    // and keeps whatever number is there.
    clicked(IDC_DEFAULT, [this] {
        if (Checked(IDC_DEFAULT)) {
            SetEnabled(IDC_UDP_PORT, false);
            SetText(IDC_UDP_PORT, "32233");
        } else {
            SetEnabled(IDC_UDP_PORT, true);
        }
    });
    clicked(IDC_ENABLE, [this] { EnableRule(Checked(IDC_ENABLE)); });
    clicked(IDC_PICK_GAME_FILE, [this] { PickGameFile(); });
    TakePortOnly(IDC_UDP_PORT, true);  // the datagrams' port: no URL names another
    for (int id : {IDC_GAME_FILE, IDC_HOME_FILE, IDC_VISITOR_FILE, IDC_UDP_PORT})
        QObject::connect(Get<QLineEdit>(id), &QLineEdit::textChanged, d, [this] { SetDirty(true); });
}

// Each group follows its own flag, so both groups show if both flags are on and neither shows if
// both are off.
void CPPPlaywire::ShowGroups() {
    for (int id : kFileGroup) SetVisible(id, m_file != 0);
    for (int id : kNetworkGroup) SetVisible(id, m_network != 0);
}

// With an engine the controls come from its Playwire values. Without one the page starts disabled
// in network mode, with the default port and the home.xml and visitor.xml names, and hides the
// file group directly.
void CPPPlaywire::OnInitDialog() {
    CComPtr<IKorvexWebCast> engine = FirstEngine();
    if (engine) {
        long feed = 0, port = 0, network = 0, file = 0, defaultUdp = 0;
        Read(engine, &IKorvexWebCast::get_PlaywireEnabled, feed);
        m_feed = feed != 0;
        EnableRule(m_feed != 0);
        SetChecked(IDC_ENABLE, m_feed != 0);
        if (Read(engine, &IKorvexWebCast::get_UdpPort, port)) SetText(IDC_UDP_PORT, UnsignedText(port));
        QString text;
        if (Read(engine, &IKorvexWebCast::get_GameFile, text)) SetText(IDC_GAME_FILE, text);
        if (Read(engine, &IKorvexWebCast::get_HomeFile, text)) SetText(IDC_HOME_FILE, text);
        if (Read(engine, &IKorvexWebCast::get_VsrFile, text)) SetText(IDC_VISITOR_FILE, text);
        Read(engine, &IKorvexWebCast::get_NetworkEnabled, network);
        Read(engine, &IKorvexWebCast::get_FileEnabled, file);
        m_network = network != 0;
        m_file = file != 0;
        ShowGroups();
        SetChecked(IDC_NETWORK, m_network != 0);
        SetChecked(IDC_FILE, m_file != 0);
        Read(engine, &IKorvexWebCast::get_DefaultUdp, defaultUdp);
        SetChecked(IDC_DEFAULT, defaultUdp != 0);
        // A default UDP port keeps the port box greyed, the same state the Default click handler
        // gives.
        if (defaultUdp) SetEnabled(IDC_UDP_PORT, false);
    } else {
        m_feed = 0;
        m_network = 1;
        m_file = 0;
        SetChecked(IDC_ENABLE, false);
        SetChecked(IDC_NETWORK, true);
        SetChecked(IDC_DEFAULT, true);
        SetEnabled(IDC_UDP_PORT, false);
        SetText(IDC_UDP_PORT, "32233");
        SetText(IDC_HOME_FILE, "home.xml");
        SetText(IDC_VISITOR_FILE, "visitor.xml");
        for (int id : kFileGroup) SetVisible(id, false);
        EnableRule(false);
    }
    SetDirty(false);
}

// Toggles the radios, Default, the game file and its picker with the feed; the port follows only
// while Default is unticked. The home and visitor files and their pickers stay disabled whatever
// the state.
void CPPPlaywire::EnableRule(bool on) {
    SetEnabled(IDC_FILE, on);
    SetEnabled(IDC_NETWORK, on);
    if (!Checked(IDC_DEFAULT)) SetEnabled(IDC_UDP_PORT, on);
    for (int id : {IDC_DEFAULT, IDC_GAME_FILE, IDC_PICK_GAME_FILE}) SetEnabled(id, on);
    for (int id : {IDC_HOME_FILE, IDC_VISITOR_FILE, IDC_PICK_HOME_FILE, IDC_PICK_VISITOR_FILE}) SetEnabled(id, false);
    m_feed = on;
}

// A cancelled dialog or an empty path leaves the game file box unchanged.
void CPPPlaywire::PickGameFile() {
    std::string path;
    if (GetUIService().PromptOpenFile("Open", "XML (*.xml)", path) && !path.empty())
        SetText(IDC_GAME_FILE, QString::fromStdString(path));
}

// Writes the flags as they stand and the port as the box reads, whether or not the controls are
// enabled.
void CPPPlaywire::ApplyTo(IKorvexWebCast* engine) {
    engine->put_PlaywireEnabled(m_feed);
    engine->put_UdpPort(ReadUnsigned(Text(IDC_UDP_PORT)));
    Put(engine, &IKorvexWebCast::put_GameFile, Text(IDC_GAME_FILE));
    Put(engine, &IKorvexWebCast::put_HomeFile, Text(IDC_HOME_FILE));
    Put(engine, &IKorvexWebCast::put_VsrFile, Text(IDC_VISITOR_FILE));
    engine->put_NetworkEnabled(m_network);
    engine->put_FileEnabled(m_file);
    engine->put_DefaultUdp(Checked(IDC_DEFAULT) ? 1 : 0);
}
