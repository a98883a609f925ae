#pragma once
// Which outputs one pass of the cast loop produces. The loop passes about
// once a second: a pass that began when the one-second wait ran out adds
// 1000 ms to each counter, one woken by the refresh event adds nothing.
// The game feed goes every pass; the CSTV upload when woken, when a play
// is pending, at its period or after 60 s; the web pages or XML at
// RefreshTime; the sync post every 20 s. The page counter starts again
// after 60 s, so a RefreshTime that divides 60000 is exact.

#include <cstdint>

enum : unsigned long {
    kOutHtml = 0x01,
    kOutXml = 0x02,
    kOutCstv = 0x04,
    kOutSync = 0x08,
    kOutLiveScore = 0x10,
    kOutGameFeed = 0x20,
};

class CCastSchedule {
public:
    struct SPass {
        bool feed = false, cstv = false, xml = false, html = false, sync = false;
    };

    // refreshTime must be above 0; cstvPeriod is GetCstvRefreshInterval's.
    SPass Next(bool byTimeout, bool byRefreshEvent, unsigned long outType, long refreshTime, long cstvPeriod,
               bool cstvPending);

    long FeedCounter() const { return m_feed; }
    long CstvCounter() const { return m_cstv; }
    long PageCounter() const { return m_page; }

private:
    long m_feed = 0, m_cstv = 0, m_page = 0;
};
