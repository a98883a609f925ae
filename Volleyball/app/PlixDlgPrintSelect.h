#pragma once
// Dialog 199 "Select Report(s)": printing the open match's reports during
// or after the match. The work is CPlixPrintSelectModel's; this is its
// window. Both match views open it from "Print In Game..." (Ctrl+I):
//     CPlixDlgPrintSelect dlg(nullptr);
//     dlg.GetModel().SetMatchDocument(GetDocument());
//     dlg.exec();
// User-interface thread.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Volleyball/reports/PlixPrintSelectModel.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class CPlixDlgPrintSelect : public QDialog {
    Q_OBJECT
public:
    explicit CPlixDlgPrintSelect(QWidget* parent = nullptr);
    ~CPlixDlgPrintSelect() override;

    // What shows a written page: the desktop's browser unless replaced (tests).
    using TPageOpener = std::function<bool(const std::string& path)>;
    static void SetPageOpener(TPageOpener opener);

    QListWidget* GetReportList() const { return m_reports; }
    QCheckBox* GetShowNameBox() const { return m_showName; }
    QLabel* GetGamesLabel() const { return m_gamesLabel; }
    QCheckBox* GetGameBox(int game) const { return m_games[static_cast<size_t>(game - 1)]; }
    QCheckBox* GetCombinedBox() const { return m_combined; }
    QCheckBox* GetPageBreakBox() const { return m_pageBreaks; }
    QPushButton* GetViewButton() const { return m_view; }
    QPushButton* GetCancelButton() const { return m_cancel; }
    CPlixPrintSelectModel& GetModel() { return m_model; }

public slots:
    // The dialog's own cancel (Escape, the window's close).
    void reject() override;

private slots:
    void OnView();
    void OnCancelButton();
    void OnCombinedFile();

private:
    // The controls into the model, and back.
    void ToModel();
    void FromModel();
    void Close(CPlixPrintSelectModel::EResult result);

    CPlixPrintSelectModel m_model;
    std::unique_ptr<IKorvexReportList> m_list;
    QListWidget* m_reports = nullptr;
    QCheckBox* m_showName = nullptr;
    QLabel* m_gamesLabel = nullptr;
    std::array<QCheckBox*, CPlixPrintSelectModel::kGames> m_games{};
    QCheckBox* m_combined = nullptr;
    QCheckBox* m_pageBreaks = nullptr;
    QPushButton* m_view = nullptr;
    QPushButton* m_cancel = nullptr;
};
