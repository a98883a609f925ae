#pragma once
// What the main window asks of the in-game views. The play-by-play view and
// the box-score view derive from CKorvexView and implement this interface;
// the main window finds it on its active view with dynamic_cast and calls
// nothing else of theirs. Every operation has a default that does nothing,
// so a view implements what applies to it. User-interface thread.

#include <chrono>
#include <deque>
#include <memory>

#include "Volleyball/stats/PlixRemoteStatsData.h"

class CPlixRemoteStatsPortEx;

class IPlixFrameView {
public:
    enum EKind { kOtherView, kBoxScoreView, kPlayByPlayView };

    virtual ~IPlixFrameView() = default;
    // Which of the program's in-game views this is.
    virtual EKind GetFrameViewKind() const = 0;

    // Box-score view: a received remote-stats line, to check and apply. The
    // main window owns the data and frees it after the call.
    virtual void ApplyRemoteStats(CPlixRemoteStatsData& data) { (void)data; }
    // Box-score view: applies received lines from the front of `lines`, in
    // the order they came, until none is left or `until` has passed (one at
    // least), as one action with one refresh of the screens (the box-score
    // view refreshes at the next turn of the event loop, so that input and
    // painting get their turn between the two). The lines taken
    // are removed and freed. Returns how many of them were applied (a SET
    // line is accepted as applied: it changes nothing) and how many lines
    // were dropped since the last call: lines taken and not applied, and
    // lines the view's port dropped. The default applies each with
    // ApplyRemoteStats and counts it applied.
    using RemoteLines = std::deque<std::unique_ptr<CPlixRemoteStatsData>>;
    struct SRemoteBatch {
        long long applied = 0;
        long long dropped = 0;
    };
    virtual SRemoteBatch ApplyRemoteStatsBatch(RemoteLines& lines, std::chrono::steady_clock::time_point until) {
        SRemoteBatch batch;
        do {
            std::unique_ptr<CPlixRemoteStatsData> line = std::move(lines.front());
            lines.pop_front();
            ApplyRemoteStats(*line);
            ++batch.applied;
        } while (!lines.empty() && std::chrono::steady_clock::now() < until);
        return batch;
    }
    // Box-score view: the link id of its remote-stats port; the main window
    // hands it only the lines that port received (see
    // CPlixRemoteStatsData::Link).
    virtual unsigned long long GetRemoteLinkId() const { return 0; }
    // Box-score view: its remote-stats port while open, given up to the
    // box-score view that shows the same match next (the view keeps a closed
    // one), with how many of the lines it dropped the window has counted;
    // null when it is closed.
    virtual std::unique_ptr<CPlixRemoteStatsPortEx> TakeRemoteStatsPort(long long& droppedCounted);
    // Box-score view: opens or closes the remote-stats port. 1 on success.
    virtual int EnableRemoteStats(int enable) {
        (void)enable;
        return 1;
    }
    // Finishes the open match from this view (its "Match Finished").
    virtual void OnMatchFinished() {}
    // Play-by-play view: checks the match's play-by-play and shows the findings.
    virtual void CheckForErrors() {}
    // The match dialog has closed: the open match's record may have changed.
    virtual void OnMatchEdited() {}
    // The in-game configuration changed (the Configurations dialog was saved).
    virtual void OnConfigurationChanged() {}
    // The season's teams or rosters were edited: names, numbers and who is
    // on a roster are read again.
    virtual void OnRostersEdited() {}
};
