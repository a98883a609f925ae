#pragma once
// Plays a match to its end through the mediator while another thread reads
// the season over and over: for tests that a reader (a webcast engine) sees
// only states some commit left, and never holds up the scorer.

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Volleyball/model/testkit/RandomMatch.h"

struct SReadsDuringMatch {
    std::set<std::string> committed;  // every state a commit left
    std::vector<std::string> seen;    // the states the reader saw, once per change
    int steps = 0, reads = 0, failedReads = 0;

    // How many states the reader saw that no commit left.
    size_t Between() const {
        return static_cast<size_t>(
            std::count_if(seen.begin(), seen.end(), [&](const std::string& s) { return committed.count(s) == 0; }));
    }
};

// `read` runs in a loop on a thread of its own: false for a failed read,
// else the state it saw in *state. `committedState` runs on the scorer's
// thread before the match and after each step, and gives the state that
// step's commit left.
inline SReadsDuringMatch ReadWhilePlaying(CRandomMatch& match, const std::function<bool(std::string*)>& read,
                                          const std::function<std::string()>& committedState) {
    SReadsDuringMatch r;
    r.committed.insert(committedState());
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, failed{0};
    std::thread reader([&] {
        std::string state;
        while (!done) {
            if (!read(&state)) {
                ++failed;
                continue;
            }
            if (r.seen.empty() || r.seen.back() != state) r.seen.push_back(state);
            ++reads;
        }
    });
    for (;;) {
        if (!match.Step()) break;
        ++r.steps;
        r.committed.insert(committedState());
    }
    done = true;
    reader.join();
    r.reads = reads;
    r.failedReads = failed;
    return r;
}
