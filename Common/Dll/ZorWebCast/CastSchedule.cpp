/*
 * Advances the loop's millisecond counters by one pass and maps them, masked by outType, onto that
 * pass's outputs; the counters persist across calls.
 */
#include "Common/Dll/ZorWebCast/CastSchedule.h"

CCastSchedule::SPass CCastSchedule::Next(bool byTimeout, bool byRefreshEvent, unsigned long outType, long refreshTime,
                                         long cstvPeriod, bool cstvPending) {
    if (byTimeout) {
        m_feed += 1000;
        m_cstv += 1000;
        m_page += 1000;
    }
    if (refreshTime <= 0) refreshTime = 1;  // refused by the setter; never divide by 0
    if (cstvPeriod <= 0) cstvPeriod = 60000;
    SPass pass;
    pass.feed = (outType & kOutGameFeed) && m_feed % 1000 == 0;
    // A CSTV upload resets its counter, so the period restarts from the last upload, including one
    // woken by the event.
    if ((outType & kOutCstv) && (byRefreshEvent || cstvPending || m_cstv % cstvPeriod == 0 || m_cstv >= 60000)) {
        pass.cstv = true;
        m_cstv = 0;
    }
    pass.xml = (outType & kOutXml) && m_page % refreshTime == 0;
    pass.html = (outType & kOutHtml) && m_page % refreshTime == 0;
    pass.sync = (outType & kOutSync) && m_page % 20000 == 0;
    // Reset after the checks, so the 60000 pass still fires.
    if (m_page >= 60000) m_page = 0;
    return pass;
}
