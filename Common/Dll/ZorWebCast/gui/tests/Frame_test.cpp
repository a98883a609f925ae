// The property frame over a real engine, with the pages made from the
// pages' library through the class table, as the program shows them.
#include "Common/Lib/gui/PropertyFrame.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include "Common/Dll/ZorWebCast/gui/tests/PagesFixture.h"
#include "Platform/Com/Persist.h"

namespace {

// Reads the engine's page class ids through ISpecifyPropertyPages. GetPages fills a CAUUID whose
// array the caller must free, so the ids are copied into a vector before CoTaskMemFree releases
// the array.
std::vector<CLSID> PagesOf(IKorvexWebCast* engine) {
    CComPtr<ISpecifyPropertyPages> specify;
    EXPECT_EQ(engine->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify)), S_OK);
    CAUUID pages{};
    EXPECT_EQ(specify->GetPages(&pages), S_OK);
    std::vector<CLSID> ids(pages.pElems, pages.pElems + pages.cElems);
    CoTaskMemFree(pages.pElems);
    return ids;
}

// Saves the engine into an in-memory stream and returns the stream's bytes, so they can be loaded
// into a fresh engine. The second argument to Save is the clear-dirty flag of IPersistStreamInit.
std::string SavedStream(IKorvexWebCast* engine) {
    CComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(engine->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    CComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnBytes("", &stream), S_OK);
    EXPECT_EQ(persist->Save(stream, 1), S_OK);
    std::string bytes;
    GetStreamBytes(stream, &bytes);
    return bytes;
}

// Makes a new engine and loads the saved bytes into it. A value read back from this engine has
// therefore gone through a save and a load.
CComPtr<IKorvexWebCast> LoadedEngine(const std::string& bytes) {
    CComPtr<IKorvexWebCast> engine = NewEngine();
    CComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(engine->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    CComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnBytes(bytes, &stream), S_OK);
    EXPECT_EQ(persist->Load(stream), S_OK);
    return engine;
}

class FrameTest : public ::testing::Test {
protected:
    // Each test starts from an engine with permission 3, the web and sync outputs on, and the sync
    // default port off. With the default port off, the sync page's port box can be edited, which
    // the first test needs when it types 8088.
    void SetUp() override {
        engine = NewEngine();
        ASSERT_TRUE(engine);
        engine->put_Enable(3);
        engine->put_WebCastEnabled(1);
        engine->put_TidelinkEnabled(1);
        engine->put_SyncDefaultPort(0);
    }
    // A control's object name is its decimal id, and the search looks inside the tab's page
    // widget. The result is null while that tab's page has not been built yet.
    template <class W>
    static W* Find(CPropertyFrame& frame, int tab, int id) {
        return frame.Tabs()->widget(tab)->findChild<W*>(QString::number(id));
    }

    // Members are built in declaration order. The scope installs the scripted UI service for the
    // test's lifetime, so message boxes go to ui.messages and no real dialog opens.
    SQtApp app;
    CScriptedUIService ui;
    CUIServiceScope scope{ui};
    CComPtr<IKorvexWebCast> engine;
};

TEST_F(FrameTest, ApplyWritesTheEngineAndASaveAndLoadKeepsIt) {
    const std::vector<CLSID> pages = PagesOf(engine);
    ASSERT_EQ(pages.size(), 4u);
    // The frame is made with new and deleted by hand after OK. This lets the engine's values be
    // checked once the frame and its pages are gone.
    auto* frame = new CPropertyFrame(nullptr, "Webcast Settings", {engine.Get()}, pages);
    ASSERT_EQ(frame->PageCount(), 4);
    EXPECT_TRUE(frame->Problems().empty());
    const char* titles[] = {"Local &Webcast", "CSTV Webcast", "Tide-link", "Playwire"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame->Tabs()->tabText(i), titles[i]);
    EXPECT_EQ(frame->windowTitle(), "Webcast Settings");
    // A newly opened frame has nothing to apply, so Apply starts disabled.
    EXPECT_FALSE(frame->ApplyButton()->isEnabled());

    auto* url = Find<QLineEdit>(*frame, 0, 1003);
    ASSERT_NE(url, nullptr);
    // An edit on the first page marks it dirty, which enables Apply. Clicking Apply writes the
    // engine and disables the button again.
    url->setText("ftp://ftp.example.org/live/");
    EXPECT_TRUE(frame->ApplyButton()->isEnabled());
    frame->ApplyButton()->click();
    EXPECT_FALSE(frame->ApplyButton()->isEnabled());
    EXPECT_EQ(TextOf(engine, &IKorvexWebCast::get_UploadURL), "ftp://ftp.example.org/live/");

    // A page is made when its tab is first chosen.
    EXPECT_EQ(Find<QLineEdit>(*frame, 2, 10030), nullptr);
    // Choosing tab 2 builds its page; before that, the same lookup returned null.
    frame->Tabs()->setCurrentIndex(2);
    auto* syncPort = Find<QLineEdit>(*frame, 2, 10030);
    ASSERT_NE(syncPort, nullptr);
    syncPort->setText("8088");
    frame->Tabs()->setCurrentIndex(3);
    // The later expectation that PlaywireEnabled is 1 depends on SetUp leaving that flag as a new
    // engine has it.
    Find<QCheckBox>(*frame, 3, 10054)->click();  // the game feed on
    // OK applies the edits made on both tab 2 and tab 3, then accepts the dialog.
    frame->OkButton()->click();
    EXPECT_EQ(frame->result(), QDialog::Accepted);
    delete frame;
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_SyncPort), 8088);
    EXPECT_EQ(LongOf(engine, &IKorvexWebCast::get_PlaywireEnabled), 1);

    // The port and the feed flag set through the pages must survive a save and a load, not only
    // the URL.
    const CComPtr<IKorvexWebCast> loaded = LoadedEngine(SavedStream(engine));
    EXPECT_EQ(TextOf(loaded, &IKorvexWebCast::get_UploadURL), "ftp://ftp.example.org/live/");
    EXPECT_EQ(LongOf(loaded, &IKorvexWebCast::get_SyncPort), 8088);
    EXPECT_EQ(LongOf(loaded, &IKorvexWebCast::get_PlaywireEnabled), 1);
}

TEST_F(FrameTest, CancelAppliesNothingAndAPageThatCannotBeMadeIsNamed) {
    // This class id is registered nowhere. Inserting it at index 1 checks that the frame skips it,
    // still builds the four real pages, and names the bad id in its only problem.
    const CLSID unknown = {0x1234, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    std::vector<CLSID> pages = PagesOf(engine);
    pages.insert(pages.begin() + 1, unknown);
    {
        CPropertyFrame frame(nullptr, "Webcast Settings", {engine.Get()}, pages);
        EXPECT_EQ(frame.PageCount(), 4);
        ASSERT_EQ(frame.Problems().size(), 1u);
        EXPECT_NE(frame.Problems()[0].find(GuidToString(unknown)), std::string::npos) << frame.Problems()[0];
        Find<QLineEdit>(frame, 0, 1003)->setText("ftp://never.example.org/");
        // Cancel drops the typed URL, so the engine keeps the empty URL a new engine has.
        frame.CancelButton()->click();
        EXPECT_EQ(frame.result(), QDialog::Rejected);
    }
    EXPECT_EQ(TextOf(engine, &IKorvexWebCast::get_UploadURL), "");

    // Nothing to show: the user is told, and nothing is applied.
    EXPECT_EQ(ShowPropertyFrame(nullptr, "Webcast Settings", {engine.Get()}, {unknown}), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Webcast Settings");
}

}  // namespace
