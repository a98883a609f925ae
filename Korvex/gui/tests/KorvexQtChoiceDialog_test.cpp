#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "Korvex/gui/KorvexQtChoiceDialog.h"
#include "Korvex/gui/KorvexQtUIService.h"
#include "Korvex/gui/testkit/QtTestApp.h"

namespace {

SUIChoice TeamChoice() {
    SUIChoice c;
    c.title = "Resolve Team";
    c.text = "This team of the file is not in the season:\nLakeside\nLoons\nLKL";
    c.items = {"Harbor City Herons (HCH)", "Ridgeview Rams (RVR)"};
    c.actions = {"Stop Import", "Add as New Team", "Use Selected Team"};
    c.needsItem = {false, false, true};
    return c;
}

QPushButton* Button(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

class QtQuestions : public testing::Test {
protected:
    void SetUp() override { QtTestApp(); }
};

TEST_F(QtQuestions, AChoiceNeedsACandidateOnlyForTheAnswersThatUseOne) {
    CKorvexQtUIService ui;
    bool disabledAtFirst = false;
    QString shownText;
    WhenShown<CKorvexQtChoiceDialog>([&](CKorvexQtChoiceDialog* d) {
        shownText = d->findChild<QLabel*>()->text();
        disabledAtFirst = !Button(d, "Use Selected Team")->isEnabled() && Button(d, "Stop Import")->isEnabled();
        d->findChild<QListWidget*>()->setCurrentRow(1);
        Button(d, "Use Selected Team")->click();
    });
    int selected = -1;
    EXPECT_EQ(ui.ChooseResolution(TeamChoice(), &selected), 2);
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(disabledAtFirst);
    EXPECT_TRUE(shownText.contains("Lakeside\nLoons"));
}

TEST_F(QtQuestions, AChoiceClosedWithoutAnAnswerIsNone) {
    CKorvexQtUIService ui;
    WhenShown<CKorvexQtChoiceDialog>([](CKorvexQtChoiceDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    int selected = 5;
    EXPECT_EQ(ui.ChooseResolution(TeamChoice(), &selected), -1);
    EXPECT_EQ(selected, -1);
}

class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(QtQuestions, AFileIsOpenedThroughTheDesktop) {
    CUrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    CKorvexQtUIService ui;
    EXPECT_EQ(ui.OpenWithDesktop("/tmp/season/VB_career.xml"), 1);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), "/tmp/season/VB_career.xml");
}

}  // namespace

#include "KorvexQtChoiceDialog_test.moc"
