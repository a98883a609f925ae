#pragma once
// Where an object keeps its settings between runs: byte streams, property
// bags and structured storages, the interfaces through which an object
// saves into and loads from them, and our implementations: a stream in
// memory or on a file, a property bag in memory, and a storage that is a
// folder (sub-storages are folders, streams are files).
//
// Files are written whole or not at all: a stream written to a file (or to
// a folder storage) keeps its bytes in memory and puts them in place when
// it is committed (temporary file, sync, rename). Nothing of it reaches the
// disk otherwise, so a save that fails half-way leaves the old file. Such
// files and folders are for the user alone (0600, 0700): engine settings
// hold passwords.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Com/ComBase.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Variant.h"

// ---- Modes of opening (a subset) ----
constexpr DWORD STGM_READ = 0x0;
constexpr DWORD STGM_WRITE = 0x1;
constexpr DWORD STGM_READWRITE = 0x2;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
constexpr DWORD STGM_CREATE = 0x1000;

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

constexpr DWORD STGC_DEFAULT = 0;

// ---- Streams ----

constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IStream : public IUnknown {
public:
    // Reads up to cb bytes; fewer (and S_FALSE) at the end of the stream.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    // Moves the position; STG_E_INVALIDFUNCTION before the start.
    virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    // Puts what was written in place (a file stream); memory: nothing to do.
    virtual HRESULT Commit(DWORD flags) = 0;
};

// A stream in memory holding `bytes`, at position 0, for reading and writing.
HRESULT CreateStreamOnBytes(const std::string& bytes, IStream** stream);
// Every byte of a stream, whatever its position (which it keeps).
HRESULT GetStreamBytes(IStream* stream, std::string* bytes);

// A stream on a file. STGM_READ: the file's bytes, read now
// (STG_E_FILENOTFOUND when it is missing). STGM_WRITE or STGM_READWRITE
// with STGM_CREATE: an empty stream whose bytes replace the file on Commit,
// with permission bits 0600; released without Commit, the file stays as
// it was. `error` (when given) says why a failure happened.
HRESULT OpenFileStream(const std::string& path, DWORD mode, IStream** stream, std::string* error = nullptr);

// ---- Property bags ----

class IErrorLog;

constexpr IID IID_IPropertyBag = {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

class IPropertyBag : public IUnknown {
public:
    // The value saved under a name (E_INVALIDARG when there is none). When
    // var comes in with a type other than VT_EMPTY, the value is converted
    // to that type.
    virtual HRESULT Read(const OLECHAR* name, VARIANT* var, IErrorLog* log) = 0;
    virtual HRESULT Write(const OLECHAR* name, VARIANT* var) = 0;
};

// A property bag in memory: names exact, in the order first written.
class CPropertyBag final : public IPropertyBag {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return m_refs.AddRefImpl(); }
    ULONG Release() override { return m_refs.ReleaseImpl(this); }
    HRESULT Read(const OLECHAR* name, VARIANT* var, IErrorLog* log) override;
    HRESULT Write(const OLECHAR* name, VARIANT* var) override;

    std::vector<std::string> Names() const;
    // The value under a name, or nullptr.
    const VARIANT* Find(const std::string& name) const;

private:
    CComRefCount m_refs;
    std::vector<std::pair<std::string, CComVariant>> m_values;
};

// ---- Structured storage ----

constexpr IID IID_IStorage = {0x0000000B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IStorage : public IUnknown {
public:
    // A new stream or sub-storage; with STGM_CREATE one that exists is
    // replaced, without it the call fails (STG_E_FILEALREADYEXISTS).
    virtual HRESULT CreateStream(const OLECHAR* name, DWORD mode, IStream** stream) = 0;
    virtual HRESULT OpenStream(const OLECHAR* name, DWORD mode, IStream** stream) = 0;
    virtual HRESULT CreateStorage(const OLECHAR* name, DWORD mode, IStorage** storage) = 0;
    virtual HRESULT OpenStorage(const OLECHAR* name, DWORD mode, IStorage** storage) = 0;
    // Commits every stream written through this storage and its
    // sub-storages; the first failure is the result.
    virtual HRESULT Commit(DWORD flags) = 0;
};

// A storage on a folder; STGM_CREATE makes the folder (0700) when it is
// missing. Element names are single file names ("." and ".." refused).
HRESULT OpenFolderStorage(const std::string& folder, DWORD mode, IStorage** storage, std::string* error = nullptr);

// ---- Persistence of an object ----

constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
constexpr IID IID_IPersistStorage = {0x0000010A, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IPersistPropertyBag = {0x37D84F60, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
constexpr IID IID_ISpecifyPropertyPages = {
    0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

class IPersist : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

// S_OK from IsDirty: the object changed since it was last saved.
class IPersistStreamInit : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(uint64_t* size) = 0;
    virtual HRESULT InitNew() = 0;
};

class IPersistStorage : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;
};

class IPersistPropertyBag : public IPersist {
public:
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
    virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) = 0;
};

// A counted array of GUIDs; the receiver frees pElems with CoTaskMemFree.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

// The pages on which the user edits an object's settings.
class ISpecifyPropertyPages : public IUnknown {
public:
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};
