#pragma once
// The web output page ("Local &Webcast"): where the pages or the game XML
// are uploaded, the port, the account, the automatic file name, and which
// outputs are on, and the host of the sports-results service that Live
// Score posts to. The host's permission mask decides what may be switched
// on.

#include "Common/Dll/ZorWebCast/gui/ZorPropertyPage.h"

class CPPKorvexWebCast : public CZorPropertyPage {
public:
    // Controls of the page (dialog 106).
    enum : int {
        IDC_PORT = 1000,
        IDC_DEFAULT_PORT = 1001,
        IDC_AUTO_FILE_NAME = 1002,
        IDC_URL = 1003,
        IDC_ANONYMOUS = 1007,
        IDC_USERNAME = 1008,
        IDC_PASSWORD = 1009,
        IDC_FILE_NAME = 10013,
        IDC_VERSION = 10014,
        IDC_LIVE_SCORE = 10016,
        IDC_OUTPUT_XML = 10017,
        IDC_UPLOAD_WEB_INDEX = 10018,
        IDC_ENABLE = 10022,
        IDC_MAC = 10037,
        IDC_RESULTS_HOST = 10060,
    };

    explicit CPPKorvexWebCast(IUnknown* outer);

protected:
    void ConnectHandlers() override;
    void OnInitDialog() override;
    void ApplyTo(IKorvexWebCast* engine) override;

private:
    void EnableRule(bool on);
    void FileNameRule();
    void XmlSwitch();
    void OnUrlChanged();

    int m_webOutput = 0;  // the web output flag
};
