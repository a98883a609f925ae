#pragma once
// The "HTML Webcast" dialog: edits one new HTML output (enabled, URL,
// account). OK is taken only once the URL parses; the output's port is
// then the URL's own, else its scheme's. User-interface thread.

#include <QDialog>
#include <memory>
#include <string>

#include "Common/Dll/KorvexWebCast/WebCastConfig.h"
#include "Common/Lib/gui/DialogTemplate.h"

// The parts of an internet URL the dialog needs.
struct SInternetUrl {
    std::string scheme;  // lower case
    std::string host;
    int port = 0;  // the URL's, else the scheme's (0 for a scheme without one)
};

// Parses "scheme://[user[:password]@]host[:port][/path...]"; false without
// a scheme or a host, or with a port that is not 1..65535.
bool ParseInternetUrl(const std::string& url, SInternetUrl& parts);

class CKorvexHTMLWebCast : public QDialog {
    Q_OBJECT

public:
    // `output` (not owned) must outlive the dialog.
    explicit CKorvexHTMLWebCast(KorvexWebCast2::CZorWebCastBase* output, QWidget* parent = nullptr);

    QWidget* Control(int id) const { return m_template->Control(id); }
    template <class T>
    T* Get(int id) const {
        return m_template->Get<T>(id);
    }

    // OK: the controls go into the output; a URL that does not parse keeps
    // the dialog open with the focus in the URL box.
    void accept() override;

private:
    // true: controls -> output; false: output -> controls.
    void DoDataExchange(bool save);

    KorvexWebCast2::CZorWebCastBase* m_output;
    std::unique_ptr<CDialogTemplate> m_template;
};
