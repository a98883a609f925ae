/*
 * Reads, parses, edits and rewrites INI files, keeping each line's raw text so that lines nobody
 * changes are written back exactly as they were. ReadFile fetches the bytes and a stat stamp; Take
 * and Parse split them into classified lines, and IndexSections maps folded section names to
 * header indices. The getters look things up through FindSection and FindKey, while the setters
 * and deleters edit m_lines and keep that map in step. Save writes the raw lines back atomically.
 * LoadFromCache keeps one parsed object per path for the whole process, LoadShared adds a
 * per-thread snapshot while a CReadOnceScope lives, and Update runs load, change and save under a
 * process mutex and the file's update lock.
 */
#include "Platform/KorvexIniFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>

#include "Platform/Ascii.h"
#include "Platform/AtomicFile.h"
#include "Platform/ErrnoText.h"
#include "Platform/Format.h"

namespace fs = std::filesystem;

namespace {

// The files LoadShared gave this thread within its read-once scopes.
struct SReadOnce {
    // Nesting count of live CReadOnceScope objects on this thread; files are kept in the snapshot
    // only while it is above zero.
    int depth = 0;
    // Keyed by the path text exactly as given, so two spellings of one file are kept apart.
    std::map<std::string, std::shared_ptr<const CKorvexIniFile>> files;
};
thread_local SReadOnce t_readOnce;

}  // namespace

namespace {

// Counts each successful ReadFile, whether from Load or from LoadFromCache; GetDiskReadCount
// reports it.
std::atomic<unsigned long> g_diskReads{0};

// Serialises load-change-save cycles of the whole process.
std::mutex& WriteMutex() {
    static std::mutex m;
    return m;
}

CKorvexIniFile::SStamp StampFromStat(const struct stat& st) {
    CKorvexIniFile::SStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    // Folded into nanoseconds so a stamp compares as one number: 5 s and 250 ns gives 5000000250.
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

std::string Unquote(const std::string& v) {
    // Only a matching pair is removed: "abc" becomes abc, while "abc' stays as written.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The explicit length 3 keeps the NUL byte in the set; a plain literal would end before it.
bool HasLineBreak(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// The value as written: quoted when reading it back would otherwise trim it
// or strip quotes of its own.
std::string QuoteForFile(const std::string& v) {
    if (v.empty()) return v;
    bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    // Parse trims before it unquotes, so " x" is written as "\" x\"" and reads back with its
    // blank. A value such as "\"a\"" gets a second pair, of which reading strips only one.
    if (IsAsciiSpace(v.front()) || IsAsciiSpace(v.back()) || quoted) return "\"" + v + "\"";
    return v;
}

// Makes the folder a file goes into; false with `error` when it cannot.
bool MakeFolderOf(const std::string& path, std::string& error) {
    fs::path dir = fs::path(path).parent_path();
    // A bare file name has no folder to make.
    if (dir.empty()) return true;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) error = Format("Cannot create the folder %s: %s", dir.c_str(), ec.message().c_str());
    return !ec;
}

// How far apart a change and a read can be and the file still show the
// same stamp: the tick of the clock its file system stamps files by. A
// local file system that keeps times to the nanosecond (tmpfs, ext4, XFS,
// Btrfs) stamps by the kernel's coarse clock: the clock a read is timed by
// (CLOCK_REALTIME) as it stood at its last tick, a hundred times a second or
// more, so a stamp falls short of the change by less than 10 ms. A file
// stamped there to a fraction of a second is read again for 50 ms after its
// last change.
// Any other (FAT's times are 2 s apart; a network file system stamps by the
// server's clock), or a time of whole seconds (ext4 with small inodes), is
// read again for 3 s. The file system of each device is looked up once.
int64_t StampTickNs(const std::string& path, const CKorvexIniFile::SStamp& stamp) {
    constexpr int64_t kFineNs = 50'000'000, kCoarseNs = 3'000'000'000;
    // A time on an exact second is treated as coarse even when it lands there by chance; that
    // costs no more than rereading the file for 3 s.
    if (stamp.mtimeNs % 1000000000 == 0) return kCoarseNs;
    static std::mutex mutex;
    static std::map<dev_t, bool> fine;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = fine.find(stamp.device);
    if (it == fine.end()) {
        struct statfs fs;
        // Nothing is remembered on failure, so the next call asks again.
        if (::statfs(path.c_str(), &fs) != 0) return kCoarseNs;
        const auto type = static_cast<unsigned long>(fs.f_type);
        // Cached per device under the mutex, since LoadFromCache on any thread comes here.
        it = fine.emplace(stamp.device, type == TMPFS_MAGIC || type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC ||
                                            type == BTRFS_SUPER_MAGIC)
                 .first;
    }
    return it->second ? kFineNs : kCoarseNs;
}

}  // namespace

int CKorvexIniFile::Load(const std::string& path) {
    // Kept for the later Load and Save calls.
    m_path = path;
    return Load();
}

int CKorvexIniFile::ReadFile(const std::string& path, std::string& text, SStamp& stamp, std::string& error) {
    text.clear();
    stamp = SStamp();
    error.clear();
    if (path.empty()) {
        error = "No file name was given.";
        return 0;
    }
    // Without blocking: opening a named pipe put in the file's place would
    // otherwise wait for a writer that never comes.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: a folder part of the path is not a folder. Either way the object reads as
        // empty.
        if (errno == ENOENT || errno == ENOTDIR) return 1;  // a missing file is an empty one
        error = ErrnoText("Cannot open", path, errno);
        return 0;
    }
    struct stat st;
    // Checked on the opened descriptor, so the type is that of what is actually read; folders,
    // pipes and devices give 0.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = Format("%s is not a readable file.", path.c_str());
        ::close(fd);
        return 0;
    }
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read cut short by a signal is tried again.
            if (errno == EINTR) continue;
            error = ErrnoText("Cannot read", path, errno);
            ::close(fd);
            text.clear();
            return 0;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    ++g_diskReads;
    // The stamp is the fstat taken before the bytes were read.
    stamp = StampFromStat(st);
    return 1;
}

void CKorvexIniFile::Take(std::string text, const SStamp& stamp) {
    // Parse only appends lines and only ever sets m_crlf and m_bom to true, so everything is reset
    // first.
    m_lines.clear();
    m_sections.clear();
    m_crlf = m_bom = false;
    m_stamp = stamp;
    Parse(text);
    m_text = std::move(text);
}

int CKorvexIniFile::Load() {
    std::string text;
    SStamp stamp;
    const int ok = ReadFile(m_path, text, stamp, m_lastError);
    // On failure the object becomes empty with a missing-file stamp, while m_lastError keeps
    // ReadFile's message.
    Take(ok ? std::move(text) : std::string(), ok ? stamp : SStamp());
    return ok;
}

void CKorvexIniFile::Parse(const std::string& text) {
    size_t pos = 0;
    // The UTF-8 byte order mark is skipped and remembered so that Save writes it back.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_bom = true;
        pos = 3;
    }
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        SLine line;
        line.raw = text.substr(pos, end - pos);
        if (!line.raw.empty() && line.raw.back() == '\r') {
            line.raw.pop_back();
            // Only the first line decides; Save writes every line with that ending, so a file of
            // mixed endings comes back with one kind.
            if (first) m_crlf = true;
        }
        first = false;
        // For "a\nb", the first pass ends at 1 and moves pos to 2; the second ends at size 3 and
        // moves pos to 4, which ends the loop. A final newline adds no empty line.
        pos = end + 1;

        std::string t = Trim(line.raw);
        if (t.empty()) {
            line.kind = ELine::Blank;
        } else if (t[0] == ';' || t[0] == '#') {
            line.kind = ELine::Comment;
        } else if (t[0] == '[') {
            line.kind = ELine::Section;
            size_t close = t.find(']');
            // Text after ']' is ignored; a header without ']' takes the rest of the line as its
            // name.
            line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        } else if (size_t eq = t.find('='); eq != std::string::npos && eq > 0) {
            line.kind = ELine::Key;
            line.name = Trim(t.substr(0, eq));
            line.value = Unquote(Trim(t.substr(eq + 1)));
        }
        m_lines.push_back(std::move(line));
    }
    IndexSections();
}

void CKorvexIniFile::IndexSections() {
    m_sections.clear();
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == ELine::Section) m_sections.emplace(ToLowerAscii(m_lines[i].name), i);
}

size_t CKorvexIniFile::FindSection(const std::string& section) const {
    auto it = m_sections.find(ToLowerAscii(Trim(section)));
    return it == m_sections.end() ? std::string::npos : it->second;
}

size_t CKorvexIniFile::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != ELine::Section) ++i;
    return i;
}

size_t CKorvexIniFile::FindKey(const std::string& section, const std::string& key) const {
    size_t header = FindSection(section);
    if (header == std::string::npos) return std::string::npos;
    std::string want = Trim(key);
    // The first matching key wins; a later duplicate in the same section is never read.
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (m_lines[i].kind == ELine::Key && EqualsNoCase(m_lines[i].name, want)) return i;
    return std::string::npos;
}

bool CKorvexIniFile::GetValue(const std::string& section, const std::string& key, std::string& value) const {
    size_t i = FindKey(section, key);
    if (i == std::string::npos) return false;
    value = m_lines[i].value;
    return true;
}

std::string CKorvexIniFile::GetString(const std::string& section, const std::string& key,
                                      const std::string& def) const {
    std::string v;
    return GetValue(section, key, v) ? v : def;
}

int CKorvexIniFile::GetInt(const std::string& section, const std::string& key, int def) const {
    std::string v;
    // An empty value gives def, but text that starts with no digit gives 0.
    if (!GetValue(section, key, v) || v.empty()) return def;
    size_t i = 0;
    bool negative = false;
    if (v[i] == '+' || v[i] == '-') negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        // Digits stop counting once n passes INT_MAX + 1, so a long run cannot overflow, and
        // "99999999999" clamps to INT_MAX. INT_MAX + 1 itself survives so that "-2147483648" gives
        // INT_MIN.
        if (n > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

std::vector<std::string> CKorvexIniFile::GetSectionNames() const {
    std::vector<std::string> names;
    for (const SLine& l : m_lines) {
        if (l.kind != ELine::Section) continue;
        bool seen = false;
        // A linear scan keeps the first spelling met, as lookups do.
        for (const std::string& n : names) seen = seen || EqualsNoCase(n, l.name);
        if (!seen) names.push_back(l.name);
    }
    return names;
}

std::vector<std::string> CKorvexIniFile::GetKeyNames(const std::string& section) const {
    std::vector<std::string> names;
    for (auto& [name, value] : GetSectionValues(section)) names.push_back(std::move(name));
    return names;
}

std::vector<std::pair<std::string, std::string>> CKorvexIniFile::GetSectionValues(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> values;
    size_t header = FindSection(section);
    if (header == std::string::npos) return values;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        if (m_lines[i].kind != ELine::Key) continue;
        bool seen = false;
        // A repeated key keeps its first value, the one FindKey finds.
        for (const auto& [name, value] : values) seen = seen || EqualsNoCase(name, m_lines[i].name);
        if (!seen) values.emplace_back(m_lines[i].name, m_lines[i].value);
    }
    return values;
}

int CKorvexIniFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
    // Untrimmed names are refused because Parse trims what it reads: such a key could never be
    // found again.
    bool sectionOk = !section.empty() && Trim(section) == section && section.find(']') == std::string::npos &&
                     !HasLineBreak(section);
    bool keyOk = !key.empty() && Trim(key) == key && key.find('=') == std::string::npos && !HasLineBreak(key) &&
                 key[0] != '[' && key[0] != ';' && key[0] != '#';
    if (!sectionOk || !keyOk || HasLineBreak(value)) {
        m_lastError = Format("The setting [%s] %s cannot be stored in an INI file.", section.c_str(), key.c_str());
        return 0;
    }
    SLine line;
    line.kind = ELine::Key;
    line.value = value;

    if (size_t i = FindKey(section, key); i != std::string::npos) {
        // Replacing in place keeps the line count, so m_sections needs no change.
        line.name = m_lines[i].name;  // keep the spelling already in the file
        line.raw = line.name + "=" + QuoteForFile(value);
        m_lines[i] = std::move(line);
        return 1;
    }
    line.name = key;
    line.raw = key + "=" + QuoteForFile(value);
    size_t header = FindSection(section);
    if (header == std::string::npos) {
        // One blank line separates the new section from what comes before, unless a blank line is
        // there already.
        if (!m_lines.empty() && m_lines.back().kind != ELine::Blank) m_lines.push_back(SLine{ELine::Blank, "", "", ""});
        m_lines.push_back(SLine{ELine::Section, section, "", "[" + section + "]"});
        // Appended at the end, so no other index shifts.
        m_sections.emplace(ToLowerAscii(section), m_lines.size() - 1);
        m_lines.push_back(std::move(line));
        return 1;
    }
    // After the section's last entry, so that comments and blank lines that
    // lead into the next section stay with it.
    size_t at = header + 1;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (m_lines[i].kind == ELine::Key || m_lines[i].kind == ELine::Other) at = i + 1;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    // Each header at or after the insert point moves down one.
    for (auto& [name, header] : m_sections)
        if (header >= at) ++header;
    return 1;
}

int CKorvexIniFile::SetInt(const std::string& section, const std::string& key, int value) {
    return SetString(section, key, Format("%d", value));
}

int CKorvexIniFile::DeleteKey(const std::string& section, const std::string& key) {
    if (size_t i = FindKey(section, key); i != std::string::npos) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        for (auto& [name, header] : m_sections)
            if (header > i) --header;
    }
    // A key that is not there still gives 1: nothing to delete is success.
    return 1;
}

int CKorvexIniFile::DeleteSection(const std::string& section) {
    // Removes the first header through the next header; a later header of the same name stays, and
    // the rebuilt index then finds it.
    if (size_t header = FindSection(section); header != std::string::npos)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    // Rebuilt whole, as every later index has moved.
    IndexSections();
    return 1;
}

int CKorvexIniFile::Save() {
    m_lastError.clear();
    if (m_path.empty()) {
        m_lastError = "No file name was given.";
        return 0;
    }
    if (!MakeFolderOf(m_path, m_lastError)) return 0;
    const char* eol = m_crlf ? "\r\n" : "\n";
    std::string text = m_bom ? "\xEF\xBB\xBF" : "";
    for (const SLine& l : m_lines) text += l.raw + eol;
    // Owner only: settings files may hold passwords.
    // Whatever happens to the write, the file is looked at again.
    t_readOnce.files.erase(m_path);
    if (!WriteFileAtomic(m_path, text, &m_lastError, 0600)) return 0;
    // Stat again after the rename, so GetStamp describes the file just written; a failed stat
    // gives a stamp with exists false.
    m_stamp = StampOf(m_path);
    return 1;
}

std::string CKorvexIniFile::ReadString(const std::string& path, const std::string& section, const std::string& key,
                                       const std::string& def) {
    // LoadShared is null only for a file that exists but cannot be read; the default comes back
    // then too.
    auto file = LoadShared(path);
    return file ? file->GetString(section, key, def) : def;
}

int CKorvexIniFile::ReadInt(const std::string& path, const std::string& section, const std::string& key, int def) {
    auto file = LoadShared(path);
    return file ? file->GetInt(section, key, def) : def;
}

int CKorvexIniFile::WriteString(const std::string& path, const std::string& section, const std::string& key,
                                const std::string& value) {
    return Update(path, [&](CKorvexIniFile& f) { return f.SetString(section, key, value) != 0; });
}

int CKorvexIniFile::WriteInt(const std::string& path, const std::string& section, const std::string& key, int value) {
    return Update(path, [&](CKorvexIniFile& f) { return f.SetInt(section, key, value) != 0; });
}

int CKorvexIniFile::Update(const std::string& path, const std::function<bool(CKorvexIniFile&)>& change,
                           std::string* error) {
    std::string why;
    // Other processes change the file too: the lock spans the read, the
    // change and the rename, so neither loses the other's keys.
    int ok = 0;
    if (MakeFolderOf(path, why)) {
        // Taken first and held through the whole cycle, so updates from threads of this process
        // run one at a time.
        std::lock_guard<std::mutex> inProcess(WriteMutex());
        CFileUpdateLock lock(path);
        // Made after the lock is taken, so its Load sees the latest version.
        CKorvexIniFile file(path);
        if (!lock.IsHeld()) why = lock.GetError();
        // An unreadable file is not rewritten: that would drop what it holds.
        else if (!(file.Load() && change(file) && file.Save()))
            why = file.GetLastError().empty() ? "The file was not changed." : file.GetLastError();
        else
            ok = 1;
    }
    // On success `error` is left as it was.
    if (!ok && error) *error = why;
    return ok;
}

CKorvexIniFile::SStamp CKorvexIniFile::StampOf(const std::string& path) {
    struct stat st;
    // Any stat failure, not only a missing file, gives a stamp with exists false.
    if (::stat(path.c_str(), &st) != 0) return SStamp();
    return StampFromStat(st);
}

CKorvexIniFile::CReadOnceScope::CReadOnceScope() { ++t_readOnce.depth; }

CKorvexIniFile::CReadOnceScope::~CReadOnceScope() {
    // Only the outermost scope clears the snapshot.
    if (--t_readOnce.depth == 0) t_readOnce.files.clear();
}

std::shared_ptr<const CKorvexIniFile> CKorvexIniFile::LoadShared(const std::string& path, std::string* error) {
    if (t_readOnce.depth > 0) {
        auto seen = t_readOnce.files.find(path);
        if (seen != t_readOnce.files.end()) return seen->second;
        auto file = LoadFromCache(path, error);
        // Failures are not stored, so a later call in the same scope tries again.
        if (file) t_readOnce.files[path] = file;
        return file;
    }
    return LoadFromCache(path, error);
}

std::shared_ptr<const CKorvexIniFile> CKorvexIniFile::LoadFromCache(const std::string& path, std::string* error) {
    struct SEntry {
        std::shared_ptr<const CKorvexIniFile> file;
        int64_t readNs = 0;  // when its bytes were last read
    };
    static std::mutex cacheMutex;
    static std::map<std::string, SEntry> cache;
    const auto clockNs = [] {
        struct timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    };

    SStamp now = StampOf(path);
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = cache.find(path);
    if (it != cache.end() && it->second.file->GetStamp() == now) {
        // Changed after it was read, the file would show a later time, unless
        // both fell within one tick of its clock.
        if (!now.exists || now.mtimeNs < it->second.readNs - StampTickNs(path, now)) return it->second.file;
    }

    // Timed before reading, so a change made during the read stamps later than this and counts as
    // close.
    const int64_t readNs = clockNs();
    std::string text, why;
    SStamp stamp;
    if (!ReadFile(path, text, stamp, why)) {
        if (error) *error = why;
        if (it != cache.end()) cache.erase(it);
        return nullptr;
    }
    // The same stamp and bytes keep the same object and only move its read time forward, so
    // callers get the same pointer back.
    if (it != cache.end() && it->second.file->m_stamp == stamp && it->second.file->m_text == text) {
        it->second.readNs = readNs;
        return it->second.file;
    }
    auto file = std::make_shared<CKorvexIniFile>(path);
    file->Take(std::move(text), stamp);
    // Replaces any older entry; callers still holding the old shared_ptr keep their copy.
    cache[path] = {file, readNs};
    return file;
}

unsigned long CKorvexIniFile::GetDiskReadCount() { return g_diskReads.load(); }

bool CKorvexIniFile::ParseWholeInt(const std::string& text, long long& value) {
    std::string t = Trim(text);
    bool plus = !t.empty() && t[0] == '+';
    if (plus) t.erase(0, 1);
    // from_chars takes no '+', so it is stripped here, and the digit check refuses "+-5".
    if (t.empty() || (plus && (t[0] < '0' || t[0] > '9'))) return false;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, value);
    // The whole text must be used: "12x" fails, and so does a number too large for long long.
    return ec == std::errc() && p == end;
}

bool CKorvexIniFile::ParseBool(const std::string& text, int& value) {
    std::string t = Trim(text);
    if (EqualsNoCase(t, "TRUE")) {
        value = 1;
        return true;
    }
    if (EqualsNoCase(t, "FALSE")) {
        value = 0;
        return true;
    }
    long long n = 0;
    if (!ParseWholeInt(t, n)) return false;
    value = n != 0 ? 1 : 0;
    return true;
}
