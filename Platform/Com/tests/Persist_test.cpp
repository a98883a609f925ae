// Streams, the property bag, the folder storage and the arguments of a
// late-bound call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Platform/Com/Persist.h"
#include "Platform/TempFolder.h"
#include "Platform/testkit/FileText.h"

namespace {

// Permission bits of the path, or 0 when stat fails, so a missing file fails every mode check.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(MemoryStream, ReadsWritesAndSeeksLikeAFile) {
    CComPtr<IStream> s;
    ASSERT_EQ(CreateStreamOnBytes("abcdef", &s), S_OK);
    char buf[8] = {};
    ULONG n = 0;
    EXPECT_EQ(s->Read(buf, 4, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "abcd");
    // Only 2 of the 4 bytes asked for remain, and a short read answers S_FALSE.
    EXPECT_EQ(s->Read(buf, 4, &n), S_FALSE);  // short at the end
    EXPECT_EQ(std::string(buf, n), "ef");
    uint64_t pos = 0;
    // Three back from the end of 6 bytes is position 3.
    EXPECT_EQ(s->Seek(-3, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos, 3u);
    // Four bytes at 3 overwrite "def" and extend the stream to 7 bytes.
    EXPECT_EQ(s->Write("XYZW", 4, &n), S_OK);  // over the end: grows
    // From 7, -8 would reach -1. The seek is refused and the position stays at 7.
    EXPECT_EQ(s->Seek(-8, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);
    std::string all;
    ASSERT_EQ(GetStreamBytes(s, &all), S_OK);
    EXPECT_EQ(all, "abcXYZW");
    EXPECT_EQ(s->Seek(0, STREAM_SEEK_CUR, &pos), S_OK);
    EXPECT_EQ(pos, 7u);  // GetStreamBytes kept the position
    // The bytes past 2 are dropped.
    EXPECT_EQ(s->SetSize(2), S_OK);
    ASSERT_EQ(GetStreamBytes(s, &all), S_OK);
    EXPECT_EQ(all, "ab");
}

// A settings file is replaced whole when committed, for the user alone, and
// left as it was when the writer gives up.
TEST(FileStream, ReplacesTheFileOnlyWhenCommitted) {
    TempFolder dir;
    const std::string path = dir.File("settings.dat");
    WriteFileText(path, "old");
    // Starting at 0644 shows that the commit sets 0600 itself instead of keeping the old mode.
    chmod(path.c_str(), 0644);
    {
        CComPtr<IStream> s;
        ASSERT_EQ(OpenFileStream(path, STGM_WRITE | STGM_CREATE, &s), S_OK);
        // Released without Commit, so the file keeps "old".
        ASSERT_EQ(s->Write("half", 4, nullptr), S_OK);
    }
    EXPECT_EQ(ReadFileText(path), "old");
    {
        CComPtr<IStream> s;
        ASSERT_EQ(OpenFileStream(path, STGM_WRITE | STGM_CREATE, &s), S_OK);
        ASSERT_EQ(s->Write("new", 3, nullptr), S_OK);
        ASSERT_EQ(s->Commit(STGC_DEFAULT), S_OK);
    }
    EXPECT_EQ(ReadFileText(path), "new");
    EXPECT_EQ(Mode(path), 0600u);

    CComPtr<IStream> in;
    ASSERT_EQ(OpenFileStream(path, STGM_READ, &in), S_OK);
    // A stream opened for reading refuses writes.
    EXPECT_EQ(in->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    std::string bytes;
    ASSERT_EQ(GetStreamBytes(in, &bytes), S_OK);
    EXPECT_EQ(bytes, "new");
    CComPtr<IStream> missing;
    std::string why;
    EXPECT_EQ(OpenFileStream(dir.File("none.dat"), STGM_READ, &missing, &why), STG_E_FILENOTFOUND);
    // The optional text names the missing file.
    EXPECT_NE(why.find("none.dat"), std::string::npos);
}

TEST(PropertyBag, GivesWhatWasWrittenConvertedWhenAsked) {
    CComPtr<CPropertyBag> bag = MakeComObject<CPropertyBag>();
    CComVariant port(int32_t(21)), name("ftp.example.test");
    ASSERT_EQ(bag->Write(L"Port", &port), S_OK);
    ASSERT_EQ(bag->Write(L"UploadURL", &name), S_OK);
    CComVariant again(int32_t(2121));
    // An existing name keeps its place, so Names lists names in the order of their first write.
    ASSERT_EQ(bag->Write(L"Port", &again), S_OK);  // replaced in its place
    EXPECT_EQ(bag->Names(), (std::vector<std::string>{"Port", "UploadURL"}));

    CComVariant out;
    // An empty out gets the stored type. Out set to VT_BSTR beforehand, below, gets the value
    // converted: 2121 becomes "2121".
    ASSERT_EQ(bag->Read(L"Port", &out, nullptr), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 2121);
    CComVariant text;
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    ASSERT_EQ(bag->Read(L"Port", &text, nullptr), S_OK);
    EXPECT_EQ(BstrToUtf8(text.bstrVal), "2121");
    CComVariant none;
    // A name never written fails and leaves out empty.
    EXPECT_EQ(bag->Read(L"Missing", &none, nullptr), E_INVALIDARG);
    EXPECT_EQ(none.vt, VT_EMPTY);
}

TEST(FolderStorage, KeepsStreamsAsFilesInFoldersForTheUserAlone) {
    TempFolder dir;
    const std::string root = dir.File("settings");
    {
        CComPtr<IStorage> storage, sub;
        CComPtr<IStream> stream;
        ASSERT_EQ(OpenFolderStorage(root, STGM_READWRITE | STGM_CREATE, &storage), S_OK);
        // Each storage is a folder and each stream a file in it.
        ASSERT_EQ(storage->CreateStorage(L"WebCastOptions", STGM_CREATE | STGM_READWRITE, &sub), S_OK);
        ASSERT_EQ(sub->CreateStream(L"Contents", STGM_CREATE | STGM_READWRITE, &stream), S_OK);
        ASSERT_EQ(stream->Write("bytes", 5, nullptr), S_OK);
        // Nothing reaches the disk until the root storage commits.
        EXPECT_FALSE(std::filesystem::exists(root + "/WebCastOptions/Contents"));  // not before the commit
        ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
        // Without STGM_CREATE, an existing stream is not replaced.
        EXPECT_EQ(sub->CreateStream(L"Contents", STGM_READWRITE, &stream), STG_E_FILEALREADYEXISTS);
        // Dot names, a slash and the empty name are all refused.
        for (const OLECHAR* bad : {L"..", L".", L"a/b", L""})
            EXPECT_EQ(storage->CreateStream(bad, STGM_CREATE | STGM_READWRITE, &stream), STG_E_INVALIDNAME);
    }
    EXPECT_EQ(ReadFileText(root + "/WebCastOptions/Contents"), "bytes");
    EXPECT_EQ(Mode(root), 0700u);
    EXPECT_EQ(Mode(root + "/WebCastOptions"), 0700u);
    EXPECT_EQ(Mode(root + "/WebCastOptions/Contents"), 0600u);

    CComPtr<IStorage> storage, sub;
    CComPtr<IStream> stream;
    ASSERT_EQ(OpenFolderStorage(root, STGM_READ, &storage), S_OK);
    // Contents is in the sub-storage, not at the root.
    EXPECT_EQ(storage->OpenStream(L"Contents", STGM_READ, &stream), STG_E_FILENOTFOUND);
    ASSERT_EQ(storage->OpenStorage(L"WebCastOptions", STGM_READ, &sub), S_OK);
    // A storage opened for reading refuses to create streams.
    EXPECT_EQ(sub->CreateStream(L"Other", STGM_CREATE | STGM_READWRITE, &stream), STG_E_ACCESSDENIED);
    ASSERT_EQ(sub->OpenStream(L"Contents", STGM_READ, &stream), S_OK);
    std::string bytes;
    ASSERT_EQ(GetStreamBytes(stream, &bytes), S_OK);
    EXPECT_EQ(bytes, "bytes");
}

TEST(DispGetParam, FindsPositionalArgumentsBehindTheNamedOnes) {
    // A call f(a, b) with one named argument: rgvarg = {named, b, a}.
    VARIANT args[3];
    // rgvarg holds the arguments in reverse order behind the named one, so position 0 is args[2]
    // and position 1 is args[1].
    CComVariant named(int32_t(9)), b("12"), a(int32_t(1));
    args[0] = named;
    args[1] = b;
    args[2] = a;
    DISPID names[1] = {DISPID_PROPERTYPUT};
    // Fields in order: rgvarg, rgdispidNamedArgs, cArgs 3, cNamedArgs 1.
    DISPPARAMS params{args, names, 3, 1};
    CComVariant out;
    UINT argErr = 99;
    ASSERT_EQ(DispGetParam(&params, 0, VT_I4, &out, &argErr), S_OK);
    EXPECT_EQ(out.lVal, 1);
    // The text "12" is converted to the VT_I4 asked for.
    ASSERT_EQ(DispGetParam(&params, 1, VT_I4, &out, &argErr), S_OK);
    EXPECT_EQ(out.lVal, 12);
    // Only two positional arguments exist.
    EXPECT_EQ(DispGetParam(&params, 2, VT_I4, &out, &argErr), DISP_E_PARAMNOTFOUND);
    CComVariant text("twelve");
    args[1] = text;
    EXPECT_EQ(DispGetParam(&params, 1, VT_I4, &out, &argErr), DISP_E_TYPEMISMATCH);
    // argErr is 1, which here is both the position and the index in args.
    EXPECT_EQ(argErr, 1u);
}

}  // namespace
