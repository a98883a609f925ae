#include "Korvex/gui/KorvexQtUIService.h"

#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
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

}  // namespace

// Something the user must read or choose from gets the arrow, even while
// long work shows the wait cursor.
class CKorvexQtUIService::CArrowCursor {
public:
    explicit CArrowCursor(const CKorvexQtUIService& service) : m_on(service.m_waitDepth > 0) {
        if (m_on) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~CArrowCursor() {
        if (m_on) QApplication::restoreOverrideCursor();
    }

private:
    bool m_on;
};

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
    {
        CArrowCursor arrow(*this);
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
        CArrowCursor arrow(*this);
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
        CArrowCursor arrow(*this);
        chosen = menu.exec(QCursor::pos());
    }
    return chosen ? chosen->data().toInt() : 0;
}
