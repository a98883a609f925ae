/*
 * Turns the MessageBox type bits into a QMessageBox with matching icon, buttons and default, and
 * turns the clicked button back into an ID* result. It also wraps the Qt open-file dialog. The
 * install function puts one static instance into this library's service slot.
 */
#include "Common/Lib/gui/QtUIService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

QMessageBox::Icon MessageBoxIconOf(unsigned type) {
    // Bits 0xF0 hold the icon; any other value there gives a box without an icon.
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

int CWebCastQtUIService::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    QMessageBox box(MessageBoxIconOf(type), QString::fromStdString(caption.empty() ? "Plix" : caption),
                    QString::fromStdString(text), QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // MB_DEFBUTTON2 counts only when a second button exists; a lone OK stays the default.
    const bool second = (type & MB_DEFBUTTON2) != 0;
    // The low four bits choose the buttons; any set other than OK/Cancel or Yes/No gets a single
    // OK.
    const unsigned buttons = type & 0xF;
    QPushButton* first = box.addButton(buttons == MB_YESNO ? QMessageBox::Yes : QMessageBox::Ok);
    QPushButton* other = buttons == MB_OKCANCEL ? box.addButton(QMessageBox::Cancel)
                         : buttons == MB_YESNO  ? box.addButton(QMessageBox::No)
                                                : nullptr;
    box.setDefaultButton(second && other ? other : first);
    box.exec();
    // When no standard button is recorded, the last line gives the set's negative answer:
    // IDCANCEL, IDNO, or IDOK for a lone OK.
    const auto clicked = box.standardButton(box.clickedButton());
    if (clicked == QMessageBox::Ok) return IDOK;
    if (clicked == QMessageBox::Yes) return IDYES;
    if (clicked == QMessageBox::No) return IDNO;
    if (clicked == QMessageBox::Cancel) return IDCANCEL;
    return buttons == MB_OKCANCEL ? IDCANCEL : buttons == MB_YESNO ? IDNO : IDOK;
}

// The empty caption falls back to MessageBox's default caption.
void CWebCastQtUIService::ShowExceptionMessage(const std::string& text) { MessageBox(text, "", MB_OK | MB_ICONERROR); }

int CWebCastQtUIService::PromptOpenFile(const std::string& caption, const std::string& filter, std::string& path) {
    // The dialog opens in the folder of the given path; with an empty path Qt picks the folder.
    const QString start = path.empty() ? QString() : QFileInfo(QString::fromStdString(path)).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString::fromStdString(caption),
                                                        start, QString::fromStdString(filter));
    // On cancel the path is left as it was.
    if (chosen.isEmpty()) return 0;
    path = chosen.toStdString();
    return 1;
}

void UseQtUIServiceInLibrary() {
    // The static instance lives as long as the library; a service already in the slot is kept.
    static CWebCastQtUIService service;
    if (!HasUIService()) SetUIService(&service);
}
