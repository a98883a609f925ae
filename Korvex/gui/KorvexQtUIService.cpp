#include "Korvex/gui/KorvexQtUIService.h"

#include "Korvex/gui/KorvexQtStart.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <algorithm>
#include <climits>
#include <vector>

#include "Common/Lib/gui/QtUIService.h"
#include "Korvex/gui/KorvexQtChoiceDialog.h"

const char* const CKorvexQtUIService::kProgramCaption = "Plix";

namespace {

// Fills a menu; the chosen action carries its item's id.
void FillMenu(QMenu& menu, const std::vector<SUIMenuItem>& items) {
    for (const SUIMenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
        } else if (!item.children.empty()) {
            QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
            sub->setEnabled(item.enabled);
            FillMenu(*sub, item.children);
        } else {
            QAction* a = menu.addAction(QString::fromStdString(item.text));
            a->setData(item.id);
            a->setEnabled(item.enabled);
            if (item.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
    }
}

// The progress of long work in a dialog: title and current text, a bar
// (moving without end while the total is unknown) and Cancel. It appears
// once the work has taken a moment; the dialog's own timer is not used, for
// it would show the bar over a question the work asks meanwhile.
class CKorvexQtProgress : public CProgress {
public:
    CKorvexQtProgress(QWidget* parent, bool arrow) : m_dialog(parent), m_arrow(arrow) {
        m_dialog.setObjectName("progress");
        // A label of one width and two lines: a longer text would widen
        // the window and move its Cancel button under the user's click.
        m_label = new QLabel;
        m_label->setFixedWidth(m_label->fontMetrics().averageCharWidth() * kLabelChars);
        m_dialog.setLabel(m_label);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        // Restarts the dialog's own timer so that it never fires.
        m_dialog.setMinimumDuration(INT_MAX);
        m_dialog.setValue(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.hide();
        QObject::connect(&m_dialog, &QProgressDialog::canceled, [this] { Cancel(); });
        // Cancel must be pressable under the wait cursor of the work.
        if (m_arrow) QApplication::setOverrideCursor(Qt::ArrowCursor);
        m_started.start();
        Live().push_back(this);
    }
    ~CKorvexQtProgress() override {
        Live().erase(std::find(Live().begin(), Live().end(), this));
        if (m_arrow) QApplication::restoreOverrideCursor();
    }

    // Cancel pressed, or the dialog closed by its window or Escape.
    bool IsCancelled() override { return CProgress::IsCancelled() || m_dialog.wasCanceled(); }

    // Every progress there is, oldest first.
    static std::vector<CKorvexQtProgress*>& Live() {
        static std::vector<CKorvexQtProgress*> live;
        return live;
    }
    // A question is open: the bar steps aside, so that nothing modal lies
    // over the question, until the question is answered.
    void Suspend() {
        if (m_suspended++ == 0) m_dialog.hide();
    }
    void Resume() {
        if (m_suspended > 0 && --m_suspended == 0) ShowWhenDue();
    }

protected:
    void Changed() override {
        // A bar counts in ints: a larger total is shown in thousandths.
        const long long total = GetTotal(), position = GetPosition();
        const bool scaled = total > INT_MAX;
        m_dialog.setWindowTitle(QString::fromStdString(GetTitle()));
        m_dialog.setLabelText(Fitted(GetTitle()) + "\n" + Fitted(GetText()));
        m_dialog.setMaximum(scaled ? 1000 : static_cast<int>(total));
        m_dialog.setValue(scaled ? static_cast<int>(position * 1000 / total) : static_cast<int>(position));
        ShowWhenDue();
        QCoreApplication::processEvents();
    }

private:
    // Work shorter than this shows no bar.
    static constexpr qint64 kShowAfterMs = 400;
    // The label's width, in average characters.
    static constexpr int kLabelChars = 60;

    // A line of the label, shortened in its middle to the label's width.
    QString Fitted(const std::string& line) const {
        return m_label->fontMetrics().elidedText(QString::fromStdString(line), Qt::ElideMiddle, m_label->width());
    }

    void ShowWhenDue() {
        if (m_suspended == 0 && !m_dialog.isVisible() && !m_dialog.wasCanceled() && m_started.elapsed() >= kShowAfterMs)
            m_dialog.show();
    }

    QProgressDialog m_dialog;
    QLabel* m_label;  // the dialog's
    QElapsedTimer m_started;
    int m_suspended = 0;
    bool m_arrow;
};

}  // namespace

// Something the user must read or choose from gets the arrow, even while
// long work shows the wait cursor, and no progress bar covers it.
class CKorvexQtUIService::CQuestion {
public:
    explicit CQuestion(const CKorvexQtUIService& service)
        : m_arrow(service.m_waitDepth > 0), m_progress(CKorvexQtProgress::Live()) {
        for (CKorvexQtProgress* p : m_progress) p->Suspend();
        if (m_arrow) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~CQuestion() {
        if (m_arrow) QApplication::restoreOverrideCursor();
        // A bar that went while the question was open is not touched.
        for (CKorvexQtProgress* p : m_progress) {
            const auto& live = CKorvexQtProgress::Live();
            if (std::find(live.begin(), live.end(), p) != live.end()) p->Resume();
        }
    }

private:
    bool m_arrow;
    std::vector<CKorvexQtProgress*> m_progress;
};

int CKorvexQtUIService::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    QMessageBox box(MessageBoxIconOf(type), QString::fromStdString(caption.empty() ? kProgramCaption : caption),
                    QString::fromStdString(text), QMessageBox::NoButton, m_parent);
    box.setTextFormat(Qt::PlainText);
    const bool second = (type & MB_DEFBUTTON2) != 0;
    QPushButton* def = nullptr;
    switch (type & 0xF) {
        case MB_OKCANCEL: {
            auto* ok = box.addButton(QMessageBox::Ok);
            auto* cancel = box.addButton(QMessageBox::Cancel);
            def = second ? cancel : ok;
            break;
        }
        case MB_YESNO: {
            auto* yes = box.addButton(QMessageBox::Yes);
            auto* no = box.addButton(QMessageBox::No);
            def = second ? no : yes;
            break;
        }
        case MB_YESNOCANCEL: {
            auto* yes = box.addButton(QMessageBox::Yes);
            auto* no = box.addButton(QMessageBox::No);
            auto* cancel = box.addButton(QMessageBox::Cancel);
            def = (type & MB_DEFBUTTON3) != 0 ? cancel : second ? no : yes;
            break;
        }
        default:
            def = box.addButton(QMessageBox::Ok);
    }
    box.setDefaultButton(def);
    {
        CQuestion question(*this);
        box.exec();
    }
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:  // closed without a button: the answer that changes nothing
            switch (type & 0xF) {
                case MB_OKCANCEL:
                case MB_YESNOCANCEL:
                    return IDCANCEL;
                case MB_YESNO:
                    return IDNO;
                default:
                    return IDOK;
            }
    }
}

void CKorvexQtUIService::ShowExceptionMessage(const std::string& text) {
    MessageBox(text, kProgramCaption, MB_OK | MB_ICONERROR);
}

void CKorvexQtUIService::SetWaitCursor(bool on) {
    if (on) {
        ++m_waitDepth;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_waitDepth > 0) {
        --m_waitDepth;
        QApplication::restoreOverrideCursor();
    }
}

void CKorvexQtUIService::ShowWaiting(const std::string& what) {
    if (what.empty() != m_waiting) return;  // no change
    m_waiting = !what.empty();
    if (m_waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // The wait blocks this thread: the bar is painted now, not by the loop.
    if (auto* window = qobject_cast<QMainWindow*>(m_parent ? m_parent->window() : nullptr)) {
        if (m_waiting)
            window->statusBar()->showMessage(QString::fromStdString(what));
        else
            window->statusBar()->clearMessage();
        window->statusBar()->repaint();
    }
}

int CKorvexQtUIService::PromptString(const std::string& caption, const std::string& prompt, std::string& text,
                                     size_t maxLength) {
    QInputDialog dlg(m_parent);
    dlg.setWindowTitle(QString::fromStdString(caption.empty() ? kProgramCaption : caption));
    dlg.setLabelText(QString::fromStdString(prompt));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setTextValue(QString::fromStdString(text));
    if (maxLength)
        if (auto* edit = dlg.findChild<QLineEdit*>()) edit->setMaxLength(static_cast<int>(maxLength));
    int result;
    {
        CQuestion question(*this);
        result = dlg.exec();
    }
    if (result != QDialog::Accepted) return 0;
    text = dlg.textValue().toStdString();
    return 1;
}

int CKorvexQtUIService::TrackPopupMenu(const std::vector<SUIMenuItem>& items) {
    QMenu menu(m_parent);
    FillMenu(menu, items);
    QAction* chosen;
    {
        CQuestion question(*this);
        chosen = menu.exec(QCursor::pos());
    }
    return chosen ? chosen->data().toInt() : 0;
}

std::unique_ptr<IProgress> CKorvexQtUIService::BeginProgress(const std::string& title, long long total) {
    auto progress = std::make_unique<CKorvexQtProgress>(m_parent, m_waitDepth > 0);
    progress->Begin(title, total);
    return progress;
}

int CKorvexQtUIService::PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) {
    const QString start = path.empty() ? QString() : QFileInfo(QString::fromStdString(path)).absolutePath();
    QString chosen;
    {
        CQuestion question(*this);
        chosen = QFileDialog::getOpenFileName(m_parent ? m_parent : QApplication::activeWindow(),
                                              QString::fromStdString(caption), start, QString::fromStdString(filter));
    }
    if (chosen.isEmpty()) return 0;
    path = chosen.toStdString();
    return 1;
}

int CKorvexQtUIService::ChooseResolution(const SUIChoice& choice, int* selected) {
    CKorvexQtChoiceDialog dialog(choice, m_parent);
    {
        CQuestion question(*this);
        dialog.exec();
    }
    const int action = dialog.GetAction();
    if (selected) *selected = action < 0 ? -1 : dialog.GetSelected();
    return action;
}

int CKorvexQtUIService::OpenWithDesktop(const std::string& path) {
    // The desktop's launcher says by its exit status whether a program took
    // the file (Qt's own opening says only that the launcher started); it
    // is watched beside the window, for it may run as long as the browser.
    const QString launcher = QStandardPaths::findExecutable("xdg-open");
    if (launcher.isEmpty()) return 0;
    // Not owned by the window: a browser the launcher runs outlives it.
    auto* process = new QProcess;
    process->setProgram(launcher);
    process->setArguments({QString::fromStdString(path)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (OwnRuntimeFolder()) {
        // This program's runtime folder goes when it exits, while the
        // browser may run on: the browser finds its own, as it would have
        // from the desktop.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        process->setProcessEnvironment(env);
    }
    const auto failed = [path] {
        GetUIService().MessageBox(
            "No web browser could show \"" + path + "\". Open the file by hand with a web browser.", "",
            MB_OK | MB_ICONERROR);
    };
    QObject::connect(process, &QProcess::finished, [process, failed](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0) failed();
    });
    QObject::connect(process, &QProcess::errorOccurred, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        process->deleteLater();
        failed();
    });
    process->start();
    return 1;
}

void CKorvexQtUIService::ShowStatus(const std::string& text) {
    if (auto* window = qobject_cast<QMainWindow*>(m_parent))
        window->statusBar()->showMessage(QString::fromStdString(text));
}
