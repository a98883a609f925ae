#include "Korvex/core/pbp/KorvexPbpDoc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <typeinfo>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexMatchFileCheck.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/ZorLibEditableObject.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Archive.h"
#include "Platform/AtomicFile.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace fs = std::filesystem;

namespace {

// The folder of the open season, "" with none.
std::string OpenSeasonFolder() {
    const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
    return season.empty() ? std::string() : GKorvexNameGenerator::GetSeasonPath(season);
}

// The teams and rosters a match file is checked against: only the open
// season's own file of that match has them.
SKorvexMatchSides OwnMatchSides(const std::string& path, TPbpCompID compId) {
    const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
    const std::string own = season.empty() ? std::string() : GKorvexNameGenerator::GetPbpFilePath(season, compId);
    std::error_code ec;
    if (own.empty() || (own != path && !fs::equivalent(own, path, ec))) return SKorvexMatchSides();
    return KorvexReadMatchSides(compId);
}

constexpr char kMagic[4] = {'K', 'V', 'P', 'B'};

// A reason as a sentence of its own.
std::string Sentence(std::string text) {
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

std::string Reason(const CArchiveException& e) {
    switch (e.GetCause()) {
        case CArchiveException::endOfFile:
            return "it ends too early (" + std::string(e.what()) + ")";
        default:
            return "it is damaged (" + std::string(e.what()) + ")";
    }
}

// The bytes of a match file while it is read. They go into one buffer of
// their own, mapped outside the heap (taken from the heap, a long match's
// bytes would leave a hole as large as the file under the objects just
// read, and the heap keeps it), and kept for the next match read: the
// first touch of fresh pages costs a fault each, and on a virtual machine
// the first use of a fresh mapping costs as much again, so that reading a
// long match into fresh pages cost more than reading the match. The buffer
// grows to the largest match read and stays; its pages are made present in
// the call that maps them. A second reading while the buffer is in use
// (another thread's) takes a fresh mapping, freed when it is read.
class CFileBytes {
public:
    explicit CFileBytes(size_t size) : m_size(size) {
        if (size == 0) return;
        if (s_lock.try_lock()) {
            m_shared = true;
            if (s_capacity >= size || Grow(size)) m_data = s_data;
            return;
        }
        m_data = Map(size);
    }
    ~CFileBytes() {
        if (m_shared)
            s_lock.unlock();
        else if (m_data)
            ::munmap(m_data, m_size);
    }
    CFileBytes(const CFileBytes&) = delete;
    CFileBytes& operator=(const CFileBytes&) = delete;
    // False when the system had no memory for them.
    bool IsHeld() const { return m_data || m_size == 0; }
    uint8_t* Data() { return m_data; }
    size_t Size() const { return m_size; }

private:
    static uint8_t* Map(size_t size) {
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
    }
    // The kept buffer made room for `size` bytes (rounded up to whole
    // pages); false when the system had no memory, the old buffer kept.
    static bool Grow(size_t size) {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t capacity = (size + page - 1) / page * page;
        uint8_t* data = Map(capacity);
        if (!data) return false;
        if (s_data) ::munmap(s_data, s_capacity);
        s_data = data;
        s_capacity = capacity;
        return true;
    }

    static inline std::mutex s_lock;
    static inline uint8_t* s_data = nullptr;
    static inline size_t s_capacity = 0;
    uint8_t* m_data = nullptr;
    size_t m_size;
    bool m_shared = false;
};

}  // namespace

CKorvexPbpDoc::CKorvexPbpDoc() : m_competition(std::make_unique<CKorvexCompetition>()) {}

CKorvexPbpDoc::~CKorvexPbpDoc() {
    std::vector<IKorvexPbpDocObserver*> observers;
    observers.swap(m_observers);
    for (IKorvexPbpDocObserver* o : observers) o->OnDocumentDestroyed(*this);
}

void CKorvexPbpDoc::AddObserver(IKorvexPbpDocObserver* observer) {
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CKorvexPbpDoc::RemoveObserver(IKorvexPbpDocObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CKorvexPbpDoc::Replace(std::unique_ptr<CKorvexCompetition> competition) {
    m_readStamp = 0;
    std::unique_ptr<CKorvexCompetition> old = std::move(m_competition);
    m_competition = std::move(competition);
    for (IKorvexPbpDocObserver* o : m_observers) o->OnDocumentReplaced(*this);
    // old goes here, after everyone has let go of it.
}

void CKorvexPbpDoc::NewDocument(TPbpCompID compId) {
    m_path.clear();
    m_change = 0;
    ForgetFile();
    Replace(std::make_unique<CKorvexCompetition>(compId));
}

void CKorvexPbpDoc::OnDocumentLoaded() {
    for (CKorvexPeriod* p = m_competition->GetHeadPeriod(); p; p = p->GetNextPeriod()) p->RecomputeGIP();
}

namespace {

void WriteMatch(CArchive& ar, const CKorvexCompetition* competition, uint64_t change) {
    ar.Write(kMagic, sizeof kMagic);
    ar << CKorvexPbpDoc::kFormatVersion << change;
    ar.WriteObject(competition);
}

}  // namespace

std::vector<uint8_t> CKorvexPbpDoc::SaveToBytes() const {
    CArchive ar(m_saveBuffer);
    WriteMatch(ar, m_competition.get(), m_change);
    return ar.TakeBuffer();
}

int CKorvexPbpDoc::LoadFromBytes(const uint8_t* data, size_t size, std::string* error) {
    return Load(data, size, error, nullptr);
}

int CKorvexPbpDoc::Load(const uint8_t* data, size_t size, std::string* error,
                        const std::function<SKorvexMatchSides(TPbpCompID)>& sidesOf) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return 0;
    };
    if (size > kMaxFileSize) return fail("it is too large to be a match file");
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return fail("it is not a match file");
    std::unique_ptr<CKorvexCompetition> competition;
    uint64_t change = 0;
    try {
        CArchive ar(data + sizeof kMagic, size - sizeof kMagic);
        uint32_t version;
        ar >> version;
        if (version > kFormatVersion) return fail("it was written by a newer version of the program");
        if (version < 1) return fail("it is damaged (format version 0)");
        if (version >= 2) ar >> change;
        std::unique_ptr<CObject> root = ar.ReadNewObject(RUNTIME_CLASS(CKorvexCompetition));
        if (ar.BytesLeft() != 0) return fail("it is damaged (bytes follow the end of the match)");
        competition.reset(static_cast<CKorvexCompetition*>(root.release()));
    } catch (const CArchiveException& e) {
        return fail(Reason(e));
    }
    // Read whole, it may still hold what no scorer entered: a byte changed
    // on disk reads as another play, player or team.
    const SKorvexMatchSides sides = sidesOf ? sidesOf(competition->GetCOMPID()) : SKorvexMatchSides();
    if (const std::string fault = KorvexFindMatchFault(*competition, sides); !fault.empty())
        return fail("it is damaged (" + fault + ")");
    Replace(std::move(competition));
    m_readCheckedSides = sides.known;
    m_readSeason = OpenSeasonFolder();
    m_change = change;
    ForgetFile();
    OnDocumentLoaded();
    return 1;
}

namespace {

// A 64-bit hash of bytes given a piece at a time, taken 32 bytes at a time
// in four lanes of 64-bit words (the xxHash64 scheme, seed 0): a match file
// is megabytes, and a byte-wise hash of it cost as much as writing it.
class CByteHash {
public:
    void Add(const uint8_t* data, size_t size) {
        // An empty file's bytes may be no memory at all.
        if (size == 0) return;
        m_total += size;
        if (m_tailSize) {
            const size_t take = std::min(size, kStripe - m_tailSize);
            std::memcpy(m_tail + m_tailSize, data, take);
            m_tailSize += take;
            data += take;
            size -= take;
            if (m_tailSize < kStripe) return;
            Stripe(m_tail);
            m_tailSize = 0;
        }
        for (; size >= kStripe; data += kStripe, size -= kStripe) Stripe(data);
        std::memcpy(m_tail, data, size);
        m_tailSize = size;
    }
    uint64_t Value() const {
        uint64_t h;
        if (m_total >= kStripe) {
            h = std::rotl(m_lane[0], 1) + std::rotl(m_lane[1], 7) + std::rotl(m_lane[2], 12) + std::rotl(m_lane[3], 18);
            for (uint64_t lane : m_lane) h = (h ^ Round(0, lane)) * kP1 + kP4;
        } else {
            h = kP5;
        }
        h += m_total;
        const uint8_t* p = m_tail;
        size_t left = m_tailSize;
        for (; left >= 8; p += 8, left -= 8) h = std::rotl(h ^ Round(0, Word64(p)), 27) * kP1 + kP4;
        if (left >= 4) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            h = std::rotl(h ^ (w * kP1), 23) * kP2 + kP3;
            p += 4;
            left -= 4;
        }
        for (; left; ++p, --left) h = std::rotl(h ^ (*p * kP5), 11) * kP1;
        h ^= h >> 33;
        h *= kP2;
        h ^= h >> 29;
        h *= kP3;
        return h ^ (h >> 32);
    }

private:
    static constexpr size_t kStripe = 32;
    static constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull,
                              kP4 = 0x85EBCA77C2B2AE63ull, kP5 = 0x27D4EB2F165667C5ull;
    static uint64_t Word64(const uint8_t* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static uint64_t Round(uint64_t acc, uint64_t word) { return std::rotl(acc + word * kP2, 31) * kP1; }
    void Stripe(const uint8_t* p) {
        for (int i = 0; i < 4; ++i) m_lane[i] = Round(m_lane[i], Word64(p + 8 * i));
    }

    uint64_t m_lane[4] = {kP1 + kP2, kP2, 0, 0 - kP1};
    uint8_t m_tail[kStripe];
    size_t m_tailSize = 0;
    uint64_t m_total = 0;
};

uint64_t HashOf(const uint8_t* data, size_t size) {
    CByteHash hash;
    hash.Add(data, size);
    return hash.Value();
}

// What is at a path that is no regular file, as a user is told of it.
std::string NotAFile(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link, not the match file this program wrote";
    if (S_ISFIFO(st.st_mode)) return "it is a named pipe (FIFO), not a match file";
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a match file";
    return "it is not a regular file";
}

}  // namespace

namespace {

constexpr size_t kHead = sizeof kMagic + sizeof(uint32_t) + sizeof(uint64_t);
// The pieces a file is compared in: small enough to stay in the cache
// between the read that fills one and the comparison that uses it.
constexpr size_t kComparePiece = 128 * 1024;

// A match file opened for reading, never through a link, never waiting on a
// pipe; Open gives kNoFile, or kUnreadable with the reason in *why, or 0.
struct SMatchFile {
    int fd = -1;
    struct stat st {};
    ~SMatchFile() {
        if (fd >= 0) ::close(fd);
    }
    int64_t Open(const std::string& path, std::string* why) {
        auto fail = [why](const std::string& reason) {
            if (why) *why = reason;
            return CKorvexPbpDoc::kUnreadable;
        };
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            if (err == ENOENT) return CKorvexPbpDoc::kNoFile;
            if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(NotAFile(st));
            return fail(std::string("it cannot be read (") + std::strerror(err) + ")");
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(NotAFile(st));
        if (static_cast<uint64_t>(st.st_size) > CKorvexPbpDoc::kMaxFileSize)
            return fail("it is too large to be a match file");
        return 0;
    }
    // Up to `size` bytes into data: how many there were (fewer at the end
    // of the file), or -1 with the reason in *why.
    ssize_t Read(uint8_t* data, size_t size, std::string* why) const {
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, data + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                if (why) *why = std::string("it cannot be read (") + std::strerror(errno) + ")";
                return -1;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(got);
    }
};

// The change number in the first `size` bytes of a match file.
int64_t ChangeNumberOf(const uint8_t* head, size_t size, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return CKorvexPbpDoc::kUnreadable;
    };
    size = std::min(size, kHead);
    if (size < sizeof kMagic + sizeof(uint32_t) || std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return fail("it is not a match file");
    try {
        CArchive ar(head + sizeof kMagic, size - sizeof kMagic);
        uint32_t version = 0;
        uint64_t change = 0;
        ar >> version;
        if (version < 1 || version > CKorvexPbpDoc::kFormatVersion)
            return fail("it is not a match file this program writes");
        if (version >= 2) ar >> change;
        if (change > static_cast<uint64_t>(INT64_MAX)) return fail("it is damaged (change number)");
        return static_cast<int64_t>(change);
    } catch (const CArchiveException& e) {
        return fail(Reason(e));
    }
}

}  // namespace

int64_t CKorvexPbpDoc::ReadChangeNumber(const std::string& path, std::string* why) {
    SMatchFile file;
    if (const int64_t opened = file.Open(path, why)) return opened;
    uint8_t head[kHead];
    const ssize_t got = file.Read(head, sizeof head, why);
    return got < 0 ? kUnreadable : ChangeNumberOf(head, static_cast<size_t>(got), why);
}

int64_t CKorvexPbpDoc::ReadChangeNumber(const std::string& path, std::string* why, bool* same) const {
    if (!same) return ReadChangeNumber(path, why);
    *same = true;
    if (m_fileKnown == EFileKnown::kNothing || path != m_path) return ReadChangeNumber(path, why);
    if (m_fileKnown == EFileKnown::kWritten && m_watch.Unchanged(path))
        return ChangeNumberOf(m_writtenBytes.Data(), m_writtenBytes.Size(), why);
    SMatchFile file;
    if (const int64_t opened = file.Open(path, why)) return opened;
    // Read a piece at a time, each compared with the bytes written last, or
    // hashed for the hash of those read, and the file's length with theirs:
    // nothing short of every byte tells that no other writer was there.
    const bool written = m_fileKnown == EFileKnown::kWritten;
    const size_t known = written ? m_writtenBytes.Size() : m_readSize;
    if (!m_compareBuffer) m_compareBuffer = std::make_unique_for_overwrite<uint8_t[]>(kComparePiece);
    uint8_t* piece = m_compareBuffer.get();
    CByteHash hash;
    int64_t change = kUnreadable;
    size_t at = 0;
    // A file of another size differs: its head alone is read.
    *same = static_cast<uint64_t>(file.st.st_size) == known;
    for (;;) {
        const ssize_t got = file.Read(piece, kComparePiece, why);
        if (got < 0) return kUnreadable;
        const size_t n = static_cast<size_t>(got);
        if (at == 0) {
            change = ChangeNumberOf(piece, n, why);
            if (change < 0) return change;
        }
        if (!*same) return change;
        if (n > known - at)
            *same = false;
        else if (written)
            *same = std::memcmp(piece, m_writtenBytes.Data() + at, n) == 0;
        else
            hash.Add(piece, n);
        at += n;
        if (n < kComparePiece) break;
    }
    if (*same) *same = at == known && (written || hash.Value() == m_readHash);
    if (*same && !written) m_sameStamp = IZorLibEditableObject::GetChangeStamp();
    return change;
}

int CKorvexPbpDoc::OpenDocument(const std::string& path) {
    // Read from this file, which was found to hold the same bytes since
    // with nothing changed in between (the match is held by this program
    // then), the match is not read a third time: it is what reading the
    // file again would give.
    const uint64_t stamp = IZorLibEditableObject::GetChangeStamp();
    if (m_fileKnown == EFileKnown::kRead && m_sameStamp == stamp && m_readStamp == stamp && path == m_path &&
        m_readCheckedSides)
        return OpenedAgain();
    std::string what = "The match file \"" + path + "\" cannot be opened: ";
    // Opened as the check before a save opens it: a link is not followed,
    // a named pipe not waited on.
    SMatchFile file;
    std::string why;
    const int64_t opened = file.Open(path, &why);
    if (opened == kNoFile) why = std::strerror(ENOENT);
    if (opened != 0) {
        ShowError(what + Sentence(why));
        return 0;
    }
    CFileBytes bytes(static_cast<size_t>(file.st.st_size));
    if (!bytes.IsHeld()) {
        ShowError(what + "there is not enough memory.");
        return 0;
    }
    uint8_t more = 0;
    if (file.Read(bytes.Data(), bytes.Size(), nullptr) != static_cast<ssize_t>(bytes.Size()) ||
        file.Read(&more, 1, nullptr) != 0) {
        ShowError(what + "it could not be read completely.");
        return 0;
    }
    const uint64_t hash = HashOf(bytes.Data(), bytes.Size());
    if (m_readStamp != 0 && m_readStamp == IZorLibEditableObject::GetChangeStamp() && path == m_path &&
        bytes.Size() == m_readSize && hash == m_readHash &&
        (m_readCheckedSides || !m_competition || !OwnMatchSides(path, m_competition->GetCOMPID()).known)) {
        // Nothing changed since the match was read from these same bytes: it
        // is what reading them again would give, and a long match is not held
        // twice while its copy is read.
        return OpenedAgain();
    }
    std::string error;
    static const uint8_t kNone = 0;
    // The open season's own file of its match is checked against the
    // match's teams and rosters too.
    const auto sidesOf = [&path](TPbpCompID compId) { return OwnMatchSides(path, compId); };
    if (!Load(bytes.Size() ? bytes.Data() : &kNone, bytes.Size(), &error, sidesOf)) {
        ShowError(what + error + ".");
        return 0;
    }
    m_path = path;
    m_readSize = bytes.Size();
    m_readHash = hash;
    m_readStamp = IZorLibEditableObject::GetChangeStamp();
    ForgetFile();
    m_fileKnown = EFileKnown::kRead;
    return 1;
}

int CKorvexPbpDoc::OpenedAgain() {
    // Whoever follows the document hears of it as of a match read anew, and
    // its running state is worked out again as after a reading.
    for (IKorvexPbpDocObserver* o : m_observers) o->OnDocumentReplaced(*this);
    OnDocumentLoaded();
    m_readStamp = IZorLibEditableObject::GetChangeStamp();
    ForgetFile();
    m_fileKnown = EFileKnown::kRead;
    return 1;
}

int CKorvexPbpDoc::TakeOpened(CKorvexPbpDoc& read) {
    if (&read == this || read.m_fileKnown != EFileKnown::kRead || read.m_readStamp == 0) return 0;
    // Read before its season's match was open, the match was not checked
    // against its rosters: a file that fails that check is not taken, and
    // reading it again says why.
    bool checkedSides = read.m_readCheckedSides;
    // Read under another season (from the command line, before its season
    // was open), the running state and each game's scoring were worked out
    // under other rules: worked out again here, not taken.
    const bool sameSeason = read.m_readSeason == OpenSeasonFolder();
    if (!checkedSides && read.m_competition) {
        const SKorvexMatchSides sides = OwnMatchSides(read.m_path, read.m_competition->GetCOMPID());
        if (sides.known && !KorvexFindMatchFault(*read.m_competition, sides).empty()) return 0;
        checkedSides = sides.known;
    }
    std::unique_ptr<CKorvexCompetition> match = std::move(read.m_competition);
    const std::string path = read.m_path;
    const uint64_t change = read.m_change;
    const size_t size = read.m_readSize;
    const uint64_t hash = read.m_readHash;
    read.NewDocument(0);
    Replace(std::move(match));
    m_path = path;
    m_change = change;
    m_readSize = size;
    m_readHash = hash;
    ForgetFile();
    m_fileKnown = EFileKnown::kRead;
    m_readCheckedSides = checkedSides;
    m_readSeason = OpenSeasonFolder();
    // The running state the reading worked out stands, unless this document
    // works it out otherwise.
    if (!sameSeason) IZorLibEditableObject::NoteChange();
    if (!sameSeason || typeid(*this) != typeid(read)) OnDocumentLoaded();
    m_readStamp = IZorLibEditableObject::GetChangeStamp();
    return 1;
}

int CKorvexPbpDoc::SaveDocument() {
    const std::string& season = GKorvexSeasonDBClient::GetOpenSeasonName();
    std::string path = GKorvexNameGenerator::GetPbpFilePath(season, m_competition->GetCOMPID());
    if (season.empty() || path.empty() || !IsValidPbpID(m_competition->GetCOMPID())) {
        ShowError("The match cannot be saved: no season is open, or the match has no id.");
        return 0;
    }
    return SaveDocumentAs(path);
}

int CKorvexPbpDoc::SaveDocumentAs(const std::string& path) {
    std::string why;
    if (!WriteFile(path, m_change, why)) {
        ShowError("The match could not be saved to \"" + path + "\": " + Sentence(why));
        return 0;
    }
    NoteWritten(path);
    return 1;
}

void CKorvexPbpDoc::SaveChange(const std::string& path, uint64_t change) {
    std::string why;
    if (!WriteFile(path, change, why))
        throw std::runtime_error("The match could not be saved to \"" + path + "\": " + Sentence(why) +
                                 " The change was not made.");
    m_change = change;
    NoteWritten(path);
}

namespace {

// Moves from to to unless something is there already: 0, or the error.
int MoveUnlessTaken(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot rename without replacing: a second link
    // fails where the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) == 0) return 0;
    const int err = errno;
    ::unlink(to.c_str());
    return err;
}

// The first name of path + suffix, path + suffix + ".2", ... that `take`
// gets (it gives 0, or EEXIST where the name is taken, or another error):
// the name, or "" with the error in *why.
std::string FirstFreeName(const std::string& path, const std::string& suffix,
                          const std::function<int(const std::string&)>& take, std::string* why) {
    for (int n = 1; n <= 1000; ++n) {
        const std::string name = path + suffix + (n == 1 ? std::string() : "." + std::to_string(n));
        const int err = take(name);
        if (err == 0) return name;
        if (err != EEXIST) {
            if (why) *why = std::strerror(err);
            return std::string();
        }
    }
    if (why) *why = "every name for it beside the match file is taken";
    return std::string();
}

}  // namespace

std::string CKorvexPbpDoc::SetAsideIfNotAMatch(const std::string& path, std::string* why) {
    SMatchFile file;
    std::string unused;
    const int64_t opened = file.Open(path, &unused);
    const bool tooLarge = opened == kUnreadable && file.fd >= 0 && S_ISREG(file.st.st_mode) &&
                          static_cast<uint64_t>(file.st.st_size) > kMaxFileSize;
    if (opened != 0 && !tooLarge) return std::string();
    if (!tooLarge) {
        std::vector<uint8_t> bytes(static_cast<size_t>(file.st.st_size));
        uint8_t more = 0;
        if (file.Read(bytes.data(), bytes.size(), nullptr) != static_cast<ssize_t>(bytes.size()) ||
            file.Read(&more, 1, nullptr) != 0)
            return std::string();
        // A match file of a newer program is a match file all the same:
        // another scorer's, never moved.
        if (bytes.size() >= kHead && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0) {
            CArchive ar(bytes.data() + sizeof kMagic, sizeof(uint32_t));
            uint32_t version = 0;
            ar >> version;
            if (version > kFormatVersion) return std::string();
        }
        CKorvexPbpDoc probe;
        static const uint8_t kNone = 0;
        if (probe.LoadFromBytes(bytes.empty() ? &kNone : bytes.data(), bytes.size(), nullptr)) return std::string();
    }
    const std::string aside = FirstFreeName(
        path, ".damaged", [&](const std::string& name) { return MoveUnlessTaken(path, name); }, why);
    if (aside.empty()) return aside;
    // The file moved must be the one found to be no match file: one put
    // there meanwhile goes back, and nothing is set aside.
    struct stat moved {};
    if (::lstat(aside.c_str(), &moved) != 0 || moved.st_dev != file.st.st_dev || moved.st_ino != file.st.st_ino) {
        MoveUnlessTaken(aside, path);
        if (why) *why = "it was replaced while it was looked at";
        return std::string();
    }
    return aside;
}

std::string CKorvexPbpDoc::WrittenAgainNotice(const std::string& path, const std::string& aside) {
    if (aside.empty())
        return "The match file \"" + path +
               "\" was deleted or moved away while the match was open. It was written again, with every play of "
               "the match.";
    return "The match file \"" + path +
           "\" could not be read as a match file (it was damaged, or replaced by another program's file). That "
           "file was kept as \"" +
           aside + "\", and the match was written again at \"" + path + "\", with every play of the match.";
}

void CKorvexPbpDoc::KeepAtClose() {
    if (m_path.empty() || m_fileKnown == EFileKnown::kNothing) return;
    const std::string path = m_path;
    std::string why;
    bool same = true;
    const int64_t onDisk = ReadChangeNumber(path, &why, &same);
    if (onDisk >= 0 && same) return;
    std::string aside, moveWhy;
    if (onDisk != kNoFile) {
        aside = SetAsideIfNotAMatch(path, &moveWhy);
        // A match file another writer left there is theirs.
        if (aside.empty() && moveWhy.empty() && onDisk != kUnreadable) return;
    }
    std::string writeWhy;
    if ((onDisk == kNoFile || !aside.empty()) && WriteFile(path, m_change, writeWhy)) {
        NoteWritten(path);
        GetUIService().MessageBox(WrittenAgainNotice(path, aside), "", MB_OK | MB_ICONWARNING);
        return;
    }
    // Where the match cannot go back in its place, it goes beside it: the
    // file there is left as it is, and the plays held here are not lost
    // with the match closing.
    // The name is taken first (a file of its own, never another's), then
    // the match written to it as every match file is written.
    std::string keptWhy;
    std::string kept = FirstFreeName(
        path, ".kept",
        [](const std::string& name) {
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) return errno;
            ::close(fd);
            return 0;
        },
        &keptWhy);
    if (!kept.empty()) {
        const std::vector<uint8_t> bytes = SaveToBytes();
        if (!WriteFileAtomic(kept, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             &keptWhy)) {
            ::unlink(kept.c_str());
            kept.clear();
        }
    }
    const std::string reason = !writeWhy.empty() ? writeWhy : !moveWhy.empty() ? moveWhy : why;
    std::string text = "The match file \"" + path + "\" cannot hold the match any more: " + Sentence(reason);
    if (!aside.empty()) text += " The file that was there was kept as \"" + aside + "\".";
    if (!kept.empty())
        text +=
            " The match, with every play, was kept as \"" + kept + "\"; the file \"" + path + "\" was left as it is.";
    else
        text += " The match could not be kept beside it either (" + keptWhy +
                "): the plays entered in this match are in no file, only in the season's statistics.";
    GetUIService().MessageBox(text, "", MB_OK | MB_ICONWARNING);
}

void CKorvexPbpDoc::NoteWritten(const std::string& path) {
    m_path = path;
    // The bytes just written are kept as the file's; the memory of those
    // before takes the next save.
    std::swap(m_saveBuffer, m_writtenBytes);
    m_fileKnown = EFileKnown::kWritten;
}

void CKorvexPbpDoc::ForgetFile() {
    m_fileKnown = EFileKnown::kNothing;
    m_watch.Drop();
    // A long match's bytes are not held for a file no longer compared.
    m_writtenBytes = CArchiveBuffer();
}

// The bytes go to a new file in the same folder, which is flushed to disk
// and then renamed over the old file: a crash at any point leaves either the
// old file or the new one, never a part of one.
int CKorvexPbpDoc::WriteFile(const std::string& path, uint64_t change, std::string& why) const {
    try {
        CArchive ar(m_saveBuffer);
        WriteMatch(ar, m_competition.get(), change);
    } catch (const std::exception& e) {
        why = e.what();
        return 0;
    }
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        why = "Cannot make the folder " + folder.string() + ": " + ec.message();
        return 0;
    }
    std::string error;
    // Written from the kept buffer as it is: a match file may be megabytes.
    const std::string_view bytes(reinterpret_cast<const char*>(m_saveBuffer.Data()), m_saveBuffer.Size());
    // The new file is watched from before it takes the match file's name.
    if (WriteFileAtomic(path, bytes, &error, 0644, [this](int fd) { m_watch.Arm(fd); })) {
        m_watch.Settle(path);
        return 1;
    }
    m_watch.Drop();
    why = error;
    return 0;
}
