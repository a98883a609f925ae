// Every key of the entry panel that the manuals list, against the panel:
// a play key is the hot key of the button it names in its entry state; a
// key of the panel's own is taken by the panel in its state and is no
// button's hot key there.

#include "Volleyball/app/tests/PlixPanelFixture.h"

#include <iterator>
#include <map>
#include <set>

#include "Volleyball/app/tests/ManualPages.h"

namespace {

int StateOf(const std::string& name) {
    static const std::map<std::string, int> states = {{"serve", ePlixEntryServe},
                                                      {"rally", ePlixEntryRally},
                                                      {"subs", ePlixEntrySubs},
                                                      {"card", ePlixEntryCard},
                                                      {"timeout", ePlixEntryTimeOut}};
    auto it = states.find(name);
    return it == states.end() ? -1 : it->second;
}

Qt::Key QtKeyOf(const std::string& key) {
    if (key == "Enter") return Qt::Key_Return;
    if (key == ",") return Qt::Key_Comma;
    if (key == ".") return Qt::Key_Period;
    if (key == ";") return Qt::Key_Semicolon;
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return static_cast<Qt::Key>(Qt::Key_A + (key[0] - 'A'));
    return Qt::Key_unknown;
}

std::string ShownCaptionText(QString caption) { return caption.remove('&').toStdString(); }

class ManualPanelKeys : public PanelFixture {
protected:
    std::vector<CKorvexPlayEntryButton*> Buttons() const {
        std::vector<CKorvexPlayEntryButton*> all;
        for (int r = 0; r < CPlixPlayEntryDialog::eRowCount; ++r)
            for (CKorvexPlayEntryButton* b : entry->GetRow(static_cast<CPlixPlayEntryDialog::ERow>(r)).GetButtons())
                all.push_back(b);
        return all;
    }
};

TEST_F(ManualPanelKeys, EveryPanelKeyTheManualsListIsThePanels) {
    int checked = 0;
    for (const char* page : kManualPages) {
        const std::vector<SManualKey> keys = ManualKeys(page);
        ASSERT_FALSE(keys.empty()) << page;
        for (const SManualKey& k : keys) {
            const std::string what = k.page + ": " + k.key + " (" + k.state + ") " + k.text;
            if (k.kind == "command") continue;  // the window's keys: PlixManual_test
            const int state = StateOf(k.state);
            ASSERT_GT(state, 0) << what;
            if (k.kind == "panel") {
                int found = 0;
                // Under the caption the window shows at its start size, the
                // long or the short one (ScriptedScorer checks which).
                for (const CKorvexPlayEntryButton* b : Buttons())
                    if (b->GetChar() == k.key[0] && !b->IsDisabledEvent(state) &&
                        (ShownCaptionText(b->GetCaption()) == k.text ||
                         ShownCaptionText(b->GetShortCaption()) == k.text))
                        ++found;
                EXPECT_EQ(found, 1) << what;
            } else {
                const Qt::Key key = QtKeyOf(k.key);
                ASSERT_NE(key, Qt::Key_unknown) << what;
                for (const CKorvexPlayEntryButton* b : Buttons())
                    if (!b->IsDisabledEvent(state) && b->GetChar() && QtKeyOf(std::string(1, b->GetChar())) == key)
                        ADD_FAILURE() << what << ": also the hot key of " << b->GetCaption().toStdString();
                entry->SwitchState(state);
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromStdString(k.key));
                EXPECT_TRUE(entry->PreTranslateKey(&press)) << what;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The other way round: every hot key a button of the panel answers in an
// entry state is in each page's key table for that state, so neither the
// guide nor the card misses a key.
TEST_F(ManualPanelKeys, EachManualListsEveryHotKeyOfThePanel) {
    std::set<std::string> listed[std::size(kManualPages)];
    for (size_t p = 0; p < std::size(kManualPages); ++p)
        for (const SManualKey& k : ManualKeys(kManualPages[p]))
            if (k.kind == "panel") listed[p].insert(k.state + " " + k.key + " " + k.text);
    const std::pair<const char*, int> states[] = {{"serve", ePlixEntryServe},
                                                  {"rally", ePlixEntryRally},
                                                  {"subs", ePlixEntrySubs},
                                                  {"card", ePlixEntryCard},
                                                  {"timeout", ePlixEntryTimeOut}};
    int keys = 0;
    for (const auto& [name, state] : states)
        for (const CKorvexPlayEntryButton* b : Buttons()) {
            if (!b->GetChar() || b->IsDisabledEvent(state)) continue;
            const std::string key = std::string(name) + " " + b->GetChar() + " ";
            for (size_t p = 0; p < std::size(kManualPages); ++p)
                EXPECT_TRUE(listed[p].count(key + ShownCaptionText(b->GetCaption())) ||
                            listed[p].count(key + ShownCaptionText(b->GetShortCaption())))
                    << kManualPages[p] << " does not list " << key + ShownCaptionText(b->GetCaption());
            ++keys;
        }
    EXPECT_GT(keys, 0);
}

}  // namespace
