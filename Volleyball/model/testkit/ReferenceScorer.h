#pragma once
// A scorer's own tally of a match, kept from the rules of the game alone:
// the score of each game, the side with the serve, the server and the
// rotation of each side. It shares nothing with the program's match model
// but the players' ids, so a test can hold the program's screens against it.
//
// The rules it keeps:
// - A game is scored side-out or rally by rally, as the season's rules say
//   for its number. Under side-out scoring only the serving side scores; a
//   rally won by the receiving side gives it the serve. Under rally scoring
//   the side that wins the rally scores, and takes the serve if it did not
//   have it.
// - A side that wins the serve back turns one place: the player after its
//   last server serves. A side that keeps the serve keeps its server.
// - A point given to a side (the scorer's Point, F8) scores for that side
//   under either scoring and gives it the serve. A side out given to a side
//   (Side Out, F7) is a rally that side lost: the other side takes the
//   serve, and scores under rally scoring only.
// - A substitute takes the rotation place (and the serve) of the player he
//   replaces.
// - The scorer's Rally Score switches the game in play between the two
//   scorings from the next rally on; the next game starts as the season's
//   rules say.
// - A replayed rally, a time-out and a yellow card score nothing and move
//   neither the serve nor a rotation.
// - Before a game's first rally the scorer names the serving side; each
//   side's first server is the first of its starters as typed.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

class CReferenceScorer {
public:
    enum ESide { kHome = 0, kVisitor = 1 };
    using TPlayer = unsigned long;
    using TCourt = std::array<TPlayer, 6>;

    static ESide Other(ESide side) { return side == kHome ? kVisitor : kHome; }

    // Which games start in rally scoring (game 1 first); a game past the
    // list is scored side-out.
    explicit CReferenceScorer(std::vector<bool> rallyScoringGames = {}) : m_rallyGames(std::move(rallyScoringGames)) {}

    // ---- The scorer's entries.
    // The first game, or the next one: 0-0, nobody serving, no lineups yet.
    void StartGame() {
        m_scores.push_back({0, 0});
        m_rallies.push_back(0);
        const size_t game = m_scores.size();
        m_rallyNow = game <= m_rallyGames.size() && m_rallyGames[game - 1];
        m_hasServe = false;
        m_lineupKnown = {false, false};
    }
    // A side's starting lineup, in the order typed (rotation place 1 first).
    void Starters(ESide side, const TCourt& players) {
        m_court[side] = players;
        m_rotation[side] = 0;
        m_lineupKnown[side] = true;
        m_starters[side] = players;
    }
    // Use Previous Starting Players: the last game's starting lineups.
    void PreviousStarters() {
        for (ESide side : {kHome, kVisitor}) Starters(side, m_starters[side]);
    }
    // Before a game's first rally: the side that serves it.
    void ChooseServe(ESide side) {
        if (!RallyPlayed()) {
            m_serving = side;
            m_hasServe = true;
        }
    }
    // A rally won by a side (a kill, a block, an ace, the other side's error).
    void RallyWonBy(ESide side) {
        if (side == m_serving || RallyScoring()) ++Score(side);
        if (side != m_serving) GainServe(side);
        m_rallies.back() += 1;
    }
    // The scorer's Point (F8) for a side.
    void Point(ESide side) {
        ++Score(side);
        if (side != m_serving) GainServe(side);
        m_rallies.back() += 1;
    }
    // The scorer's Side Out (F7) for a side: the side lost the rally.
    void SideOut(ESide side) {
        const ESide other = Other(side);
        if (RallyScoring()) ++Score(other);
        if (other != m_serving) GainServe(other);
        m_rallies.back() += 1;
    }
    // A rally replayed: it scores nothing and the same player serves again,
    // but it was played: the side that served it served the game first.
    void Replay() { m_rallies.back() += 1; }
    // Rally Score: the game in play turns to the other scoring.
    void SwitchScoring() { m_rallyNow = !m_rallyNow; }
    void Substitute(ESide side, TPlayer in, TPlayer out) {
        for (TPlayer& p : m_court[side])
            if (p == out) p = in;
    }

    // ---- What it says.
    int Games() const { return static_cast<int>(m_scores.size()); }
    // The score of a side in game n (from 1).
    int ScoreOf(int game, ESide side) const { return m_scores.at(static_cast<size_t>(game - 1))[side]; }
    bool HasServe() const { return m_hasServe; }
    ESide Serving() const { return m_serving; }
    TPlayer Server() const { return m_court[m_serving][static_cast<size_t>(m_rotation[m_serving])]; }
    bool LineupKnown(ESide side) const { return m_lineupKnown[side]; }
    // A side's players in rotation order from its server (the serving
    // side's) or from the player who served for it last.
    TCourt Court(ESide side) const {
        TCourt out;
        for (size_t i = 0; i < 6; ++i) out[i] = m_court[side][(static_cast<size_t>(m_rotation[side]) + i) % 6];
        return out;
    }
    bool OnCourt(ESide side, TPlayer p) const {
        return std::find(m_court[side].begin(), m_court[side].end(), p) != m_court[side].end();
    }
    bool RallyScoring() const { return m_rallyNow; }
    bool RallyPlayed() const { return !m_rallies.empty() && m_rallies.back() > 0; }

private:
    int& Score(ESide side) { return m_scores.back()[side]; }
    void GainServe(ESide side) {
        m_serving = side;
        m_hasServe = true;
        m_rotation[side] = (m_rotation[side] + 1) % 6;
    }

    std::vector<bool> m_rallyGames;
    // The scoring of the game in play.
    bool m_rallyNow = false;
    std::vector<std::array<int, 2>> m_scores;
    // Rallies played in each game begun.
    std::vector<int> m_rallies;
    bool m_hasServe = false;
    ESide m_serving = kHome;
    std::array<TCourt, 2> m_court{};
    std::array<TCourt, 2> m_starters{};
    std::array<int, 2> m_rotation{};
    std::array<bool, 2> m_lineupKnown{};
};
