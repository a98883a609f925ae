#pragma once
// Open Match: the open season's matches to choose from, or a match file.

#include <QDialog>
#include <string>

class QTableWidget;

class CKorvexDlgOpenMatch : public QDialog {
    Q_OBJECT
public:
    explicit CKorvexDlgOpenMatch(QWidget* parent = nullptr);
    // The chosen match (0 when a file was chosen instead).
    unsigned long GetMatch() const { return m_match; }
    // The chosen match file; empty when a match of the list was chosen.
    const std::string& GetMatchFile() const { return m_file; }
    QTableWidget* GetList() const { return m_list; }

private:
    void AcceptSelected();

    QTableWidget* m_list;
    unsigned long m_match = 0;
    std::string m_file;
};
