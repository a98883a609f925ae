#pragma once
// The play-entry panel on the sample season with the real play mediator, as
// the play-by-play view sets it up: shown, active, keys going to the
// focused control.

// Before any Qt header: its "slots" keyword would break the fixture's code.
#include "Volleyball/model/testkit/MediatorFixture.h"

#include <QApplication>
#include <QTest>
#include <memory>

#include "Korvex/gui/testkit/QtTestApp.h"
#include "Platform/testkit/Slowness.h"
#include "Volleyball/app/PlixPlayEntryDialog.h"

class PanelFixture : public MediatorFixture {
protected:
    void SetUp() override {
        QtTestApp();
        MediatorFixture::SetUp();
        entry = std::make_unique<CPlixPlayEntryDialog>();
        med->SetDialog(static_cast<IPlixPlayEntryPanel*>(entry.get()));
        entry->resize(entry->sizeHint());
        entry->InitializeEntryItems();
        entry->show();
        entry->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(entry.get(), TestBoundMs(30000)));
        // The view starts the mediator, which puts the panel in its state.
        med->RestoreState();
    }
    void TearDown() override {
        med->SetDialog(&panel);
        entry.reset();
        MediatorFixture::TearDown();
    }

    // Where the keyboard goes.
    QWidget* Focus() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w : entry.get();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focus(), key, mods); }
    void Type(const QString& text) { QTest::keyClicks(Focus(), text); }
    // A key held down: the repeats the keyboard sends.
    void RepeatedKey(Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, true);
        QApplication::sendEvent(Focus(), &press);
    }
    static QString Number(TPlrID p) { return QString::fromStdString(p.GetTrimmedJerseyNumber()); }
    // Types a jersey number into the focused field, then Tab.
    void TypeTab(TPlrID p) {
        Type(Number(p));
        Key(Qt::Key_Tab);
    }
    bool Shown(int id) const { return entry->GetDlgItem(id)->isVisibleTo(entry.get()); }
    bool Enabled(int id) const { return entry->GetDlgItem(id)->isEnabled(); }
    CKorvexPlayEntryButton& Button(int id) const { return *entry->GetButton(id); }
    std::pair<int, int> Play() const { return {entry->GetPlayType(), entry->GetSubPlayType()}; }
    CPlixSegment* Last() const { return dynamic_cast<CPlixSegment*>(med->GetCurrentPlay()); }

    std::unique_ptr<CPlixPlayEntryDialog> entry;
};
