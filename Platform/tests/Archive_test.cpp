#include "Platform/Archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Test classes live outside the anonymous namespace: their records are
// registered by name, and an unnamed namespace would hide unused members.

// A node with a value and an optional link to another object, which may be
// shared: enough to exercise class records and references back.
class CArcNode : public CObject {
    DECLARE_RUNTIME_CLASS(CArcNode)
public:
    int32_t value = 0;
    CObject* link = nullptr;
    bool ownsLink = false;
    ~CArcNode() override {
        if (ownsLink) delete link;
    }
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << value;
            ar.WriteObject(link);
        } else {
            ar >> value;
            link = ar.ReadObject(RUNTIME_CLASS(CObject));
        }
    }
};
IMPLEMENT_RUNTIME_CLASS(CArcNode, CObject, 1, false)

// A base part that reads its own schema after the class record of its class,
// and a versionable class on it that reads older forms of itself.
class CArcBasePart : public CObject {
    DECLARE_RUNTIME_CLASS(CArcBasePart)
public:
    int32_t team = 0;
    unsigned baseSchemaSeen = 0;
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << team;
        } else {
            baseSchemaSeen = ar.GetObjectSchema();
            ar >> team;
        }
    }
};
IMPLEMENT_RUNTIME_CLASS(CArcBasePart, CObject, 3, false)

class CArcPlay : public CArcBasePart {
    DECLARE_RUNTIME_CLASS(CArcPlay)
public:
    std::string commentary;
    unsigned schemaSeen = 0;
    void Serialize(CArchive& ar) override {
        unsigned schema = ar.IsLoading() ? ar.GetObjectSchema() : 232;
        schemaSeen = schema;
        ar.SerializeClass(RUNTIME_CLASS(CArcBasePart));
        CArcBasePart::Serialize(ar);
        if (schema <= 230) return;  // that form had no commentary
        if (ar.IsStoring())
            ar << commentary;
        else
            ar >> commentary;
    }
};
IMPLEMENT_RUNTIME_CLASS(CArcPlay, CArcBasePart, 232, true)

class CArcAbstract : public CObject {
    DECLARE_RUNTIME_CLASS(CArcAbstract)
};
IMPLEMENT_ABSTRACT_RUNTIME_CLASS(CArcAbstract, CObject)

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

void Append(std::vector<uint8_t>& v, const std::vector<uint8_t>& more) { v.insert(v.end(), more.begin(), more.end()); }

void AppendName(std::vector<uint8_t>& v, const std::string& name) {
    Append(v, Bytes({static_cast<int>(name.size()), 0}));
    v.insert(v.end(), name.begin(), name.end());
}

CArchiveException::Cause LoadFails(const std::vector<uint8_t>& bytes, const CRuntimeClass* required) {
    CArchive ar(bytes.data(), bytes.size());
    try {
        std::unique_ptr<CObject> obj(ar.ReadObject(required));
    } catch (const CArchiveException& e) {
        return e.GetCause();
    }
    ADD_FAILURE() << "loaded without error";
    return CArchiveException::badFormat;
}

}  // namespace

TEST(RuntimeClass, KindsRegistryAndFactory) {
    CArcPlay play;
    EXPECT_TRUE(play.IsKindOf(RUNTIME_CLASS(CArcBasePart)));
    EXPECT_TRUE(play.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(play.IsKindOf(RUNTIME_CLASS(CArcNode)));
    EXPECT_EQ(CRuntimeClass::FromName("CArcPlay"), RUNTIME_CLASS(CArcPlay));
    EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CArcAbstract)->CreateObject(), nullptr);
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CArcPlay)->CreateObject());
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(CArcPlay));
    // A second class under a taken name does not replace the first.
    static const CRuntimeClass impostor{"CArcPlay", 1, false, nullptr, nullptr};
    EXPECT_FALSE(CRuntimeClass::Register(&impostor));
    EXPECT_EQ(CRuntimeClass::FromName("CArcPlay"), RUNTIME_CLASS(CArcPlay));
}

TEST(Archive, IntegersAreLittleEndian) {
    CArchive out;
    out << static_cast<uint8_t>(0xAB) << static_cast<uint16_t>(0x1234) << static_cast<int32_t>(-2)
        << static_cast<uint32_t>(0x01020304) << static_cast<uint64_t>(0x1122334455667788ull);
    EXPECT_EQ(out.GetBuffer(), Bytes({0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x88, 0x77,
                                      0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
    CArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    uint8_t a;
    uint16_t b;
    int32_t c;
    uint32_t d;
    uint64_t e;
    in >> a >> b >> c >> d >> e;
    EXPECT_EQ(a, 0xAB);
    EXPECT_EQ(b, 0x1234);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(d, 0x01020304u);
    EXPECT_EQ(e, 0x1122334455667788ull);
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_THROW(in >> a, CArchiveException);
}

struct StringForm {
    size_t length;
    std::vector<uint8_t> prefix;
};
// A case is named by its length, not by its bytes.
void PrintTo(const StringForm& f, std::ostream* os) { *os << "length " << f.length; }

class ArchiveStringForms : public ::testing::TestWithParam<StringForm> {};

TEST_P(ArchiveStringForms, PrefixAndRoundTrip) {
    const StringForm& f = GetParam();
    std::string text(f.length, 'x');
    if (!text.empty()) text.front() = 'A', text.back() = 'Z';
    CArchive out;
    out << text;
    const auto& buf = out.GetBuffer();
    ASSERT_EQ(buf.size(), f.prefix.size() + f.length);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + f.prefix.size()), f.prefix);
    CArchive in(buf.data(), buf.size());
    std::string back;
    in >> back;
    EXPECT_EQ(back, text);
    EXPECT_EQ(in.BytesLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveStringForms,
                         ::testing::Values(StringForm{0, Bytes({0x00})}, StringForm{1, Bytes({0x01})},
                                           StringForm{254, Bytes({0xFE})}, StringForm{255, Bytes({0xFF, 0xFF, 0x00})},
                                           StringForm{0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
                                           StringForm{0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
                                           StringForm{70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})}));

TEST(Archive, ReadsTheWideFormAsUtf8) {
    // "Aé€" and U+1F600 as a surrogate pair, then a lone low half.
    std::vector<uint8_t> bytes =
        Bytes({0xFF, 0xFE, 0xFF, 0x06, 'A', 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC});
    // The same wide text behind the 16-bit length form.
    Append(bytes, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x01, 0x00, 'B', 0}));
    CArchive in(bytes.data(), bytes.size());
    EXPECT_EQ(in.ReadString(), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
    EXPECT_EQ(in.ReadString(), "B");
    EXPECT_EQ(in.BytesLeft(), 0u);
}

// A text beyond ASCII is written in the wide form, the bytes the file
// format gives it, and reads back as it was. 8-bit letters that are not
// UTF-8 (another program's, in its Windows code page) are kept as they
// are and read as that code page's letters.
TEST(Archive, WritesTextBeyondAsciiInTheWideForm) {
    const struct {
        std::string text;
        std::vector<uint8_t> bytes;
        std::string read;
    } cases[] = {
        {"Ace", Bytes({0x03, 'A', 'c', 'e'}), "Ace"},
        {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         Bytes({0xFF, 0xFE, 0xFF, 0x05, 'A', 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}),
         "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"caf\xE9 5\x80", Bytes({0x07, 'c', 'a', 'f', 0xE9, ' ', '5', 0x80}), "caf\xC3\xA9 5\xE2\x82\xAC"},
        {"\xC3", Bytes({0x01, 0xC3}), "\xC3\x83"},  // a UTF-8 letter cut short is not UTF-8
    };
    for (const auto& c : cases) {
        CArchive out;
        out << c.text;
        EXPECT_EQ(out.GetBuffer(), c.bytes) << c.read;
        CArchive in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(in.ReadString(), c.read);
    }
    // Past 254 characters the wide form's length takes the 16-bit form.
    std::string many;
    for (int i = 0; i < 300; ++i) many += "\xC5\x9F";
    CArchive out;
    out << many;
    const auto& buf = out.GetBuffer();
    ASSERT_EQ(buf.size(), 6u + 600u);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 8),
              Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01, 0x5F, 0x01}));
    CArchive in(buf.data(), buf.size());
    EXPECT_EQ(in.ReadString(), many);
}

TEST(Archive, StringLengthsBeyondTheDataAreRefused) {
    const std::vector<std::vector<uint8_t>> cases = {
        Bytes({0x0A, 'a', 'b', 'c'}),                            // short form, 10 announced
        Bytes({0xFF, 0x00, 0x01, 'a'}),                          // 16-bit form
        Bytes({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a'}),  // 32-bit form, ~4 GB
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),  // 64-bit
        Bytes({0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b'}),               // wide: 3 characters, 1.5 given
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x01, 'a', 0}),  // wide marker twice
        Bytes({0xFF, 0x10}),                                        // the prefix itself cut short
    };
    for (const auto& bytes : cases) {
        CArchive in(bytes.data(), bytes.size());
        EXPECT_THROW(in.ReadString(), CArchiveException) << "case of " << bytes.size() << " bytes";
    }
}

TEST(Archive, ClassRecordOnFirstUseThenReferencesBack) {
    auto* shared = new CArcNode;
    shared->value = 7;
    CArcNode first, second;
    first.value = 1;
    first.link = shared;
    second.value = 2;
    second.link = shared;
    CArchive out;
    out.WriteObject(&first);
    out.WriteObject(&second);
    out.WriteObject(nullptr);

    std::vector<uint8_t> expected = Bytes({0xFF, 0xFF, 1, 0});  // new class CArcNode, schema 1: item 1
    AppendName(expected, "CArcNode");
    Append(expected, Bytes({1, 0, 0, 0}));        // first (item 2): value 1
    Append(expected, Bytes({0x01, 0x80}));        // shared (item 3): a new object of class item 1
    Append(expected, Bytes({7, 0, 0, 0, 0, 0}));  // value 7, no link
    Append(expected, Bytes({0x01, 0x80}));        // second (item 4)
    Append(expected, Bytes({2, 0, 0, 0}));
    Append(expected, Bytes({0x03, 0x00}));  // the shared node again: object 3
    Append(expected, Bytes({0x00, 0x00}));  // no object
    EXPECT_EQ(out.GetBuffer(), expected);

    CArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    std::unique_ptr<CArcNode> a(static_cast<CArcNode*>(in.ReadObject(RUNTIME_CLASS(CArcNode))));
    std::unique_ptr<CArcNode> b(static_cast<CArcNode*>(in.ReadObject(RUNTIME_CLASS(CArcNode))));
    a->ownsLink = true;
    ASSERT_NE(a->link, nullptr);
    EXPECT_EQ(a->link, b->link);
    EXPECT_EQ(static_cast<CArcNode*>(a->link)->value, 7);
    EXPECT_EQ(b->value, 2);
    EXPECT_EQ(in.ReadObject(RUNTIME_CLASS(CObject)), nullptr);
    EXPECT_EQ(in.BytesLeft(), 0u);
    delete shared;
}

TEST(Archive, ItemNumbersPastTheShortTagUseTheWideForm) {
    const int count = 0x7FFF + 10;
    std::vector<std::unique_ptr<CArcNode>> nodes;
    CArchive out;
    for (int i = 0; i < count; ++i) {
        nodes.push_back(std::make_unique<CArcNode>());
        nodes.back()->value = i;
        out.WriteObject(nodes.back().get());
    }
    out.WriteObject(nodes.front().get());  // short reference back (item 2)
    out.WriteObject(nodes.back().get());   // wide reference back
    CArcPlay play;                         // a class recorded past the short range
    play.team = 9;
    play.commentary = "late";
    out.WriteObject(&play);
    out.WriteObject(&play);

    const auto& buf = out.GetBuffer();
    CArchive in(buf.data(), buf.size());
    std::vector<std::unique_ptr<CObject>> back;
    for (int i = 0; i < count; ++i) back.emplace_back(in.ReadObject(RUNTIME_CLASS(CArcNode)));
    EXPECT_EQ(in.ReadObject(RUNTIME_CLASS(CArcNode)), back.front().get());
    EXPECT_EQ(in.ReadObject(RUNTIME_CLASS(CArcNode)), back.back().get());
    EXPECT_EQ(static_cast<CArcNode*>(back.back().get())->value, count - 1);
    std::unique_ptr<CObject> loaded(in.ReadObject(RUNTIME_CLASS(CArcPlay)));
    EXPECT_EQ(static_cast<CArcPlay*>(loaded.get())->commentary, "late");
    EXPECT_EQ(static_cast<CArcPlay*>(loaded.get())->team, 9);
    EXPECT_EQ(in.ReadObject(RUNTIME_CLASS(CArcPlay)), loaded.get());
    EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(Archive, VersionableSchemaIsReportedOnceAndBasePartGetsItsOwn) {
    CArcPlay play;
    play.team = 4;
    play.commentary = "block out";
    CArchive out;
    out.WriteObject(&play);
    auto bytes = out.GetBuffer();

    {
        CArchive in(bytes.data(), bytes.size());
        std::unique_ptr<CArcPlay> back(static_cast<CArcPlay*>(in.ReadObject(RUNTIME_CLASS(CArcPlay))));
        EXPECT_EQ(back->schemaSeen, 232u);
        EXPECT_EQ(back->baseSchemaSeen, 3u);
        EXPECT_EQ(back->commentary, "block out");
        EXPECT_EQ(in.GetObjectSchema(), CArchive::kNoSchema);
    }
    // The same object as an older program wrote it: schema 230, no commentary.
    std::vector<uint8_t> older = Bytes({0xFF, 0xFF, 230, 0});
    AppendName(older, "CArcPlay");
    Append(older, Bytes({0xFF, 0xFF, 3, 0}));
    AppendName(older, "CArcBasePart");
    Append(older, Bytes({4, 0, 0, 0}));
    {
        CArchive in(older.data(), older.size());
        std::unique_ptr<CArcPlay> back(static_cast<CArcPlay*>(in.ReadObject(RUNTIME_CLASS(CArcPlay))));
        EXPECT_EQ(back->schemaSeen, 230u);
        EXPECT_EQ(back->team, 4);
        EXPECT_EQ(back->commentary, "");
        EXPECT_EQ(in.BytesLeft(), 0u);
    }
    // A class that is not versionable must carry the schema this program writes.
    std::vector<uint8_t> wrongBase = older;
    wrongBase[4 + 2 + 8 + 2] = 2;  // CArcBasePart's schema 3 → 2
    EXPECT_EQ(LoadFails(wrongBase, RUNTIME_CLASS(CArcPlay)), CArchiveException::badSchema);
}

TEST(Archive, RefusesWhatAFileCannotMean) {
    std::vector<uint8_t> unknown = Bytes({0xFF, 0xFF, 1, 0});
    AppendName(unknown, "CSystemCommand");
    EXPECT_EQ(LoadFails(unknown, RUNTIME_CLASS(CObject)), CArchiveException::badClass);

    std::vector<uint8_t> wrongKind = Bytes({0xFF, 0xFF, 1, 0});
    AppendName(wrongKind, "CArcNode");
    Append(wrongKind, Bytes({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LoadFails(wrongKind, RUNTIME_CLASS(CArcBasePart)), CArchiveException::badClass);

    std::vector<uint8_t> abstract = Bytes({0xFF, 0xFF, 0, 0});
    AppendName(abstract, "CArcAbstract");
    EXPECT_EQ(LoadFails(abstract, RUNTIME_CLASS(CObject)), CArchiveException::badClass);

    EXPECT_EQ(LoadFails(Bytes({0x05, 0x00}), RUNTIME_CLASS(CObject)), CArchiveException::badIndex);
    EXPECT_EQ(LoadFails(Bytes({0x05, 0x80}), RUNTIME_CLASS(CObject)), CArchiveException::badIndex);
    EXPECT_EQ(LoadFails(Bytes({0xFF, 0x7F, 0x09, 0x00, 0x00, 0x80}), RUNTIME_CLASS(CObject)),
              CArchiveException::badIndex);
    EXPECT_EQ(LoadFails(Bytes({0xFF, 0xFF, 1, 0, 200, 0}), RUNTIME_CLASS(CObject)), CArchiveException::badFormat);
    EXPECT_EQ(LoadFails(Bytes({0xFF}), RUNTIME_CLASS(CObject)), CArchiveException::endOfFile);

    // An object that refers back to itself as its own link: loads, but a
    // reference back is refused where each object must have one owner.
    std::vector<uint8_t> selfLink = Bytes({0xFF, 0xFF, 1, 0});
    AppendName(selfLink, "CArcNode");
    Append(selfLink, Bytes({0, 0, 0, 0, 0x02, 0x00, 0x02, 0x00}));
    CArchive in(selfLink.data(), selfLink.size());
    std::unique_ptr<CObject> node(in.ReadObject(RUNTIME_CLASS(CArcNode)));
    EXPECT_EQ(static_cast<CArcNode*>(node.get())->link, node.get());
    EXPECT_THROW(in.ReadNewObject(RUNTIME_CLASS(CArcNode)), CArchiveException);
}

TEST(Archive, NestingIsBounded) {
    // Forty nodes, each the link of the one before: deeper than allowed.
    std::vector<uint8_t> chain = Bytes({0xFF, 0xFF, 1, 0});
    AppendName(chain, "CArcNode");
    Append(chain, Bytes({0, 0, 0, 0}));
    for (int i = 0; i < 40; ++i) Append(chain, Bytes({0x01, 0x80, 0, 0, 0, 0}));
    Append(chain, Bytes({0, 0}));
    EXPECT_EQ(LoadFails(chain, RUNTIME_CLASS(CArcNode)), CArchiveException::tooDeep);
}

TEST(Archive, CountsAreCheckedAgainstTheDataLeft) {
    std::vector<uint8_t> bytes(10, 0);
    CArchive in(bytes.data(), bytes.size());
    EXPECT_NO_THROW(in.CheckCount(5, 2));
    EXPECT_THROW(in.CheckCount(6, 2), CArchiveException);
    EXPECT_THROW(in.CheckCount(0xFFFFFFFFFFFFFFFFull, 8), CArchiveException);
}

// A part kept from one write and put back in another gives the bytes and
// the item numbers of writing it again, and only where its surroundings
// (the classes written before it, and for a part that records a class, the
// item number it starts at) are those it was written in.
TEST(Archive, AKeptPartIsPutBackOnlyWhereItStandsAsWritten) {
    CArcNode a, b, extra;
    a.value = 1;
    b.value = 2;
    extra.value = 3;
    CArcPlay play;
    play.commentary = "kept";

    // Writes `before`, then `kept` as a part, then `after` (when given).
    auto keep = [](CArchive& ar, CObject* before, CObject* kept, CArchive::CStoredPart& part, CObject* after) {
        ar.WriteObject(before);
        ar.BeginPart(part);
        ar.WriteObject(kept);
        ar.EndPart(part);
        if (after) ar.WriteObject(after);
    };
    // The part records two classes of its own (the play's and its base part's).
    CArchive first;
    CArchive::CStoredPart withClasses;
    keep(first, &a, &play, withClasses, &b);
    ASSERT_TRUE(withClasses.IsComplete());

    CArchive again;
    again.WriteObject(&a);
    ASSERT_TRUE(again.PutPart(withClasses));
    again.WriteObject(&b);  // its class tag and item number follow the part's
    EXPECT_EQ(again.GetBuffer(), first.GetBuffer());

    CArchive shifted;  // one more object first: its classes would fall elsewhere
    shifted.WriteObject(&a);
    shifted.WriteObject(&extra);
    const size_t size = shifted.GetBuffer().size();
    EXPECT_FALSE(shifted.PutPart(withClasses));
    EXPECT_EQ(shifted.GetBuffer().size(), size);
    CArchive bare;  // without the class written before it
    EXPECT_FALSE(bare.PutPart(withClasses));

    // A part of known classes stands after any number of objects.
    CArchive second;
    CArchive::CStoredPart plain;
    keep(second, &a, &b, plain, nullptr);
    CArchive later, written;
    for (CArchive* ar : {&later, &written}) {
        ar->WriteObject(&a);
        ar->WriteObject(&extra);
    }
    ASSERT_TRUE(later.PutPart(plain));
    written.WriteObject(&b);
    for (CArchive* ar : {&later, &written}) {
        ar->WriteObject(&play);  // new classes after the part
        ar->WriteObject(&a);     // and a reference back
    }
    EXPECT_EQ(later.GetBuffer(), written.GetBuffer());
    CArchive open(later.GetBuffer().data(), later.GetBuffer().size());
    std::vector<std::unique_ptr<CObject>> back;
    for (int i = 0; i < 4; ++i) back.emplace_back(open.ReadObject(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(static_cast<CArcNode*>(back[2].get())->value, 2);
    EXPECT_EQ(static_cast<CArcPlay*>(back[3].get())->commentary, "kept");
    EXPECT_EQ(open.ReadObject(RUNTIME_CLASS(CArcNode)), back[0].get());
    EXPECT_EQ(open.BytesLeft(), 0u);
}

// Two buffers written in turn, as a document saves: a part put back where
// its bytes still are from the buffer's last session is not copied, and
// every buffer holds what writing its objects afresh gives, whatever the
// buffer held before: its place overwritten by something else in between,
// the part written again with other bytes in the other buffer, or put
// back at another place.
TEST(Archive, APartPutBackIntoAKeptBufferHoldsItsBytesWhateverTheBufferHeld) {
    CArcNode a, extra;
    a.value = 1;
    extra.value = 7;
    CArcPlay lead, play;  // the lead writes the part's classes before it
    lead.commentary = "lead";
    CArchive::CStoredPart part;
    CArchiveBuffer bufferA, bufferB;
    struct SStep {
        const char* name;
        CArchiveBuffer* buffer;
        const char* commentary;  // null: the part put back as it is
        bool extraFirst;         // another object before the part
    };
    const SStep steps[] = {
        {"kept", &bufferB, "one", false},
        {"put back into the other buffer", &bufferA, nullptr, false},
        {"put back where it still is", &bufferB, nullptr, false},
        {"put back after another object", &bufferB, nullptr, true},
        {"put back where another object was", &bufferB, nullptr, false},
        {"kept again with other bytes", &bufferA, "two", false},
        {"put back where its old bytes are", &bufferB, nullptr, false},
        {"put back where it still is, again", &bufferA, nullptr, false},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.commentary) play.commentary = step.commentary;
        CArchive ar(*step.buffer), fresh;
        for (CArchive* each : {&ar, &fresh}) {
            each->WriteObject(&lead);
            each->WriteObject(&a);
            if (step.extraFirst) each->WriteObject(&extra);
        }
        if (step.commentary) {
            ar.BeginPart(part);
            ar.WriteObject(&play);
            ar.EndPart(part);
        } else {
            ASSERT_TRUE(ar.PutPart(part));
        }
        fresh.WriteObject(&play);
        const std::vector<uint8_t> held(step.buffer->Data(), step.buffer->Data() + step.buffer->Size());
        EXPECT_EQ(held, fresh.GetBuffer());
    }
}
