#pragma once
// The CSTV page: the upload of the game feed to the CSTV service, its URL
// template (and what it expands to for the open match), port, refresh
// choice and account. Switched on only where the host allows it.

#include "Common/Dll/ZorWebCast/gui/ZorPropertyPage.h"

class CPPWebCastCSTV : public CZorPropertyPage {
public:
    // Controls of the page (dialog 111).
    enum : int {
        IDC_URL = 10019,
        IDC_ENABLE = 10020,
        IDC_REFRESH = 10021,
        IDC_PORT = 10023,
        IDC_DEFAULT_PORT = 10024,
        IDC_ANONYMOUS = 10025,
        IDC_USERNAME = 10026,
        IDC_PASSWORD = 10027,
        IDC_EXPANDED_URL = 10028,
        IDC_VERSION = 10014,
    };
    // The refresh choices, by CstvRefreshTime.
    static const char* const kRefreshChoices[6];

    explicit CPPWebCastCSTV(IUnknown* outer);

protected:
    void ConnectHandlers() override;
    void OnInitDialog() override;
    void ApplyTo(IKorvexWebCast* engine) override;

private:
    void EnableRule(bool on);
    void ShowExpandedUrl(IKorvexWebCast* engine);

    int m_cstv = 0;  // the CSTV flag
    QString m_expandedUrl;
};
