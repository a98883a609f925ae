#pragma once
// What the main window asks of the in-game views. The play-by-play view and
// the box-score view derive from CKorvexView and implement this interface;
// the main window finds it on its active view with dynamic_cast and calls
// nothing else of theirs. Every operation has a default that does nothing,
// so a view implements what applies to it. User-interface thread.

class CPlixRemoteStatsData;

class IPlixFrameView {
public:
    enum EKind { kOtherView, kBoxScoreView, kPlayByPlayView };

    virtual ~IPlixFrameView() = default;
    // Which of the program's in-game views this is.
    virtual EKind GetFrameViewKind() const = 0;

    // Box-score view: a received remote-stats line, to check and apply. The
    // main window owns the data and frees it after the call.
    virtual void ApplyRemoteStats(CPlixRemoteStatsData& data) { (void)data; }
    // Box-score view: opens or closes the remote-stats port. 1 on success.
    virtual int EnableRemoteStats(int enable) {
        (void)enable;
        return 1;
    }
    // Finishes the open match from this view (its "Match Finished").
    virtual void OnMatchFinished() {}
    // Play-by-play view: checks the match's play-by-play and shows the findings.
    virtual void CheckForErrors() {}
    // The in-game configuration changed (the Configurations dialog was saved).
    virtual void OnConfigurationChanged() {}
};
