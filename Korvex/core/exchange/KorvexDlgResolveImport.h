#pragma once
// The questions of an import, as engine classes over the UI service: what
// to do with a team or a player of a file that has no equal in the season,
// and one line of text typed by the user. The program answers them with
// its dialogs; tests with the scripted service. User-interface thread.

#include <string>
#include <vector>

// A team of the season as the team question lists it.
struct SKorvexTeamChoice {
    unsigned long id = 0;
    std::string location, nickname, abbrev;
};

// A player of the season as the player question lists it.
struct SKorvexPlayerChoice {
    unsigned long id = 0;
    std::string number, firstName, lastName, code;
};

// A team of an import that no season team equals.
class CKorvexDlgResolveImport {
public:
    // The answers of GetResolveChoice.
    enum EChoice { eStop = 0, eAddNew = 1, eUseSelected = 2, eUseAndRefresh = 3 };

    // Asks about the team described by text (LOCATION, NICKNAME and ABBREV
    // on three lines) among the season's teams. 1 when the user answered,
    // 0 when the question was closed without an answer.
    int ResolveTeam(const std::vector<SKorvexTeamChoice>& teams, const std::string& text, int parent = 0);
    int GetResolveChoice() const { return m_choice; }
    // The id of the team picked (0 none).
    unsigned long GetSelected() const { return m_selected; }

private:
    int m_choice = eStop;
    unsigned long m_selected = 0;
};

// A player of an import that no player of its team equals.
class CKorvexDlgResolvePlayer {
public:
    enum EChoice { eStop = 0, eAddNew = 1, eUseSelected = 2 };

    // Asks about the player described by text among the candidates. 1 when
    // answered, 0 when closed without an answer.
    int ResolvePlayer(const std::vector<SKorvexPlayerChoice>& candidates, const std::string& text);
    int GetResolveChoice() const { return m_choice; }
    unsigned long GetSelected() const { return m_selected; }

private:
    int m_choice = eStop;
    unsigned long m_selected = 0;
};
