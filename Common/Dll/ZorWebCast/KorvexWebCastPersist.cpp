// The engine's saved settings: a property bag, a stream, or a storage
// holding that stream; the settings pages it names.
#include <cstring>

#include "Common/Dll/ZorWebCast/KorvexWebCast.h"
#include "Platform/Format.h"

using namespace ZorWebCast;

namespace {

constexpr uint32_t kStreamVersion = 0x0C00;
constexpr uint32_t kLongestString = 1048576;  // bytes
constexpr long kDefaultRefreshTime = 10000;
constexpr DISPID kRefreshTimeDispid = 7;

// ---- The stream encodings (little-endian) ----

HRESULT WriteBytes(IStream* stream, const void* data, ULONG size) {
    ULONG written = 0;
    HRESULT hr = stream->Write(data, size, &written);
    if (FAILED(hr)) return hr;
    return written == size ? S_OK : STG_E_WRITEFAULT;
}

template <class T>
HRESULT WriteInteger(IStream* stream, T value) {
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(uint64_t(value) >> (8 * i));
    return WriteBytes(stream, bytes, sizeof(T));
}

// Reads exactly size bytes; E_FAIL for a short read.
HRESULT ReadBytes(IStream* stream, void* data, ULONG size) {
    ULONG read = 0;
    HRESULT hr = stream->Read(data, size, &read);
    if (FAILED(hr)) return hr;
    return read == size ? S_OK : E_FAIL;
}

template <class T>
HRESULT ReadInteger(IStream* stream, T& value) {
    unsigned char bytes[sizeof(T)];
    HRESULT hr = ReadBytes(stream, bytes, sizeof(T));
    if (FAILED(hr)) return hr;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(bytes[i]) << (8 * i);
    value = static_cast<T>(v);
    return S_OK;
}

// Where a read began: a failed read puts the stream back there.
class CReadStart {
public:
    explicit CReadStart(IStream* stream) : m_stream(stream) {
        m_known = SUCCEEDED(stream->Seek(0, STREAM_SEEK_CUR, &m_start));
    }
    bool Known() const { return m_known; }
    HRESULT Back(HRESULT result) {
        m_stream->Seek(static_cast<int64_t>(m_start), STREAM_SEEK_SET, nullptr);
        return result;
    }

private:
    IStream* m_stream;
    uint64_t m_start = 0;
    bool m_known = false;
};

// The string's characters as UTF-16 units (characters beyond the basic
// plane as surrogate pairs).
std::u16string ToUtf16(BSTR text) {
    std::u16string out;
    for (uint32_t i = 0, n = SysStringLen(text); i < n; ++i) {
        auto c = static_cast<uint32_t>(text[i]);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c);
        }
    }
    return out;
}

BSTR FromUtf16(const std::u16string& units) {
    std::wstring out;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
        }
    }
    return SysAllocStringLen(out.data(), static_cast<uint32_t>(out.size()));
}

// String form: a byte count L (characters and terminator), then the bytes;
// a null string is L = 0.
uint64_t StringSize(BSTR text) { return 4 + (text ? 2 * ToUtf16(text).size() + 2 : 0); }

HRESULT WriteString(IStream* stream, BSTR text) {
    if (!text) return WriteInteger<uint32_t>(stream, 0);
    const std::u16string units = ToUtf16(text);
    if (2 * units.size() + 2 > UINT32_MAX) return E_INVALIDARG;
    HRESULT hr = WriteInteger<uint32_t>(stream, static_cast<uint32_t>(2 * units.size() + 2));
    for (size_t i = 0; SUCCEEDED(hr) && i <= units.size(); ++i)
        hr = WriteInteger<uint16_t>(stream, i < units.size() ? uint16_t(units[i]) : uint16_t(0));
    return hr;
}

// Reads the string form; on any failure the stream is back where the
// string began.
HRESULT ReadString(IStream* stream, BSTR* text) {
    *text = nullptr;
    CReadStart start(stream);
    if (!start.Known()) return E_FAIL;
    const auto fail = [&](HRESULT result) { return start.Back(result); };
    uint32_t size = 0;
    if (FAILED(ReadInteger(stream, size))) return fail(E_FAIL);
    if (size == 0) return S_OK;
    if (size == 1) return fail(E_FAIL);
    if (size > kLongestString) return fail(E_ACCESSDENIED);
    if (size % 2 != 0) return fail(E_FAIL);  // no whole characters
    std::string bytes(size, '\0');
    if (FAILED(ReadBytes(stream, bytes.data(), size))) return fail(E_FAIL);
    if (bytes[size - 1] != 0 || bytes[size - 2] != 0) return fail(E_FAIL);
    std::u16string units((size - 2) / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(uint8_t(bytes[2 * i]) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
    *text = FromUtf16(units);
    return S_OK;
}

// The payload size of a fixed-size variant type; 0 for none, -1 for a
// type the form does not carry.
int FixedSize(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL:
            return 0;
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
            return 8;
        default:
            return -1;
    }
}

uint64_t ValueSize(const VARIANT& v) { return 2 + (v.vt == VT_BSTR ? StringSize(v.bstrVal) : FixedSize(v.vt)); }

// Value form: the variant type, then the payload.
HRESULT WriteValue(IStream* stream, const VARIANT& value) {
    const int fixed = FixedSize(value.vt);
    if (value.vt != VT_BSTR && fixed < 0) return DISP_E_BADVARTYPE;
    HRESULT hr = WriteInteger<uint16_t>(stream, value.vt);
    if (FAILED(hr)) return hr;
    if (value.vt == VT_BSTR) return WriteString(stream, value.bstrVal);
    uint64_t raw = 0;
    std::memcpy(&raw, &value.llVal, size_t(fixed));  // the union's first bytes hold the value
    for (int i = 0; SUCCEEDED(hr) && i < fixed; ++i) hr = WriteInteger<uint8_t>(stream, uint8_t(raw >> (8 * i)));
    return hr;
}

// Reads the value form; on any failure the stream is back where it began.
HRESULT ReadValue(IStream* stream, CComVariant& value) {
    value.Clear();
    CReadStart start(stream);
    if (!start.Known()) return E_FAIL;
    const auto fail = [&](HRESULT result) { return start.Back(result); };
    HRESULT hr = S_OK;
    uint16_t vt = 0;
    if (FAILED(ReadInteger(stream, vt))) return fail(E_FAIL);
    if (vt == VT_BSTR) {
        BSTR text = nullptr;
        if (FAILED(hr = ReadString(stream, &text))) return fail(hr);
        value.vt = VT_BSTR;
        value.bstrVal = text;
        return S_OK;
    }
    const int fixed = FixedSize(vt);
    if (fixed < 0) return fail(DISP_E_BADVARTYPE);
    uint64_t raw = 0;
    for (int i = 0; i < fixed; ++i) {
        uint8_t b = 0;
        if (FAILED(ReadInteger(stream, b))) return fail(E_FAIL);
        raw |= uint64_t(b) << (8 * i);
    }
    VariantInit(&value);
    value.vt = vt;
    std::memcpy(&value.llVal, &raw, size_t(fixed));
    return S_OK;
}

// The properties a stream holds after the options (after UploadWebIndex's
// "yes" or "no"), in order: a text or a number each.
struct STrailingField {
    HRESULT (CKorvexWebCast::*getText)(BSTR*);
    HRESULT (CKorvexWebCast::*putText)(BSTR);
    HRESULT (CKorvexWebCast::*getNumber)(long*);
    HRESULT (CKorvexWebCast::*putNumber)(long);
};

const std::vector<STrailingField>& TrailingFields() {
    using E = CKorvexWebCast;
#define ZOR_TEXT(Name) \
    { &E::get_##Name, &E::put_##Name, nullptr, nullptr }
#define ZOR_NUMBER(Name) \
    { nullptr, nullptr, &E::get_##Name, &E::put_##Name }
    static const std::vector<STrailingField> fields = {
        ZOR_TEXT(UploadURL),
        ZOR_TEXT(UserName),
        ZOR_TEXT(Password),
        ZOR_NUMBER(Port),
        ZOR_NUMBER(RefreshTime),
        ZOR_NUMBER(Enable),
        ZOR_NUMBER(DefaultPort),
        ZOR_NUMBER(AutoGenFileName),
        ZOR_NUMBER(OutputXML),
        ZOR_NUMBER(LiveScore),
        ZOR_NUMBER(WebCastEnabled),
        ZOR_TEXT(CstvUsn),
        ZOR_TEXT(CstvPsw),
        ZOR_NUMBER(CstvRefreshTime),
        ZOR_NUMBER(CstvPort),
        ZOR_NUMBER(CstvEnabled),
        ZOR_TEXT(CstvUrl),
        ZOR_NUMBER(CstvDefaultPort),
        ZOR_TEXT(TidelinkURL),
        ZOR_NUMBER(SyncPort),
        ZOR_NUMBER(TidelinkEnabled),
        ZOR_NUMBER(SyncDefaultPort),
        ZOR_TEXT(WhiteBrandUrl),
        ZOR_NUMBER(WhiteBrandPort),
        ZOR_TEXT(MAC),
        // Added later: a stream written before them ends at MAC and leaves
        // them as they are.
        ZOR_TEXT(ResultsHost),
        ZOR_TEXT(ConfigHost),
    };
#undef ZOR_TEXT
#undef ZOR_NUMBER
    return fields;
}

// Properties a bag holds beside the mapped ones, by their names; a bag
// without them leaves them as they are.
struct SBagExtra {
    const wchar_t* key;
    HRESULT (CKorvexWebCast::*get)(BSTR*);
    HRESULT (CKorvexWebCast::*put)(BSTR);
};

const std::vector<SBagExtra>& BagExtras() {
    using E = CKorvexWebCast;
    static const std::vector<SBagExtra> extras = {
        {L"ResultsHost", &E::get_ResultsHost, &E::put_ResultsHost},
        {L"ConfigHost", &E::get_ConfigHost, &E::put_ConfigHost},
    };
    return extras;
}

}  // namespace

// ---- Mapped properties ----

HRESULT CKorvexWebCast::GetMapped(DISPID dispid, CComVariant& value) {
    value.Clear();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    HRESULT hr = static_cast<IKorvexWebCast*>(this)->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value,
                                                            nullptr, nullptr);
    if (FAILED(hr)) return hr;
    // Every integer property is kept as a 32-bit integer.
    if (value.vt != VT_BSTR && value.vt != VT_I4) return value.ChangeType(VT_I4);
    return S_OK;
}

HRESULT CKorvexWebCast::PutMapped(DISPID dispid, const VARIANT& value) {
    CComVariant arg(value);
    if (dispid == kRefreshTimeDispid) {
        // A refresh time of 0 or less would stop every output; such a
        // saved value (from before the setter refused it) loads as the
        // default instead of failing the load.
        CComVariant number;
        if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4)) && number.lVal <= 0) {
            Log(Format("CKorvexWebCsat(Load): RefreshTime %d is not above 0; %ld used", number.lVal,
                       kDefaultRefreshTime));
            arg = CComVariant(static_cast<int32_t>(kDefaultRefreshTime));
        }
    }
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    return static_cast<IKorvexWebCast*>(this)->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr,
                                                      nullptr, nullptr);
}

// ---- Pages, class, requires-save flag ----

HRESULT CKorvexWebCast::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    std::vector<CLSID> ids;
    for (const auto& entry : WebCastPropertyMap()) {
        if (!entry.page) continue;
        bool known = false;
        for (const auto& id : ids) known = known || id == *entry.page;
        if (!known) ids.push_back(*entry.page);
    }
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(ids.size() * sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    for (const auto& id : ids) pages->pElems[pages->cElems++] = id;
    return S_OK;
}

HRESULT CKorvexWebCast::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_KorvexWebCast;
    return S_OK;
}

HRESULT CKorvexWebCast::IsDirty() { return m_requiresSave ? S_OK : S_FALSE; }

HRESULT CKorvexWebCast::InitNew() {
    m_requiresSave = true;
    return S_OK;
}

HRESULT CKorvexWebCast::InitNew(IStorage*) { return InitNew(); }
HRESULT CKorvexWebCast::SaveCompleted(IStorage*) { return S_OK; }
HRESULT CKorvexWebCast::HandsOffStorage() { return S_OK; }

// ---- The stream ----

HRESULT CKorvexWebCast::GetSizeMax(uint64_t* size) {
    if (!size) return E_POINTER;
    uint64_t total = 4;
    for (const auto& entry : WebCastPropertyMap()) {
        CComVariant value;
        if (FAILED(GetMapped(entry.dispid, value))) return E_FAIL;
        total += ValueSize(value);
    }
    *size = total;
    return S_OK;
}

HRESULT CKorvexWebCast::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    HRESULT hr = WriteInteger(stream, kStreamVersion);
    if (FAILED(hr)) return hr;
    for (const auto& entry : WebCastPropertyMap()) {
        CComVariant value;
        if (FAILED(GetMapped(entry.dispid, value))) return E_FAIL;
        if (FAILED(hr = WriteValue(stream, value))) return hr;
    }
    if (clearDirty) m_requiresSave = false;
    {
        CVnCriticalSectionLock lock(m_lock);
        if (FAILED(hr = WriteInteger(stream, static_cast<uint32_t>(m_options.size())))) return hr;
        for (const auto& option : m_options) {
            CComBSTR name(option.first);
            if (FAILED(hr = WriteString(stream, name)) || FAILED(hr = WriteValue(stream, option.second))) return hr;
        }
    }
    // The trailing properties, as the host's earlier versions read them.
    long uploadIndex = 0;
    get_UploadWebIndex(&uploadIndex);
    CComBSTR yesNo(uploadIndex ? "yes" : "no");
    WriteString(stream, yesNo);
    for (const auto& field : TrailingFields()) {
        if (field.getText == &CKorvexWebCast::get_UploadURL) {
            // As typed: the getter adds the automatic file name, which the
            // URL would keep after a restart.
            CComBSTR value;
            {
                CVnCriticalSectionLock lock(m_lock);
                value.Attach(Utf8ToBstr(m_uploadURL));
            }
            WriteString(stream, value);
        } else if (field.getText) {
            CComBSTR value;
            (this->*field.getText)(&value);
            WriteString(stream, value);
        } else {
            long value = 0;
            (this->*field.getNumber)(&value);
            WriteValue(stream, CComVariant(static_cast<int32_t>(value)));
        }
    }
    return S_OK;
}

HRESULT CKorvexWebCast::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    uint32_t version = 0;
    // The version first: a newer form changes nothing.
    if (FAILED(ReadInteger(stream, version)) || version > kStreamVersion) return E_FAIL;
    HRESULT hr = S_OK;
    for (const auto& entry : WebCastPropertyMap()) {
        CComVariant value;
        if (FAILED(hr = ReadValue(stream, value))) return hr;
        if (FAILED(PutMapped(entry.dispid, value))) return E_FAIL;
    }
    uint32_t count = 0;
    ReadInteger(stream, count);
    {
        CVnCriticalSectionLock lock(m_lock);
        for (uint32_t i = 0; i < count; ++i) {
            CComBSTR name;
            CComVariant value;
            if (FAILED(hr = ReadString(stream, &name)) || FAILED(hr = ReadValue(stream, value))) return hr;
            if (FAILED(hr = SetOption(name, value))) return hr;
        }
    }
    // The trailing properties. They end at the first that cannot be read:
    // what follows a damaged field would be read from the wrong place.
    CComBSTR yesNo;
    if (FAILED(ReadString(stream, &yesNo))) return S_OK;
    put_UploadWebIndex(yesNo.Utf8() == "yes" ? 1 : 0);
    for (const auto& field : TrailingFields()) {
        if (field.putText) {
            CComBSTR value;
            if (FAILED(ReadString(stream, &value))) break;
            (this->*field.putText)(value);
        } else {
            CComVariant value;
            if (FAILED(ReadValue(stream, value)) || FAILED(value.ChangeType(VT_I4))) break;
            (this->*field.putNumber)(value.lVal);
        }
    }
    // Settings saved before the URL was kept as typed hold the folder with
    // the automatic file name after it: the folder alone is what was typed.
    CVnCriticalSectionLock lock(m_lock);
    if (m_autoGenFileName) {
        std::string name = GetOptionText("AutoGenFileName");
        if (name.empty()) name = "webcast.html";
        const std::string tail = "/" + name;
        if (m_uploadURL.size() > tail.size() && m_uploadURL.ends_with(tail))
            m_uploadURL.erase(m_uploadURL.size() - name.size());
    }
    return S_OK;
}

// ---- The storage ----

HRESULT CKorvexWebCast::Save(IStorage* storage, BOOL sameAsLoad) {
    if (!storage) return E_POINTER;
    CComPtr<IStorage> sub;
    CComPtr<IStream> stream;
    const DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    HRESULT hr = storage->CreateStorage(L"WebCastOptions", mode, &sub);
    if (FAILED(hr)) return hr;
    if (!sub) return E_FAIL;
    if (FAILED(hr = sub->CreateStream(L"Contents", mode, &stream))) return hr;
    if (!stream) return E_FAIL;
    return Save(stream, sameAsLoad);
}

HRESULT CKorvexWebCast::Load(IStorage* storage) {
    if (!storage) return E_POINTER;
    // A stream at the top, as an older form kept it, is read first; the
    // sub-storage's then wins.
    CComPtr<IStream> top;
    if (SUCCEEDED(storage->OpenStream(L"Contents", STGM_READ | STGM_SHARE_EXCLUSIVE, &top)) && top) Load(top);
    CComPtr<IStorage> sub;
    CComPtr<IStream> stream;
    HRESULT hr = storage->OpenStorage(L"WebCastOptions", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &sub);
    if (FAILED(hr)) return hr;
    if (!sub) return S_OK;
    if (FAILED(hr = sub->OpenStream(L"Contents", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &stream))) return hr;
    if (!stream) return E_FAIL;
    return Load(stream);
}

// ---- The property bag ----

HRESULT CKorvexWebCast::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    if (!bag) return E_POINTER;
    HRESULT hr = S_OK;
    for (const auto& entry : WebCastPropertyMap()) {
        CComVariant value;
        if (FAILED(GetMapped(entry.dispid, value))) return E_FAIL;
        const std::wstring name = Utf8ToWide(entry.name);
        if (FAILED(hr = bag->Write(name.c_str(), &value))) return hr;
    }
    for (const auto& extra : BagExtras()) {
        CComBSTR text;
        (this->*extra.get)(&text);
        CComVariant value(text.Utf8());
        if (FAILED(hr = bag->Write(extra.key, &value))) return hr;
    }
    if (clearDirty) m_requiresSave = false;
    CComVariant names;
    {
        CVnCriticalSectionLock lock(m_lock);
        if (!m_options.empty()) {
            SAFEARRAYBOUND bound{static_cast<uint32_t>(m_options.size()), 0};
            names.vt = VT_ARRAY | VT_BSTR;
            names.parray = SafeArrayCreate(VT_BSTR, 1, &bound);
            if (!names.parray) return E_OUTOFMEMORY;
        }
        int32_t index = 0;
        for (const auto& option : m_options) {
            CComBSTR name(option.first);
            SafeArrayPutElement(names.parray, &index, name.Get());
            ++index;
            const std::wstring key = Utf8ToWide("Op_" + option.first);
            CComVariant value(option.second);
            if (FAILED(hr = bag->Write(key.c_str(), &value))) {
                Log("CKorvexWebCsat(Save): write failed!");
                return hr;
            }
        }
    }
    return bag->Write(L"OptionsNameArray", &names);
}

HRESULT CKorvexWebCast::Load(IPropertyBag* bag, IErrorLog* log) {
    if (!bag) return E_POINTER;
    for (const auto& entry : WebCastPropertyMap()) {
        CComVariant value;
        const std::wstring name = Utf8ToWide(entry.name);
        // A name the bag does not hold leaves the property as it is.
        if (SUCCEEDED(bag->Read(name.c_str(), &value, log))) PutMapped(entry.dispid, value);
    }
    for (const auto& extra : BagExtras()) {
        CComVariant value;
        if (SUCCEEDED(bag->Read(extra.key, &value, log)) && SUCCEEDED(value.ChangeType(VT_BSTR)))
            (this->*extra.put)(value.bstrVal);
    }
    std::vector<std::string> names;
    CComVariant list;
    if (SUCCEEDED(bag->Read(L"OptionsNameArray", &list, log)) && list.vt == (VT_ARRAY | VT_BSTR) && list.parray &&
        SafeArrayGetDim(list.parray) == 1) {
        int32_t low = 0, high = -1;
        SafeArrayGetLBound(list.parray, 1, &low);
        SafeArrayGetUBound(list.parray, 1, &high);
        for (int32_t i = low; i <= high; ++i) {
            BSTR name = nullptr;
            if (SUCCEEDED(SafeArrayGetElement(list.parray, &i, &name))) names.push_back(BstrToUtf8(name));
            SysFreeString(name);
        }
    }
    CVnCriticalSectionLock lock(m_lock);
    m_options.clear();
    for (const auto& name : names) {
        CComVariant value;
        const std::wstring key = Utf8ToWide("Op_" + name);
        if (FAILED(bag->Read(key.c_str(), &value, log))) value.Clear();  // empty: no such option
        CComBSTR optionName(name);
        HRESULT hr = SetOption(optionName, value);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
