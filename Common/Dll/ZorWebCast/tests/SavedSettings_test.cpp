// The engine's settings saved and loaded again: property bag, stream and
// storage, byte for byte where the stream's form is fixed.
#include <sys/stat.h>

#include <fstream>

#include "Common/Dll/ZorWebCast/tests/WebCastFixture.h"
#include "Platform/testkit/FileText.h"

namespace {

// Creates an engine with logging turned off; Attach takes over the reference CreateInstance
// returned, so the CComPtr releases it once without an extra AddRef.
CComPtr<CKorvexWebCast> Fresh() {
    CKorvexWebCast* raw = nullptr;
    EXPECT_EQ(CKorvexWebCast::CreateInstance(&raw), S_OK);
    CComPtr<CKorvexWebCast> e;
    e.Attach(raw);
    e->put_Log(0);
    return e;
}

// Saves the engine into a new empty stream and returns everything written. clearDirty is passed
// straight to Save, so callers can check whether the dirty flag survives a save.
std::string SaveStream(CKorvexWebCast* e, BOOL clearDirty = 1) {
    CComPtr<IStream> s;
    EXPECT_EQ(CreateStreamOnBytes("", &s), S_OK);
    EXPECT_EQ(e->Save(s, clearDirty), S_OK);
    std::string bytes;
    GetStreamBytes(s, &bytes);
    return bytes;
}

// Loads the bytes from a stream positioned at the start. A seek of zero from the current position
// then reports how far Load read, which lets a failure be located by its byte offset.
HRESULT LoadStream(CKorvexWebCast* e, const std::string& bytes, uint64_t* position = nullptr) {
    CComPtr<IStream> s;
    CreateStreamOnBytes(bytes, &s);
    HRESULT hr = e->Load(s.Get());
    if (position) s->Seek(0, STREAM_SEEK_CUR, position);
    return hr;
}

HRESULT SetOpt(CKorvexWebCast* e, const char* name, const CComVariant& value) {
    CComBSTR n(name);
    return e->SetOption(n, value);
}

// Calls a string getter through a member-function pointer, expects S_OK, and returns the value as
// UTF-8.
std::string Text(CKorvexWebCast* e, HRESULT (CKorvexWebCast::*get)(BSTR*)) {
    CComBSTR v;
    EXPECT_EQ((e->*get)(&v), S_OK);
    return v.Utf8();
}

long Number(CKorvexWebCast* e, HRESULT (CKorvexWebCast::*get)(long*)) {
    // Starts at -1, so a getter that succeeds without writing shows up as -1 rather than a
    // plausible value.
    long v = -1;
    EXPECT_EQ((e->*get)(&v), S_OK);
    return v;
}

// The stream's values in order, read by this test's own reader of the form.
struct SReader {
    // Holds a reference, so the string must outlive the reader. Every read goes through at(),
    // which throws std::out_of_range instead of reading past the end.
    const std::string& bytes;
    size_t at = 0;
    uint32_t U32() {
        uint32_t v = 0;
        // Little-endian: byte i is shifted left by 8*i, so bytes 00 0C 00 00 give 0x0C00.
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes.at(at++))) << (8 * i);
        return v;
    }
    uint16_t U16() {
        uint16_t v = uint16_t(uint8_t(bytes.at(at)) | uint8_t(bytes.at(at + 1)) << 8);
        at += 2;
        return v;
    }
    // A string is a 32-bit byte count that includes a two-byte terminator, followed by UTF-16
    // units. Only the low byte of each unit is kept. For a size of 6 ("ab" plus terminator), i
    // takes the values 0 and 2, and the loop stops at 4 because 4+2 is not below 6.
    std::string String() {  // ASCII test values
        const uint32_t size = U32();
        std::string s;
        for (uint32_t i = 0; i + 2 < size; i += 2) s += bytes.at(at + i);
        at += size;
        return s;
    }
    // Each mapped value begins with a 16-bit VARIANT type. Strings and 32-bit integers are
    // decoded; any other type comes back as a "vt N" marker so a test can still compare it.
    std::string Value() {
        const uint16_t vt = U16();
        if (vt == VT_BSTR) return String();
        if (vt == VT_I4) return std::to_string(int32_t(U32()));
        return "vt " + std::to_string(vt);
    }
};

// Gives every mapped property a value other than its default, and adds two options of different
// variant types, a string and an integer.
void SetEverything(CKorvexWebCast* e) {
    CComBSTR url("ftp://ftp.example.test/live/"), user("scorer"), pw("se cret"), cstvPw("cstv-secret"),
        cstvUsn("cstv-user"), mac("00AA11BB22CC"), brand("http://brand.example.test/sync"), game("/tmp/game.xml");
    e->put_UploadURL(url);
    e->put_UserName(user);
    e->put_Password(pw);
    e->put_CstvUsn(cstvUsn);
    e->put_CstvPsw(cstvPw);
    e->put_MAC(mac);
    e->put_WhiteBrandUrl(brand);
    e->put_GameFile(game);
    e->put_Port(2121);
    e->put_RefreshTime(5000);
    e->put_DefaultPort(0);
    e->put_CompID(42);
    e->put_CstvRefreshTime(5);
    e->put_UdpPort(40000);
    e->put_WhiteBrandPort(8080);
    e->put_UploadWebIndex(1);
    CComBSTR results("results.example.test"), config("config.example.test:8080");
    e->put_ResultsHost(results);
    e->put_ConfigHost(config);
    SetOpt(e, "CurPoss", CComVariant("H"));
    SetOpt(e, "xmlversion", CComVariant(int32_t(1)));
}

TEST_F(WebCastTest, ABagFromAFreshEngineHoldsEveryMappedPropertyAndNoOption) {
    CComPtr<CPropertyBag> bag = MakeComObject<CPropertyBag>();
    // Saves every property into the bag; both flags are passed as 1.
    ASSERT_EQ(engine->Save(bag.Get(), 1, 1), S_OK);
    std::vector<std::string> names = bag->Names();
    for (const auto& entry : WebCastPropertyMap())
        EXPECT_NE(std::find(names.begin(), names.end(), entry.name), names.end()) << entry.name;
    // 33 names (DefaultPort twice), the two hosts and the option list.
    EXPECT_EQ(names.size(), 34u - 1 + 2 + 1);
    EXPECT_EQ(BstrToUtf8(bag->Find("ResultsHost")->bstrVal), "");
    EXPECT_EQ(BstrToUtf8(bag->Find("HomeFile")->bstrVal), "home.xml");
    EXPECT_EQ(BstrToUtf8(bag->Find("VsrFile")->bstrVal), "visitor.xml");
    EXPECT_EQ(bag->Find("RefreshTime")->vt, VT_I4);
    EXPECT_EQ(bag->Find("OptionsNameArray")->vt, VT_EMPTY);
    // A fresh engine has no options, so no bag entry may carry the "Op_" prefix that option
    // entries use.
    for (const auto& name : names) EXPECT_NE(name.rfind("Op_", 0), 0u) << name;

    CComPtr<CKorvexWebCast> other = Fresh();
    SetOpt(other, "Old", CComVariant("gone"));  // a bag load replaces the table
    ASSERT_EQ(other->Load(bag.Get(), nullptr), S_OK);
    EXPECT_EQ(other->GetOptionText("Old"), "");
    const std::string bytes = SaveStream(other);
    SReader read{bytes};
    // Skips the version word, then reads one value per map entry, which puts the reader at the
    // option count.
    read.U32();
    for (size_t i = 0; i < WebCastPropertyMap().size(); ++i) read.Value();
    EXPECT_EQ(read.U32(), 0u);  // no option
}

TEST_F(WebCastTest, ABagKeepsTheOptionsAndTheirNames) {
    SetEverything(engine);
    CComPtr<CPropertyBag> bag = MakeComObject<CPropertyBag>();
    ASSERT_EQ(engine->Save(bag.Get(), 1, 1), S_OK);
    ASSERT_NE(bag->Find("Op_CurPoss"), nullptr);
    EXPECT_EQ(BstrToUtf8(bag->Find("Op_CurPoss")->bstrVal), "H");
    const VARIANT* list = bag->Find("OptionsNameArray");
    ASSERT_EQ(list->vt, VT_ARRAY | VT_BSTR);
    // The bounds start at -1, so a call that fails to write them fails the low-bound check; the
    // loop below treats the upper bound as inclusive.
    int32_t low = -1, high = -1;
    SafeArrayGetLBound(list->parray, 1, &low);
    SafeArrayGetUBound(list->parray, 1, &high);
    EXPECT_EQ(low, 0);
    std::vector<std::string> listed;
    for (int32_t i = low; i <= high; ++i) {
        CComBSTR name;
        SafeArrayGetElement(list->parray, &i, &name);
        listed.push_back(name.Utf8());
    }
    // With the options the setters made: FileName (upload URL), PlayClock (match id).
    EXPECT_EQ(listed, (std::vector<std::string>{"CurPoss", "FileName", "PlayClock", "xmlversion"}));

    CComPtr<CKorvexWebCast> other = Fresh();
    ASSERT_EQ(other->Load(bag.Get(), nullptr), S_OK);
    EXPECT_EQ(other->GetOptionText("CurPoss"), "H");
    EXPECT_EQ(other->GetOptionText("xmlversion"), "1");
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_Password), "se cret");
    EXPECT_EQ(Number(other, &CKorvexWebCast::get_CompID), 42);
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_ResultsHost), "results.example.test");
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_ConfigHost), "config.example.test:8080");
}

// Everything the stream holds comes back, the trailing properties included.
TEST_F(WebCastTest, AStreamSavedAndLoadedRestoresEverySetting) {
    SetEverything(engine);
    const std::string bytes = SaveStream(engine);
    CComPtr<CKorvexWebCast> other = Fresh();
    ASSERT_EQ(LoadStream(other, bytes), S_OK);
    // Saving the loaded engine reproduces the original bytes exactly, so nothing is lost or
    // reordered in a round trip.
    EXPECT_EQ(SaveStream(other), bytes);
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_WhiteBrandUrl), "http://brand.example.test/sync");
    EXPECT_EQ(Number(other, &CKorvexWebCast::get_WhiteBrandPort), 8080);
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_MAC), "00AA11BB22CC");
    EXPECT_EQ(Number(other, &CKorvexWebCast::get_UploadWebIndex), 1);
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_CstvPsw), "cstv-secret");
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_ResultsHost), "results.example.test");
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_ConfigHost), "config.example.test:8080");
    EXPECT_EQ(other->GetOptionText("CurPoss"), "H");

    // A stream saved before the engine kept the hosts loads, and leaves
    // them as they were.
    ASSERT_EQ(LoadStream(other, ReadFileText(std::string(PLIX_TEST_DATA) + "/golden/settings_before_hosts.dat")), S_OK);
    EXPECT_EQ(other->GetOptionText("CurPoss"), "H");
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_ResultsHost), "results.example.test");

    // DefaultPort is written twice with the same value.
    SReader read{bytes};
    // The stream opens with a 32-bit version word.
    EXPECT_EQ(read.U32(), 0x0C00u);
    std::vector<std::string> values;
    for (size_t i = 0; i < WebCastPropertyMap().size(); ++i) values.push_back(read.Value());
    // Entries 7 and 20 of the map both hold DefaultPort, and both carry the 0 set earlier.
    EXPECT_EQ(values[7], "0");
    EXPECT_EQ(values[20], "0");
    // The upload URL is the second mapped value.
    EXPECT_EQ(values[1], "ftp://ftp.example.test/live/");
    uint64_t mapped = 0;
    // GetSizeMax is compared with the offset where the mapped values end.
    ASSERT_EQ(engine->GetSizeMax(&mapped), S_OK);
    EXPECT_EQ(mapped, read.at);  // the mapped part only
    EXPECT_EQ(read.U32(), 4u);   // CurPoss, FileName, PlayClock, xmlversion
}

TEST_F(WebCastTest, TheSavedUploadUrlIsTheOneWithTheAutomaticFileName) {
    CComBSTR url("ftp://h/dir");
    engine->put_UploadURL(url);
    engine->put_AutoGenFileName(1);
    SetOpt(engine, "AutoGenFileName", CComVariant("game.xml"));
    SReader read{SaveStream(engine)};
    // Skips the version and the first mapped value, leaving the URL next.
    read.U32();
    read.Value();
    EXPECT_EQ(read.Value(), "ftp://h/dir/game.xml");
}

// The URL is kept as typed with Auto File Name: a folder with or without
// its trailing slash comes back as it was, and never gains the file name;
// settings saved with the file name after the folder load as the folder.
TEST_F(WebCastTest, TheTypedUploadUrlComesBackAsTypedWithAutoFileName) {
    const struct {
        const char* typed;
        const char* loaded;
    } cases[] = {
        {"ftp://h/live/", "ftp://h/live/"},
        {"ftp://h/live", "ftp://h/live"},
        {"ftp://h/live/webcast.html", "ftp://h/live/"},  // as settings were saved before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CComPtr<CKorvexWebCast> saved = Fresh();
        saved->put_AutoGenFileName(1);
        CComBSTR url(c.typed);
        saved->put_UploadURL(url);
        CComPtr<CKorvexWebCast> loaded = Fresh();
        // Saves and loads twice, so a URL that gained or lost its file name on the first pass
        // would show on the second.
        ASSERT_EQ(LoadStream(loaded, SaveStream(saved)), S_OK);
        // Saved and loaded again: still as typed.
        CComPtr<CKorvexWebCast> again = Fresh();
        ASSERT_EQ(LoadStream(again, SaveStream(loaded)), S_OK);
        const std::string folder = c.loaded;
        const std::string page = folder + (folder.back() == '/' ? "" : "/") + "webcast.html";
        for (CKorvexWebCast* e : {loaded.Get(), again.Get()}) {
            CComBSTR got;
            ASSERT_EQ(e->get_UploadURL(&got), S_OK);
            EXPECT_EQ(got.Utf8(), page);
            // With the automatic file name turned off, the getter returns the folder as it was
            // kept.
            e->put_AutoGenFileName(0);
            CComBSTR typed;
            e->get_UploadURL(&typed);
            EXPECT_EQ(typed.Utf8(), folder);
        }
    }
}

// The stream's bytes are fixed: a fresh engine's, and one with two options.
TEST_F(WebCastTest, StreamBytesAreThoseOfTheSavedForm) {
    CComPtr<CKorvexWebCast> two = Fresh();
    SetOpt(two, "CurPoss", CComVariant("H"));
    SetOpt(two, "xmlversion", CComVariant(int32_t(1)));
    for (auto [e, file] : {std::pair<CKorvexWebCast*, const char*>{engine, "settings_fresh.dat"},
                           std::pair<CKorvexWebCast*, const char*>{two, "settings_two_options.dat"}}) {
        const std::string bytes = SaveStream(e);
        const std::string path = std::string(PLIX_TEST_DATA) + "/golden/" + file;
        // With PLIX_UPDATE_GOLDEN set to exactly "1", the file is rewritten from the current bytes
        // and the comparison is skipped for that case.
        if (const char* update = getenv("PLIX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
            std::ofstream(path, std::ios::binary) << bytes;
            continue;
        }
        EXPECT_EQ(bytes, ReadFileText(path)) << path;
    }
}

// A stream cut anywhere in the mapped part or the options fails; cut in the
// trailing part it loads what is there.
TEST_F(WebCastTest, EveryTruncationIsRefusedOrLoadsWhatItHolds) {
    SetEverything(engine);
    const std::string bytes = SaveStream(engine);
    SReader read{bytes};
    read.U32();
    for (size_t i = 0; i < WebCastPropertyMap().size(); ++i) read.Value();
    // The offset where the mapped values end and the option count begins.
    const size_t mapped = read.at;
    for (uint32_t i = 0, count = read.U32(); i < count; ++i) {
        read.String();
        read.Value();
    }
    // The offset where the options end and the trailing values begin.
    const size_t trailing = read.at;
    CComPtr<CKorvexWebCast> other = Fresh();
    // Every prefix length from 0 up to one byte short of the whole stream is tried on the same
    // engine.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const HRESULT hr = LoadStream(other, bytes.substr(0, cut));
        // A count of options that cannot be read counts none.
        const bool loads = cut >= trailing || (cut >= mapped && cut < mapped + 4);
        EXPECT_EQ(SUCCEEDED(hr), loads) << "cut at " << cut;
    }
}

TEST_F(WebCastTest, ABadStreamIsRefusedWhereItIsBad) {
    // Encodes a value as four little-endian bytes, matching SReader::U32.
    const auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // bstr is the two-byte type tag for VT_BSTR.
    const std::string version = u32(0x0C00), bstr = std::string("\x08\x00", 2);
    struct SCase {
        const char* name;
        std::string bytes;
        HRESULT result;
        // The offset Load stops at. For the short number case this is the 4-byte version plus four
        // empty strings of 6 bytes each (tag plus size).
        size_t position;  // where the stream is left
    } cases[] = {
        {"no version", std::string("\x00\x0C", 2), E_FAIL, 2},
        {"newer version", u32(0x0C01) + bstr + u32(0), E_FAIL, 4},
        {"count 1", version + bstr + u32(1) + "x", E_FAIL, 4},
        {"odd count", version + bstr + u32(3) + "ab\0", E_FAIL, 4},
        {"count above 1 MiB", version + bstr + u32(1048577), E_ACCESSDENIED, 4},
        {"short string", version + bstr + u32(6) + "a", E_FAIL, 4},
        {"bad terminator", version + bstr + u32(4) + std::string("a\0b\0", 4), E_FAIL, 4},
        {"unknown type", version + std::string("\x0D\x00", 2), DISP_E_BADVARTYPE, 4},
        {"short number",
         version + bstr + u32(0) + bstr + u32(0) + bstr + u32(0) + bstr + u32(0) + std::string("\x03\x00\x15", 3),
         E_FAIL, 4 + 4 * 6},
    };
    for (const auto& c : cases) {
        CComPtr<CKorvexWebCast> e = Fresh();
        CComBSTR before("kept");
        e->put_SeasonDBPath(before);
        uint64_t position = 0;
        // The result and the stopping point are checked together, so each case fails at its own
        // spot.
        EXPECT_EQ(LoadStream(e, c.bytes, &position), c.result) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
        // A case that stops within the first four bytes must leave the season database path it set
        // unchanged.
        if (c.position <= 4) {
            EXPECT_EQ(Text(e, &CKorvexWebCast::get_SeasonDBPath), "kept") << c.name;
        }
    }
}

// A saved refresh time the setter refuses loads as the default, and what
// follows it still loads. The log says so and never holds a password.
TEST_F(WebCastTest, AStoredRefreshTimeOfZeroLoadsAsTheDefault) {
    // Logging is on here so that Logs() collects what the load reports.
    engine->put_Log(1);
    SetEverything(engine);
    std::string bytes = SaveStream(engine);
    // RefreshTime is the sixth mapped value and the sixth trailing one, as
    // a version that took 0 saved it.
    SReader read{bytes};
    read.U32();
    // Skips the version and five values, then confirms the sixth is a 32-bit integer and zeroes
    // its four bytes.
    for (int i = 0; i < 5; ++i) read.Value();
    ASSERT_EQ(read.U16(), VT_I4);
    for (int i = 0; i < 4; ++i) bytes[read.at + i] = 0;
    read.at += 4;
    for (size_t i = 6; i < WebCastPropertyMap().size(); ++i) read.Value();
    for (uint32_t i = 0, count = read.U32(); i < count; ++i) {
        read.String();
        read.Value();
    }
    // After the options the trailing part has four untagged strings and one tagged value before
    // the second RefreshTime.
    for (int i = 0; i < 4; ++i) read.String();
    read.Value();
    ASSERT_EQ(read.U16(), VT_I4);
    ASSERT_EQ(bytes.substr(read.at, 2), std::string("\x88\x13", 2));  // 5000
    for (int i = 0; i < 4; ++i) bytes[read.at + i] = 0;
    ASSERT_EQ(LoadStream(engine, bytes), S_OK);
    // Both zeroed copies load as 10000, and the values after them still load.
    EXPECT_EQ(Number(engine, &CKorvexWebCast::get_RefreshTime), 10000);
    EXPECT_EQ(Number(engine, &CKorvexWebCast::get_CompID), 42);  // after it in the map

    CComPtr<CPropertyBag> bag = MakeComObject<CPropertyBag>();
    engine->Save(bag.Get(), 1, 1);
    // A negative refresh time written straight into the bag also loads as the default.
    CComVariant zero(int32_t(-5));
    bag->Write(L"RefreshTime", &zero);
    CComPtr<CKorvexWebCast> other = Fresh();
    // The 777 set beforehand is replaced, so a refused value falls back to the default rather than
    // keeping the old value.
    other->put_RefreshTime(777);
    ASSERT_EQ(other->Load(bag.Get(), nullptr), S_OK);
    EXPECT_EQ(Number(other, &CKorvexWebCast::get_RefreshTime), 10000);

    int said = 0;
    for (const auto& line : Logs()) {
        said += line.find("RefreshTime 0 is not above 0") != std::string::npos;
        EXPECT_EQ(line.find("se cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("cstv-secret"), std::string::npos) << line;
    }
    // Only one log line names the refused 0, and no line anywhere holds either password.
    EXPECT_EQ(said, 1);
}

TEST_F(WebCastTest, AStorageHoldsTheStreamInItsOwnPlaceForTheUserAlone) {
    SetEverything(engine);
    const std::string root = dir.File("settings");
    {
        CComPtr<IStorage> storage;
        // STGM_CREATE creates the folder storage when it is missing.
        ASSERT_EQ(OpenFolderStorage(root, STGM_READWRITE | STGM_CREATE, &storage), S_OK);
        ASSERT_EQ(engine->InitNew(storage.Get()), S_OK);
        // InitNew on a storage marks the engine dirty, and a save with clearDirty set clears it.
        EXPECT_EQ(engine->IsDirty(), S_OK);
        ASSERT_EQ(engine->Save(storage.Get(), 1), S_OK);
        EXPECT_EQ(engine->IsDirty(), S_FALSE);
        ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    }
    const std::string contents = root + "/WebCastOptions/Contents";
    // The sub-storage's Contents stream holds the same bytes a plain stream save gives.
    EXPECT_EQ(ReadFileText(contents), SaveStream(engine));
    struct stat st {};
    ASSERT_EQ(stat(contents.c_str(), &st), 0);
    // The stream file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A stream at the top is read first; the sub-storage's wins.
    CComPtr<CKorvexWebCast> older = Fresh();
    CComBSTR olderPath("/older/season.sqlite");
    older->put_SeasonDBPath(olderPath);
    older->put_UdpPort(1234);
    // A second stream, from an engine with different values, is written at the top level of the
    // storage.
    WriteFileText(root + "/Contents", SaveStream(older));
    CComPtr<CKorvexWebCast> other = Fresh();
    CComPtr<IStorage> storage;
    ASSERT_EQ(OpenFolderStorage(root, STGM_READWRITE, &storage), S_OK);
    ASSERT_EQ(other->Load(storage.Get()), S_OK);
    // 40000 is SetEverything's port, not the 1234 written at the top, so the sub-storage's stream
    // decides the value.
    EXPECT_EQ(Number(other, &CKorvexWebCast::get_UdpPort), 40000);
    EXPECT_EQ(Text(other, &CKorvexWebCast::get_Password), "se cret");

    CComPtr<IStorage> empty;
    ASSERT_EQ(OpenFolderStorage(dir.File("empty"), STGM_READWRITE | STGM_CREATE, &empty), S_OK);
    // A storage holding neither stream fails with STG_E_FILENOTFOUND.
    EXPECT_EQ(other->Load(empty.Get()), STG_E_FILENOTFOUND);
}

TEST_F(WebCastTest, OffersItsFourSettingsPagesAndTheRequiresSaveFlag) {
    CAUUID pages{};
    ASSERT_EQ(engine->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 4u);
    EXPECT_EQ(pages.pElems[0], CLSID_PPKorvexWebCast);
    EXPECT_EQ(pages.pElems[1], CLSID_PPWebCastCSTV);
    EXPECT_EQ(pages.pElems[2], CLSID_PPKorvexTidelink);
    EXPECT_EQ(pages.pElems[3], CLSID_PPPlaywire);
    // The page array belongs to the caller and is freed with CoTaskMemFree.
    CoTaskMemFree(pages.pElems);

    // A freshly created engine starts clean; InitNew through IPersistStreamInit makes it dirty.
    EXPECT_EQ(engine->IsDirty(), S_FALSE);
    IPersistStreamInit* stream = engine;
    ASSERT_EQ(stream->InitNew(), S_OK);
    EXPECT_EQ(engine->IsDirty(), S_OK);
    // A save with clearDirty 0 leaves the engine dirty; only a save with 1 clears it.
    SaveStream(engine, 0);
    EXPECT_EQ(engine->IsDirty(), S_OK);
    SaveStream(engine, 1);
    EXPECT_EQ(engine->IsDirty(), S_FALSE);
    engine->put_Port(21);  // no setter sets it
    EXPECT_EQ(engine->IsDirty(), S_FALSE);
    CLSID clsid{};
    ASSERT_EQ(engine->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_KorvexWebCast);
    CComPtr<IPersist> persist;
    // The engine also answers for the base IPersist interface.
    ASSERT_EQ(engine->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
}

}  // namespace
