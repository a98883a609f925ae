#pragma once
// A push button of the in-game screens: optionally holding a check (the
// team buttons show which team enters), flat or raised.

#include <QPushButton>

class CKorvexButtonST : public QPushButton {
public:
    explicit CKorvexButtonST(const QString& text = QString(), QWidget* parent = nullptr) : QPushButton(text, parent) {
        setFocusPolicy(Qt::NoFocus);
    }
    void SetCheck(int state, int redraw = 1) {
        setCheckable(true);
        setChecked(state != 0);
        if (redraw) update();
    }
    int GetCheck() const { return isChecked() ? 1 : 0; }
    void SetFlat(int flat) { setFlat(flat != 0); }
};
