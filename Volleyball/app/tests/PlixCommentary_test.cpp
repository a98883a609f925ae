// Edit > Add/Edit Play Commentary... at the real main window: the play
// clicked in the play-by-play list, the text typed into the box the
// program shows, Enter; then the play as the list shows it and as the
// match file holds it once the match is closed and opened again.

#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "Korvex/gui/KorvexQtUIService.h"
#include "Platform/testkit/FileText.h"
#include "Volleyball/app/tests/ScorerAtWindow.h"
#include "Volleyball/model/PlixSegment.h"

namespace commentary_at_window {

class CommentaryAtWindow : public ScorerAtWindow {
protected:
    // The play clicked in the list, Edit > Add/Edit Play Commentary...,
    // the box's text typed over, Enter. Whether the box was shown.
    bool Comment(const IZorLibEditableObject* play, const QString& text) {
        ClickInList(play);
        // The program's own box on screen for this command, the scripted
        // answers again after it.
        CKorvexQtUIService screen;
        screen.SetParent(&Frame());
        SetUIService(&screen);
        bool asked = false;
        WhenShown<QInputDialog>([&](QInputDialog* box) {
            asked = box->windowTitle() == "Add Commentary to Play";
            QLineEdit* edit = box->findChild<QLineEdit*>();
            edit->selectAll();
            // Each letter as the keyboard sends it, letters beyond ASCII
            // (a Turkish keyboard's, an emoji) among them.
            for (char32_t letter : text.toUcs4()) {
                const QString typed = QString::fromUcs4(&letter, 1);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
                QApplication::sendEvent(edit, &press);
                QApplication::sendEvent(edit, &release);
            }
            QTest::keyClick(edit, Qt::Key_Return);
        });
        Menu(ID_EDIT_COMMENTARY);
        SetUIService(&ui);
        return asked;
    }
    // The line the play-by-play list shows for a play.
    std::string ListText(const IZorLibEditableObject* obj) {
        CKorvexPbpTreeCtrl& tree = view->GetTree();
        return tree.model()->data(tree.FindItem(obj), Qt::DisplayRole).toString().toStdString();
    }
    // The first play of game 1's first event of the kind.
    CKorvexSegment* FirstOf(int eventKind) {
        for (CKorvexEvent* e = Game(1)->GetHeadEvent(); e; e = e->GetNextEvent())
            if (e->GetEventType() == eventKind) return e->GetHeadSegment();
        return nullptr;
    }
    // "#12 Smith (HCH)": a player as a card's line names him.
    static std::string Carded(TPlrID p) {
        return "#" + p.GetTrimmedJerseyNumber() + " " + p.GetLastName() + " (" + p.GetTeamAbbrev() + ")";
    }
};

// A card to a home player, then the serve goes to the visitors: a
// commentary added to the card leaves it with the player who received it
// (the card went to the visitors' team, "#TM TEAM (RVR)", in the list, the
// match file and every report). A card's line carries no commentary.
TEST_F(CommentaryAtWindow, ACommentaryOnACardKeepsThePlayerWhoReceivedIt) {
    TypeLineups();
    ServiceError();  // the visitors' first server errs: the home side serves
    YellowCard(h[1]);
    ServiceError();  // the home server errs: the visitors serve
    ASSERT_EQ(GActiveTeam::GetActiveTMID(), visitor);
    CKorvexSegment* card = FirstOf(eEventCard);
    ASSERT_NE(card, nullptr);
    const std::string line = "Yellow Card Received By " + Carded(h[1]);
    ASSERT_EQ(ListText(card), line);

    ASSERT_TRUE(Comment(card, "for arguing the call"));
    card = FirstOf(eEventCard);
    EXPECT_EQ(card->GetCommentary(), "for arguing the call");
    EXPECT_EQ(ListText(card), line);

    Menu(ID_FILE_CLOSE_MATCH);
    OpenMatchFromMenu();
    card = FirstOf(eEventCard);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(TPlrID(card->GetPlayer(CPlixSegment::kSlotIn)), h[1]);
    EXPECT_EQ(card->GetCommentary(), "for arguing the call");
    EXPECT_EQ(ListText(card), line);
}

// A commentary typed with letters no 8-bit code page holds, quotes and
// markup on a play of each side, a time-out and a substitution: each line
// of the list ends in it as the rules write a play's line, and so does the
// match closed and opened again.
TEST_F(CommentaryAtWindow, ACommentaryOfAnyLettersEndsItsPlaysLineAndIsKeptByTheMatchFile) {
    TypeLineups();
    ServiceError();  // the visitors' first server
    FrameKey(Qt::Key_F6);
    Key(Qt::Key_T);
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    FrameKey(Qt::Key_F2);
    TypeTab(h[7]);
    Type(h[3]);
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    ServiceError();  // the home server
    Ace(h[0]);       // the visitors' next server
    const std::string said =
        "Kaptan \xC5\x9F\xC3\xB6yle dedi: \"\xC4\xB0yi\" <b>&amp; \xE2\x82\xAC"
        "5 \xF0\x9F\x8F\x90";
    auto label = [](TPlrID p) { return "#" + p.GetTrimmedJerseyNumber() + " " + p.GetLastName(); };
    auto side = [](TPlrID p) { return " (" + p.GetTeamAbbrev() + ")"; };
    struct SLine {
        const char* what;
        std::function<CKorvexSegment*()> play;
        std::string line;  // ending in the commentary
    };
    const std::vector<SLine> lines = {
        {"the visitors' service error", [&] { return FirstOf(eEventRally); },
         "Service error by " + label(v[0]) + side(v[0]) + " " + said},
        {"a time-out", [&] { return FirstOf(eEventTimeOut); },
         "Time Out Taken By " + v[0].GetTeamAbbrev() + " " + said},
        {"a substitution", [&] { return FirstOf(eEventSubs); }, label(h[7]) + " in for " + label(h[3]) + " " + said},
        {"the visitors' ace", [&] { return Rally(1, 3)->GetHeadSegment(); },
         "Service ace by " + label(v[1]) + side(v[1]) + " reception error by " + label(h[0]) + side(h[0]) + " " + said},
    };
    for (const SLine& l : lines) {
        ASSERT_NE(l.play(), nullptr) << l.what;
        ASSERT_TRUE(Comment(l.play(), QString::fromStdString(said))) << l.what;
        Key(Qt::Key_Escape);
    }
    auto expectLines = [&](const char* when) {
        for (const SLine& l : lines) {
            EXPECT_EQ(ListText(l.play()), l.line) << l.what << ", " << when;
            EXPECT_EQ(l.play()->GetCommentary(), said) << l.what << ", " << when;
        }
    };
    expectLines("typed");
    Menu(ID_FILE_CLOSE_MATCH);
    // The match file holds it in the wide form, as any reader of the file
    // reads it: 0xFF, 0xFFFE, its length in 16-bit characters, then the
    // characters, low byte first. Its UTF-8 bytes in the 8-bit form read
    // as other letters there.
    const QString typed = QString::fromStdString(said);
    ASSERT_LT(typed.size(), 0xFF);
    std::string wide = {'\xFF', '\xFE', '\xFF', static_cast<char>(typed.size())};
    for (QChar c : typed) wide += {static_cast<char>(c.unicode() & 0xFF), static_cast<char>(c.unicode() >> 8)};
    const std::string file = ReadFileText(GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId));
    EXPECT_NE(file.find(wide), std::string::npos);
    EXPECT_EQ(file.find(said), std::string::npos);
    OpenMatchFromMenu();
    expectLines("the match opened again");
}

// A match file another program wrote holds a commentary in the 8-bit form
// in its Windows code page ("caf\xE9 for 5\x80"): the match opened shows
// "café for 5€" (it showed replacement marks for the two letters, and a
// report carried the bytes as they were).
TEST_F(CommentaryAtWindow, AnotherProgramsEightBitCommentaryReadsAsItsLetters) {
    TypeLineups();
    ServiceError();  // the visitors' first server
    ASSERT_TRUE(Comment(Rally(1, 1)->GetHeadSegment(), "cafe for 5E"));
    Key(Qt::Key_Escape);
    Menu(ID_FILE_CLOSE_MATCH);
    // The same length and prefix, the letters as the other program writes
    // them.
    const std::string path = GKorvexNameGenerator::GetPbpFilePath(kSeason, ids.compId);
    std::string file = ReadFileText(path);
    const std::string ours = std::string("\x0B") + "cafe for 5E", theirs = std::string("\x0B") + "caf\xE9 for 5\x80";
    int replaced = 0;
    for (size_t at; (at = file.find(ours)) != std::string::npos; ++replaced) file.replace(at, ours.size(), theirs);
    ASSERT_GT(replaced, 0);
    WriteFileText(path, file);

    OpenMatchFromMenu();
    const std::string letters = "caf\xC3\xA9 for 5\xE2\x82\xAC";
    CKorvexSegment* play = Rally(1, 1)->GetHeadSegment();
    EXPECT_EQ(play->GetCommentary(), letters);
    EXPECT_EQ(ListText(play), "Service error by #" + v[0].GetTrimmedJerseyNumber() + " " + v[0].GetLastName() + " (" +
                                  v[0].GetTeamAbbrev() + ") " + letters);
}

}  // namespace commentary_at_window
