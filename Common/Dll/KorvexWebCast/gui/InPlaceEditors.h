#pragma once
// The editors a grid places over one of its cells (CVnGridListCtrl's
// factories make them). An editor lives until its edit ends, which happens
// when it loses the focus (Enter, Escape, a closed drop-down or a click
// give the grid the focus); its result then goes to the grid's OnEndEdit
// and it closes. Escape cancels (no text); a button never has a text.
// User-interface thread.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <optional>

class CVnGridListCtrl;

// What every editor knows of its edit.
class CInPlaceEdit {
public:
    CInPlaceEdit(CVnGridListCtrl* grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}
    virtual ~CInPlaceEdit() = default;

    // The text the edit ends with; none for a button.
    virtual std::optional<QString> Result() const = 0;
    // The combo box's chosen index; 0 for the others.
    virtual int Param() const { return 0; }

    CVnGridListCtrl* m_grid;
    int m_row, m_column;
    int m_width = 0;       // > 0: replaces the cell's width
    int m_cancel = 0;      // set by Escape
    bool m_ended = false;  // the grid has heard the result

protected:
    // Hands the focus to the grid, which ends the edit.
    void FocusGrid() const;
};

// An edit box with 3-pixel margins and a flat border.
class CEditIPE : public QLineEdit, public CInPlaceEdit {
public:
    CEditIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column);
    std::optional<QString> Result() const override { return text(); }

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A combo box; closing its list gives the grid the focus.
class CComboBoxIPE : public QComboBox, public CInPlaceEdit {
public:
    CComboBoxIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column);
    // The chosen item's text; with none chosen, what was typed.
    std::optional<QString> Result() const override;
    int Param() const override { return currentIndex(); }
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A number box with its up and down buttons.
class CSpinnerIPE : public QSpinBox, public CInPlaceEdit {
public:
    CSpinnerIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column);
    std::optional<QString> Result() const override { return text(); }

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A date and time picker with a drop-down calendar; opening the calendar
// keeps the edit going, closing it ends the edit.
class CDateTimeIPE : public QDateTimeEdit, public CInPlaceEdit {
public:
    CDateTimeIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column);
    std::optional<QString> Result() const override { return text(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// A small push button drawn flat; a click ends the edit.
class CButtonIPE : public QPushButton, public CInPlaceEdit {
public:
    CButtonIPE(CVnGridListCtrl* grid, QWidget* parent, int row, int column);
    std::optional<QString> Result() const override { return std::nullopt; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
