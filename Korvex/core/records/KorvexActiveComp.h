#pragma once
// The open match, its open game and the teams at the table. Process-wide,
// used on the user-interface thread only.

#include <functional>
#include <memory>
#include <string>

#include "Korvex/core/records/KorvexDBCompRec.h"
#include "Korvex/core/records/KorvexIds.h"

class CKorvexMatchLock;

// The open match: its record as the program's record factory builds it.
class CKorvexDBActiveComp {
public:
    explicit CKorvexDBActiveComp(std::unique_ptr<CKorvexDBCompRec> comp) : m_comp(std::move(comp)) {}
    CKorvexDBCompRec& GetComp() { return *m_comp; }
    TCompID GetCompID() const { return TCompID(m_comp->GetAutoNumber()); }
    bool IsCompFinished() const { return m_comp->IsFinished(); }

private:
    std::unique_ptr<CKorvexDBCompRec> m_comp;
};

class GKorvexActiveCompClient {
public:
    using CompRecFactory = std::function<std::unique_ptr<CKorvexDBCompRec>()>;
    // The program's match record class (the core builds every match record
    // through it). Without one, the core's own record is used.
    static void SetCompRecFactory(CompRecFactory factory);
    static std::unique_ptr<CKorvexDBCompRec> CreateCompRec();

    // Opens a match of the open season: reads its record, sets the teams of
    // GActiveTeam (home active) and the open game (1). 1 on success; 0 after
    // telling the user why (no season open, no such match).
    //
    // One program enters a match at a time: opening takes the match's lock
    // (CKorvexMatchLock). When another program holds it, or it cannot be
    // taken, the match still opens, read-only, and the user is told once
    // who holds it; IsCompReadOnly is then true and GetReadOnlyReason says
    // why, for every entering or editing command to show.
    static int OpenComp(unsigned long compId);
    // Closes the open match and lets go of its lock.
    static void CloseComp();
    static bool IsCompOpen();
    static bool IsCompFinished();
    static bool IsCompReadOnly();
    // Empty while the open match may be entered.
    static const std::string& GetReadOnlyReason();
    // Not empty when the open match's folder cannot lock (its file system
    // does not): the match is open for entry, but nothing keeps a second
    // program from entering it too. Shown in the status bar; the user is
    // told once per folder in a run.
    static const std::string& GetLockWarning();
    // Forgets which folders the user was told of (a new run of the program).
    static void ForgetLockWarnings();

    // Why a match of the season must not be changed or deleted here: the
    // open match while it is read-only, any other match while another
    // program (or anything at its lock's path) holds it; "" when it may.
    // Looks without taking anything.
    static std::string WhyMatchCannotChange(const std::string& season, unsigned long compId);
    // The same, taking the match's lock into `hold` for the change when the
    // match may change (and is not the open match, whose lock this program
    // already has): hold it until the change is written.
    static std::string HoldMatchForChange(const std::string& season, unsigned long compId, CKorvexMatchLock& hold);

    static unsigned long GetOpenCompIDValue();
    static TCompID GetOpenCompID() { return TCompID(GetOpenCompIDValue()); }
    static CKorvexDBActiveComp* GetActiveComp();
    static const std::string& GetOpenSeason();

    // 0 match totals, 1 game by game, 2 play by play.
    static int GetEntryMode();
    static void SetEntryMode(int mode);
    // The game statistics are written to (from 1; 0 none).
    static int GetOpenPeriod();
    static void SetOpenPeriod(int game);

    // Sets the open match's STATUS (finished or in progress) and saves the
    // record. 1 on success.
    [[nodiscard]] static int SetStatusAndSaveRecord(EKorvexCompStatus status);
    // Told of the match once its finishing (STATUS from in progress to finished)
    // has landed in the season; an empty one is none.
    static void SetFinishedListener(std::function<void(unsigned long compId)> listener);
    // Whether the season was written since the match was opened, or since
    // the last ResetChanges.
    static bool ChangedSinceOpen();
    static void ResetChanges();

private:
    // Takes the open match's lock, or makes the match read-only and says why.
    static void TakeLock(unsigned long compId);
};

// The two teams of the open match and which one the scorer is entering for.
class GActiveTeam {
public:
    static void SetTeams(TTmID home, TTmID visitor);
    static TTmID GetHomeTMID();
    static TTmID GetVisitorTMID();
    static TTmID GetActiveTMID();
    static void SetActiveTeam(TTmID team);
    static void ToggleActiveTeam();
    // The other team of the match; invalid for a team not in it.
    static TTmID GetCompetitor(TTmID team);
    static bool TeamIsActive(TTmID team) { return team.IsValid() && team == GetActiveTMID(); }
    static bool IsHomeActive() { return GetActiveTMID() == GetHomeTMID(); }
};
