#include "Korvex/core/pbp/KorvexPbpDoc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string_view>

#include "Korvex/core/db/KorvexSeasonDB.h"
#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/pbp/ZorLibEditableObject.h"
#include "Korvex/core/settings/KorvexNameGenerator.h"
#include "Platform/Archive.h"
#include "Platform/AtomicFile.h"
#include "Platform/Format.h"
#include "Platform/UIService.h"

namespace fs = std::filesystem;

namespace {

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
    m_fileKnown = false;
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
    Replace(std::move(competition));
    m_change = change;
    m_fileKnown = false;
    OnDocumentLoaded();
    return 1;
}

namespace {

uint64_t HashOf(const uint8_t* data, size_t size) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data), size));
}

// What is at a path that is no regular file, as a user is told of it.
std::string NotAFile(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link, not the match file this program wrote";
    if (S_ISFIFO(st.st_mode)) return "it is a named pipe (FIFO), not a match file";
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a match file";
    return "it is not a regular file";
}

}  // namespace

int64_t CKorvexPbpDoc::ReadChangeNumber(const std::string& path, std::string* why, SFileState* state) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return kUnreadable;
    };
    // Never through a link, never waiting on a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return kNoFile;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(NotAFile(st));
        return fail(std::string("it cannot be read (") + std::strerror(err) + ")");
    }
    struct SClose {
        int fd;
        ~SClose() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(NotAFile(st));
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) return fail("it is too large to be a match file");
    // The magic, the format and the change number; the whole file when its
    // size and hash are asked for.
    constexpr size_t kHead = sizeof kMagic + sizeof(uint32_t) + sizeof(uint64_t);
    std::vector<uint8_t> bytes(state ? static_cast<size_t>(st.st_size) + 1 : kHead);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::string("it cannot be read (") + std::strerror(errno) + ")");
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (state) {
        if (got > kMaxFileSize) return fail("it is too large to be a match file");
        state->size = got;
        state->hash = HashOf(bytes.data(), got);
    }
    const uint8_t* head = bytes.data();
    const size_t headSize = std::min(got, kHead);
    if (headSize < sizeof kMagic + sizeof(uint32_t) || std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return fail("it is not a match file");
    try {
        CArchive ar(head + sizeof kMagic, headSize - sizeof kMagic);
        uint32_t version = 0;
        uint64_t change = 0;
        ar >> version;
        if (version < 1 || version > kFormatVersion) return fail("it is not a match file this program writes");
        if (version >= 2) ar >> change;
        if (change > static_cast<uint64_t>(INT64_MAX)) return fail("it is damaged (change number)");
        return static_cast<int64_t>(change);
    } catch (const CArchiveException& e) {
        return fail(Reason(e));
    }
}

int CKorvexPbpDoc::OpenDocument(const std::string& path) {
    std::string what = "The match file \"" + path + "\" cannot be opened: ";
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        ShowError(what + ec.message() + ".");
        return 0;
    }
    if (size > kMaxFileSize) {
        ShowError(what + "it is too large to be a match file.");
        return 0;
    }
    CFileBytes bytes(static_cast<size_t>(size));
    if (!bytes.IsHeld()) {
        ShowError(what + "there is not enough memory.");
        return 0;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.Data()), static_cast<std::streamsize>(bytes.Size())) ||
        in.peek() != std::ifstream::traits_type::eof()) {
        ShowError(what + "it could not be read completely.");
        return 0;
    }
    const uint64_t hash = HashOf(bytes.Data(), bytes.Size());
    if (m_readStamp != 0 && m_readStamp == IZorLibEditableObject::GetChangeStamp() && path == m_path &&
        bytes.Size() == m_readSize && hash == m_readHash) {
        // Nothing changed since the match was read from these same bytes: it
        // is what reading them again would give, and a long match is not held
        // twice while its copy is read. Whoever follows the document hears
        // of it as of a match read anew, and its running state is worked out
        // again as after a reading.
        for (IKorvexPbpDocObserver* o : m_observers) o->OnDocumentReplaced(*this);
        OnDocumentLoaded();
        m_readStamp = IZorLibEditableObject::GetChangeStamp();
        m_fileState = SFileState{bytes.Size(), hash};
        m_fileKnown = true;
        return 1;
    }
    std::string error;
    static const uint8_t kNone = 0;
    if (!LoadFromBytes(bytes.Size() ? bytes.Data() : &kNone, bytes.Size(), &error)) {
        ShowError(what + error + ".");
        return 0;
    }
    m_path = path;
    m_readSize = bytes.Size();
    m_readHash = hash;
    m_readStamp = IZorLibEditableObject::GetChangeStamp();
    m_fileState = SFileState{bytes.Size(), hash};
    m_fileKnown = true;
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
    m_path = path;
    m_fileState = SFileState{m_saveBuffer.Size(), HashOf(m_saveBuffer.Data(), m_saveBuffer.Size())};
    m_fileKnown = true;
    return 1;
}

void CKorvexPbpDoc::SaveChange(const std::string& path, uint64_t change) {
    std::string why;
    if (!WriteFile(path, change, why))
        throw std::runtime_error("The match could not be saved to \"" + path + "\": " + Sentence(why) +
                                 " The change was not made.");
    m_path = path;
    m_change = change;
    m_fileState = SFileState{m_saveBuffer.Size(), HashOf(m_saveBuffer.Data(), m_saveBuffer.Size())};
    m_fileKnown = true;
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
    if (WriteFileAtomic(path, bytes, &error)) return 1;
    why = error;
    return 0;
}
