#pragma once
// The game-feed page ("Playwire"): the feed goes out as datagrams on the
// local network (its UDP port) or into a game file; the home and visitor
// season files are shown only.

#include "Common/Dll/ZorWebCast/gui/ZorPropertyPage.h"

class CPPPlaywire : public CZorPropertyPage {
public:
    // Controls of the page (dialog 121).
    enum : int {
        IDC_FILE = 10038,
        IDC_NETWORK = 10039,
        IDC_UDP_PORT = 10040,
        IDC_DEFAULT = 10042,
        IDC_GAME_FILE = 10043,
        IDC_VISITOR_FILE = 10044,
        IDC_HOME_FILE = 10045,
        IDC_PICK_GAME_FILE = 10046,
        IDC_PICK_VISITOR_FILE = 10047,
        IDC_PICK_HOME_FILE = 10048,
        IDC_UDP_LABEL = 10050,
        IDC_GAME_FILE_LABEL = 10051,
        IDC_ENABLE = 10054,
    };

    explicit CPPPlaywire(IUnknown* outer);

protected:
    void ConnectHandlers() override;
    void OnInitDialog() override;
    void ApplyTo(IKorvexWebCast* engine) override;

private:
    void EnableRule(bool on);
    void ShowGroups();
    void PickGameFile();

    int m_feed = 0, m_network = 1, m_file = 0;  // the page's flags
};
