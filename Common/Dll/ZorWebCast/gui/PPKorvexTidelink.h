#pragma once
// The sync page ("Tide-link"): the post of scores and the webcast to the
// team's sync service, its URL and port (the brand's own under a client's
// brand), and "Set Default" to go back to the service's address, which the
// configuration host's file names for this program. The
// account shown is the settings' default sync account; the post itself
// sends none, so it is never stored.

#include "Common/Dll/ZorWebCast/gui/ZorPropertyPage.h"

class CPPKorvexTidelink : public CZorPropertyPage {
public:
    // Controls of the page (dialog 116).
    enum : int {
        IDC_SET_DEFAULT = 10029,
        IDC_PORT = 10030,
        IDC_DEFAULT_PORT = 10031,
        IDC_URL = 10032,
        IDC_ENABLE = 10033,
        IDC_USERNAME = 10034,
        IDC_ANONYMOUS = 10035,
        IDC_PASSWORD = 10036,
        IDC_VERSION = 10014,
        IDC_CONFIG_HOST = 10062,
    };

    explicit CPPKorvexTidelink(IUnknown* outer);

protected:
    void ConnectHandlers() override;
    void OnInitDialog() override;
    void ApplyTo(IKorvexWebCast* engine) override;

private:
    void EnableRule(bool on);
    void DefaultPortRule(bool on);
    void OnSetDefault();
    void ShowDefaultAccount();

    int m_sync = 0;  // the sync flag
};
