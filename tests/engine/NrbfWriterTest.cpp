#include <gtest/gtest.h>

#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfVector3.h"
#include "engine/nrbf/NrbfWriter.h"

#include <limits>
#include <string>
#include <vector>

// What BinaryFormatter itself writes, and reads back from us, is checked byte for byte against Mono
// in NrbfFixtureTest.cpp; these cases cover the record kinds and encodings beyond those graphs.

namespace tarvisk::engine {
namespace {

NrbfTypeInfo Prim(NrbfPrimitiveType type) { return NrbfTypeInfo::Primitive(type); }

void ExpectSame(const NrbfValue& a, const NrbfValue& b, const std::string& path) {
    ASSERT_EQ(a.GetStorage().index(), b.GetStorage().index()) << path << ": " << a.Describe() << " / " << b.Describe();
    if (a.IsString()) {
        EXPECT_EQ(a.AsString(), b.AsString()) << path;
    } else if (a.IsPrimitive()) {
        std::vector<std::uint8_t> bitsA, bitsB;
        NrbfPrimitiveCodec::Encode(a, bitsA);
        NrbfPrimitiveCodec::Encode(b, bitsB);
        EXPECT_EQ(bitsA, bitsB) << path;
    } else if (a.IsClass()) {
        const NrbfClass& x = *a.AsClass();
        const NrbfClass& y = *b.AsClass();
        ASSERT_EQ(x.Info(), y.Info()) << path;
        for (std::size_t i = 0; i < x.MemberCount(); ++i)
            ExpectSame(x.Values()[i], y.Values()[i], path + "." + x.Info().members[i].name);
    } else if (a.IsArray()) {
        const NrbfArray& x = *a.AsArray();
        const NrbfArray& y = *b.AsArray();
        EXPECT_EQ(x.ArrayType(), y.ArrayType()) << path;
        EXPECT_EQ(x.Lengths(), y.Lengths()) << path;
        EXPECT_EQ(x.LowerBounds(), y.LowerBounds()) << path;
        EXPECT_EQ(x.ElementType(), y.ElementType()) << path;
        EXPECT_EQ(x.RawBytes(), y.RawBytes()) << path;
        ASSERT_EQ(x.Elements().size(), y.Elements().size()) << path;
        for (std::size_t i = 0; i < x.Elements().size(); ++i)
            ExpectSame(x.Elements()[i], y.Elements()[i], path + "[" + std::to_string(i) + "]");
    }
}

std::vector<NrbfValue> WithNullRuns(std::vector<int> runs, const NrbfValue& between) {
    std::vector<NrbfValue> slots;
    for (int run : runs) {
        slots.resize(slots.size() + static_cast<std::size_t>(run));
        slots.push_back(between);
    }
    return slots;
}

std::shared_ptr<NrbfArray> Shaped(NrbfBinaryArrayType type, std::vector<std::int32_t> lengths,
                                  std::vector<std::int32_t> bounds, NrbfTypeInfo element, std::vector<NrbfValue> slots) {
    auto array = std::make_shared<NrbfArray>(type, std::move(lengths), std::move(bounds), std::move(element));
    array->Elements() = std::move(slots);
    return array;
}

NrbfValue EveryKind() {
    auto vectors = NrbfVector3::Layout("Geo.Vector3", "LibB");
    NrbfTypeInfo vectorType = NrbfVector3::TypeOf(*vectors);
    // A struct holding a struct, from a second library.
    auto segment = [&](float z) {
        auto s = NrbfClass::Make("Geo.Segment", "LibB", true);
        s->Add("from", vectorType, NrbfVector3::Make({0, 0, z}, vectors)).Add("to", vectorType, NrbfVector3::Make({1, 1, z}, vectors));
        return s;
    };
    auto marker = [&](const char* name) {
        auto m = NrbfClass::Make("Geo.Marker", "LibB");
        m->Add("name", NrbfTypeInfo::String(), name).Add("at", vectorType, NrbfVector3::Make({1, 2, 3}, vectors));
        return NrbfValue(m);
    };
    NrbfValue shared = "shared";
    std::vector<std::uint8_t> mesh(70000);
    for (std::size_t i = 0; i < mesh.size(); ++i) mesh[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    std::vector<double> doubles = {std::numeric_limits<double>::quiet_NaN(), -0.0, 1e308};
    std::vector<std::int64_t> longs = {std::numeric_limits<std::int64_t>::min(), 1};
    std::vector<bool> flags = {true, false, true};
    std::vector<char16_t> letters = {u'ż', u'a', u'\u20ac'};
    std::vector<NrbfDecimal> amounts = {NrbfDecimal("-79228162514264337593543950335"), NrbfDecimal("0.0001")};
    // The same class name with another layout is written in full again.
    auto version1 = NrbfClass::Make("Ns.Versioned", "LibA");
    version1->Add("a", Prim(NrbfPrimitiveType::Int32), std::int32_t{1});
    auto version2 = NrbfClass::Make("Ns.Versioned", "LibA");
    version2->Add("a", Prim(NrbfPrimitiveType::Int64), std::int64_t{2}).Add("b", NrbfTypeInfo::String(), "b");

    auto root = NrbfClass::Make("Ns.Root", "LibA");
    root->Add("flag", Prim(NrbfPrimitiveType::Boolean), true)
        .Add("u8", Prim(NrbfPrimitiveType::Byte), std::uint8_t{255})
        .Add("i8", Prim(NrbfPrimitiveType::SByte), std::int8_t{-128})
        .Add("letter", Prim(NrbfPrimitiveType::Char), u'\uFFFD')
        .Add("amount", Prim(NrbfPrimitiveType::Decimal), NrbfDecimal("1.10"))
        .Add("f64", Prim(NrbfPrimitiveType::Double), -0.0)
        .Add("i16", Prim(NrbfPrimitiveType::Int16), std::int16_t{-32768})
        .Add("i32", Prim(NrbfPrimitiveType::Int32), std::numeric_limits<std::int32_t>::min())
        .Add("i64", Prim(NrbfPrimitiveType::Int64), std::numeric_limits<std::int64_t>::max())
        .Add("f32", Prim(NrbfPrimitiveType::Single), std::numeric_limits<float>::quiet_NaN())
        .Add("span", Prim(NrbfPrimitiveType::TimeSpan), NrbfTimeSpan{-1})
        .Add("when", Prim(NrbfPrimitiveType::DateTime), NrbfDateTime{static_cast<std::int64_t>(0x8000000000000001ull)})
        .Add("u16", Prim(NrbfPrimitiveType::UInt16), std::uint16_t{65535})
        .Add("u32", Prim(NrbfPrimitiveType::UInt32), std::uint32_t{4294967295u})
        .Add("u64", Prim(NrbfPrimitiveType::UInt64), std::uint64_t{18446744073709551615u})
        .Add("empty", NrbfTypeInfo::String(), "")
        .Add("long", NrbfTypeInfo::String(), std::string(16384, 'z'))
        .Add("text", NrbfTypeInfo::String(), "Żółć")
        .Add("shared", NrbfTypeInfo::String(), shared)
        .Add("sharedAgain", NrbfTypeInfo::String(), shared)
        .Add("none", NrbfTypeInfo::String(), NrbfValue())
        .Add("anyNumber", NrbfTypeInfo::Object(), 2.5f)
        .Add("anyText", NrbfTypeInfo::Object(), shared)
        .Add("anyBoxed", NrbfTypeInfo::Object(), segment(9))
        .Add("segment", NrbfTypeInfo::Class("Geo.Segment", "LibB"), segment(1))
        .Add("markers", NrbfList::TypeOf(NrbfTypeInfo::Class("Geo.Marker", "LibB")),
             NrbfList::Make(NrbfTypeInfo::Class("Geo.Marker", "LibB"), {marker("a"), NrbfValue(), marker("b")}))
        .Add("runs", NrbfTypeInfo::ObjectArray(),
             NrbfArray::Make(NrbfTypeInfo::Object(), WithNullRuns({1, 2, 255, 256, 1000}, std::int32_t{7})))
        .Add("names", NrbfTypeInfo::StringArray(), NrbfArray::Make(NrbfTypeInfo::String(), {shared, NrbfValue(), "x", shared}))
        .Add("mesh", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Byte), NrbfArray::MakeRaw(NrbfPrimitiveType::Byte, mesh))
        .Add("doubles", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Double), NrbfArray::FromPrimitives<double>(doubles))
        .Add("longs", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Int64), NrbfArray::FromPrimitives<std::int64_t>(longs))
        .Add("letters", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Char), NrbfArray::FromPrimitives<char16_t>(letters))
        .Add("amounts", NrbfTypeInfo::SystemClass("System.Decimal[]"), NrbfArray::FromPrimitives<NrbfDecimal>(amounts))
        .Add("emptyCube", NrbfTypeInfo::SystemClass("System.Object[,,]"),
             Shaped(NrbfBinaryArrayType::Rectangular, {2, 0, 3}, {}, NrbfTypeInfo::Object(), {}))
        .Add("offsetRow", NrbfTypeInfo::SystemClass("System.Object[*]"),
             Shaped(NrbfBinaryArrayType::SingleOffset, {3}, {-2}, NrbfTypeInfo::Object(), {NrbfValue(), shared, std::int32_t{1}}))
        .Add("offsetJagged", NrbfTypeInfo::SystemClass("System.Object[][*]"),
             Shaped(NrbfBinaryArrayType::JaggedOffset, {2}, {1}, NrbfTypeInfo::ObjectArray(),
                    {NrbfArray::Make(NrbfTypeInfo::Object(), {}), NrbfValue()}))
        .Add("offsetGrid", NrbfTypeInfo::SystemClass("Geo.Vector3[,]"),
             Shaped(NrbfBinaryArrayType::RectangularOffset, {1, 2}, {5, 6}, vectorType,
                    {NrbfVector3::Make({1, 1, 1}, vectors), NrbfVector3::Make({2, 2, 2}, vectors)}))
        .Add("versions", NrbfTypeInfo::ObjectArray(), NrbfArray::Make(NrbfTypeInfo::Object(), {version1, version2}));
    return root;
}

TEST(NrbfWriter, EveryRecordKindRoundTrips) {
    NrbfValue graph = EveryKind();
    std::vector<std::uint8_t> bytes = NrbfWriter::Write(graph);
    NrbfValue read = NrbfReader::Read(bytes);
    ExpectSame(graph, read, "root");
    EXPECT_EQ(NrbfWriter::Write(read), bytes);

    const NrbfClass& root = *read.AsClass();
    EXPECT_EQ(root.Find("shared")->SharedString(), root.Find("sharedAgain")->SharedString());
    EXPECT_EQ(root.Find("shared")->SharedString(), root.Find("anyText")->SharedString());
    EXPECT_TRUE(root.GetClass("segment")->IsValueType());
    EXPECT_TRUE(root.GetClass("segment")->GetClass("to")->IsValueType());
    EXPECT_FALSE(root.GetClass("anyBoxed")->IsValueType());
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

TEST(NrbfWriter, StringLengthsUseSevenBitGroups) {
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> prefix;
    };
    std::vector<Case> cases = {{0, {0x00}},           {127, {0x7F}},          {128, {0x80, 0x01}},
                               {16383, {0xFF, 0x7F}}, {16384, {0x80, 0x80, 0x01}}, {2097152, {0x80, 0x80, 0x80, 0x01}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<std::uint8_t> bytes = NrbfWriter::Write(NrbfValue(std::string(c.length, 'k')));
        // Header (17 bytes), then BinaryObjectString: type, id 1, the length, the text; MessageEnd.
        EXPECT_EQ(Slice(bytes, 0, 17), (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(Slice(bytes, 17, 5), (std::vector<std::uint8_t>{6, 1, 0, 0, 0}));
        EXPECT_EQ(Slice(bytes, 22, c.prefix.size()), c.prefix);
        EXPECT_EQ(bytes.size(), 22 + c.prefix.size() + c.length + 1);
        EXPECT_EQ(bytes.back(), 11);
    }
}

TEST(NrbfWriter, RunsOfNullsInArraysAreMerged) {
    struct Case {
        int nulls;
        std::vector<std::uint8_t> record;
    };
    std::vector<Case> cases = {{1, {10}}, {2, {13, 2}}, {255, {13, 255}}, {256, {14, 0, 1, 0, 0}}, {70000, {14, 0x70, 0x11, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nulls);
        std::vector<std::uint8_t> bytes = NrbfWriter::Write(NrbfArray::Make(NrbfTypeInfo::Object(), std::vector<NrbfValue>(c.nulls)));
        // Header, ArraySingleObject (type, id, length), the run, MessageEnd.
        EXPECT_EQ(bytes[17], 16);
        EXPECT_EQ(Slice(bytes, 26, c.record.size()), c.record);
        EXPECT_EQ(bytes.size(), 26 + c.record.size() + 1);
    }
    // In a class record each null member is its own ObjectNull.
    auto object = NrbfClass::Make("C", "L");
    object->Add("a", NrbfTypeInfo::Object(), NrbfValue()).Add("b", NrbfTypeInfo::Object(), NrbfValue());
    std::vector<std::uint8_t> bytes = NrbfWriter::Write(object);
    EXPECT_EQ(Slice(bytes, bytes.size() - 3, 3), (std::vector<std::uint8_t>{10, 10, 11}));
}

TEST(NrbfWriter, SharedObjectsEmptyStringsAndEmptyArraysAreWrittenOnce) {
    auto list = NrbfList::Make(NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single), {1.0f});
    auto object = NrbfClass::Make("C", "L");
    object->Add("first", NrbfTypeInfo::Object(), list)
        .Add("second", NrbfTypeInfo::Object(), list)
        .Add("emptyA", NrbfTypeInfo::String(), std::string())
        .Add("emptyB", NrbfTypeInfo::String(), std::string())
        .Add("noneA", NrbfTypeInfo::ObjectArray(), NrbfArray::Make(NrbfTypeInfo::Object(), {}))
        .Add("noneB", NrbfTypeInfo::ObjectArray(), NrbfArray::Make(NrbfTypeInfo::Object(), {}))
        .Add("noStrings", NrbfTypeInfo::StringArray(), NrbfArray::Make(NrbfTypeInfo::String(), {}));
    NrbfValue read = NrbfReader::Read(NrbfWriter::Write(object));
    const NrbfClass& root = *read.AsClass();
    EXPECT_EQ(root.GetClass("first"), root.GetClass("second"));
    EXPECT_EQ(root.Find("emptyA")->SharedString(), root.Find("emptyB")->SharedString());
    EXPECT_EQ(root.GetArray("noneA"), root.GetArray("noneB"));
    EXPECT_NE(root.GetArray("noneA"), root.GetArray("noStrings"));
}

TEST(NrbfWriter, ReferenceCyclesAreWrittenButNotRead) {
    auto a = NrbfClass::Make("Node", "L");
    auto b = NrbfClass::Make("Node", "L");
    a->Add("next", NrbfTypeInfo::Class("Node", "L"), b);
    b->Add("next", NrbfTypeInfo::Class("Node", "L"), a);
    std::vector<std::uint8_t> bytes = NrbfWriter::Write(a);
    b->Values()[0] = NrbfValue(); // frees the pair
    try {
        NrbfReader::Read(bytes);
        FAIL() << "a cycle was read";
    } catch (const NrbfError& error) {
        EXPECT_NE(std::string(error.what()).find("reference cycle"), std::string::npos);
    }
}

TEST(NrbfWriter, GraphsTheFormatCannotHoldAreErrors) {
    auto mismatched = NrbfClass::Make("C", "L");
    mismatched->Add("count", NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32), 1.0f);
    auto shortArray = NrbfArray::MakeRaw(NrbfPrimitiveType::Int32, std::vector<std::uint8_t>(8));
    shortArray->RawBytes().pop_back();
    auto bounds = std::make_shared<NrbfArray>(NrbfBinaryArrayType::SingleOffset, std::vector<std::int32_t>{1},
                                              std::vector<std::int32_t>{}, NrbfTypeInfo::Object());
    bounds->Elements().resize(1);
    auto surrogate = NrbfArray::FromPrimitives<char16_t>(std::vector<char16_t>{u'\xD800'});
    std::shared_ptr<NrbfClass> deep = NrbfClass::Make("S", "L", true);
    for (int i = 0; i < 300; ++i) {
        auto outer = NrbfClass::Make("S", "L", true);
        outer->Add("inner", NrbfTypeInfo::Class("S", "L"), deep);
        deep = outer;
    }
    auto holder = NrbfClass::Make("Holder", "L");
    holder->Add("deep", NrbfTypeInfo::Class("S", "L"), deep);

    struct Case {
        const char* what;
        NrbfValue root;
        const char* error;
    };
    std::vector<Case> cases = {
        {"a null root", NrbfValue(), "root of a graph"},
        {"a primitive root", std::int32_t{3}, "root of a graph"},
        {"a primitive member of another type", mismatched, "member count of C: declared Int32 but holds Single"},
        {"raw bytes that are not the length", shortArray, "holds another amount"},
        {"an array of offsets without bounds", bounds, "lower bounds"},
        {"half a surrogate pair", surrogate, "surrogate"},
        {"value types nested too deep", holder, "nested deeper than 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            NrbfWriter::Write(c.root);
            ADD_FAILURE() << "written";
        } catch (const NrbfError& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

TEST(NrbfWriter, ListsTakeDotNetsShape) {
    NrbfTypeInfo record = NrbfTypeInfo::Class("Rec", "Lib, Version=1.0.0.0");
    auto list = NrbfList::Make(record, {NrbfValue(), NrbfValue(), NrbfValue(), NrbfValue(), NrbfValue()});
    EXPECT_EQ(list->Name(), "System.Collections.Generic.List`1[[Rec, Lib, Version=1.0.0.0]]");
    EXPECT_TRUE(list->Info().IsSystemClass());
    EXPECT_EQ(list->Info().members[0].type, NrbfTypeInfo::Class("Rec[]", "Lib, Version=1.0.0.0"));
    EXPECT_EQ(list->GetArray("_items")->Length(), 8u);
    EXPECT_EQ(list->Get<std::int32_t>("_size", 0), 5);
    EXPECT_EQ(list->Get<std::int32_t>("_version", 0), 5);
    EXPECT_EQ(NrbfList::Make(record, {})->GetArray("_items")->Length(), 0u);

    auto floats = NrbfList::Make(NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single), {0.5f});
    EXPECT_EQ(floats->Name(), "System.Collections.Generic.List`1[[System.Single, " + std::string(NrbfList::kCoreLibrary) + "]]");
    EXPECT_EQ(floats->Info().members[0].type, NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Single));
    EXPECT_EQ(floats->GetArray("_items")->RawBytes().size(), 16u);
    EXPECT_THROW(NrbfList::Make(record, {NrbfValue()}, {.capacity = 0, .version = {}, .padding = {}}), NrbfError);
}

} // namespace
} // namespace tarvisk::engine
