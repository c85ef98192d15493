#include "StorageTestWorks.h"

#include "coverage/MeshSerializer.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/nrbf/NrbfArray.h"
#include "engine/nrbf/NrbfClass.h"
#include "engine/nrbf/NrbfList.h"
#include "engine/nrbf/NrbfWriter.h"
#include "storage/SerializationSurrogates.h"
#include "storage/WorkDataWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tarvisk::testing {

using engine::NrbfArray;
using engine::NrbfClass;
using engine::NrbfList;
using engine::NrbfPrimitiveType;
using engine::NrbfTypeInfo;
using engine::NrbfValue;
using engine::Vector3;

std::filesystem::path StorageFixture(const std::string& name) {
    return std::filesystem::path(TARVISK_TEST_DATA_DIR) / "storage" / name;
}

WorkData SampleWork() {
    WorkData w;
    w.refPathList = std::vector<SerializableReferencePath>{
        {std::vector<Vector3>{{0, 0, 0}, {5, 0, 50.25f}, {10, 0, 100.5f}}, {0, 0, 0}, {10, 0, 100.5f}, 1.5f, "Kamień"},
        {std::vector<Vector3>{}, {-1, 0.5f, 2}, {3, 0, 4}, -0.25f, ""}};
    w.areaObjectList = std::vector<SerializableAreaObject>{
        {std::vector<Vector3>{{0, -0.05f, 0}, {100, -0.05f, 0}, {100, -0.05f, 100}, {0, -0.05f, 100}}, 10000.0f, 10000.5f,
         "Pole 1"}};
    const std::vector<Vector3> triangle{{0, 0.05f, 0}, {1, 0.05f, 0}, {0, 0.05f, 1}};
    w.cultivationList = std::vector<SerializableCultivationObject>{
        {MeshSerializer::WriteMesh(triangle), 0.5f, std::vector<Vector3>{{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5}}},
        {std::nullopt, 0.0f, std::vector<Vector3>{}},
        {std::vector<std::uint8_t>{}, 2.25f, std::nullopt}};
    w.pointList = std::vector<SerializablePointObject>{{{1, 2, 3}, "Studnia"}, {{-4, 0, 7.75f}, std::nullopt}};
    w.excludedList = std::vector<SerializableExcludedArea>{
        {std::vector<Vector3>{{10, 0.06f, 10}, {20, 0.06f, 10}, {15, 0.06f, 20}}, "Oczko",
         std::vector<std::vector<Vector3>>{{{14, 0.06f, 12}, {16, 0.06f, 12}, {15, 0.06f, 14}}, {}}}};
    w.utmObject = SerializableUtmObject{34, 500000.25, 5800000.5};
    w.miscDetails = SerializableMiscDetails{1234.5f, 3600.0f, 1800.25f, 4000.0f};
    w.appVersion = "2.3.0";
    w.frameVersion = 1;
    return w;
}

namespace {

std::vector<Vector3> Line(std::int32_t g, std::size_t count, float start) {
    std::vector<Vector3> points;
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(start + static_cast<float>(i) * 0.5f, 0.05f, static_cast<float>(g) + static_cast<float>(i));
    return points;
}

} // namespace

WorkData GenerationWork(std::int32_t g, std::size_t vertices) {
    WorkData w;
    w.appVersion = "gen " + std::to_string(g);
    w.frameVersion = 1;
    w.utmObject = SerializableUtmObject{33, 400000.0 + g, 5700000.0 + g};
    w.miscDetails = SerializableMiscDetails{static_cast<float>(g), 2.0f * static_cast<float>(g), 0, 0};
    w.refPathList.emplace();
    for (int i = 0; i < 4; ++i)
        w.refPathList->push_back({Line(g, 200, static_cast<float>(i)), {0, 0, static_cast<float>(g)}, {1, 0, 1},
                                  static_cast<float>(i), "line " + std::to_string(g) + "/" + std::to_string(i)});
    w.areaObjectList = std::vector<SerializableAreaObject>{{Line(g, 100, -5), static_cast<float>(g), 1, "area " + std::to_string(g)}};
    std::vector<Vector3> mesh = Line(g, vertices - vertices % 3, 7);
    w.cultivationList = std::vector<SerializableCultivationObject>{
        {MeshSerializer::WriteMesh(mesh), static_cast<float>(g) * 10.0f, Line(g, 50, 3)}};
    w.pointList = std::vector<SerializablePointObject>{{{static_cast<float>(g), 0, 0}, "p" + std::to_string(g)}};
    w.excludedList = std::vector<SerializableExcludedArea>{{Line(g, 4, 1), "x" + std::to_string(g), std::vector<std::vector<Vector3>>{Line(g, 3, 2)}}};
    return w;
}

std::int32_t GenerationOf(const WorkData& work, std::size_t vertices) {
    if (!work.appVersion || !work.appVersion->starts_with("gen ")) return -1;
    std::int32_t g = std::stoi(work.appVersion->substr(4));
    return Stream(work) == Stream(GenerationWork(g, vertices)) ? g : -1;
}

namespace {

const std::string kLibrary(WorkRecordLibrary::name);

NrbfTypeInfo Record(const std::string& name) { return NrbfTypeInfo::Class(name, kLibrary); }
NrbfTypeInfo ListOf(const NrbfTypeInfo& element) { return NrbfTypeInfo::SystemClass(NrbfList::ClassName(element)); }

const NrbfTypeInfo kSingle = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Single);
const NrbfTypeInfo kInt32 = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Int32);
const NrbfTypeInfo kDouble = NrbfTypeInfo::Primitive(NrbfPrimitiveType::Double);
const NrbfTypeInfo kString = NrbfTypeInfo::String();

NrbfValue Exact(const NrbfTypeInfo& element, std::vector<NrbfValue> items) {
    NrbfList::Shape shape;
    shape.capacity = static_cast<std::int32_t>(items.size());
    return NrbfList::Make(element, std::move(items), shape);
}

NrbfValue Text(const std::optional<std::string>& text) { return text ? NrbfValue(*text) : NrbfValue(); }

NrbfValue Points(const std::optional<std::vector<Vector3>>& points) {
    if (!points) return {};
    std::vector<NrbfValue> items;
    for (Vector3 p : *points) items.push_back(Vector3_SS::Write(p));
    return Exact(Vector3_SS::Type(), std::move(items));
}

template <class T, class F>
NrbfValue Records(const std::optional<std::vector<T>>& records, const std::string& name, F make) {
    if (!records) return {};
    std::vector<NrbfValue> items;
    for (const T& record : *records) items.push_back(make(record));
    return Exact(Record(name), std::move(items));
}

} // namespace

NrbfValue WorkGraph(const WorkData& w) {
    const NrbfTypeInfo vectorList = ListOf(Vector3_SS::Type());
    auto root = NrbfClass::Make("WorkData", kLibrary);
    root->Add("refPathList", ListOf(Record("SerializableReferencePath")),
              Records(w.refPathList, "SerializableReferencePath", [&](const SerializableReferencePath& p) {
                  auto r = NrbfClass::Make("SerializableReferencePath", kLibrary);
                  r->Add("mainPath", vectorList, Points(p.mainPath))
                      .Add("markerAPoint", Vector3_SS::Type(), Vector3_SS::Write(p.markerAPoint))
                      .Add("markerBPoint", Vector3_SS::Type(), Vector3_SS::Write(p.markerBPoint))
                      .Add("offset", kSingle, p.offset)
                      .Add("pathName", kString, Text(p.pathName));
                  return NrbfValue(r);
              }));
    root->Add("areaObjectList", ListOf(Record("SerializableAreaObject")),
              Records(w.areaObjectList, "SerializableAreaObject", [&](const SerializableAreaObject& a) {
                  auto r = NrbfClass::Make("SerializableAreaObject", kLibrary);
                  r->Add("outlinePoints", vectorList, Points(a.outlinePoints))
                      .Add("area2DValue", kSingle, a.area2DValue)
                      .Add("area3DValue", kSingle, a.area3DValue)
                      .Add("name", kString, Text(a.name));
                  return NrbfValue(r);
              }));
    root->Add("cultivationList", ListOf(Record("SerializableCultivationObject")),
              Records(w.cultivationList, "SerializableCultivationObject", [&](const SerializableCultivationObject& c) {
                  auto r = NrbfClass::Make("SerializableCultivationObject", kLibrary);
                  NrbfValue mesh;
                  if (c.meshData) mesh = NrbfArray::MakeRaw(NrbfPrimitiveType::Byte, *c.meshData);
                  r->Add("meshData", NrbfTypeInfo::PrimitiveArray(NrbfPrimitiveType::Byte), mesh)
                      .Add("totalArea", kSingle, c.totalArea)
                      .Add("pathPoints", vectorList, Points(c.pathPoints));
                  return NrbfValue(r);
              }));
    root->Add("pointList", ListOf(Record("SerializablePointObject")),
              Records(w.pointList, "SerializablePointObject", [&](const SerializablePointObject& p) {
                  auto r = NrbfClass::Make("SerializablePointObject", kLibrary);
                  r->Add("position", Vector3_SS::Type(), Vector3_SS::Write(p.position)).Add("name", kString, Text(p.name));
                  return NrbfValue(r);
              }));
    root->Add("excludedList", ListOf(Record("SerializableExcludedArea")),
              Records(w.excludedList, "SerializableExcludedArea", [&](const SerializableExcludedArea& e) {
                  auto r = NrbfClass::Make("SerializableExcludedArea", kLibrary);
                  NrbfValue holes;
                  if (e.holes) {
                      std::vector<NrbfValue> items;
                      for (const auto& hole : *e.holes) items.push_back(Points(hole));
                      holes = Exact(vectorList, std::move(items));
                  }
                  r->Add("points", vectorList, Points(e.points)).Add("name", kString, Text(e.name)).Add("holes", ListOf(vectorList), holes);
                  return NrbfValue(r);
              }));
    NrbfValue utm;
    if (w.utmObject) {
        auto r = NrbfClass::Make("SerializableUtmObject", kLibrary);
        r->Add("UtmZone", kInt32, w.utmObject->UtmZone).Add("EZero", kDouble, w.utmObject->EZero).Add("NZero", kDouble, w.utmObject->NZero);
        utm = r;
    }
    root->Add("utmObject", Record("SerializableUtmObject"), utm);
    NrbfValue misc;
    if (w.miscDetails) {
        auto r = NrbfClass::Make("SerializableMiscDetails", kLibrary);
        r->Add("distanceTraveled", kSingle, w.miscDetails->distanceTraveled)
            .Add("efficientWorkTime", kSingle, w.miscDetails->efficientWorkTime)
            .Add("efficientCultivationTime", kSingle, w.miscDetails->efficientCultivationTime)
            .Add("totalWorkTime", kSingle, w.miscDetails->totalWorkTime);
        misc = r;
    }
    root->Add("miscDetails", Record("SerializableMiscDetails"), misc);
    root->Add("appVersion", kString, Text(w.appVersion));
    root->Add("frameVersion", kInt32, w.frameVersion);
    return root;
}

std::vector<std::uint8_t> SharedMeshStream(int passes, std::size_t meshBytes) {
    WorkData work = SampleWork();
    work.cultivationList = std::vector<SerializableCultivationObject>(
        static_cast<std::size_t>(passes), SerializableCultivationObject{std::vector<std::uint8_t>{}, 1.0f, std::nullopt});
    engine::NrbfValue root = WorkGraph(work);
    engine::NrbfValue mesh = engine::NrbfArray::MakeRaw(engine::NrbfPrimitiveType::Byte, std::vector<std::uint8_t>(meshBytes, 0x5A));
    engine::NrbfList list(*root.AsClass()->Find("cultivationList")->AsClass());
    for (std::int32_t i = 0; i < list.Size(); ++i) *list.At(i).AsClass()->Find("meshData") = mesh;
    return engine::NrbfWriter::Write(root);
}

std::vector<std::uint8_t> Stream(const WorkData& work) { return WorkDataWriter::Write(work); }

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    auto bytes = engine::Files::ReadAllBytes(path);
    if (!bytes) ADD_FAILURE() << "cannot read " << path;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace tarvisk::testing

namespace tarvisk::testing {
namespace {

// Keeps the test output readable: the lines still reach every LogCapture.
class QuietLog : public ::testing::Environment {
public:
    void SetUp() override { engine::Log::SetConsoleEnabled(false); }
};

[[maybe_unused]] ::testing::Environment* const quietLog = ::testing::AddGlobalTestEnvironment(new QuietLog);

} // namespace
} // namespace tarvisk::testing
