// Addresses and accounts as a Turkish crew types them into Webcast
// Settings: a folder on the FTP server whose name has blanks and Turkish
// letters, an account whose password holds ":@/%", and an address that
// names its account itself. The pages and the game XML land in that folder
// on a loopback FTP server, and the settings come back exactly after a
// restart.

#include <algorithm>

#include "Platform/testkit/FileText.h"
#include "Volleyball/app/tests/WebCastWindowFixture.h"

namespace fs = std::filesystem;

namespace webcast_addresses {

// The folder the crew made on its server, and the password of its account.
const char* const kFolder = "Canlı Maç Günü";
const char* const kPassword = "şifre:@/%1";

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Text typed into a box of a page, key by key; a letter that has no key of
// its own comes as the keyboard layout gives it, as its text.
void TypeLetters(QWidget* page, int id, const QString& text) {
    auto* edit = FindControl<QLineEdit>(page, id);
    ASSERT_NE(edit, nullptr) << id;
    ASSERT_TRUE(edit->isEnabled()) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar letter : text) {
        if (letter.unicode() < 0x80)
            QTest::keyClick(edit, letter.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
    ASSERT_EQ(edit->text(), text) << id;
}

TEST_F(WebCastWindow, AFolderNamedWithBlanksAndTurkishLettersIsTheOneWrittenTo) {
    TempFolder served;
    const fs::path folder = served.Path() / kFolder;
    fs::create_directories(folder);
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "yayın", kPassword)) << ftp.Error();
    const QString folderUrl = QString("ftp://127.0.0.1/") + QString::fromUtf8(kFolder) + "/";
    const QString pageUrl = folderUrl + "skor tablosu.htm", xmlUrl = folderUrl + "oyun 1.xml";

    Settings([&](CPropertyFrame& frame) {
        QWidget* web = PageWith(frame, Web::IDC_ENABLE);
        Tick(web, Web::IDC_ENABLE, true);
        Tick(web, Web::IDC_OUTPUT_XML, false);
        Tick(web, Web::IDC_DEFAULT_PORT, false);
        TypeLetters(web, Web::IDC_URL, pageUrl);
        TypeInto(web, Web::IDC_PORT, QString::number(ftp.Port()));
        Tick(web, Web::IDC_ANONYMOUS, false);
        TypeLetters(web, Web::IDC_USERNAME, QString::fromUtf8("yayın"));
        TypeLetters(web, Web::IDC_PASSWORD, QString::fromUtf8(kPassword));
        QWidget* cstv = PageWith(frame, Cstv::IDC_ENABLE);
        Tick(cstv, Cstv::IDC_ENABLE, true);
        TypeLetters(cstv, Cstv::IDC_URL, xmlUrl);
        Tick(cstv, Cstv::IDC_DEFAULT_PORT, false);
        TypeInto(cstv, Cstv::IDC_PORT, QString::number(ftp.Port()));
        Tick(cstv, Cstv::IDC_ANONYMOUS, false);
        TypeLetters(cstv, Cstv::IDC_USERNAME, QString::fromUtf8("yayın"));
        TypeLetters(cstv, Cstv::IDC_PASSWORD, QString::fromUtf8(kPassword));
    });

    // The page, its play-by-play page, the logo, the game XML and its empty
    // ".zzz" mark, all in the folder typed and nowhere else on the server.
    const std::vector<std::string> expected = {"oyun 1.xml", "oyun 1.zzz", "skor tablosu.htm", "skor tablosu_pbp.htm",
                                               "weblogo.gif"};
    const auto arrived = [&] {
        return Names(folder) == expected && Names(served.Path()) == std::vector<std::string>{kFolder};
    };
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    ASSERT_TRUE(Frame().GetWebCast().IsRunning()) << Messages();
    EXPECT_TRUE(WaitFor(arrived, std::chrono::seconds(30)))
        << "in the folder: " << testing::PrintToString(Names(folder))
        << "\nat the root: " << testing::PrintToString(Names(served.Path())) << "\n"
        << LogOfThisTest();
    const std::string firstPage = ReadFileText((folder / "skor tablosu.htm").string());
    EXPECT_NE(firstPage.find("<html"), std::string::npos) << firstPage.substr(0, 200);
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));

    // After a restart the pages show what was typed, and the webcast sends
    // to the same folder again with the same account.
    AppFixture::Stop();
    Start();
    ASSERT_EQ(Frame().OpenCompetitionById(ids.compId), 1);
    QString url, password, cstvUrl, cstvPassword;
    Settings([&](CPropertyFrame& frame) {
        QWidget* web = PageWith(frame, Web::IDC_URL);
        url = FindControl<QLineEdit>(web, Web::IDC_URL)->text();
        password = FindControl<QLineEdit>(web, Web::IDC_PASSWORD)->text();
        QWidget* cstv = PageWith(frame, Cstv::IDC_URL);
        cstvUrl = FindControl<QLineEdit>(cstv, Cstv::IDC_URL)->text();
        cstvPassword = FindControl<QLineEdit>(cstv, Cstv::IDC_PASSWORD)->text();
    });
    EXPECT_EQ(url, pageUrl);
    EXPECT_EQ(cstvUrl, xmlUrl);
    EXPECT_EQ(password.toStdString(), kPassword);
    EXPECT_EQ(cstvPassword.toStdString(), kPassword);

    for (const std::string& name : expected) fs::remove(folder / name);
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    EXPECT_TRUE(WaitFor(arrived, std::chrono::seconds(30)))
        << "in the folder: " << testing::PrintToString(Names(folder)) << "\n"
        << LogOfThisTest();
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    EXPECT_EQ(LogOfThisTest().find(kPassword), std::string::npos);
}

// The account named in the address itself (ftp://cast@host/...), its
// password typed in the page's box: the login takes that password.
TEST_F(WebCastWindow, AnAccountNamedInTheAddressLogsInWithThePasswordTyped) {
    TempFolder served;
    fs::create_directories(served.Path() / "live");
    CTestServer ftp;
    ASSERT_TRUE(CTestServer::StartFtp(ftp, served.Path().string(), "cast", "ftp secret")) << ftp.Error();
    Settings([&](CPropertyFrame& frame) { WebOutput(frame, "ftp://cast@127.0.0.1/live/game.htm", ftp.Port()); });
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStart));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(served.Path() / "live" / "game.htm"); }, std::chrono::seconds(30)))
        << LogOfThisTest();
    ASSERT_TRUE(Run(CKorvexMainFrame::kIdWebCastStop));
    EXPECT_EQ(LogOfThisTest().find("ftp secret"), std::string::npos);
}

}  // namespace webcast_addresses
