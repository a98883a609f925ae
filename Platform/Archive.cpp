/*
 * Writes and reads a binary archive: integers least significant byte first, texts with a length
 * prefix, and graphs of objects in which each object is written once and is later named by its
 * index. When storing, an object's first appearance writes its class record (or a tag naming one
 * already written) and then calls the object's own Serialize; a hash of addresses turns later
 * appearances into back-references. Loading mirrors this with m_loaded, which has one entry per
 * class record or object, numbered in the order of the writer's single counter. Stored parts keep
 * a run of output so that it can be put again into a later archive, without copying if the buffer
 * still holds it.
 */
#include "Platform/Archive.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/Format.h"

namespace {

// Every object reference starts with a 16-bit tag: 0 is a null pointer, 0xFFFF is followed by a
// new class record, 0x7FFF is followed by a 32-bit tag, and any other value is an index, with the
// top bit set when it names a class record rather than an object.
constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kWideTag = 0x7FFF;
constexpr uint16_t kClassTagBit = 0x8000;
constexpr uint32_t kWideClassBit = 0x80000000u;
// The largest index stays below kWideClassBit, so an index never collides with the flag in the
// 32-bit tag.
constexpr uint32_t kMaxIndex = 0x7FFFFFFEu;
// Class names must be 1 to 64 bytes long, both when written and when read.
constexpr size_t kMaxClassName = 64;
// Fewer bytes than an object of any file this program reads takes, tag
// and data: the room made for the objects read (more only grow the list).
constexpr size_t kLeastObjectBytes = 16;

// The files hold numbers least significant byte first: on such a machine a
// number is copied whole (a match file holds some hundred thousand).
template <typename T>
void PutLittle(uint8_t* out, T v) {
    using U = std::make_unsigned_t<T>;
    // The value is made unsigned so that the shifts below are defined for negatives; for example,
    // int32_t -2 becomes 0xFFFFFFFE and is written as FE FF FF FF.
    U u = static_cast<U>(v);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &u, sizeof u);
    } else {
        for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
    }
}

// The mask is the table size minus one, and RememberStored keeps that size a power of two (64,
// then doubled). Shifting right by 3 drops address bits that are always zero.
size_t SlotOf(const void* obj, size_t mask) {
    // Fibonacci hashing of the address; objects are at least 8 bytes apart.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(obj) >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}

template <typename T>
T GetLittle(const uint8_t* p) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&u, p, sizeof u);
    } else {
        // Each byte is widened to U before it is shifted, so the shift is done at U's width for
        // every size of T.
        for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    }
    return static_cast<T>(u);
}

// Encodes one code point in 1 to 4 bytes. For example, U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 =
// A9. Callers pass no surrogate values: ReadString replaces lone halves first.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The UTF-16 units of a UTF-8 text; false for one that is not UTF-8.
bool Utf16Units(const std::string& text, std::u16string& units) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    units.clear();
    units.reserve(n);
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead byte sets how many continuation bytes follow. Bytes 0x80 to 0xBF and 0xF8 or
        // higher cannot lead a sequence and give -1.
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Fails when the sequence would run past the end. For example, with n = 3, i = 2 and extra
        // = 1, 1 <= 1, so the second byte is missing.
        if (extra < 0 || n - i <= static_cast<size_t>(extra)) return false;
        // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuation bytes (0x1F, 0x0F,
        // 0x07).
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (C0 80 decodes to 0, which is below 0x80), values past U+10FFFF,
        // and encoded surrogates.
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        if (cp < 0x10000) {
            units += static_cast<char16_t>(cp);
        } else {
            // For example, U+1F600: 0x1F600 - 0x10000 = 0xF600, so the pair is 0xD800 + 0x3D =
            // D83D and 0xDC00 + 0x200 = DE00.
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The letters of the Windows code page the 8-bit form of other programs'
// files is written in, from 0x80 to 0x9F (above, they are Latin-1's; the
// five it leaves unused keep their value).
constexpr uint16_t kWindowsLetters[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

void CArchiveBuffer::Grow(size_t size) {
    // A doubling at a time: a match file is written a few bytes at a time,
    // tens of thousands of objects long. The new block is not cleared: every
    // byte of it is written before it is read.
    const size_t capacity = std::max({m_capacity * 2, m_used + size, static_cast<size_t>(4096)});
    std::unique_ptr<uint8_t[]> bytes = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (m_used) std::memcpy(bytes.get(), m_bytes.get(), m_used);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
    // What the session before left after the bytes copied is gone.
    m_lastSession = 0;
}

namespace {
// One counter is shared by every buffer. Relaxed order is enough, since only distinct numbers are
// needed. Adding 1 to the old value makes the first session 1, so 0 never names a live session.
std::atomic<uint64_t> g_sessions{0};
}  // namespace

// The bytes are not cleared. The buffer records which session wrote them and how far
// (m_lastSession, m_lastUsed) before the new session starts writing again from offset 0.
void CArchiveBuffer::Restart() {
    m_lastSession = m_session;
    m_lastUsed = m_used;
    m_session = g_sessions.fetch_add(1, std::memory_order_relaxed) + 1;
    m_used = 0;
}

CArchive::CArchive() : m_storing(true) {}

// Each archive that writes to a buffer starts a new session at the buffer's beginning.
CArchive::CArchive(CArchiveBuffer& out) : m_storing(true), m_out(&out) { out.Restart(); }

CArchive::CArchive(const uint8_t* data, size_t size) : m_storing(false), m_data(data), m_size(size) {
    // Room for the objects the bytes hold, so that a long match's list is
    // not copied over and over as it grows (room not reached is never
    // touched).
    m_loaded.reserve(1 + size / kLeastObjectBytes);
    // Entry 0 is empty, so the index in a tag is the position in m_loaded and tag 0 stays the null
    // pointer.
    m_loaded.push_back({nullptr, kNoSchema, nullptr});
}

CArchive::~CArchive() = default;

void CArchive::ThrowFormat(const std::string& what) { throw CArchiveException(CArchiveException::badFormat, what); }

void CArchive::ThrowDataEnds() { throw CArchiveException(CArchiveException::endOfFile, "the data ends too early"); }

void CArchive::Write(const void* data, size_t size) {
    // Writing zero bytes leaves the buffer untouched.
    if (size == 0) return;
    std::memcpy(m_out->Append(size), data, size);
}

void CArchive::Read(void* data, size_t size) {
    Need(size);
    if (size) std::memcpy(data, m_data + m_pos, size);
    m_pos += size;
}

// Each integer type gets a writer that appends its bytes through Write and a reader that decodes
// them at m_pos after Need.
#define KX_ARCHIVE_INT(T)                  \
    CArchive& CArchive::operator<<(T v) {  \
        uint8_t bytes[sizeof(T)];          \
        PutLittle<T>(bytes, v);            \
        Write(bytes, sizeof(T));           \
        return *this;                      \
    }                                      \
    CArchive& CArchive::operator>>(T& v) { \
        Need(sizeof(T));                   \
        v = GetLittle<T>(m_data + m_pos);  \
        m_pos += sizeof(T);                \
        return *this;                      \
    }
KX_ARCHIVE_INT(uint8_t)
KX_ARCHIVE_INT(uint16_t)
KX_ARCHIVE_INT(int32_t)
KX_ARCHIVE_INT(uint32_t)
KX_ARCHIVE_INT(int64_t)
KX_ARCHIVE_INT(uint64_t)
#undef KX_ARCHIVE_INT

void CArchive::CheckCount(uint64_t count, size_t minBytesEach) {
    if (minBytesEach == 0) minBytesEach = 1;
    // Each counted item takes at least minBytesEach bytes; dividing avoids overflowing count *
    // minBytesEach. For example, with 10 bytes left and 6 items of 2 bytes, 6 > 5, so it throws.
    if (count > BytesLeft() / minBytesEach)
        throw CArchiveException(CArchiveException::endOfFile, Format("a count of %llu does not fit in the data left",
                                                                     static_cast<unsigned long long>(count)));
}

// ---- strings ----

void CArchive::WriteString(const std::string& s) {
    // The 8-bit form holds no letter beyond ASCII: a reader takes its bytes
    // as 8-bit characters, and "ş" in UTF-8 reads as two other letters. A
    // text with one goes in the wide form, which every reader of the file
    // takes in.
    std::u16string wide;
    // A text that is not valid UTF-8 fails Utf16Units and is written as 8-bit bytes, just as they
    // are.
    const bool isWide = !IsAscii(s) && Utf16Units(s, wide);
    if (isWide) *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFE);
    // The length counts UTF-16 units in the wide form and bytes in the 8-bit form.
    uint64_t n = isWide ? wide.size() : s.size();
    // A 16-bit length stops below 0xFFFE, because 0xFFFE there is the wide marker and 0xFFFF
    // announces 32 bits. For example, 300 is written as FF 2C 01, and 0xFFFE takes the 32-bit
    // form.
    if (n < 0xFF) {
        *this << static_cast<uint8_t>(n);
    } else if (n < 0xFFFE) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(n);
    } else if (n < 0xFFFFFFFFu) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(n);
    } else {
        ThrowFormat("a text is too long to be stored");
    }
    if (!isWide) {
        Write(s.data(), s.size());
        return;
    }
    // Each unit is written as two bytes, least significant first.
    for (char16_t unit : wide) *this << static_cast<uint16_t>(unit);
}

// Reads one length prefix. The wide marker (0xFF, 0xFFFE) may come once,
// before the length proper.
uint64_t CArchive::ReadLength(bool* wide) {
    uint8_t b;
    *this >> b;
    if (b < 0xFF) return b;
    uint16_t w;
    *this >> w;
    if (w == 0xFFFE) {
        if (*wide) ThrowFormat("a text carries its wide marker twice");
        *wide = true;
        // The recursion runs at most once more: a second marker throws.
        return ReadLength(wide);
    }
    if (w < 0xFFFF) return w;
    uint32_t d;
    *this >> d;
    // 0xFFFFFFFF announces a 64-bit length. The writer never produces one, because it throws
    // first.
    if (d < 0xFFFFFFFFu) return d;
    uint64_t q;
    *this >> q;
    return q;
}

std::string CArchive::ReadString() {
    bool wide = false;
    uint64_t n = ReadLength(&wide);
    if (!wide) {
        // The count is checked before the string is built, so a length larger than the data throws
        // instead of allocating.
        CheckCount(n, 1);
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), static_cast<size_t>(n));
        m_pos += static_cast<size_t>(n);
        // This program writes no 8-bit text but ASCII or (before it wrote
        // the wide form) UTF-8; any other is another program's, in its
        // Windows code page, whose letters are read as such (they showed as
        // replacement marks, and went into pages as bytes no reader takes).
        std::u16string units;
        if (IsAscii(s) || Utf16Units(s, units)) return s;
        std::string letters;
        letters.reserve(s.size() * 2);
        for (char c : s) {
            const auto b = static_cast<unsigned char>(c);
            // Bytes 0x80 to 0x9F go through the table; every other byte is taken as the code point
            // of the same value. For example, 0xE9 becomes U+00E9, which is C3 A9.
            AppendUtf8(letters, b >= 0x80 && b < 0xA0 ? kWindowsLetters[b - 0x80] : b);
        }
        return letters;
    }
    // Each wide unit takes two bytes, so n units need 2n bytes left.
    CheckCount(n, 2);
    std::string s;
    s.reserve(static_cast<size_t>(n));
    const uint8_t* p = m_data + m_pos;
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t c = GetLittle<uint16_t>(p + 2 * i);
        // A high half followed by a low half makes one code point. For example, D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
            uint32_t lo = GetLittle<uint16_t>(p + 2 * (i + 1));
            if (lo >= 0xDC00 && lo < 0xE000) {
                AppendUtf8(s, 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a lone half of a pair
        AppendUtf8(s, c);
    }
    // The units were read through p, so m_pos moves past all of them only at the end.
    m_pos += static_cast<size_t>(2 * n);
    return s;
}

// ---- class records and objects: storing ----

void CArchive::WriteItemTag(uint32_t index, bool isClass) {
    // Indices below 0x7FFF fit in 15 bits beside the class bit. For example, class index 3 gives
    // 0x8003, and object index 40000 gives 7FFF followed by 0x00009C40.
    if (index < kWideTag) {
        *this << static_cast<uint16_t>(isClass ? (kClassTagBit | index) : index);
    } else {
        *this << kWideTag << static_cast<uint32_t>(isClass ? (kWideClassBit | index) : index);
    }
}

void CArchive::WriteClassRecord(const CRuntimeClass* cls) {
    // A linear search of the classes already written by this archive; a class that is met again
    // writes only its tag.
    for (const auto& [stored, index] : m_storedClasses)
        if (stored == cls) {
            WriteItemTag(index, true);
            return;
        }
    size_t len = std::strlen(cls->name);
    if (len == 0 || len > kMaxClassName) ThrowFormat(Format("the class name \"%s\" cannot be stored", cls->name));
    if (m_nextIndex > kMaxIndex) ThrowFormat("too many objects to store");
    *this << kNewClassTag << static_cast<uint16_t>(cls->schema) << static_cast<uint16_t>(len);
    Write(cls->name, len);
    // The record takes an index from the same counter as objects, matching the class entry that
    // ReadClassRecord pushes into m_loaded.
    m_storedClasses.emplace_back(cls, m_nextIndex++);
}

// Records the offset, the next index and the classes written so far. EndPart uses them to slice
// off the part's bytes, and PutPart uses them to check that a later archive is in the same state.
void CArchive::BeginPart(CStoredPart& part) {
    if (!m_storing) ThrowFormat("a part was kept of an archive that loads");
    part.m_complete = false;
    part.m_begin = m_out->Size();
    part.m_firstIndex = m_nextIndex;
    part.m_classesBefore = m_storedClasses;
}

void CArchive::EndPart(CStoredPart& part) {
    part.m_bytes.assign(m_out->Data() + part.m_begin, m_out->Data() + m_out->Size());
    // The classes the part added are those past the count it began with.
    part.m_classesAdded.assign(m_storedClasses.begin() + static_cast<std::ptrdiff_t>(part.m_classesBefore.size()),
                               m_storedClasses.end());
    part.m_items = m_nextIndex - part.m_firstIndex;
    part.m_complete = true;
    // Where the bytes sit now, by session and offset; the older place is forgotten.
    part.m_placed[0] = {m_out->Session(), part.m_begin};
    part.m_placed[1] = {};
}

bool CArchive::PutPart(const CStoredPart& part) {
    // The part's class tags refer to records by index, so the archive must have written exactly
    // the same classes before.
    if (!m_storing || !part.m_complete || m_storedClasses != part.m_classesBefore) return false;
    // Its own classes carry the item numbers they had: only where they fall again.
    if (!part.m_classesAdded.empty() && m_nextIndex != part.m_firstIndex) return false;
    // This is m_nextIndex + m_items > kMaxIndex + 1, written so that it cannot overflow.
    if (part.m_items > kMaxIndex + 1 - m_nextIndex) return false;
    const size_t at = m_out->Size(), size = part.m_bytes.size();
    const uint64_t session = m_out->Session();
    bool held = false;
    // m_placed holds the part's last two places. If one of them is this offset and the buffer
    // still holds those bytes from the previous session, the copy is skipped.
    for (const auto& [was, wasAt] : part.m_placed)
        held = held || (wasAt == at && m_out->HeldFromLastSession(was, at, size));
    if (held)
        (void)m_out->Append(size);  // the bytes are there already
    else
        Write(part.m_bytes.data(), size);
    // Only a new place is recorded, with the previous one moved to the second slot.
    if (part.m_placed[0] != std::pair<uint64_t, size_t>{session, at}) {
        part.m_placed[1] = part.m_placed[0];
        part.m_placed[0] = {session, at};
    }
    // After this, the archive is in the state it would be in had it written the part's objects
    // itself.
    m_storedClasses.insert(m_storedClasses.end(), part.m_classesAdded.begin(), part.m_classesAdded.end());
    m_nextIndex += part.m_items;
    return true;
}

void CArchive::WriteObject(const CObject* obj) {
    if (!m_storing) ThrowFormat("an object was written to an archive that loads");
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // An object already written gets only its index.
    if (uint32_t stored = FindStored(obj)) {
        WriteItemTag(stored, false);
        return;
    }
    const CRuntimeClass* cls = obj->GetRuntimeClass();
    // A class with no factory could not be created when loading, so it is refused here.
    if (!cls->factory) ThrowFormat(Format("objects of class %s cannot be stored", cls->name));
    // The class record comes before the object's index, in the same order as the loader's entries:
    // the class first, then the object.
    WriteClassRecord(cls);
    if (m_nextIndex > kMaxIndex) ThrowFormat("too many objects to store");
    // The object is remembered before Serialize, so any path from it back to itself writes a
    // back-reference instead of recursing.
    RememberStored(obj, m_nextIndex++);
    const_cast<CObject*>(obj)->Serialize(*this);
}

uint32_t CArchive::FindStored(const CObject* obj) const {
    if (m_storedObjects.empty()) return 0;
    // Linear probing from the hashed slot. The table is never more than half full, so an empty
    // slot ends every failed search, which returns 0.
    const size_t mask = m_storedObjects.size() - 1;
    for (size_t i = SlotOf(obj, mask);; i = (i + 1) & mask) {
        if (m_storedObjects[i].obj == obj) return m_storedObjects[i].index;
        if (!m_storedObjects[i].obj) return 0;
    }
}

void CArchive::RememberStored(const CObject* obj, uint32_t index) {
    // Kept at most half full, so that every probe ends at an empty slot.
    if ((m_storedObjectCount + 1) * 2 > m_storedObjects.size()) {
        // For example, with 32 objects in 64 slots, (32 + 1) * 2 = 66 > 64, so the table grows to
        // 128 and every entry is placed again under the new mask.
        std::vector<StoredObject> old(std::max<size_t>(64, m_storedObjects.size() * 2), StoredObject{nullptr, 0});
        old.swap(m_storedObjects);
        const size_t mask = m_storedObjects.size() - 1;
        for (const StoredObject& o : old) {
            if (!o.obj) continue;
            size_t i = SlotOf(o.obj, mask);
            while (m_storedObjects[i].obj) i = (i + 1) & mask;
            m_storedObjects[i] = o;
        }
    }
    const size_t mask = m_storedObjects.size() - 1;
    size_t i = SlotOf(obj, mask);
    while (m_storedObjects[i].obj) i = (i + 1) & mask;
    m_storedObjects[i] = {obj, index};
    ++m_storedObjectCount;
}

// ---- class records and objects: loading ----

const CRuntimeClass* CArchive::ReadClassRecord(const CRuntimeClass* required) {
    // Read after the 0xFFFF tag: the schema, the name length, and then the name.
    uint16_t schema, len;
    *this >> schema >> len;
    if (len == 0 || len > kMaxClassName) ThrowFormat("a class name has an impossible length");
    Need(len);
    std::string name(reinterpret_cast<const char*>(m_data + m_pos), len);
    m_pos += len;
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    if (!cls) throw CArchiveException(CArchiveException::badClass, "unknown class \"" + name + "\"");
    if (required && !cls->IsDerivedFrom(required))
        throw CArchiveException(CArchiveException::badClass,
                                "class " + name + " where a " + required->name + " belongs");
    // A class that is not versionable must carry exactly its own schema. A versionable one takes
    // any schema, which its Serialize reads through GetObjectSchema.
    if (!cls->versionable && schema != cls->schema)
        throw CArchiveException(CArchiveException::badSchema, Format("class %s has schema %u, not %u", cls->name,
                                                                     static_cast<unsigned>(schema), cls->schema));
    if (m_nextIndex > kMaxIndex) ThrowFormat("too many objects");
    // The class entry takes the next index, just as WriteClassRecord numbered it.
    m_loaded.push_back({cls, schema, nullptr});
    ++m_nextIndex;
    // The schema applies to the object whose data follows this record.
    m_objectSchema = schema;
    return cls;
}

const CRuntimeClass* CArchive::LoadedClass(uint32_t index, const CRuntimeClass* required) {
    // The index must name a class entry; an object entry or an index past the list is refused.
    if (index >= m_loaded.size() || !m_loaded[index].cls)
        throw CArchiveException(CArchiveException::badIndex, Format("no class record %u", index));
    const LoadedItem& item = m_loaded[index];
    if (required && !item.cls->IsDerivedFrom(required))
        throw CArchiveException(CArchiveException::badClass,
                                std::string("class ") + item.cls->name + " where a " + required->name + " belongs");
    m_objectSchema = item.schema;
    return item.cls;
}

// Returns the class when an object of that class follows. Otherwise it returns nullptr, with
// backRef set to the object's index, or to 0 for a null pointer.
const CRuntimeClass* CArchive::ReadTag(const CRuntimeClass* required, uint32_t* backRef) {
    *backRef = 0;
    uint16_t tag;
    *this >> tag;
    if (tag == kNullTag) return nullptr;
    if (tag == kNewClassTag) return ReadClassRecord(required);
    if (tag == kWideTag) {
        uint32_t wide;
        *this >> wide;
        if (wide & kWideClassBit) return LoadedClass(wide & ~kWideClassBit, required);
        // Object 0 can only be the null tag, which fits the short form.
        if (wide == 0) ThrowFormat("a reference to object 0");
        *backRef = wide;
        return nullptr;
    }
    if (tag & kClassTagBit) return LoadedClass(tag & ~kClassTagBit, required);
    *backRef = tag;
    return nullptr;
}

std::unique_ptr<CObject> CArchive::LoadObjectOfClass(const CRuntimeClass* cls) {
    if (m_depth >= m_maxDepth) throw CArchiveException(CArchiveException::tooDeep, "objects are nested too deeply");
    std::unique_ptr<CObject> obj(cls->CreateObject());
    if (!obj)
        throw CArchiveException(CArchiveException::badClass, std::string("class ") + cls->name + " cannot be created");
    if (m_nextIndex > kMaxIndex) ThrowFormat("too many objects");
    // The entry is pushed before Serialize, so objects read inside it can refer back to it.
    size_t slot = m_loaded.size();
    m_loaded.push_back({nullptr, kNoSchema, obj.get()});
    ++m_nextIndex;
    ++m_depth;
    try {
        obj->Serialize(*this);
    } catch (...) {
        --m_depth;
        m_loaded[slot].obj = nullptr;  // freed below; nothing may refer back to it
        throw;
    }
    --m_depth;
    return obj;
}

CObject* CArchive::ReadObject(const CRuntimeClass* required) {
    if (m_storing) ThrowFormat("an object was read from an archive that stores");
    uint32_t backRef;
    const CRuntimeClass* cls = ReadTag(required, &backRef);
    // A new object is released to the caller. A back-reference returns the same pointer as the
    // read that first loaded it.
    if (cls) return LoadObjectOfClass(cls).release();
    if (backRef == 0) return nullptr;
    if (backRef >= m_loaded.size() || !m_loaded[backRef].obj)
        throw CArchiveException(CArchiveException::badIndex, Format("no object %u to refer back to", backRef));
    CObject* obj = m_loaded[backRef].obj;
    // The object referred to must also be of the required class.
    if (required && !obj->IsKindOf(required))
        throw CArchiveException(CArchiveException::badClass, std::string("an object of class ") +
                                                                 obj->GetRuntimeClass()->name + " where a " +
                                                                 required->name + " belongs");
    return obj;
}

std::unique_ptr<CObject> CArchive::ReadNewObject(const CRuntimeClass* required) {
    if (m_storing) ThrowFormat("an object was read from an archive that stores");
    uint32_t backRef;
    const CRuntimeClass* cls = ReadTag(required, &backRef);
    // Only a fresh object is accepted here, so the pointer returned is always one that no other
    // read has returned.
    if (!cls) ThrowFormat(backRef ? "an object appears twice" : "an object is missing");
    return LoadObjectOfClass(cls);
}

void CArchive::SerializeClass(const CRuntimeClass* cls) {
    if (m_storing) {
        WriteClassRecord(cls);
        return;
    }
    uint32_t backRef;
    // The tag must name exactly cls, through a new record or an earlier one; a derived class is
    // refused.
    const CRuntimeClass* read = ReadTag(cls, &backRef);
    if (read != cls)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("the class record of ") + cls->name + " is missing");
}

// The schema is read once. It is then reset, so another call before the next class record gets
// kNoSchema.
unsigned CArchive::GetObjectSchema() {
    unsigned s = m_objectSchema;
    m_objectSchema = kNoSchema;
    return s;
}
