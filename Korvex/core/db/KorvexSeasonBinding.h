#pragma once
// One season's database for the length of a run, such as a report run that
// reads the season selected for reports while another one is open. While a
// binding lives, GKorvexSeasonDBClient answers with its season and database
// (GetOpenSeasonName, GetDatabase, IsSeasonOpen), so records, id lookups,
// record sets, scratch tables and the one write path all use it. Bindings
// nest; the innermost one is in force and each restores what was in force
// before it when it goes. Built on the stack, on the user-interface thread.

#include <memory>
#include <string>

class CKorvexDatabase;

class CKorvexSeasonBinding {
public:
    // Binds the season: the open season's own connection when it is the open
    // one, otherwise its file, opened for the binding (never created).
    explicit CKorvexSeasonBinding(const std::string& season);
    ~CKorvexSeasonBinding();
    CKorvexSeasonBinding(const CKorvexSeasonBinding&) = delete;
    CKorvexSeasonBinding& operator=(const CKorvexSeasonBinding&) = delete;

    // False when the season has no database or it could not be opened; the
    // binding then binds nothing and GetError says why.
    bool IsValid() const { return m_valid; }
    const std::string& GetError() const { return m_error; }
    const std::string& GetSeason() const { return m_season; }

    // The database of the binding in force, or nullptr when there is none
    // (or its season was the open one and has been closed since).
    static CKorvexDatabase* CurrentDatabase();
    // The season of the binding in force; nullptr when there is none.
    static const std::string* CurrentSeason();

private:
    std::string m_season;
    std::unique_ptr<CKorvexDatabase> m_own;  // a season other than the open one
    bool m_valid = false;
    std::string m_error;
};
