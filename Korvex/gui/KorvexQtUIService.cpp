#include "Korvex/gui/KorvexQtUIService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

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

int CKorvexQtUIService::PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) {
    const QString start = path.empty() ? QString() : QFileInfo(QString::fromStdString(path)).absolutePath();
    const QString chosen =
        QFileDialog::getOpenFileName(m_parent ? m_parent : QApplication::activeWindow(),
                                     QString::fromStdString(caption), start, QString::fromStdString(filter));
    if (chosen.isEmpty()) return 0;
    path = chosen.toStdString();
    return 1;
}
