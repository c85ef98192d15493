#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfPrimitiveCodec.h"
#include "engine/nrbf/NrbfReader.h"
#include "engine/nrbf/NrbfVector3.h"
#include "engine/nrbf/NrbfWriter.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The fixtures of tests/data/nrbf were written by .NET's BinaryFormatter (Mono) from the graphs of
// tests/interop/nrbf/NrbfPeer.cs, each with the peer's canonical dump of what it reads back. The
// graphs below are the same graphs built on our side. NrbfFixtures checks our reader and writer
// against the committed files; InteropNrbf runs the peer itself.

namespace tarvisk::engine {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(TARVISK_TEST_DATA_DIR) / "nrbf";
const fs::path kPeerSources = fs::path(TARVISK_TEST_DATA_DIR) / ".." / "interop" / "nrbf";

const std::string kPeerLibrary = "NrbfPeer, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kLegacyLibrary = "PeerLegacyRecords, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kPlatformLibrary = "PeerPlatform, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    auto bytes = Files::ReadAllBytes(path);
    if (!bytes) ADD_FAILURE() << "cannot read " << path;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

std::string ReadText(const fs::path& path) {
    auto text = Files::ReadAllText(path);
    if (!text) ADD_FAILURE() << "cannot read " << path;
    return text.value_or("");
}

// ---- The peer's canonical dump, over our object model.

std::string Hex(std::uint64_t value, int digits) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%0*llx", digits, static_cast<unsigned long long>(value));
    return buffer;
}

std::string Text(const std::string& text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') quoted += static_cast<char>(c);
        else quoted += "\\x" + Hex(c, 2);
    }
    return quoted + "\"";
}

// "tag value" as the peer prints a primitive; the tag alone with `valueToo` false.
std::string Primitive(const NrbfValue& value, bool valueToo = true) {
    auto form = [&](const char* tag, const std::string& text) { return valueToo ? std::string(tag) + " " + text : tag; };
    if (auto* v = value.TryGet<bool>()) return form("bool", *v ? "true" : "false");
    if (auto* v = value.TryGet<std::uint8_t>()) return form("u8", std::to_string(*v));
    if (auto* v = value.TryGet<std::int8_t>()) return form("i8", std::to_string(*v));
    if (auto* v = value.TryGet<std::int16_t>()) return form("i16", std::to_string(*v));
    if (auto* v = value.TryGet<std::uint16_t>()) return form("u16", std::to_string(*v));
    if (auto* v = value.TryGet<std::int32_t>()) return form("i32", std::to_string(*v));
    if (auto* v = value.TryGet<std::uint32_t>()) return form("u32", std::to_string(*v));
    if (auto* v = value.TryGet<std::int64_t>()) return form("i64", std::to_string(*v));
    if (auto* v = value.TryGet<std::uint64_t>()) return form("u64", std::to_string(*v));
    if (auto* v = value.TryGet<float>()) return form("f32", Hex(std::bit_cast<std::uint32_t>(*v), 8));
    if (auto* v = value.TryGet<double>()) return form("f64", Hex(std::bit_cast<std::uint64_t>(*v), 16));
    if (auto* v = value.TryGet<char16_t>()) return form("char", std::to_string(static_cast<int>(*v)));
    if (auto* v = value.TryGet<NrbfDecimal>()) return form("dec", v->Text());
    if (auto* v = value.TryGet<NrbfDateTime>()) return form("dt", std::to_string(v->value));
    if (auto* v = value.TryGet<NrbfTimeSpan>()) return form("ts", std::to_string(v->ticks));
    return form("?", value.Describe());
}

void Dump(std::string& out, const std::string& path, const NrbfValue& value) {
    if (value.IsNull()) {
        out += path + " = null\n";
    } else if (value.IsPrimitive()) {
        out += path + " = " + Primitive(value) + "\n";
    } else if (value.IsString()) {
        out += path + " = str " + Text(value.AsString()) + "\n";
    } else if (value.IsArray()) {
        const NrbfArray& array = *value.AsArray();
        if (array.ElementType().binaryType == NrbfBinaryType::Primitive) {
            std::string items;
            bool bytes = array.ElementType().primitiveType == NrbfPrimitiveType::Byte;
            for (std::size_t i = 0; i < array.Length(); ++i) {
                NrbfValue item = array.At(i);
                if (bytes) {
                    items.append(Hex(item.As<std::uint8_t>(), 2));
                    continue;
                }
                std::string text = Primitive(item);
                if (i) items.push_back(',');
                items.append(text, text.find(' ') + 1);
            }
            NrbfValue zero = NrbfValue(std::int32_t{0});
            std::string tag = bytes ? "u8" : Primitive(array.Length() ? array.At(0) : zero, false);
            out += path + " = " + tag + "[" + std::to_string(array.Length()) + "] " + items + "\n";
        } else {
            out += path + ".Length = " + std::to_string(array.Length()) + "\n";
            for (std::size_t i = 0; i < array.Length(); ++i) Dump(out, path + "[" + std::to_string(i) + "]", array.At(i));
        }
    } else if (NrbfList::IsList(*value.AsClass())) {
        NrbfList list(*value.AsClass());
        out += path + ".Count = " + std::to_string(list.Size()) + "\n";
        for (std::int32_t i = 0; i < list.Size(); ++i) Dump(out, path + "[" + std::to_string(i) + "]", list.At(i));
    } else {
        const NrbfClass& object = *value.AsClass();
        out += path + " = " + std::string(object.SimpleName()) + "\n";
        for (std::size_t i = 0; i < object.MemberCount(); ++i)
            Dump(out, path + "." + object.Info().members[i].name, object.Values()[i]);
    }
}

std::string DumpText(const NrbfValue& root) {
    std::string out;
    Dump(out, "root", root);
    return out;
}

// ---- The peer's graphs, built on our side. Strings the peer shares (interned literals, copied
// fields) are shared here too, so that the streams agree to the byte.

NrbfTypeInfo Prim(NrbfPrimitiveType type) { return NrbfTypeInfo::Primitive(type); }
const NrbfTypeInfo kSingle = Prim(NrbfPrimitiveType::Single);
const NrbfTypeInfo kInt32 = Prim(NrbfPrimitiveType::Int32);
const NrbfTypeInfo kDouble = Prim(NrbfPrimitiveType::Double);
const NrbfTypeInfo kBoolean = Prim(NrbfPrimitiveType::Boolean);
const NrbfTypeInfo kString = NrbfTypeInfo::String();

class GraphBuilder {
public:
    GraphBuilder(std::string records, std::string vectorClass, std::string vectorLibrary)
        : records(std::move(records)), vectorLayout(NrbfVector3::Layout(std::move(vectorClass), std::move(vectorLibrary))),
          vectorType(NrbfVector3::TypeOf(*vectorLayout)) {}

    std::shared_ptr<NrbfClass> Record(const std::string& name) const { return NrbfClass::Make(name, records); }
    NrbfTypeInfo RecordType(const std::string& name) const { return NrbfTypeInfo::Class(name, records); }
    NrbfTypeInfo ListType(const NrbfTypeInfo& element) const { return NrbfList::TypeOf(element); }
    NrbfTypeInfo VectorListType() const { return ListType(vectorType); }

    NrbfValue Vec(float x, float y, float z) const { return NrbfVector3::Make({x, y, z}, vectorLayout); }

    NrbfValue Vectors(const std::vector<Vector3>& points) const { return NrbfVector3::MakeList(points, vectorLayout); }

    NrbfValue List(const std::string& recordName, std::vector<NrbfValue> items, NrbfList::Shape shape = {}) const {
        return NrbfList::Make(RecordType(recordName), std::move(items), shape);
    }

    std::string records;
    std::shared_ptr<const NrbfClassInfo> vectorLayout;
    NrbfTypeInfo vectorType;
};

NrbfValue MeshBytes(int count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37 + 11);
    return NrbfArray::MakeRaw(NrbfPrimitiveType::Byte, std::move(bytes));
}

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

NrbfValue Utm(const GraphBuilder& g, std::int32_t zone, double east, double north) {
    auto utm = g.Record("SerializableUtmObject");
    utm->Add("UtmZone", kInt32, zone).Add("EZero", kDouble, east).Add("NZero", kDouble, north);
    return utm;
}

NrbfValue Misc(const GraphBuilder& g, float distance, float work, float cultivation, float total) {
    auto misc = g.Record("SerializableMiscDetails");
    misc->Add("distanceTraveled", kSingle, distance)
        .Add("efficientWorkTime", kSingle, work)
        .Add("efficientCultivationTime", kSingle, cultivation)
        .Add("totalWorkTime", kSingle, total);
    return misc;
}

NrbfValue ReferencePath(const GraphBuilder& g, std::vector<Vector3> points, Vector3 a, Vector3 b, float offset,
                        NrbfValue name) {
    auto path = g.Record("SerializableReferencePath");
    path->Add("mainPath", g.VectorListType(), g.Vectors(std::move(points)))
        .Add("markerAPoint", g.vectorType, g.Vec(a.x, a.y, a.z))
        .Add("markerBPoint", g.vectorType, g.Vec(b.x, b.y, b.z))
        .Add("offset", kSingle, offset)
        .Add("pathName", kString, name);
    return path;
}

NrbfValue AreaObject(const GraphBuilder& g, std::vector<Vector3> outline, float area2D, float area3D, NrbfValue name) {
    auto area = g.Record("SerializableAreaObject");
    area->Add("outlinePoints", g.VectorListType(), g.Vectors(std::move(outline)))
        .Add("area2DValue", kSingle, area2D)
        .Add("area3DValue", kSingle, area3D)
        .Add("name", kString, name);
    return area;
}

NrbfValue PointObject(const GraphBuilder& g, Vector3 position, NrbfValue name) {
    auto point = g.Record("SerializablePointObject");
    point->Add("position", g.vectorType, g.Vec(position.x, position.y, position.z)).Add("name", kString, name);
    return point;
}

NrbfValue CultivationObject(const GraphBuilder& g, NrbfValue mesh, float area, std::vector<Vector3> track) {
    auto cultivation = g.Record("SerializableCultivationObject");
    cultivation->Add("meshData", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Byte), mesh)
        .Add("totalArea", kSingle, area)
        .Add("pathPoints", g.VectorListType(), g.Vectors(std::move(track)));
    return cultivation;
}

NrbfValue WorkGraph() {
    GraphBuilder g(kPeerLibrary, "Vector3_SS", kPeerLibrary);
    auto work = g.Record("WorkData");
    work->Add("refPathList", g.ListType(g.RecordType("SerializableReferencePath")),
              g.List("SerializableReferencePath",
                     {ReferencePath(g, {{0, 0, 0}, {5, 0, 50.25f}, {10, 0, 100.5f}}, {0, 0, 0}, {10, 0, 100.5f}, 1.5f,
                                    "Kamień"),
                      ReferencePath(g, {}, {-1, 0.5f, 2}, {3, 0, 4}, -0.25f, Repeat("Ścieżka ", 20))}));
    work->Add("areaObjectList", g.ListType(g.RecordType("SerializableAreaObject")),
              g.List("SerializableAreaObject",
                     {AreaObject(g, {{0, -0.05f, 0}, {100, -0.05f, 0}, {100, -0.05f, 100}, {0, -0.05f, 100}}, 10000.0f,
                                 10000.5f, "Pole 1")}));
    work->Add("cultivationList", g.ListType(g.RecordType("SerializableCultivationObject")),
              g.List("SerializableCultivationObject",
                     {CultivationObject(g, MeshBytes(40), 12.5f,
                                        {{1, 0.05f, 1}, {2, 0.05f, 2}, {3, 0.05f, 3}, {4, 0.05f, 4}, {5, 0.05f, 5}}),
                      CultivationObject(g, NrbfValue(), 0.0f, {})}));
    // 300 points added, the list cleared, two added.
    work->Add("pointList", g.ListType(g.RecordType("SerializablePointObject")),
              g.List("SerializablePointObject",
                     {PointObject(g, {1, 2, 3}, "Studnia"), PointObject(g, {-4, 0, 7.75f}, NrbfValue())},
                     {.capacity = 512, .version = 303, .padding = {}}));
    auto excluded = g.Record("SerializableExcludedArea");
    excluded->Add("points", g.VectorListType(), g.Vectors({{10, 0.06f, 10}, {20, 0.06f, 10}, {15, 0.06f, 20}}))
        .Add("name", kString, "Oczko")
        .Add("holes", g.ListType(g.VectorListType()),
             NrbfList::Make(g.VectorListType(),
                            {g.Vectors({{14, 0.06f, 12}, {16, 0.06f, 12}, {15, 0.06f, 14}}), g.Vectors({})}));
    work->Add("excludedList", g.ListType(g.RecordType("SerializableExcludedArea")),
              g.List("SerializableExcludedArea", {excluded}));
    work->Add("utmObject", g.RecordType("SerializableUtmObject"), Utm(g, 34, 500000.25, 5800000.5))
        .Add("miscDetails", g.RecordType("SerializableMiscDetails"), Misc(g, 1234.5f, 3600.0f, 1800.25f, 4000.0f))
        .Add("appVersion", kString, "2.3.0")
        .Add("frameVersion", kInt32, std::int32_t{1});
    return work;
}

NrbfValue Floats(std::vector<float> values, NrbfList::Shape shape = {}) {
    std::vector<NrbfValue> items(values.begin(), values.end());
    return NrbfList::Make(kSingle, std::move(items), shape);
}

struct ConfigurationValues {
    NrbfValue name = "default";
    float workingWidth = 6.0f;
    std::int32_t coulterNumber = 8;
    std::int32_t actuatorType = 0;
    bool relayOpenOnActive = false;
    NrbfValue sectionsWidth = Floats(std::vector<float>(8, 0.75f));
    NrbfValue steerMap;
    NrbfValue veltBoxMac;
    std::int32_t steerAheadFactor = 0;
    std::int32_t steerAggressivenessFactor = 0;
};

NrbfValue Configuration(const GraphBuilder& g, const ConfigurationValues& c) {
    auto config = g.Record("WorkConfiguration");
    config->Add("name", kString, c.name)
        .Add("antennaHeight", kSingle, 5.0f)
        .Add("antennaOffset", kSingle, 1.0f)
        .Add("wheelBase", kSingle, 2.5f)
        .Add("workingWidth", kSingle, c.workingWidth)
        .Add("coulterNumber", kInt32, c.coulterNumber)
        .Add("actuatorType", kInt32, c.actuatorType)
        .Add("vehicleType", kInt32, std::int32_t{0})
        .Add("actuatorOffset", kSingle, 1.8f)
        .Add("actuatorShift", kSingle, 0.0f)
        .Add("jointOffset", kSingle, 1.0f)
        .Add("overlayWidth", kSingle, 0.0f)
        .Add("sectionSensitivity", kInt32, std::int32_t{100})
        .Add("relayOpenOnActive", kBoolean, c.relayOpenOnActive)
        .Add("imuRollOffset", kSingle, 0.0f)
        .Add("camHorizontalFlip", kBoolean, false)
        .Add("camVerticalFlip", kBoolean, false)
        .Add("sectionsWidth", g.ListType(kSingle), c.sectionsWidth)
        .Add("steerMap", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Int32), c.steerMap)
        .Add("veltBoxMac", kString, c.veltBoxMac)
        .Add("steerAheadFactor", kInt32, c.steerAheadFactor)
        .Add("steerAggressivenessFactor", kInt32, c.steerAggressivenessFactor);
    return config;
}

NrbfValue SettingsGraph() {
    GraphBuilder g(kPeerLibrary, "Vector3_SS", kPeerLibrary);
    NrbfValue empty = "";              // one interned literal in the peer
    NrbfValue tractorName = "Ciągnik 2"; // the active configuration's name and the configuration's own
    std::vector<std::int32_t> steer = {-900, -450, -100, 0, 100, 450, 900, 1200, -1200};
    NrbfValue steerMap = NrbfArray::FromPrimitives<std::int32_t>(steer);
    NrbfValue mac = "00:1A:7D:DA:71:13";
    ConfigurationValues tractor{.name = tractorName, .workingWidth = 3.0f, .coulterNumber = 2, .actuatorType = 1,
                                .relayOpenOnActive = true, .sectionsWidth = Floats({1.25f, 1.75f}),
                                .steerMap = steerMap, .veltBoxMac = mac, .steerAheadFactor = 3,
                                .steerAggressivenessFactor = -2};
    // The copy shares the steer map and the other fields; its section list is a new one made from the
    // old (exact capacity, no changes counted).
    ConfigurationValues copy = tractor;
    copy.name = "Ciągnik 2 kopia";
    copy.sectionsWidth = Floats({1.25f, 1.75f}, {.capacity = 2, .version = 0, .padding = {}});

    auto settings = g.Record("PersistentSettings");
    settings->Add("backendIp", kString, "127.0.0.1")
        .Add("autosaveTime", kSingle, 300.0f)
        .Add("countryCode", kString, "pl-PL")
        .Add("appVersion", kString, "2.3.0")
        .Add("workConfigName", kString, tractorName)
        .Add("rtkAddress", kString, "caster.example.net")
        .Add("rtkPort", kString, "2101")
        .Add("rtkUserName", kString, empty)
        .Add("rtkPassword", kString, empty)
        .Add("rtkMountPoint", kString, empty)
        .Add("touchSound", kSingle, 1.0f)
        .Add("sectionStateSound", kSingle, 0.5f)
        .Add("vehicleView", kInt32, std::int32_t{1})
        .Add("steeringStanleyWeight", kSingle, 0.0f)
        .Add("UiDownscaleLevel", kInt32, std::int32_t{4})
        .Add("allowStagingVersionEnabled", kBoolean, false)
        .Add("telemetryActive", kBoolean, true)
        .Add("settingsPassword", kString, NrbfValue())
        .Add("workConfigs", g.ListType(g.RecordType("WorkConfiguration")),
             g.List("WorkConfiguration",
                    {Configuration(g, {}), Configuration(g, tractor), Configuration(g, copy)}));
    return settings;
}

NrbfValue LegacyWorkGraph() {
    GraphBuilder g(kLegacyLibrary, "PeerPlatform.Vector3", kPlatformLibrary);
    auto record = [&](const std::string& name) { return "Legacy." + name; };
    auto path = g.Record(record("SerializableReferencePath"));
    path->Add("mainPath", g.VectorListType(), g.Vectors({{0, 0, 0}, {0, 0, 20}}))
        .Add("markerAPoint", g.vectorType, g.Vec(0, 0, 0))
        .Add("markerBPoint", g.vectorType, g.Vec(0, 0, 20))
        .Add("offset", kSingle, 0.0f)
        .Add("pathName", kString, "ref_line_1");
    auto area = g.Record(record("SerializableAreaObject"));
    area->Add("outlinePoints", g.VectorListType(), g.Vectors({{0, 0, 0}, {50, 0, 0}, {50, 0, 50}}))
        .Add("area2DValue", kSingle, 1250.0f)
        .Add("area3DValue", kSingle, 1250.0f)
        .Add("name", kString, "area_1");
    auto point = [&](Vector3 p, const char* name) {
        auto object = g.Record(record("SerializablePointObject"));
        object->Add("position", g.vectorType, g.Vec(p.x, p.y, p.z)).Add("name", kString, name);
        return NrbfValue(object);
    };
    auto utm = g.Record(record("SerializableUtmObject"));
    utm->Add("UtmZone", kInt32, std::int32_t{33}).Add("EZero", kDouble, 412345.5).Add("NZero", kDouble, 5712345.25);
    auto misc = g.Record(record("SerializableMiscDetails"));
    misc->Add("distanceTraveled", kSingle, 10.0f)
        .Add("efficientWorkTime", kSingle, 0.0f)
        .Add("efficientCultivationTime", kSingle, 0.0f)
        .Add("totalWorkTime", kSingle, 0.0f);
    auto work = g.Record(record("WorkData"));
    work->Add("refPathList", g.ListType(g.RecordType(record("SerializableReferencePath"))),
              g.List(record("SerializableReferencePath"), {path}))
        .Add("areaObjectList", g.ListType(g.RecordType(record("SerializableAreaObject"))),
             g.List(record("SerializableAreaObject"), {area}))
        .Add("cultivationList", g.ListType(g.RecordType(record("SerializableCultivationObject"))),
             g.List(record("SerializableCultivationObject"), {}))
        .Add("pointList", g.ListType(g.RecordType(record("SerializablePointObject"))),
             g.List(record("SerializablePointObject"),
                    {point({7, 0, 8}, "point_1"), NrbfValue(), point({9, 0, 10}, "point_3")}))
        .Add("fieldName", kString, "Działka 12")
        .Add("utmObject", g.RecordType(record("SerializableUtmObject")), utm)
        .Add("miscDetails", g.RecordType(record("SerializableMiscDetails")), misc)
        .Add("appVersion", kString, "1.0.7");
    return work;
}

NrbfValue LegacySettingsGraph() {
    GraphBuilder g(kLegacyLibrary, "PeerPlatform.Vector3", kPlatformLibrary);
    NrbfValue name = "default";
    auto config = g.Record("Legacy.WorkConfiguration");
    config->Add("name", kString, name)
        .Add("antennaHeight", kSingle, 4.5f)
        .Add("antennaOffset", kSingle, 1.0f)
        .Add("wheelBase", kSingle, 2.5f)
        .Add("workingWidth", kSingle, 6.0f)
        .Add("coulterNumber", kInt32, std::int32_t{2})
        .Add("actuatorType", kInt32, std::int32_t{0})
        .Add("vehicleType", kInt32, std::int32_t{1})
        .Add("actuatorOffset", kSingle, 1.8f)
        .Add("sectionsWidth", g.ListType(kSingle), Floats({3.0f, 3.0f}))
        .Add("steerMap", g.ListType(kInt32),
             NrbfList::Make(kInt32, {std::int32_t{-300}, std::int32_t{0}, std::int32_t{300}}));
    auto settings = g.Record("Legacy.PersistentSettings");
    settings->Add("backendIp", kString, "192.168.4.1")
        .Add("autosaveTime", kSingle, 120.0f)
        .Add("countryCode", kString, "en-US")
        .Add("appVersion", kString, "1.0.7")
        .Add("workConfigName", kString, name)
        .Add("touchSound", kSingle, 0.25f)
        .Add("sectionStateSound", kSingle, 0.5f)
        .Add("vehicleView", kInt32, std::int32_t{0})
        .Add("oldLanguage", kString, "polski")
        .Add("workConfigs", g.ListType(g.RecordType("Legacy.WorkConfiguration")),
             g.List("Legacy.WorkConfiguration", {config}));
    return settings;
}

NrbfValue KindsGraph() {
    GraphBuilder g(kPeerLibrary, "Vector3_SS", kPeerLibrary);
    auto pairLayout = std::make_shared<const NrbfClassInfo>(
        NrbfClassInfo{"Pair", kPeerLibrary, {{"a", kInt32}, {"b", kString}}});
    auto pair = [&](std::int32_t a, NrbfValue b) {
        return NrbfValue(std::make_shared<NrbfClass>(pairLayout, std::vector<NrbfValue>{a, std::move(b)}, true));
    };
    auto kind = std::make_shared<NrbfClass>(
        std::make_shared<const NrbfClassInfo>(NrbfClassInfo{"Kind", kPeerLibrary, {{"value__", kInt32}}}),
        std::vector<NrbfValue>{std::int32_t{2}}, true);
    auto ints = [](std::vector<std::int32_t> values) {
        return NrbfValue(NrbfArray::FromPrimitives<std::int32_t>(values));
    };
    auto shaped = [](NrbfBinaryArrayType type, std::vector<std::int32_t> lengths, std::vector<std::int32_t> bounds,
                     NrbfPrimitiveType element, std::vector<std::uint8_t> bytes) {
        auto array = std::make_shared<NrbfArray>(type, std::move(lengths), std::move(bounds), Prim(element));
        array->RawBytes() = std::move(bytes);
        return NrbfValue(array);
    };
    auto raw = [](auto... values) {
        std::vector<std::uint8_t> bytes;
        (NrbfPrimitiveCodec::Store(values, bytes), ...);
        return bytes;
    };
    NrbfValue a = "a";
    NrbfValue four = "cztery";
    auto jagged = std::make_shared<NrbfArray>(NrbfBinaryArrayType::Jagged, std::vector<std::int32_t>{3},
                                              std::vector<std::int32_t>{}, NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Int32));
    jagged->Elements() = {ints({1}), NrbfValue(), ints({2, 3})};
    std::vector<char16_t> letters = {u'Ł', u'ó', u'd', u'ź'};
    std::vector<NrbfDecimal> amounts = {NrbfDecimal("1.5"), NrbfDecimal("-0.001")};
    auto kinds = g.Record("Kinds");
    kinds->Add("flag", kBoolean, true)
        .Add("u8", Prim(NrbfPrimitiveType::Byte), std::uint8_t{200})
        .Add("i8", Prim(NrbfPrimitiveType::SByte), std::int8_t{-5})
        .Add("i16", Prim(NrbfPrimitiveType::Int16), std::int16_t{-30000})
        .Add("u16", Prim(NrbfPrimitiveType::UInt16), std::uint16_t{60000})
        .Add("i32", kInt32, std::int32_t{-123456})
        .Add("u32", Prim(NrbfPrimitiveType::UInt32), std::uint32_t{4000000000u})
        .Add("i64", Prim(NrbfPrimitiveType::Int64), std::int64_t{-9000000000000000000})
        .Add("u64", Prim(NrbfPrimitiveType::UInt64), std::uint64_t{18000000000000000000u})
        .Add("f32", kSingle, -0.0f)
        .Add("f64", kDouble, 3.141592653589793)
        .Add("letter", Prim(NrbfPrimitiveType::Char), u'ą')
        .Add("amount", Prim(NrbfPrimitiveType::Decimal), NrbfDecimal("12.50"))
        .Add("when", Prim(NrbfPrimitiveType::DateTime), NrbfDateTime{5250201260427387904})
        .Add("duration", Prim(NrbfPrimitiveType::TimeSpan), NrbfTimeSpan{57000000000})
        .Add("kind", NrbfTypeInfo::Class("Kind", kPeerLibrary), kind)
        .Add("boxedInt", NrbfTypeInfo::Object(), std::int32_t{42})
        .Add("boxedPair", NrbfTypeInfo::Object(), pair(1, "jeden"))
        .Add("nothing", NrbfTypeInfo::Object(), NrbfValue())
        .Add("pair", NrbfTypeInfo::Class("Pair", kPeerLibrary), pair(2, "dwa"))
        .Add("objects", NrbfTypeInfo::ObjectArray(),
             NrbfArray::Make(NrbfTypeInfo::Object(), {std::int32_t{7}, "siedem", NrbfValue(), NrbfValue(),
                                                      pair(3, NrbfValue()), ints({1, 2}), 2.5}))
        .Add("names", NrbfTypeInfo::StringArray(), NrbfArray::Make(kString, {a, NrbfValue(), "b", a}))
        .Add("letters", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Char), NrbfArray::FromPrimitives<char16_t>(letters))
        .Add("amounts", NrbfTypeInfo::SystemClass("System.Decimal[]"), NrbfArray::FromPrimitives<NrbfDecimal>(amounts))
        .Add("grid", NrbfTypeInfo::SystemClass("System.Int32[,]"),
             shaped(NrbfBinaryArrayType::Rectangular, {2, 3}, {}, NrbfPrimitiveType::Int32, raw(1, 2, 3, 4, 5, 6)))
        .Add("jagged", NrbfTypeInfo::SystemClass("System.Int32[][]"), jagged)
        .Add("offsets", NrbfTypeInfo::SystemClass("System.Int32[]"),
             shaped(NrbfBinaryArrayType::SingleOffset, {3}, {5}, NrbfPrimitiveType::Int32, raw(50, 60, 70)))
        .Add("offsetGrid", NrbfTypeInfo::SystemClass("System.Double[,]"),
             shaped(NrbfBinaryArrayType::RectangularOffset, {2, 2}, {1, -1}, NrbfPrimitiveType::Double,
                    raw(0.5, 0.0, 0.0, -0.5)))
        .Add("pairs", NrbfTypeInfo::Class("Pair[]", kPeerLibrary),
             NrbfArray::Make(NrbfTypeInfo::Class("Pair", kPeerLibrary), {pair(4, four), pair(5, four)}))
        .Add("tags", g.ListType(kString), NrbfList::Make(kString, {"x", "y"}));
    return kinds;
}

const std::map<std::string, std::function<NrbfValue()>>& Graphs() {
    static const std::map<std::string, std::function<NrbfValue()>> graphs = {
        {"work", WorkGraph},
        {"settings", SettingsGraph},
        {"legacy-work", LegacyWorkGraph},
        {"legacy-settings", LegacySettingsGraph},
        {"kinds", KindsGraph},
    };
    return graphs;
}

// ---- Against the committed fixtures.

TEST(NrbfFixtures, ReaderSeesWhatBinaryFormatterReadsBack) {
    for (const auto& [name, graph] : Graphs()) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = ReadFile(kFixtures / (name + ".nrbf"));
        EXPECT_EQ(DumpText(NrbfReader::Read(bytes)), ReadText(kFixtures / (name + ".txt")));
    }
}

TEST(NrbfFixtures, WriterMatchesBinaryFormatterByteForByte) {
    for (const auto& [name, graph] : Graphs()) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> expected = ReadFile(kFixtures / (name + ".nrbf"));
        std::vector<std::uint8_t> written = NrbfWriter::Write(graph());
        ASSERT_EQ(written.size(), expected.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(written[i], expected[i]) << "first difference at byte " << i;
    }
}

TEST(NrbfFixtures, RewritingWhatWasReadGivesTheSameBytes) {
    for (const auto& [name, graph] : Graphs()) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = ReadFile(kFixtures / (name + ".nrbf"));
        EXPECT_EQ(NrbfWriter::Write(NrbfReader::Read(bytes)), bytes);
    }
}

TEST(NrbfFixtures, LegacyWorkReadsTolerantly) {
    NrbfValue root = NrbfReader::Read(ReadFile(kFixtures / "legacy-work.nrbf"));
    const NrbfClass& work = *root.AsClass();
    // Another namespace and library; the simple name is what matches.
    EXPECT_EQ(work.Name(), "Legacy.WorkData");
    EXPECT_EQ(work.SimpleName(), "WorkData");
    EXPECT_EQ(work.LibraryName(), kLegacyLibrary);
    // Members this writer never had keep the caller's initial values.
    EXPECT_EQ(work.Get<std::int32_t>("frameVersion", 0), 0);
    EXPECT_FALSE(work.GetList("excludedList").has_value());
    EXPECT_EQ(work.GetString("appVersion"), "1.0.7");
    // The platform's own vector type, from a library of its own.
    auto paths = work.GetList("refPathList");
    ASSERT_TRUE(paths);
    const NrbfClass& path = *paths->At(0).AsClass();
    EXPECT_EQ(path.Info().members[1].type.libraryName, kPlatformLibrary);
    Vector3 b = path.GetVector3("markerBPoint", {});
    EXPECT_EQ(b.z, 20.0f);
    std::vector<Vector3> main = path.GetList("mainPath")->Vectors();
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[1].z, 20.0f);
    // A null item in a list stays a null item.
    auto points = work.GetList("pointList");
    ASSERT_EQ(points->Size(), 3);
    EXPECT_TRUE(points->At(1).IsNull());
    EXPECT_EQ(points->At(2).AsClass()->GetString("name"), "point_3");
    EXPECT_EQ(work.GetList("cultivationList")->Size(), 0);
    EXPECT_EQ(work.GetClass("utmObject")->Get<double>("NZero", 0), 5712345.25);
}

TEST(NrbfFixtures, SettingsSteerMapReadsAsArrayOrList) {
    NrbfValue current = NrbfReader::Read(ReadFile(kFixtures / "settings.nrbf"));
    auto configs = current.AsClass()->GetList("workConfigs");
    ASSERT_EQ(configs->Size(), 3);
    EXPECT_FALSE(configs->At(0).AsClass()->GetPrimitives<std::int32_t>("steerMap").has_value());
    std::vector<std::int32_t> expected = {-900, -450, -100, 0, 100, 450, 900, 1200, -1200};
    EXPECT_EQ(configs->At(1).AsClass()->GetPrimitives<std::int32_t>("steerMap"), expected);
    // The copy's steer map is the same array, not a copy.
    EXPECT_EQ(configs->At(1).AsClass()->GetArray("steerMap"), configs->At(2).AsClass()->GetArray("steerMap"));
    EXPECT_EQ(configs->At(1).AsClass()->GetPrimitives<float>("sectionsWidth"), (std::vector<float>{1.25f, 1.75f}));

    NrbfValue legacy = NrbfReader::Read(ReadFile(kFixtures / "legacy-settings.nrbf"));
    const NrbfClass& config = *legacy.AsClass()->GetList("workConfigs")->At(0).AsClass();
    EXPECT_EQ(config.GetPrimitives<std::int32_t>("steerMap"), (std::vector<std::int32_t>{-300, 0, 300}));
    EXPECT_EQ(config.Get<std::int32_t>("steerAheadFactor", 7), 7);
    EXPECT_EQ(legacy.AsClass()->GetString("rtkAddress", ""), "");
}

// ---- Against the peer itself.

struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
    result.status = pclose(pipe);
    return result;
}

std::string Quote(const fs::path& path) {
    std::string quoted(1, '\'');
    quoted.append(path.string()).push_back('\'');
    return quoted;
}

// Compiles the peer once per test program; an environment without Mono fails every interop test.
class InteropNrbf : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        peerDirectory = new TempDirectory("tarvisk-nrbf-peer-");
        CommandResult mono = RunCommand("command -v mono && command -v mcs");
        if (mono.status != 0) {
            buildError = "Mono is missing (install mono-runtime and mono-mcs): " + mono.output;
            return;
        }
        CommandResult build = RunCommand("sh " + Quote(kPeerSources / "build-peer.sh") + " " + Quote(peerDirectory->Path()));
        if (build.status != 0) buildError = "the C# peer does not build: " + build.output;
    }

    static void TearDownTestSuite() {
        delete peerDirectory;
        peerDirectory = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(buildError.empty()) << buildError; }

    static CommandResult Peer(const std::string& arguments) {
        return RunCommand("mono " + Quote(peerDirectory->Path() / "NrbfPeer.exe") + " " + arguments);
    }

    TempDirectory scratch{"tarvisk-nrbf-interop-"};
    static inline TempDirectory* peerDirectory = nullptr;
    static inline std::string buildError;
};

NrbfValue Stress() {
    GraphBuilder g(kPeerLibrary, "Vector3_SS", kPeerLibrary);
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    auto coordinate = [&] { return static_cast<float>(static_cast<std::int32_t>(next() % 200001) - 100000) / 64.0f; };
    auto track = [&](std::size_t count) {
        std::vector<Vector3> points;
        for (std::size_t i = 0; i < count; ++i) points.push_back({coordinate(), coordinate(), coordinate()});
        return points;
    };
    NrbfValue shared = "ref_line";
    std::vector<NrbfValue> paths;
    for (int i = 0; i < 40; ++i) {
        NrbfValue name = i % 3 == 0 ? shared : (i % 3 == 1 ? NrbfValue(Repeat("Łąka ", i)) : NrbfValue());
        paths.push_back(ReferencePath(g, track(next() % 300), {coordinate(), 0, coordinate()}, {1, 2, 3},
                                      coordinate(), name));
    }
    std::vector<NrbfValue> cultivation;
    for (int i = 0; i < 6; ++i)
        cultivation.push_back(CultivationObject(g, i == 2 ? NrbfValue() : MeshBytes(static_cast<int>(next() % 70000)),
                                                coordinate(), track(next() % 50)));
    std::vector<NrbfValue> points;
    for (int i = 0; i < 700; ++i)
        points.push_back(i % 7 == 3 ? NrbfValue() : PointObject(g, {coordinate(), 0, coordinate()}, "point_" + std::to_string(i)));
    auto work = g.Record("WorkData");
    work->Add("refPathList", g.ListType(g.RecordType("SerializableReferencePath")),
              g.List("SerializableReferencePath", paths))
        .Add("areaObjectList", g.ListType(g.RecordType("SerializableAreaObject")), NrbfValue())
        .Add("cultivationList", g.ListType(g.RecordType("SerializableCultivationObject")),
             g.List("SerializableCultivationObject", cultivation))
        .Add("pointList", g.ListType(g.RecordType("SerializablePointObject")),
             g.List("SerializablePointObject", points, {.capacity = 1500, .version = 9000, .padding = {}}))
        .Add("excludedList", g.ListType(g.RecordType("SerializableExcludedArea")),
             g.List("SerializableExcludedArea", {}))
        .Add("utmObject", g.RecordType("SerializableUtmObject"), NrbfValue())
        .Add("miscDetails", g.RecordType("SerializableMiscDetails"), Misc(g, 1, 2, 3, 4))
        .Add("appVersion", kString, shared)
        .Add("frameVersion", kInt32, std::int32_t{-7});
    return work;
}

TEST_F(InteropNrbf, PeerWritesTheCommittedFixtures) {
    CommandResult result = Peer("write-fixtures " + Quote(scratch.Path()));
    ASSERT_EQ(result.status, 0) << result.output;
    for (const auto& [name, graph] : Graphs()) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> fresh = ReadFile(scratch.Resolve(name + ".nrbf"));
        // Our reader against this Mono, whatever the committed copies say.
        EXPECT_EQ(DumpText(NrbfReader::Read(fresh)), ReadText(scratch.Resolve(name + ".txt")));
        EXPECT_EQ(fresh, ReadFile(kFixtures / (name + ".nrbf")))
            << "this Mono writes other bytes than the committed fixture; run tests/interop/nrbf/make-fixtures.sh";
    }
}

TEST_F(InteropNrbf, BinaryFormatterReadsWhatWeWrite) {
    std::map<std::string, std::function<NrbfValue()>> graphs = Graphs();
    graphs.emplace("stress", Stress);
    for (const auto& [name, graph] : graphs) {
        SCOPED_TRACE(name);
        NrbfValue root = graph();
        fs::path ours = scratch.Resolve(name + ".ours");
        ASSERT_TRUE(Files::WriteDurably(ours, NrbfWriter::Write(root)));
        CommandResult dump = Peer("dump " + Quote(ours));
        ASSERT_EQ(dump.status, 0) << dump.output;
        EXPECT_EQ(dump.output, DumpText(root));
    }
}

TEST_F(InteropNrbf, BinaryFormatterWritesBackOurBytesUnchanged) {
    std::map<std::string, std::function<NrbfValue()>> graphs = Graphs();
    graphs.emplace("stress", Stress);
    for (const auto& [name, graph] : graphs) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = NrbfWriter::Write(graph());
        fs::path ours = scratch.Resolve(name + ".ours");
        fs::path theirs = scratch.Resolve(name + ".theirs");
        ASSERT_TRUE(Files::WriteDurably(ours, bytes));
        CommandResult result = Peer("reserialize " + Quote(ours) + " " + Quote(theirs));
        ASSERT_EQ(result.status, 0) << result.output;
        std::vector<std::uint8_t> rewritten = ReadFile(theirs);
        ASSERT_EQ(rewritten.size(), bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(rewritten[i], bytes[i]) << "first difference at byte " << i;
    }
}

} // namespace
} // namespace tarvisk::engine
