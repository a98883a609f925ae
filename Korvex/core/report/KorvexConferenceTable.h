#pragma once
// The open season's conferences as the Conferences... dialog edits them: each
// conference's name, abbreviation and member teams. The edits are kept here
// until Save writes them all as one action (CONFERENCES and CONFTEAMS): it
// lands whole or not at all. A team may belong to more than one conference.
// User-interface thread.

#include <string>
#include <vector>

struct SKorvexConferenceRow {
    unsigned long id = 0;  // 0 for a conference not saved yet
    std::string name;
    std::string abbrev;
    std::vector<unsigned long> teams;  // member team ids
};

// A team as the dialog lists it.
struct SKorvexConferenceTeam {
    unsigned long id = 0;
    std::string name;  // "Harbor City (HCH)": the name and the short name
};

class CKorvexConferenceTable {
public:
    static constexpr size_t kNameLength = 100;
    static constexpr size_t kAbbrevLength = 20;

    // Reads the open season's conferences (by name) and teams (by name). 1
    // on success; 0 without a season or when they cannot be read (shown).
    int Load();

    const std::vector<SKorvexConferenceRow>& GetRows() const { return m_rows; }
    const std::vector<SKorvexConferenceTeam>& GetTeams() const { return m_teams; }
    // A row to change; nullptr outside the table.
    SKorvexConferenceRow* Row(size_t index);

    // A new conference at the end; its index.
    size_t Add(const std::string& name);
    // Takes a conference out (it is deleted with its members at Save).
    void Remove(size_t index);
    bool IsModified() const { return m_modified; }
    void SetModified() { m_modified = true; }

    // Why the table cannot be saved as it stands ("" when it can): a
    // conference without a name, or a text longer than its column holds.
    std::string Check() const;
    // Writes every change as one action. 1 on success (ids of new
    // conferences filled in); 0 with nothing changed: the reason of Check,
    // or the failure the write path showed, in GetError.
    int Save();
    const std::string& GetError() const { return m_error; }

private:
    std::vector<SKorvexConferenceRow> m_rows;
    std::vector<SKorvexConferenceTeam> m_teams;
    std::vector<unsigned long> m_removed;
    bool m_modified = false;
    std::string m_error;
};
