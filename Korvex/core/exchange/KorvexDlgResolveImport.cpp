#include "Korvex/core/exchange/KorvexDlgResolveImport.h"

#include "Platform/UIService.h"

namespace {

// Runs a choice whose candidates have the ids given: the answer in
// *choice (0 when there is none) and the id of the candidate it took in
// *selected. 1 when answered; 0 when the window was closed or an answer that
// needs a candidate came without one.
int Ask(const SUIChoice& choice, const std::vector<unsigned long>& ids, int* choiceOut, unsigned long* selectedOut) {
    *choiceOut = 0;
    *selectedOut = 0;
    int selected = -1;
    int action = GetUIService().ChooseResolution(choice, &selected);
    if (action < 0 || action >= static_cast<int>(choice.actions.size())) return 0;
    if (choice.needsItem[static_cast<size_t>(action)]) {
        if (selected < 0 || selected >= static_cast<int>(ids.size())) return 0;
        *selectedOut = ids[static_cast<size_t>(selected)];
    }
    *choiceOut = action;
    return 1;
}

}  // namespace

int CKorvexDlgResolveImport::ResolveTeam(const std::vector<SKorvexTeamChoice>& teams, const std::string& text, int) {
    SUIChoice choice;
    choice.title = "Resolve Team";
    choice.text = "This team of the file is not in the season:\n" + text;
    std::vector<unsigned long> ids;
    for (const auto& t : teams) {
        choice.items.push_back(t.location + " " + t.nickname + " (" + t.abbrev + ")");
        ids.push_back(t.id);
    }
    choice.actions = {"Stop Import", "Add as New Team", "Use Selected Team", "Use Selected Team and Update It"};
    choice.needsItem = {false, false, true, true};
    return Ask(choice, ids, &m_choice, &m_selected);
}

int CKorvexDlgResolvePlayer::ResolvePlayer(const std::vector<SKorvexPlayerChoice>& candidates,
                                           const std::string& text) {
    SUIChoice choice;
    choice.title = "Resolve Player";
    choice.text = "This player of the file is not on the team's roster:\n" + text;
    std::vector<unsigned long> ids;
    for (const auto& p : candidates) {
        std::string line = p.number + " " + p.firstName + " " + p.lastName;
        if (!p.code.empty()) line += " (" + p.code + ")";
        choice.items.push_back(line);
        ids.push_back(p.id);
    }
    choice.actions = {"Stop Import", "Add as New Player", "Use Selected Player"};
    choice.needsItem = {false, false, true};
    return Ask(choice, ids, &m_choice, &m_selected);
}

