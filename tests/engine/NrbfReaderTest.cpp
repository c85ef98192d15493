#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfStream.h"
#include "engine/nrbf/NrbfVector3.h"
#include "engine/nrbf/NrbfWriter.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tarvisk::engine {
namespace {

namespace fs = std::filesystem;

// Builds streams record by record, for shapes our writer never makes and for damaged ones.
class Stream {
public:
    Stream& U8(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    Stream& I32(std::int32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
        return *this;
    }
    Stream& F32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return I32(static_cast<std::int32_t>(bits));
    }
    Stream& Str(std::string_view text) {
        std::size_t length = text.size();
        do {
            std::uint8_t group = length & 0x7F;
            length >>= 7;
            U8(length ? (group | 0x80) : group);
        } while (length);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    Stream& Header(std::int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
    Stream& Library(std::int32_t id, std::string_view name) { return U8(12).I32(id).Str(name); }
    Stream& End() { return U8(11); }
    // A ClassWithMembersAndTypes header whose members are all primitives of `type`.
    Stream& Class(std::int32_t id, std::string_view name, std::vector<std::string> members, std::uint8_t type,
                  std::int32_t library) {
        U8(5).I32(id).Str(name).I32(static_cast<std::int32_t>(members.size()));
        for (const std::string& member : members) Str(member);
        for (std::size_t i = 0; i < members.size(); ++i) U8(0);
        for (std::size_t i = 0; i < members.size(); ++i) U8(type);
        return I32(library);
    }
    // An ArraySingleObject header.
    Stream& Objects(std::int32_t id, std::int32_t length) { return U8(16).I32(id).I32(length); }
    Stream& Ref(std::int32_t id) { return U8(9).I32(id); }
    Stream& Null() { return U8(10); }

    std::vector<std::uint8_t> bytes;
};

constexpr std::uint8_t kSingle = 11;
constexpr std::uint8_t kInt32 = 8;

std::string ReadError(const std::vector<std::uint8_t>& bytes) {
    try {
        NrbfReader::Read(bytes);
    } catch (const NrbfError& error) {
        return error.what();
    }
    return "(no error)";
}

// ---- Shapes of the format beyond what our writer emits.

TEST(NrbfReader, UntypedClassRecordsReadTheirMembersAsObjects) {
    Stream s;
    s.Header().Library(2, "Lib");
    s.U8(3).I32(1).Str("Ns.Untyped").I32(2).Str("count").Str("label").I32(2);
    s.U8(8).U8(kInt32).I32(7);        // MemberPrimitiveTyped
    s.U8(6).I32(3).Str("text");       // BinaryObjectString
    s.U8(2).I32(4).Str("System.Sys").I32(1).Str("inner").Null(); // SystemClassWithMembers, top level
    s.End();
    NrbfValue root = NrbfReader::Read(s.bytes);
    const NrbfClass& object = *root.AsClass();
    EXPECT_EQ(object.Info().members[0].type, NrbfTypeInfo::Object());
    EXPECT_EQ(object.Get<std::int32_t>("count", 0), 7);
    EXPECT_EQ(object.GetString("label"), "text");
    EXPECT_EQ(object.LibraryName(), "Lib");
}

TEST(NrbfReader, ReferencesResolveEitherWayToOneSharedObject) {
    Stream s;
    s.Header().Library(2, "Lib");
    s.U8(5).I32(1).Str("Root").I32(3).Str("a").Str("b").Str("c").U8(2).U8(2).U8(1).I32(2);
    s.Ref(5).Ref(5).U8(6).I32(3).Str("shared");
    s.Objects(5, 2).Ref(3).Ref(1); // forward target; its slots refer back
    s.End();
    // A reference back to the root is a cycle; without it the same stream reads.
    EXPECT_NE(ReadError(s.bytes).find("cycle"), std::string::npos);

    Stream t;
    t.Header().Library(2, "Lib");
    t.U8(5).I32(1).Str("Root").I32(3).Str("a").Str("b").Str("c").U8(2).U8(2).U8(1).I32(2);
    t.Ref(5).Ref(5).U8(6).I32(3).Str("shared");
    t.Objects(5, 2).Ref(3).Null();
    t.End();
    NrbfValue root = NrbfReader::Read(t.bytes);
    const NrbfClass& object = *root.AsClass();
    EXPECT_EQ(object.GetArray("a"), object.GetArray("b"));
    EXPECT_EQ(object.GetArray("a")->Elements()[0].SharedString(), object.Find("c")->SharedString());
}

TEST(NrbfReader, ClassWithIdMayNameAnyEarlierRecordOfTheClass) {
    Stream s;
    s.Header().Library(2, "Geo");
    s.Objects(1, 3);
    s.Class(-3, "Geo.Point", {"x", "y", "z"}, kSingle, 2).F32(1).F32(2).F32(3);
    s.U8(1).I32(-4).I32(-3).F32(4).F32(5).F32(6);   // names the full record
    s.U8(1).I32(-5).I32(-4).F32(7).F32(8).F32(9);   // names a ClassWithId record
    s.End();
    NrbfValue root = NrbfReader::Read(s.bytes);
    const NrbfArray& array = *root.AsArray();
    ASSERT_EQ(array.Length(), 3u);
    for (int i = 0; i < 3; ++i) {
        const NrbfClass& point = *array.Elements()[i].AsClass();
        EXPECT_TRUE(point.IsValueType());
        EXPECT_EQ(point.SimpleName(), "Point");
        EXPECT_EQ(NrbfVector3::From(point)->z, 3.0f * (i + 1));
    }
}

TEST(NrbfReader, LibrariesMayComeAnywhereBeforeTheirUse) {
    Stream s;
    s.Header().Library(1, "RecordsLib"); // library ids have a counter of their own here
    s.U8(5).I32(1).Str("Rec").I32(1).Str("pos").U8(2).I32(1);
    s.Library(7, "VectorLib").Class(-2, "V", {"x", "y", "z"}, kSingle, 7).F32(0).F32(0).F32(1);
    s.End();
    NrbfValue root = NrbfReader::Read(s.bytes);
    EXPECT_EQ(root.AsClass()->LibraryName(), "RecordsLib");
    EXPECT_EQ(root.AsClass()->GetClass("pos")->LibraryName(), "VectorLib");
    EXPECT_EQ(root.AsClass()->GetVector3("pos", {}).z, 1.0f);
}

TEST(NrbfReader, NullRunsFillArraySlots) {
    Stream s;
    s.Header().Objects(1, 600);
    s.U8(13).U8(3).U8(8).U8(kInt32).I32(5).U8(14).I32(590).Null().U8(6).I32(2).Str("last").U8(13).U8(4);
    s.End();
    NrbfValue root = NrbfReader::Read(s.bytes);
    const std::vector<NrbfValue>& slots = root.AsArray()->Elements();
    ASSERT_EQ(slots.size(), 600u);
    EXPECT_TRUE(slots[2].IsNull());
    EXPECT_EQ(slots[3].As<std::int32_t>(), 5);
    EXPECT_TRUE(slots[594].IsNull());
    EXPECT_EQ(slots[595].AsString(), "last");
    EXPECT_TRUE(slots[599].IsNull());
}

TEST(NrbfReader, IdsAnywhereInTheirRangeResolve) {
    Stream s;
    s.Header().Objects(1, 4).Ref(0x7FFFFFFF).Ref(100000).Ref(3).Null();
    for (int i = 2; i <= 20000; ++i) s.Objects(i, 0);
    s.Objects(100000, 0).Objects(0x7FFFFFFF, 0).End();
    NrbfValue root = NrbfReader::Read(s.bytes);
    const std::vector<NrbfValue>& slots = root.AsArray()->Elements();
    EXPECT_TRUE(slots[0].IsArray());
    EXPECT_TRUE(slots[1].IsArray());
    EXPECT_NE(slots[1].AsArray(), slots[2].AsArray());
}

TEST(NrbfReader, BytesAfterMessageEndAreIgnored) {
    Stream s;
    s.Header().U8(6).I32(1).Str("root").End().U8(0xFF).U8(0x00);
    EXPECT_EQ(NrbfReader::Read(s.bytes).AsString(), "root");
}

TEST(NrbfReader, PrimitiveArraysStayOneBuffer) {
    std::vector<std::uint8_t> mesh(1 << 20);
    for (std::size_t i = 0; i < mesh.size(); ++i) mesh[i] = static_cast<std::uint8_t>(i * 7);
    Stream s;
    s.Header().U8(15).I32(1).I32(static_cast<std::int32_t>(mesh.size())).U8(2);
    s.bytes.insert(s.bytes.end(), mesh.begin(), mesh.end());
    s.End();
    NrbfValue root = NrbfReader::Read(s.bytes);
    const NrbfArray& array = *root.AsArray();
    EXPECT_TRUE(array.HoldsRawBytes());
    EXPECT_TRUE(array.Elements().empty());
    EXPECT_EQ(array.RawBytes(), mesh);
    EXPECT_EQ(array.At(3).As<std::uint8_t>(), 21);
    EXPECT_THROW(array.Primitives<std::int32_t>(), NrbfError);
}

TEST(NrbfReader, OnlyObjectsWrittenInPlaceWithoutIdAreValueTypes) {
    Stream s;
    s.Header().Library(2, "Lib");
    s.U8(5).I32(1).Str("Root").I32(3).Str("inline").Str("named").Str("boxed").U8(2).U8(2).U8(2).I32(2);
    s.Class(-3, "S", {"v"}, kInt32, 2).I32(1);
    s.U8(1).I32(4).I32(-3).I32(2); // in place but with an id a reference can name
    s.Ref(5);
    s.U8(1).I32(5).I32(-3).I32(3); // top level
    s.End();
    NrbfValue value = NrbfReader::Read(s.bytes);
    const NrbfClass& root = *value.AsClass();
    EXPECT_TRUE(root.GetClass("inline")->IsValueType());
    EXPECT_FALSE(root.GetClass("named")->IsValueType());
    EXPECT_FALSE(root.GetClass("boxed")->IsValueType());
    EXPECT_FALSE(root.IsValueType());
}

TEST(NrbfReader, ARawArraySharedByAFewSlotsIsOneArray) {
    Stream s;
    s.Header().Objects(1, 3).Ref(2).Ref(2).Ref(2).U8(15).I32(2).I32(1 << 20).U8(2);
    s.bytes.resize(s.bytes.size() + (1 << 20), 7);
    s.End();
    NrbfValue root = NrbfReader::Read(s.bytes);
    EXPECT_EQ(root.AsArray()->Elements()[2].AsArray(), root.AsArray()->Elements()[0].AsArray());
    EXPECT_EQ(root.AsArray()->Elements()[0].AsArray()->RawBytes().size(), std::size_t{1} << 20);
}

TEST(NrbfReader, SharingThatStaysSmallIsAccepted) {
    Stream s;
    s.Header().Objects(1, 2000).U8(6).I32(2).Str(std::string(1024, 'x'));
    for (int i = 1; i < 2000; ++i) s.Ref(2);
    s.End();
    NrbfValue root = NrbfReader::Read(s.bytes);
    EXPECT_EQ(root.AsArray()->Elements()[1999].SharedString(), root.AsArray()->Elements()[0].SharedString());
}

// ---- Tolerant member access.

std::shared_ptr<NrbfClass> Sample() {
    auto object = NrbfClass::Make("Legacy.Sample", "Lib");
    auto kind = std::make_shared<NrbfClass>(
        std::make_shared<const NrbfClassInfo>(NrbfClassInfo{"Kind", "Lib", {{"value__", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32)}}}),
        std::vector<NrbfValue>{std::int32_t{2}}, true);
    object->Add("count", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32), std::int32_t{5})
        .Add("ratio", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single), 0.5f)
        .Add("name", NrbfTypeInfo::String(), "pole")
        .Add("absent", NrbfTypeInfo::String(), NrbfValue())
        .Add("kind", NrbfTypeInfo::Class("Kind", "Lib"), kind);
    return object;
}

TEST(NrbfReader, MissingMembersKeepTheCallersInitialValues) {
    auto object = Sample();
    EXPECT_EQ(object->Get<std::int32_t>("frameVersion", 0), 0);
    EXPECT_EQ(object->Get<float>("missing", 2.5f), 2.5f);
    EXPECT_EQ(object->GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(object->GetClass("missing"), nullptr);
    EXPECT_FALSE(object->GetList("missing").has_value());
    EXPECT_EQ(object->GetVector3("missing", {1, 2, 3}).y, 2.0f);
    EXPECT_FALSE(object->GetPrimitives<std::int32_t>("missing").has_value());
    // Present members win; a null string is absent rather than the initial value.
    EXPECT_EQ(object->Get<std::int32_t>("count", 0), 5);
    EXPECT_EQ(object->GetString("absent", "fallback"), std::nullopt);
    EXPECT_EQ(object->SimpleName(), "Sample");
}

TEST(NrbfReader, MembersOfAnotherTypeAreErrors) {
    auto object = Sample();
    EXPECT_THROW(object->Get<double>("ratio", 0), NrbfError);
    EXPECT_THROW(object->Get<std::int32_t>("name", 0), NrbfError);
    EXPECT_THROW(object->GetString("count"), NrbfError);
    EXPECT_THROW(object->GetArray("name"), NrbfError);
    EXPECT_THROW(object->GetList("kind"), NrbfError);
    EXPECT_THROW(object->GetVector3("kind", {}), NrbfError);
    try {
        object->Get<bool>("count", false);
        FAIL();
    } catch (const NrbfError& error) {
        EXPECT_STREQ(error.what(), "member count of Sample: expected Boolean, found Int32");
    }
}

TEST(NrbfReader, AnEnumerationReadsAsItsInteger) {
    EXPECT_EQ(Sample()->Get<std::int32_t>("kind", 0), 2);
    EXPECT_THROW(Sample()->Get<std::int64_t>("kind", 0), NrbfError);
}

TEST(NrbfReader, AVectorIsAnyClassWithSingleMembersXYZ) {
    NrbfTypeInfo single = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single);
    NrbfTypeInfo dbl = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Double);
    struct Case {
        const char* name;
        std::vector<NrbfMemberInfo> members;
        std::vector<NrbfValue> values;
        bool isVector;
    };
    std::vector<Case> cases = {
        {"Platform.Vector3", {{"x", single}, {"y", single}, {"z", single}}, {1.0f, 2.0f, 3.0f}, true},
        {"Vector3_SS", {{"z", single}, {"y", single}, {"x", single}}, {3.0f, 2.0f, 1.0f}, true},
        {"Other.Point", {{"x", single}, {"y", single}, {"z", single}, {"w", single}}, {1.0f, 2.0f, 3.0f, 9.0f}, true},
        {"Vector2", {{"x", single}, {"y", single}}, {1.0f, 2.0f}, false},
        {"DoubleVector", {{"x", dbl}, {"y", dbl}, {"z", dbl}}, {1.0, 2.0, 3.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = std::make_shared<const NrbfClassInfo>(NrbfClassInfo{c.name, "AnyLib", c.members});
        auto vector = NrbfVector3::From(NrbfClass(info, c.values, true));
        ASSERT_EQ(vector.has_value(), c.isVector);
        if (c.isVector) {
            EXPECT_EQ(*vector, Vector3(1, 2, 3));
        }
    }
}

TEST(NrbfReader, ListsGiveTheirItemsUpToSize) {
    NrbfTypeInfo single = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single);
    auto list = NrbfList::Make(single, {1.0f, 2.0f, 3.0f}, {.capacity = 16, .version = 9, .padding = {}});
    NrbfList view(*list);
    EXPECT_EQ(view.Size(), 3);
    EXPECT_EQ(view.ItemsArray()->Length(), 16u);
    EXPECT_EQ(view.Primitives<float>(), (std::vector<float>{1, 2, 3}));
    EXPECT_THROW(view.At(3), NrbfError);
    EXPECT_EQ(list->Get<std::int32_t>("_version", 0), 9);

    *list->Find("_size") = std::int32_t{17};
    EXPECT_THROW(NrbfList{*list}, NrbfError);
    *list->Find("_size") = std::int32_t{-1};
    EXPECT_THROW(NrbfList{*list}, NrbfError);
    EXPECT_THROW(NrbfList{*Sample()}, NrbfError);
}

TEST(NrbfReader, GenericNamesSplitAtTheTopBracketLevel) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(NrbfList::TypeArguments("System.Collections.Generic.List`1[[Rec, Lib, Version=1.0.0.0]]"),
              (Args{"Rec, Lib, Version=1.0.0.0"}));
    EXPECT_EQ(NrbfList::TypeArguments(
                  "System.Collections.Generic.List`1[[System.Collections.Generic.List`1[[V, Lib]], mscorlib]]"),
              (Args{"System.Collections.Generic.List`1[[V, Lib]], mscorlib"}));
    EXPECT_EQ(NrbfList::TypeArguments("System.Collections.Generic.Dictionary`2[[K, A],[V[], B]]"), (Args{"K, A", "V[], B"}));
    EXPECT_EQ(NrbfList::TypeArguments("Plain"), Args{});
}

// ---- Damaged and hostile streams: a clean error, never a crash, a hang or a huge allocation.

const fs::path kFixtures = fs::path(TARVISK_TEST_DATA_DIR) / "nrbf";

std::vector<std::uint8_t> Fixture(const std::string& name) {
    return Files::ReadAllBytes(kFixtures / name).value_or(std::vector<std::uint8_t>{});
}

TEST(NrbfMalformed, EveryTruncationIsACleanError) {
    for (const char* name : {"work.nrbf", "settings.nrbf", "legacy-work.nrbf", "legacy-settings.nrbf", "kinds.nrbf"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = Fixture(name);
        ASSERT_FALSE(bytes.empty());
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_THROW(NrbfReader::Read(prefix), NrbfError) << "cut at " << cut;
        }
    }
}

Stream Rooted() {
    Stream s;
    s.Header();
    return s;
}

// An ArraySingleObject chain: each array's one slot refers to the next, the last holds `last`.
Stream Chain(int length) {
    Stream s = Rooted();
    for (int i = 1; i <= length; ++i) {
        s.Objects(i, 1);
        if (i < length) s.Ref(i + 1);
        else s.Null();
    }
    return s.End();
}

struct HostileCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* error;
};

// Streams whose every record is sound but whose graph is not: cycles, sharing that expands it,
// nesting through references. A reader that walks a fixed shape of records meets these on its way.
bool IsAboutTheGraph(const HostileCase& c) {
    const std::string error = c.error;
    return error == "reference cycle" || error == "expand this graph" ||
           (error == "nested deeper than 256" && std::string(c.what).find("references") != std::string::npos);
}

std::vector<HostileCase> HostileCases() {
    using Case = HostileCase;
    auto build = [](auto&& make) {
        Stream s = Rooted();
        make(s);
        return s.bytes;
    };
    std::vector<Case> cases = {
        {"empty input", {}, "empty"},
        {"no header", build([](Stream& s) { s.bytes = {5, 1, 0, 0, 0}; }), "not an object stream"},
        {"version 2.0", build([](Stream& s) { s.bytes = Stream().U8(0).I32(1).I32(-1).I32(2).I32(0).End().bytes; }),
         "unsupported stream version 2.0"},
        {"no message end", build([](Stream& s) { s.U8(6).I32(1).Str("x"); }), "ends early"},
        {"string longer than the stream",
         build([](Stream& s) { s.U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07).U8('x'); }), "ends early"},
        {"string length over 2^31",
         build([](Stream& s) { s.U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x0F); }), "string length"},
        {"string length of six bytes",
         build([](Stream& s) { s.U8(6).I32(1).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0); }), "five bytes"},
        {"negative member count", build([](Stream& s) { s.Library(2, "L").U8(5).I32(1).Str("C").I32(-1); }), "member count"},
        {"member count beyond the stream",
         build([](Stream& s) { s.Library(2, "L").U8(5).I32(1).Str("C").I32(1000000000); }), "member count"},
        {"negative array length", build([](Stream& s) { s.Objects(1, -1); }), "negative array length"},
        {"object array longer than the stream can fill",
         build([](Stream& s) { s.Objects(1, 0x7FFFFFFF).U8(14).I32(0x7FFFFFFF).End(); }), "more elements than"},
        {"primitive array longer than the stream",
         build([](Stream& s) { s.U8(15).I32(1).I32(1000000000).U8(kInt32).End(); }), "more elements than"},
        {"binary array of rank 0", build([](Stream& s) { s.U8(7).I32(1).U8(2).I32(0); }), "rank of 0"},
        {"binary array of rank 1000", build([](Stream& s) { s.U8(7).I32(1).U8(2).I32(1000); }), "rank of 1000"},
        {"binary array whose lengths overflow",
         build([](Stream& s) { s.U8(7).I32(1).U8(2).I32(3).I32(65536).I32(65536).I32(65536).U8(2).End(); }),
         "more elements than"},
        {"unknown binary array type", build([](Stream& s) { s.U8(7).I32(1).U8(6); }), "binary array type 6"},
        {"reference to an id that never appears", build([](Stream& s) { s.Objects(1, 1).Ref(9).End(); }),
         "object id 9, which the stream does not contain"},
        {"reference to id 0", build([](Stream& s) { s.Objects(1, 1).Ref(0).End(); }), "reference to object id 0"},
        {"reference to a negative id", build([](Stream& s) { s.Objects(1, 1).Ref(-4).End(); }), "reference to object id -4"},
        {"root that never appears", build([](Stream& s) { s.Objects(2, 0).End(); }), "root object id 1"},
        {"object id twice", build([](Stream& s) { s.Objects(1, 0).Objects(1, 0).End(); }), "object id 1 appears twice"},
        {"an id far out, then again once nearer ids reach it",
         build([](Stream& s) {
             s.Objects(5000, 0);
             for (int i = 1; i <= 4200; ++i) s.Objects(i, 0);
             s.Objects(5000, 0).End();
         }),
         "object id 5000 appears twice"},
        {"library id twice", build([](Stream& s) { s.Library(2, "A").Library(2, "B"); }), "library id 2 appears twice"},
        {"library without a name", build([](Stream& s) { s.Library(2, ""); }), "without a name"},
        {"library used before it is defined", build([](Stream& s) { s.Class(1, "C", {}, kInt32, 5); }),
         "library id 5 is not defined"},
        {"class metadata that never appeared", build([](Stream& s) { s.U8(1).I32(1).I32(7); }),
         "metadata id 7 names no earlier class record"},
        {"unknown record type", build([](Stream& s) { s.U8(21); }), "record type 21"},
        {"reference at the top level", build([](Stream& s) { s.Ref(1); }), "cannot stand at the top level"},
        {"header inside an array", build([](Stream& s) { s.Objects(1, 1).Header(); }), "cannot stand in a member"},
        {"top-level record without an id", build([](Stream& s) { s.Objects(0, 0).End(); }), "top-level record with object id 0"},
        {"unknown binary type",
         build([](Stream& s) { s.Library(2, "L").U8(5).I32(1).Str("C").I32(1).Str("m").U8(8); }), "unknown binary type 8"},
        {"primitive type 4", build([](Stream& s) { s.U8(15).I32(1).I32(1).U8(4); }), "unknown primitive type 4"},
        {"primitive type Null", build([](Stream& s) { s.Objects(1, 1).U8(8).U8(17); }), "unknown primitive type 17"},
        {"primitive type String", build([](Stream& s) { s.Objects(1, 1).U8(8).U8(18); }), "unknown primitive type 18"},
        {"a Char that is not UTF-8", build([](Stream& s) { s.Objects(1, 1).U8(8).U8(3).U8(0xFF); }), "Char"},
        {"a Char outside the Basic Multilingual Plane",
         build([](Stream& s) { s.Objects(1, 1).U8(8).U8(3).U8(0xF0).U8(0x9F).U8(0x9A).U8(0x9C); }), "Char"},
        {"a run of zero nulls", build([](Stream& s) { s.Objects(1, 1).U8(13).U8(0); }), "zero nulls"},
        {"a negative run of nulls", build([](Stream& s) { s.Objects(1, 1).U8(14).I32(-3); }), "-3 nulls"},
        {"a run of nulls past the array's end", build([](Stream& s) { s.Objects(1, 3).U8(13).U8(4); }), "past the end"},
        {"a run of nulls inside a class",
         build([](Stream& s) {
             s.Library(2, "L").U8(5).I32(1).Str("C").I32(2).Str("a").Str("b").U8(2).U8(2).I32(2).U8(13).U8(2);
         }),
         "inside a class record"},
        {"runs of nulls beyond the budget",
         build([](Stream& s) {
             for (int i = 1; i <= 1000; ++i) s.Objects(i, 60000).U8(14).I32(60000);
             s.End();
         }),
         "can hold"},
        {"an array holding itself", build([](Stream& s) { s.Objects(1, 1).Ref(1).End(); }), "reference cycle"},
        {"two objects holding each other", build([](Stream& s) { s.Objects(1, 1).Ref(2).Objects(2, 1).Ref(1).End(); }),
         "reference cycle"},
        {"a cycle away from the root",
         build([](Stream& s) { s.Objects(1, 0).Objects(2, 1).Ref(3).Objects(3, 1).Ref(2).End(); }), "reference cycle"},
        {"nesting in place deeper than allowed",
         build([](Stream& s) {
             s.Objects(1, 1);
             for (int i = 0; i < 300; ++i) s.Objects(-(i + 2), 1);
             s.Null();
             s.End();
         }),
         "nested deeper than 256"},
        {"nesting through references deeper than allowed", Chain(300).bytes, "nested deeper than 256"},
        {"sharing that doubles at every level",
         build([](Stream& s) {
             for (int i = 1; i <= 40; ++i) {
                 s.Objects(i, 2);
                 if (i < 40) s.Ref(i + 1).Ref(i + 1);
                 else s.U8(13).U8(2);
             }
             s.End();
         }),
         "expand this graph"},
        {"a raw array shared by many slots, which count it at its full size",
         build([](Stream& s) {
             s.Objects(1, 100);
             for (int i = 0; i < 100; ++i) s.Ref(2);
             s.U8(15).I32(2).I32(1 << 20).U8(2);
             s.bytes.resize(s.bytes.size() + (1 << 20), 0x5A);
             s.End();
         }),
         "expand this graph"},
    };
    return cases;
}

TEST(NrbfMalformed, HostileStreamsGiveCleanErrors) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(ReadError(c.bytes).find(c.error), std::string::npos) << ReadError(c.bytes);
    }
    // The depth limit is a limit, not a guess: one level less reads.
    EXPECT_NO_THROW(NrbfReader::Read(Chain(NrbfReader::kMaxDepth).bytes));
}

TEST(NrbfMalformed, ErrorsNameTheByteOffset) {
    Stream s = Rooted();
    s.Objects(1, 1).Ref(9).End();
    EXPECT_EQ(ReadError(s.bytes), "reference to object id 9, which the stream does not contain (at byte 26)");
}

// Every input the fuzzer ever crashed on, and its seed corpus: a graph or a clean error, and what
// reads must write and read back to the same bytes.
TEST(NrbfRegression, FuzzFindingsAndSeedsReadCleanly) {
    std::vector<fs::path> folders = {kFixtures / "regress", fs::path(TARVISK_TEST_DATA_DIR) / ".." / ".." / "fuzz" / "corpus" / "nrbf"};
    int files = 0;
    for (const fs::path& folder : folders) {
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().filename().string());
            ++files;
            std::vector<std::uint8_t> bytes = Files::ReadAllBytes(entry.path()).value_or(std::vector<std::uint8_t>{});
            NrbfValue root;
            try {
                root = NrbfReader::Read(bytes);
            } catch (const NrbfError&) {
                continue;
            }
            std::vector<std::uint8_t> once = NrbfWriter::Write(root);
            EXPECT_EQ(NrbfWriter::Write(NrbfReader::Read(once)), once);
        }
    }
    EXPECT_GT(files, 0);
}

// ---- The stream walked where it stands: the same checks as the reader, the same values.

std::string StreamError(const std::vector<std::uint8_t>& bytes) {
    try {
        NrbfStream stream(bytes);
    } catch (const NrbfError& error) {
        return error.what();
    }
    return "(no error)";
}

// A node's value as the reader would have built it, for comparing the two.
NrbfValue Build(const NrbfStream& stream, const NrbfNode& node) {
    switch (node.kind) {
    case NrbfNode::Kind::Null: return {};
    case NrbfNode::Kind::Primitive: return node.primitive;
    case NrbfNode::Kind::String: return std::string(node.text);
    case NrbfNode::Kind::Class: {
        std::vector<NrbfValue> values;
        stream.Members(node, [&](std::size_t, const NrbfNode& member) { values.push_back(Build(stream, member)); });
        auto layout = std::make_shared<const NrbfClassInfo>(*node.layout);
        return std::make_shared<NrbfClass>(layout, std::move(values), !node.referenced && node.id == 0);
    }
    case NrbfNode::Kind::Array: {
        if (node.HoldsRawBytes()) {
            std::span<const std::uint8_t> raw = stream.RawBytes(node);
            return NrbfArray::MakeRaw(node.elementType.primitiveType, {raw.begin(), raw.end()});
        }
        std::vector<NrbfValue> elements;
        stream.Elements(node, node.length, [&](std::size_t, const NrbfNode& element) { elements.push_back(Build(stream, element)); });
        return NrbfArray::Make(node.elementType, std::move(elements));
    }
    }
    return {};
}

TEST(NrbfStream, ChecksEveryRecordAsTheReaderDoes) {
    for (const HostileCase& c : HostileCases()) {
        if (IsAboutTheGraph(c)) continue;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StreamError(c.bytes), ReadError(c.bytes));
    }
    for (const char* name : {"work.nrbf", "settings.nrbf", "legacy-work.nrbf", "kinds.nrbf"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = Fixture(name);
        for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
            std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_EQ(StreamError(prefix), ReadError(prefix)) << "cut at " << cut;
        }
    }
}

// Damaged copies of the fixtures: whatever the reader accepts the stream accepts with the same values
// (one-dimensional arrays of them), and whatever the reader refuses for its records the stream refuses
// with the same reason.
TEST(NrbfStream, AgreesWithTheReaderOnDamagedStreams) {
    std::mt19937 random(11);
    int agreed = 0;
    for (const char* name : {"work.nrbf", "settings.nrbf", "legacy-work.nrbf", "legacy-settings.nrbf", "kinds.nrbf"}) {
        const std::vector<std::uint8_t> original = Fixture(name);
        std::uniform_int_distribution<std::size_t> where(0, original.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255), edits(1, 4);
        for (int round = 0; round < 400; ++round) {
            std::vector<std::uint8_t> bytes = original;
            for (int n = edits(random); n > 0; --n) bytes[where(random)] = static_cast<std::uint8_t>(byte(random));
            std::string readError = ReadError(bytes);
            std::string streamError = StreamError(bytes);
            if (readError.find("reference cycle") != std::string::npos ||
                readError.find("expand this graph") != std::string::npos ||
                readError.find("nested deeper") != std::string::npos)
                continue;
            ASSERT_EQ(streamError, readError) << name << " round " << round;
            ++agreed;
        }
    }
    EXPECT_GT(agreed, 1000);
}

// The same values: kinds, primitives bit for bit, texts, class and member names, array elements.
bool Same(const NrbfValue& a, const NrbfValue& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    if (a.IsPrimitive() || b.IsPrimitive()) {
        if (a.PrimitiveType() != b.PrimitiveType()) return false;
        std::vector<std::uint8_t> x, y;
        NrbfPrimitiveCodec::Encode(a, x);
        NrbfPrimitiveCodec::Encode(b, y);
        return x == y;
    }
    if (a.IsString() || b.IsString()) return a.IsString() && b.IsString() && a.AsString() == b.AsString();
    if (a.IsClass() != b.IsClass()) return false;
    if (a.IsClass()) {
        const NrbfClass& x = *a.AsClass();
        const NrbfClass& y = *b.AsClass();
        if (!(x.Info() == y.Info())) return false;
        for (std::size_t i = 0; i < x.MemberCount(); ++i)
            if (!Same(x.Values()[i], y.Values()[i])) return false;
        return true;
    }
    const NrbfArray& x = *a.AsArray();
    const NrbfArray& y = *b.AsArray();
    if (!(x.ElementType() == y.ElementType()) || x.Length() != y.Length()) return false;
    for (std::size_t i = 0; i < x.Length(); ++i)
        if (!Same(x.At(i), y.At(i))) return false;
    return true;
}

TEST(NrbfStream, GivesTheValuesTheReaderGives) {
    for (const char* name : {"work.nrbf", "settings.nrbf", "legacy-work.nrbf", "legacy-settings.nrbf", "kinds.nrbf"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = Fixture(name);
        NrbfStream stream(bytes);
        EXPECT_TRUE(Same(Build(stream, stream.Root()), NrbfReader::Read(bytes)));
    }
}

} // namespace
} // namespace tarvisk::engine
