#include "Korvex/core/exchange/KorvexDlgResolveImport.h"

#include "Platform/UIService.h"

namespace {

// Runs a choice; the action index, or -1 when it was closed or an action
// that needs a candidate came without one.
int Ask(const SUIChoice& choice, int* selected) {
    int action = GetUIService().ChooseResolution(choice, selected);
    if (action < 0 || action >= static_cast<int>(choice.actions.size())) return -1;
    if (choice.needsItem[static_cast<size_t>(action)] &&
        (*selected < 0 || *selected >= static_cast<int>(choice.items.size())))
        return -1;
    return action;
}

}  // namespace

int CKorvexDlgResolveImport::ResolveTeam(const std::vector<SKorvexTeamChoice>& teams, const std::string& text, int) {
    SUIChoice choice;
    choice.title = "Resolve Team";
    choice.text = "This team of the file is not in the season:\n" + text;
    for (const auto& t : teams) choice.items.push_back(t.location + " " + t.nickname + " (" + t.abbrev + ")");
    choice.actions = {"Stop Import", "Add as New Team", "Use Selected Team", "Use Selected Team and Update It"};
    choice.needsItem = {false, false, true, true};
    int selected = -1;
    int action = Ask(choice, &selected);
    m_choice = eStop;
    m_selected = 0;
    if (action < 0) return 0;
    m_choice = action;
    if (choice.needsItem[static_cast<size_t>(action)]) m_selected = teams[static_cast<size_t>(selected)].id;
    return 1;
}

int CKorvexDlgResolvePlayer::ResolvePlayer(const std::vector<SKorvexPlayerChoice>& candidates,
                                           const std::string& text) {
    SUIChoice choice;
    choice.title = "Resolve Player";
    choice.text = "This player of the file is not on the team's roster:\n" + text;
    for (const auto& p : candidates) {
        std::string line = p.number + " " + p.firstName + " " + p.lastName;
        if (!p.code.empty()) line += " (" + p.code + ")";
        choice.items.push_back(line);
    }
    choice.actions = {"Stop Import", "Add as New Player", "Use Selected Player"};
    choice.needsItem = {false, false, true};
    int selected = -1;
    int action = Ask(choice, &selected);
    m_choice = eStop;
    m_selected = 0;
    if (action < 0) return 0;
    m_choice = action;
    if (choice.needsItem[static_cast<size_t>(action)]) m_selected = candidates[static_cast<size_t>(selected)].id;
    return 1;
}

int CXZorDlgGetString::DoGetString2(const std::string& title, const std::string& prompt, std::string& value, int) {
    std::string answer = value;
    if (GetUIService().PromptForString(title, prompt, answer) != IDOK) return 0;
    value = answer;
    return 1;
}
