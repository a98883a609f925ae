// The worker's registered descriptors: events, waitable timers and folder
// change notifications added, closed and removed, and the timers armed.

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Common/Dll/KorvexWebCast/VnThread.h"

namespace {

timespec Ns(int64_t ns) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(ns / 1000000000);
    t.tv_nsec = static_cast<long>(ns % 1000000000);
    return t;
}

// Folder changes as inotify events.
uint32_t NotifyMask(DWORD filter) {
    // Each known filter bit adds inotify events, and other bits are ignored. The default 0x15F
    // sets 0x1, 0x2, 0x4, 0x8, 0x10, 0x40 and 0x100, so it watches everything here except
    // IN_ACCESS. A filter with only unknown bits, such as 0x80, gives 0, which NewDirNotifyEntry
    // refuses.
    uint32_t mask = 0;
    if (filter & 0x3) mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;  // file and folder names
    if (filter & 0x4) mask |= IN_ATTRIB;                                            // attributes
    if (filter & 0x8) mask |= IN_MODIFY;                                            // size
    if (filter & 0x10) mask |= IN_MODIFY | IN_CLOSE_WRITE;                          // last write
    if (filter & 0x20) mask |= IN_ACCESS;                                           // last access
    if (filter & 0x40) mask |= IN_CREATE;                                           // creation
    if (filter & 0x100) mask |= IN_ATTRIB;                                          // security
    return mask;
}

}  // namespace

// The same handle may be added more than once: nothing checks for duplicates, and each copy
// becomes its own entry. Returns the entry's handle, or kVnNoHandle for an empty callback or a
// negative handle.
VnHandle CVnThreadCore::AddEntry(CVnEventEntry entry) {
    if (!entry.callback || entry.handle < 0) return kVnNoHandle;
    const VnHandle handle = entry.handle;
    {
        CVnCriticalSectionLock lock(m_lock);
        m_entries.push_back(std::move(entry));
    }
    // The flag is raised only after the entry is in m_entries, so a loop that sees it and calls
    // EntriesNow finds the new entry.
    m_handlesModified.exchange(1);
    return handle;
}

VnHandle CVnThreadCore::NewEventEntry(std::function<bool()> callback, bool close, VnHandle event,
                                      bool initiallySignalled, bool manualReset) {
    bool made = false;
    if (event < 0) {
        event = CreateVnEvent(manualReset, initiallySignalled);
        if (event < 0) return kVnNoHandle;
        made = true;
    }
    // Only an event made here keeps its manual-reset flag; a given event is recorded as
    // auto-reset.
    const VnHandle h = AddEntry({std::move(callback), event, close, kEvent, made && manualReset});
    // A given event belongs to the caller and is left open; only one made here is closed on
    // failure.
    if (h < 0 && made) CloseVnHandle(event);
    return h;
}

VnHandle CVnThreadCore::NewTimerEntry(std::function<bool()> callback, DWORD period, DWORD due, int fireAtOnce,
                                      bool close, int resume) {
    const VnHandle timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer < 0) return kVnNoHandle;
    // With zero period and zero due time the timer is registered but stays disarmed until
    // StartTimer arms it.
    if ((period != 0 || due != 0) && !StartTimer(timer, period, due, fireAtOnce, resume)) {
        CloseVnHandle(timer);
        return kVnNoHandle;
    }
    const VnHandle h = AddEntry({std::move(callback), timer, close, kWaitableTimer, false});
    if (h < 0) CloseVnHandle(timer);
    return h;
}

VnHandle CVnThreadCore::NewDirNotifyEntry(std::function<bool()> callback, const std::string& path, bool subtree,
                                          DWORD filter, bool close) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder(path);
    // A path that is not a folder, such as a file or a missing name, falls back to its parent:
    // "/a/b.txt" watches "/a". A bare "b.txt" has an empty parent and is refused.
    if (!fs::is_directory(folder, ec)) {
        folder = folder.parent_path();
        if (folder.empty() || !fs::is_directory(folder, ec)) return kVnNoHandle;
    }
    const uint32_t mask = NotifyMask(filter == 0 ? kVnDefaultNotifyFilter : filter);
    if (mask == 0) return kVnNoHandle;
    const VnHandle fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return kVnNoHandle;
    if (::inotify_add_watch(fd, folder.c_str(), mask) < 0) {
        CloseVnHandle(fd);
        return kVnNoHandle;
    }
    // Each subfolder gets its own watch on the same descriptor. A failed watch is ignored, and the
    // walk stops at its first error. Folders created later are not watched.
    if (subtree) {
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->is_directory(ec)) ::inotify_add_watch(fd, it->path().c_str(), mask);
    }
    const VnHandle h = AddEntry({std::move(callback), fd, close, kChangeNotification, false});
    if (h < 0) CloseVnHandle(fd);
    return h;
}

void CVnThreadCore::CloseEntryHandle(CVnEventEntry& entry) {
    if (entry.kind == kWaitableTimer) StopTimer(entry.handle);
    CloseVnHandle(entry.handle);
}

HRESULT CVnThreadCore::RemoveHandle(VnHandle handle) {
    std::vector<CVnEventEntry> removed;
    {
        CVnCriticalSectionLock lock(m_lock);
        // Entries whose handle differs from the argument stay in front, in their order. With
        // kVnNoHandle the predicate is false for every entry, so all of them move to the tail.
        auto keep = std::stable_partition(m_entries.begin(), m_entries.end(), [&](const CVnEventEntry& e) {
            return handle != kVnNoHandle && e.handle != handle;
        });
        removed.assign(std::make_move_iterator(keep), std::make_move_iterator(m_entries.end()));
        m_entries.erase(keep, m_entries.end());
    }
    std::vector<VnHandle> closed;
    for (auto& e : removed) {
        // Entries without the close flag stay open, and a handle registered twice with the flag is
        // closed only once.
        if (!e.close || e.handle < 0 || std::find(closed.begin(), closed.end(), e.handle) != closed.end()) continue;
        closed.push_back(e.handle);
        CloseEntryHandle(e);
    }
    // Raised even when nothing matched, which makes the loop take the entries anew anyway.
    m_handlesModified.exchange(1);
    return S_OK;
}

HRESULT CVnThreadCore::CloseEntry(int index) {
    CVnCriticalSectionLock lock(m_lock);
    // The index is a position in m_entries, so it shifts once RemoveHandle takes out an earlier
    // entry.
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return E_INVALIDARG;
    return CloseEntry(&m_entries[static_cast<size_t>(index)]);
}

HRESULT CVnThreadCore::CloseEntry(CVnEventEntry* entry) {
    if (!entry) return E_POINTER;
    CVnCriticalSectionLock lock(m_lock);
    if (!entry->close || entry->handle < 0) return S_OK;
    if (entry->kind == kWaitableTimer) StopTimer(entry->handle);
    // The entry keeps its old handle number; clearing the flag stops RemoveHandle from closing it
    // a second time.
    entry->close = false;  // closed once
    return ::close(entry->handle) == 0 ? S_OK : E_FAIL;
}

int CVnThreadCore::GetHandleCount() const {
    CVnCriticalSectionLock lock(m_lock);
    return static_cast<int>(m_entries.size());
}

std::vector<CVnThreadCore::CVnEventEntry> CVnThreadCore::EntriesNow() {
    CVnCriticalSectionLock lock(m_lock);
    // The flag is cleared under the same lock as the copy. An AddEntry that pushed before the copy
    // is included and, at worst, raises the flag for one extra refresh. A later one raises it
    // again, so no change is lost.
    m_handlesModified.exchange(0);
    return m_entries;
}

bool CVnThreadCore::StartTimer(VnHandle timer, DWORD periodMs, DWORD dueMs, int fireAtOnce, int resume) {
    // Milliseconds become 100 ns units: 250 ms gives 2,500,000.
    return StartTimerNS(timer, periodMs, static_cast<int64_t>(dueMs) * 10000, fireAtOnce, resume);
}

bool CVnThreadCore::StartTimerNS(VnHandle timer, DWORD periodMs, int64_t due100ns, int fireAtOnce, int resume) {
    (void)resume;
    if (timer < 0) return false;
    const int64_t periodNs = static_cast<int64_t>(periodMs) * 1000000;
    // The sign is dropped, so both signs give a relative due time: -2,500,000 and 2,500,000 both
    // become 250,000,000 ns. Flag 0 in timerfd_settime makes it relative to now.
    int64_t dueNs = (due100ns < 0 ? -due100ns : due100ns) * 100;
    // Due at once: now, or after the first period when the signal of
    // arming is not wanted (a zero time would disarm the timer).
    if (dueNs == 0) dueNs = !fireAtOnce && periodNs > 0 ? periodNs : 1;
    itimerspec when{};
    when.it_interval = Ns(periodNs);
    when.it_value = Ns(dueNs);
    return ::timerfd_settime(timer, 0, &when, nullptr) == 0;
}

bool CVnThreadCore::StopTimer(VnHandle timer) {
    if (timer < 0) return false;
    itimerspec off{};  // also drops an expiry not yet taken
    return ::timerfd_settime(timer, 0, &off, nullptr) == 0;
}
