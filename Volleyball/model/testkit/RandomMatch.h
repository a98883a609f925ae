#pragma once
// Random legal matches entered through the play mediator as a scorer would
// enter them (starters, rallies of serves, attacks and their outcomes,
// points and side outs, replays, time-outs, cards, substitutions, the end
// of a game and the next one), and snapshots of what they credited in the
// season database. The same seed gives the same match on the same season.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Korvex/core/db/KorvexDatabase.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixPbpMediator.h"
#include "Volleyball/model/PlixPlrIDArray.h"
#include "Volleyball/model/PlixSegment.h"

class CRandomMatch {
public:
    struct SShape {
        int games = 2;
        int ralliesPerGame = 20;
        bool endLastGame = true;  // false leaves the last game open for more plays
        // The chance (in percent) that a game opens without starting lineups.
        int noLineupsPercent = 0;
        // Whether the scorer now and then switches the scoring mode; without
        // switches every game keeps the mode the rules give it, as real
        // matches do.
        bool scoringSwitches = true;
    };

    CRandomMatch(CPlixPbpMediator& med, TTmID home, TTmID visitor, std::vector<TPlrID> homePlayers,
                 std::vector<TPlrID> visitorPlayers, uint32_t seed, SShape shape)
        : m_med(med),
          m_home(home),
          m_visitor(visitor),
          m_homePlayers(std::move(homePlayers)),
          m_visitorPlayers(std::move(visitorPlayers)),
          m_rng(seed),
          m_shape(shape) {}

    // Does the next step of the scorer's work: enters one play, or ends a
    // game or starts the next. False when the match is complete. *entered
    // (when given) is the result of the step: 1 when a play was entered.
    bool Step(int* entered = nullptr) {
        while (m_pending.empty())
            if (!Plan()) return false;
        std::function<int()> step = std::move(m_pending.front());
        m_pending.pop_front();
        int result = step();
        if (entered) *entered = result;
        ++m_steps;
        return true;
    }
    int Steps() const { return m_steps; }

private:
    const std::vector<TPlrID>& Roster(TTmID team) const { return team == m_home ? m_homePlayers : m_visitorPlayers; }
    TTmID Other(TTmID team) const { return team == m_home ? m_visitor : m_home; }
    int Rand(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Rand(100) < percent; }

    // The team's players on court for the next rally; the first six of its
    // roster before any lineup is known.
    std::vector<TPlrID> OnCourt(TTmID team) const {
        std::vector<TPlrID> out;
        if (auto* event = dynamic_cast<CPlixEvent*>(m_med.GetCurrentEvent())) {
            CPlixPlrIDArray lineup;
            event->GetLineupForNextRally(team, lineup);
            for (int i = 0; i < lineup.GetSize(); ++i)
                if (lineup.GetAt(i).IsValid()) out.push_back(lineup.GetAt(i));
        }
        if (out.empty()) out.assign(Roster(team).begin(), Roster(team).begin() + 6);
        return out;
    }
    TPlrID Pick(const std::vector<TPlrID>& players) {
        return players[static_cast<size_t>(Rand(static_cast<int>(players.size())))];
    }
    TPlrID PickOrNone(const std::vector<TPlrID>& players, int percent) {
        return Chance(percent) ? Pick(players) : TPlrID();
    }

    void Enter(TTmID team, int type, int sub, std::vector<TPlrID> slots) {
        m_pending.push_back([this, team, type, sub, slots] {
            auto* play = new CPlixSegment(team, type, sub);
            for (size_t i = 0; i < slots.size(); ++i) play->SetPlayer(static_cast<int>(i), slots[i].GetValue());
            return m_med.EnterPlay(play);
        });
    }

    // Queues the next piece of the match: a game's starters, what comes
    // between rallies, a rally, the end of a game or the start of the next.
    // False when the match is complete.
    bool Plan() {
        if (m_game == 0) {
            StartGame();
        } else if (m_rallies < m_shape.ralliesPerGame) {
            // Planned apart from the rally, whose players follow any
            // substitution made before it.
            if (!m_extrasPlanned) {
                m_extrasPlanned = true;
                PlanExtras();
                if (!m_pending.empty()) return true;
            }
            m_extrasPlanned = false;
            ++m_rallies;
            PlanRally();
        } else if (!m_ended && (m_shape.endLastGame || m_game < m_shape.games)) {
            m_ended = true;
            m_pending.push_back([this] { return m_med.EndGame(); });
        } else if (m_game < m_shape.games) {
            m_pending.push_back([this] { return m_med.StartNextGame(); });
            StartGame();
        } else {
            return false;
        }
        return true;
    }

    void StartGame() {
        ++m_game;
        m_rallies = 0;
        m_ended = false;
        m_lineups = !Chance(m_shape.noLineupsPercent);
        if (!m_lineups) return;
        for (TTmID team : {m_home, m_visitor}) {
            std::vector<TPlrID> roster = Roster(team);
            std::shuffle(roster.begin(), roster.end(), m_rng);
            for (int i = 0; i < 6; ++i)
                Enter(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubStarter,
                      {TPlrID(), roster[static_cast<size_t>(i)], TPlrID(static_cast<unsigned long>(i))});
        }
    }

    void PlanExtras() {
        const TTmID team = Chance(50) ? m_home : m_visitor;
        if (Chance(5))
            Enter(team, team == m_home ? CPlixSegment::kHomeTimeOut : CPlixSegment::kVisitorTimeOut,
                  CPlixSegment::kSubNoDetail, {});
        if (Chance(4))
            Enter(team, CPlixSegment::kYellowCard, CPlixSegment::kSubCardPlayer, {TPlrID(), Pick(OnCourt(team))});
        if (Chance(3) && m_shape.scoringSwitches)
            Enter(team, CPlixSegment::kRallyScoringSwitch,
                  Chance(50) ? CPlixSegment::kSubRallyScoringOn : CPlixSegment::kSubRallyScoringOff, {});
        if (Chance(8) && m_lineups) {
            const std::vector<TPlrID> court = OnCourt(team);
            std::vector<TPlrID> bench;
            for (TPlrID p : Roster(team))
                if (std::find(court.begin(), court.end(), p) == court.end()) bench.push_back(p);
            if (!bench.empty())
                Enter(team, CPlixSegment::kSubOrStarter, CPlixSegment::kSubSubstitution,
                      {TPlrID(), Pick(bench), Pick(court)});
        }
    }

    // One rally of the team with the serve.
    void PlanRally() {
        const TTmID serving = TTmID(m_med.GetActiveTeam());
        const TTmID receiving = Other(serving);
        const std::vector<TPlrID> ours = OnCourt(serving), theirs = OnCourt(receiving);
        TPlrID server = m_med.GetServer();
        if (!server.IsValid() || std::find(ours.begin(), ours.end(), server) == ours.end()) server = ours.front();
        const TPlrID none;

        const int kind = Rand(100);
        if (kind < 10) {
            Enter(serving, CPlixSegment::kServiceAce, CPlixSegment::kSubAceReceptionError,
                  {none, server, PickOrNone(theirs, 70)});
            return;
        }
        if (kind < 18) {
            Enter(serving, CPlixSegment::kServiceError, CPlixSegment::kSubNoDetail, {none, server});
            return;
        }
        Enter(serving, CPlixSegment::kServe, CPlixSegment::kSubServeReceived, {none, server, PickOrNone(theirs, 80)});
        if (kind < 26) {
            // The point or side out keys of the scorer.
            Enter(Chance(50) ? serving : receiving, Chance(50) ? CPlixSegment::kPoint : CPlixSegment::kSideOut,
                  CPlixSegment::kSubNone, {});
            return;
        }
        // Attacks back and forth, then the rally's outcome by the side on the ball.
        TTmID side = receiving;
        for (int attacks = Rand(4); attacks > 0; --attacks) {
            const std::vector<TPlrID>& us = side == serving ? ours : theirs;
            const std::vector<TPlrID>& them = side == serving ? theirs : ours;
            if (Chance(15))
                Enter(side, CPlixSegment::kFreeBall, CPlixSegment::kSubNone, {});
            else
                Enter(side, CPlixSegment::kAttack, CPlixSegment::kSubAttackDug,
                      {PickOrNone(us, 50), Pick(us), PickOrNone(them, 70)});
            side = Other(side);
        }
        const std::vector<TPlrID>& us = side == serving ? ours : theirs;
        const std::vector<TPlrID>& them = side == serving ? theirs : ours;
        const int end = Rand(100);
        if (end < 40)
            Enter(side, CPlixSegment::kKill, CPlixSegment::kSubKillAssisted, {PickOrNone(us, 60), Pick(us)});
        else if (end < 55)
            Enter(side, CPlixSegment::kAttackError, CPlixSegment::kSubAttackError, {PickOrNone(us, 40), Pick(us)});
        else if (end < 70)
            Enter(side, CPlixSegment::kAttackError, CPlixSegment::kSubAttackBlocked,
                  {none, Pick(us), them[0], Chance(50) ? them[1] : none, Chance(30) ? them[2] : none});
        else if (end < 80)
            Enter(side, CPlixSegment::kBallHandlingError, CPlixSegment::kSubBallHandling, {Pick(us)});
        else if (end < 88)
            Enter(side, CPlixSegment::kSetError, CPlixSegment::kSubSetError, {Pick(us)});
        else
            Enter(side, CPlixSegment::kReplay, CPlixSegment::kSubNone, {});
    }

    CPlixPbpMediator& m_med;
    TTmID m_home, m_visitor;
    std::vector<TPlrID> m_homePlayers, m_visitorPlayers;
    std::mt19937 m_rng;
    SShape m_shape;
    std::deque<std::function<int()>> m_pending;
    int m_game = 0;
    int m_rallies = 0;
    bool m_ended = false;
    bool m_extrasPlanned = false;
    bool m_lineups = true;  // whether the game being planned has starting lineups
    int m_steps = 0;
};

// What the match credited: every SEASON row of the match with a counter
// that is not 0, and every PERIODS score row, as text keyed by the row.
inline std::map<std::string, std::string> SnapshotMatchStats(CKorvexDatabase& db, unsigned long compId) {
    std::map<std::string, std::string> out;
    {
        CKorvexStatement st(db, "SELECT * FROM SEASON WHERE COMPID = ? ORDER BY PERIODNUM, PLRID");
        st.Bind(1, static_cast<int64_t>(compId));
        while (st.Step()) {
            std::string key = "SEASON", values;
            bool any = false;
            for (int c = 0; c < st.ColumnCount(); ++c) {
                const std::string name = st.ColumnName(c);
                const std::string text = st.ColumnIsNull(c) ? "null" : st.ColumnText(c);
                if (name == "COMPID") continue;
                if (name == "PERIODNUM" || name == "PLRID") {
                    key += " " + name + "=" + text;
                    continue;
                }
                if (text != "0" && text != "null" && !text.empty()) any = true;
                values += name + "=" + text + " ";
            }
            if (any) out[key] = values;
        }
    }
    CKorvexStatement st(db, "SELECT PERIODNUM, TMID, SCORE FROM PERIODS WHERE COMPID = ? ORDER BY PERIODNUM, TMID");
    st.Bind(1, static_cast<int64_t>(compId));
    while (st.Step())
        out["PERIODS PERIODNUM=" + st.ColumnText(0) + " TMID=" + st.ColumnText(1)] =
            st.ColumnIsNull(2) ? "null" : st.ColumnText(2);
    return out;
}

// The rows that differ between two snapshots, one line each; empty when
// they are the same.
inline std::string DiffSnapshots(const std::map<std::string, std::string>& want,
                                 const std::map<std::string, std::string>& got) {
    std::string diff;
    for (const auto& [key, value] : want) {
        auto it = got.find(key);
        if (it == got.end())
            diff += "missing " + key + ": " + value + "\n";
        else if (it->second != value)
            diff += "changed " + key + ": " + value + " -> " + it->second + "\n";
    }
    for (const auto& [key, value] : got)
        if (!want.count(key)) diff += "extra " + key + ": " + value + "\n";
    return diff;
}
