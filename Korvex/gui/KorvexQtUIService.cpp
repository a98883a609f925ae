#include "Korvex/gui/KorvexQtUIService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLineEdit>
#include <QUrl>

#include <QMessageBox>
#include <QPushButton>
#include "Korvex/gui/KorvexQtChoiceDialog.h"

const char* const CKorvexQtUIService::kProgramCaption = "Plix";

namespace {

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & 0xF0) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int CKorvexQtUIService::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    QMessageBox box(IconOf(type), QString::fromStdString(caption.empty() ? kProgramCaption : caption),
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
        default:
            def = box.addButton(QMessageBox::Ok);
    }
    box.setDefaultButton(def);
    // A message must be read even under a wait cursor.
    if (m_waitDepth > 0) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (m_waitDepth > 0) QApplication::restoreOverrideCursor();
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
            return (type & 0xF) == MB_OKCANCEL ? IDCANCEL : (type & 0xF) == MB_YESNO ? IDNO : IDOK;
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

namespace {

// A question must be answered even under a wait cursor.
class CArrowCursor {
public:
    explicit CArrowCursor(bool waiting) : m_waiting(waiting) {
        if (m_waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~CArrowCursor() {
        if (m_waiting) QApplication::restoreOverrideCursor();
    }
    CArrowCursor(const CArrowCursor&) = delete;
    CArrowCursor& operator=(const CArrowCursor&) = delete;

private:
    bool m_waiting;
};

}  // namespace

int CKorvexQtUIService::PromptForString(const std::string& title, const std::string& prompt, std::string& value) {
    CArrowCursor arrow(m_waitDepth > 0);
    bool ok = false;
    QString answer =
        QInputDialog::getText(m_parent, QString::fromStdString(title.empty() ? kProgramCaption : title),
                              QString::fromStdString(prompt), QLineEdit::Normal, QString::fromStdString(value), &ok);
    if (!ok) return IDCANCEL;
    value = answer.toStdString();
    return IDOK;
}

int CKorvexQtUIService::ChooseResolution(const SUIChoice& choice, int* selected) {
    CArrowCursor arrow(m_waitDepth > 0);
    CKorvexQtChoiceDialog dialog(choice, m_parent);
    dialog.exec();
    const int action = dialog.GetAction();
    if (selected) *selected = action < 0 ? -1 : dialog.GetSelected();
    return action;
}

int CKorvexQtUIService::OpenWithDesktop(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))) ? 1 : 0;
}
