#pragma once
// The "Configure" dialog of the library engine: the configured outputs
// (newest on top), the three update intervals in seconds, and buttons to
// add outputs, of which "HTML" works. Outputs already configured are shown,
// not changed. It is the engine's configuration dialog: Configure runs it
// and reads its results. User-interface thread.

#include <QDialog>
#include <memory>
#include <string>

#include "Common/Dll/KorvexWebCast/IWebCastConfigDialog.h"
#include "Common/Dll/KorvexWebCast/gui/VnGridListCtrl.h"
#include "Common/Lib/gui/DialogTemplate.h"

class KWC_EXPORT CKorvexWebCastDlg : public QDialog, public KorvexWebCast2::IWebCastConfigDialog {
    Q_OBJECT

public:
    // `config` may be null: the dialog then starts without outputs.
    explicit CKorvexWebCastDlg(std::shared_ptr<KorvexWebCast2::CWebCastConfig> config, QWidget* parent = nullptr);
    ~CKorvexWebCastDlg() override;

    // ---- The engine's view of the dialog ----
    bool DoModal() override;
    int GetHtmlTimeout() const override { return m_htmlTimeout; }
    int GetXmlTimeout() const override { return m_xmlTimeout; }
    int GetTidelinkTimeout() const override { return m_tidelinkTimeout; }
    // The outputs shown, in the order they were added.
    KorvexWebCast2::WebCastOutputList GetWebcastConfigs() const override { return m_outputs; }
    void ShowSaveError(const std::string& text) override;

    static std::string CastTypeToString(KorvexWebCast2::WebcastType type);
    static KorvexWebCast2::WebcastType StringToCastType(const std::string& word);
    static std::string GetAppDir();

    CVnGridListCtrl* GetListCtrl() const { return m_list; }
    QWidget* Control(int id) const { return m_template->Control(id); }
    template <class T>
    T* Get(int id) const {
        return m_template->Get<T>(id);
    }

    // OK: the three boxes must hold integers ("Please enter an integer."
    // and the box focused otherwise).
    void accept() override;

protected:
    void OnInitDialog();
    void InitListCtrl();
    // A row on top for the output; it joins the dialog's list.
    void InsertListCtrlItem(std::shared_ptr<KorvexWebCast2::CZorWebCastBase> output);
    void OnBnClickedButtonHtml();
    void OnBnClickedButtonXml() {}
    void OnBnClickedButtonTidelink() {}
    // true: boxes -> intervals (false when a box holds no integer);
    // false: intervals -> boxes.
    bool DoDataExchange(bool save);

private:
    KorvexWebCast2::WebCastOutputList m_outputs;
    int m_htmlTimeout, m_xmlTimeout, m_tidelinkTimeout;
    std::shared_ptr<KorvexWebCast2::CWebCastConfig> m_config;
    CVnGridListCtrl* m_list = nullptr;
    std::unique_ptr<CDialogTemplate> m_template;
};
