#pragma once
// The archive that match files are written and read with. Storing collects
// the bytes in memory; loading reads from bytes in memory, checking every
// count and length against what is left, so a damaged or hostile file ends
// in a CArchiveException, never in a crash or a huge allocation.
//
// Integers are little-endian. Strings have a length prefix: one byte; or
// 0xFF and a 16-bit length; or 0xFF, 0xFFFF and a 32-bit length; then the
// bytes (UTF-8 here). Loading also accepts the wide form (0xFF, 0xFFFE, then a
// length and 16-bit characters), converted to UTF-8.
//
// Objects: a 16-bit tag. 0 is no object. 0xFFFF starts a class record
// (16-bit schema, 16-bit name length, name) followed by a new object of that
// class; 0x8000 | n is a new object of the class already recorded as item n;
// 1..0x7FFE refers back to object n written before. Item numbers past 0x7FFE
// use the tag 0x7FFF and a 32-bit number (top bit set for a class).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Platform/RuntimeClass.h"

class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        endOfFile,  // the bytes end before what they announce
        badIndex,   // a reference to something not read before
        badClass,   // a class that is not registered or not the kind expected
        badSchema,  // a schema this program cannot read
        badFormat,  // anything else that cannot be right
        tooDeep,    // objects nested deeper than allowed
    };
    CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};

// The bytes an archive stores. Kept by its owner from one archive to the
// next (a match saved after every action), it keeps its memory: growing
// copies the bytes stored into a larger block, never clears memory first,
// and nothing is given back until the buffer goes.
class CArchiveBuffer {
public:
    const uint8_t* Data() const { return m_bytes.get(); }
    size_t Size() const { return m_used; }
    size_t Capacity() const { return m_capacity; }
    void Clear() { m_used = 0; }
    // Begins writing anew from the first byte, a new session: the bytes of
    // the one before stay in memory until written over.
    void Restart();
    // The session writing now (0 for none begun).
    uint64_t Session() const { return m_session; }
    // Whether `size` bytes at `at` still hold what the session before this
    // one wrote there, when that session was `session`.
    bool HeldFromLastSession(uint64_t session, size_t at, size_t size) const {
        return session != 0 && session == m_lastSession && at <= m_lastUsed && size <= m_lastUsed - at;
    }
    // Room for `size` more bytes after those stored, counted as stored.
    uint8_t* Append(size_t size) {
        if (m_capacity - m_used < size) Grow(size);
        uint8_t* at = m_bytes.get() + m_used;
        m_used += size;
        return at;
    }

private:
    void Grow(size_t size);

    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_capacity = 0;
    size_t m_used = 0;
    uint64_t m_session = 0;
    uint64_t m_lastSession = 0;
    size_t m_lastUsed = 0;
};

class CArchive {
public:
    // The schema reported when none is pending.
    static constexpr unsigned kNoSchema = 0xFFFFFFFFu;

    // An archive that stores into its own buffer.
    CArchive();
    // An archive that loads from the given bytes (not copied; they must
    // outlive the archive).
    CArchive(const uint8_t* data, size_t size);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // An archive that stores into `out`, emptied first: a writer that keeps
    // the buffer from one archive to the next writes into memory already
    // there.
    explicit CArchive(CArchiveBuffer& out);

    // The bytes stored so far (copies).
    const std::vector<uint8_t>& GetBuffer() const {
        m_copy.assign(m_out->Data(), m_out->Data() + m_out->Size());
        return m_copy;
    }
    std::vector<uint8_t> TakeBuffer() {
        std::vector<uint8_t> bytes(m_out->Data(), m_out->Data() + m_out->Size());
        m_out->Clear();
        return bytes;
    }
    // Bytes not yet read.
    size_t BytesLeft() const { return m_size - m_pos; }

    void Write(const void* data, size_t size);
    void Read(void* data, size_t size);

    CArchive& operator<<(uint8_t v);
    CArchive& operator<<(uint16_t v);
    CArchive& operator<<(int32_t v);
    CArchive& operator<<(uint32_t v);
    CArchive& operator<<(int64_t v);
    CArchive& operator<<(uint64_t v);
    CArchive& operator<<(const std::string& s) {
        WriteString(s);
        return *this;
    }
    CArchive& operator>>(uint8_t& v);
    CArchive& operator>>(uint16_t& v);
    CArchive& operator>>(int32_t& v);
    CArchive& operator>>(uint32_t& v);
    CArchive& operator>>(int64_t& v);
    CArchive& operator>>(uint64_t& v);
    CArchive& operator>>(std::string& s) {
        s = ReadString();
        return *this;
    }

    void WriteString(const std::string& s);
    std::string ReadString();

    // Throws unless count items of at least minBytesEach bytes can still
    // follow; call before reading or reserving a counted list.
    void CheckCount(uint64_t count, size_t minBytesEach);

    // Writes an object (or nullptr): its class record the first time the
    // class is used, then the object; an object written before is written
    // as a reference back to it.
    void WriteObject(const CObject* obj);
    // Reads an object of the class required or a class derived from it.
    // A new object belongs to the caller; a reference back returns the
    // object read before (owned by whoever took it then); nullptr for none.
    CObject* ReadObject(const CRuntimeClass* required);
    // Reads a new object of the class required (or derived): no object and
    // references back are refused. For trees, where each object has one owner.
    std::unique_ptr<CObject> ReadNewObject(const CRuntimeClass* required);

    // Storing, for a writer that keeps the bytes of a part (an object
    // written with WriteObject, with all it holds) and puts them back while
    // the part is unchanged, instead of writing it again. A part's bytes
    // depend on the classes written before it (their item numbers) and,
    // when the part writes the first object of a class, on the item number
    // it starts at: PutPart refuses a part whose surroundings differ from
    // those it was written in. The objects of a part put back are not known
    // to the archive: a part is only for objects written once (a tree).
    class CStoredPart {
        friend class CArchive;

    public:
        bool IsComplete() const { return m_complete; }
        size_t Size() const { return m_bytes.size(); }

    private:
        std::vector<uint8_t> m_bytes;
        std::vector<std::pair<const CRuntimeClass*, uint32_t>> m_classesBefore, m_classesAdded;
        uint32_t m_firstIndex = 0;
        uint32_t m_items = 0;
        size_t m_begin = 0;
        bool m_complete = false;
        // The last two places its bytes were written at: a buffer's session
        // and where in it. Put again where they still are, they are not
        // copied again (a match saved after every action, into two buffers
        // in turn, finds its unchanged games where it wrote them before).
        mutable std::pair<uint64_t, size_t> m_placed[2] = {};
    };
    // The part begins here / ends here: its bytes and surroundings are kept.
    void BeginPart(CStoredPart& part);
    void EndPart(CStoredPart& part);
    // Writes a part's bytes again, as if its objects were written here;
    // false (nothing written) when the part cannot stand here.
    bool PutPart(const CStoredPart& part);

    // Writes or reads the class record of a base class, so that the base
    // part can learn its schema from GetObjectSchema.
    void SerializeClass(const CRuntimeClass* cls);
    // The schema of the class record read last (for the object being
    // loaded, or for SerializeClass); reported once, then kNoSchema.
    unsigned GetObjectSchema();

    // How deep objects may be nested inside each other when loading.
    void SetMaxDepth(int depth) { m_maxDepth = depth; }

    [[noreturn]] static void ThrowFormat(const std::string& what);

private:
    struct LoadedItem {
        const CRuntimeClass* cls;  // set for a class record
        unsigned schema;           // the class record's schema
        CObject* obj;              // set for an object
    };

    void WriteClassRecord(const CRuntimeClass* cls);
    void WriteItemTag(uint32_t index, bool isClass);
    // Reads a tag; returns the class of a new object (after reading or
    // looking up its record), or nullptr with *backRef set for a reference
    // back (0 for no object).
    const CRuntimeClass* ReadTag(const CRuntimeClass* required, uint32_t* backRef);
    const CRuntimeClass* ReadClassRecord(const CRuntimeClass* required);
    const CRuntimeClass* LoadedClass(uint32_t index, const CRuntimeClass* required);
    std::unique_ptr<CObject> LoadObjectOfClass(const CRuntimeClass* cls);
    uint64_t ReadLength(bool* wide);
    // Asked before every number read (hundreds of thousands in a long
    // match): inline, its failure out of line.
    void Need(size_t size) const {
        if (size > m_size - m_pos) ThrowDataEnds();
    }
    [[noreturn]] static void ThrowDataEnds();

    bool m_storing;
    // Storing: the bytes, in the archive's own buffer or its writer's.
    CArchiveBuffer m_ownBuffer;
    CArchiveBuffer* m_out = &m_ownBuffer;
    mutable std::vector<uint8_t> m_copy;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;

    // Storing: item numbers of classes and objects written so far.
    // The classes written so far with their item numbers, in the order
    // written (a match file has a handful).
    std::vector<std::pair<const CRuntimeClass*, uint32_t>> m_storedClasses;
    // The objects written so far, by address: an open-addressed table (a
    // match file holds tens of thousands of objects, each looked up once).
    struct StoredObject {
        const CObject* obj;
        uint32_t index;
    };
    std::vector<StoredObject> m_storedObjects;
    size_t m_storedObjectCount = 0;
    // The item number of an object written before, or 0; Remember adds one.
    uint32_t FindStored(const CObject* obj) const;
    void RememberStored(const CObject* obj, uint32_t index);
    // Loading: items read so far; item 0 is "no object".
    std::vector<LoadedItem> m_loaded;
    uint32_t m_nextIndex = 1;

    unsigned m_objectSchema = kNoSchema;
    int m_depth = 0;
    int m_maxDepth = 32;
};
