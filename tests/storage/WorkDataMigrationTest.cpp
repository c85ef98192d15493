#include "StorageTestWorks.h"

#include "coverage/MeshSerializer.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/LogCapture.h"
#include "guidance/Utils.h"
#include "storage/WorkDataMigration.h"
#include "storage/WorkStorage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace tarvisk::testing {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

const SerializableUtmObject kOrigin{33, 412345.5, 5712345.25};

std::vector<Vector3> Points(std::size_t count, float x0) {
    std::vector<Vector3> points;
    for (std::size_t i = 0; i < count; ++i) points.emplace_back(x0 + 10.0f * static_cast<float>(i), 0.25f, -30.0f + 7.5f * i);
    return points;
}

// One reference line of 10 points, one boundary of 20, one coverage pass with 5 track points and a
// mesh of 30 vertices, 2 points, one exclusion area of 4 points with a hole of 3.
WorkData LegacyWork() {
    WorkData w;
    w.utmObject = kOrigin;
    w.frameVersion = 0;
    w.appVersion = "1.0.7";
    w.refPathList = std::vector<SerializableReferencePath>{{Points(10, -50), {-50, 0, -30}, {40, 0, 37.5f}, 2.5f, "ref_line_1"}};
    w.areaObjectList = std::vector<SerializableAreaObject>{{Points(20, 100), 1250, 1251, "area_1"}};
    w.cultivationList = std::vector<SerializableCultivationObject>{{MeshSerializer::WriteMesh(Points(30, 300)), 4321, Points(5, 300)}};
    w.pointList = std::vector<SerializablePointObject>{{{7, 1.5f, 8}, "point_1"}, {{-900, 0, 1200}, "point_2"}};
    w.excludedList = std::vector<SerializableExcludedArea>{{Points(4, 10), "excluded_1", std::vector<std::vector<Vector3>>{Points(3, 12)}}};
    w.miscDetails = SerializableMiscDetails{10, 20, 30, 40};
    return w;
}

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void ExpectMigrated(Vector3 before, Vector3 after, double gamma, const char* what) {
    Vector3 expected = Utils::MigrateLegacyPoint(before, kOrigin, gamma);
    EXPECT_EQ(Bits(after.x), Bits(expected.x)) << what;
    EXPECT_EQ(Bits(after.y), Bits(before.y)) << what << ": heights stay";
    EXPECT_EQ(Bits(after.z), Bits(expected.z)) << what;
}

TEST(WorkDataMigration, RewritesEveryCoordinateOfALegacyWork) {
    const WorkData before = LegacyWork();
    std::optional<WorkData> work = before;
    EXPECT_TRUE(WorkDataMigration::IsLegacy(work));
    EXPECT_EQ(WorkDataMigration::Apply(work), 10 + 2 + 20 + 5 + 30 + 2 + 4 + 3);
    EXPECT_EQ(work->frameVersion, WorkDataMigration::currentFrameVersion);
    EXPECT_FALSE(WorkDataMigration::IsLegacy(work));

    const double gamma = Utils::OriginConvergence(kOrigin);
    ASSERT_NE(gamma, 0.0);
    const auto& path = work->refPathList->at(0);
    for (std::size_t i = 0; i < 10; ++i) ExpectMigrated(before.refPathList->at(0).mainPath->at(i), path.mainPath->at(i), gamma, "line");
    ExpectMigrated(before.refPathList->at(0).markerAPoint, path.markerAPoint, gamma, "marker A");
    ExpectMigrated(before.refPathList->at(0).markerBPoint, path.markerBPoint, gamma, "marker B");
    ExpectMigrated(before.areaObjectList->at(0).outlinePoints->at(19), work->areaObjectList->at(0).outlinePoints->at(19), gamma, "boundary");
    ExpectMigrated(before.cultivationList->at(0).pathPoints->at(4), work->cultivationList->at(0).pathPoints->at(4), gamma, "track");
    ExpectMigrated(before.pointList->at(1).position, work->pointList->at(1).position, gamma, "point");
    ExpectMigrated(before.excludedList->at(0).points->at(3), work->excludedList->at(0).points->at(3), gamma, "exclusion");
    ExpectMigrated(before.excludedList->at(0).holes->at(0).at(2), work->excludedList->at(0).holes->at(0).at(2), gamma, "hole");
    // The mesh: its decoded vertices converted and encoded again.
    std::optional<MeshStruct> oldMesh = MeshSerializer::ReadMesh(before.cultivationList->at(0).meshData);
    std::vector<Vector3> converted = *oldMesh->vertices;
    for (Vector3& v : converted) v = Utils::MigrateLegacyPoint(v, kOrigin, gamma);
    EXPECT_EQ(work->cultivationList->at(0).meshData, MeshSerializer::WriteMesh(converted));
    // Names, areas, offsets and totals are untouched.
    EXPECT_EQ(path.offset, 2.5f);
    EXPECT_EQ(path.pathName, "ref_line_1");
    EXPECT_EQ(work->areaObjectList->at(0).area2DValue, 1250.0f);
    EXPECT_EQ(work->cultivationList->at(0).totalArea, 4321.0f);
    EXPECT_EQ(work->miscDetails, before.miscDetails);
    EXPECT_EQ(work->appVersion, "1.0.7");
    EXPECT_EQ(work->utmObject, before.utmObject);
}

TEST(WorkDataMigration, LeavesAnythingButALegacyWorkWithAnOriginAlone) {
    struct Case {
        std::string name;
        std::optional<WorkData> work;
        std::string reason;
    };
    WorkData current = LegacyWork();
    current.frameVersion = 1;
    WorkData later = LegacyWork();
    later.frameVersion = 2;
    WorkData noOrigin = LegacyWork();
    noOrigin.utmObject.reset();
    WorkData brokenOrigin = LegacyWork();
    brokenOrigin.utmObject->EZero = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"absent", std::nullopt, "no work data"},
        {"current", current, "already in frame 1"},
        {"later", later, "already in frame 2"},
        {"no origin", noOrigin, "no UTM origin recorded, so there is no frame to convert"},
    };
    for (const Case& c : cases) {
        std::optional<WorkData> work = c.work;
        EXPECT_FALSE(WorkDataMigration::IsLegacy(work)) << c.name;
        EXPECT_EQ(WorkDataMigration::SkipReason(work), c.reason) << c.name;
        EXPECT_EQ(WorkDataMigration::Apply(work), 0) << c.name;
        if (work) {
            EXPECT_EQ(Stream(*work), Stream(*c.work)) << c.name;
        }
    }
    // An origin without a convergence would turn every position into NaN: nothing is changed.
    std::optional<WorkData> broken = brokenOrigin;
    EXPECT_EQ(WorkDataMigration::Apply(broken), 0);
    EXPECT_EQ(Stream(*broken), Stream(brokenOrigin));
    // A negative frame version is legacy too.
    std::optional<WorkData> negative = LegacyWork();
    negative->frameVersion = -3;
    EXPECT_TRUE(WorkDataMigration::IsLegacy(negative));
    EXPECT_EQ(WorkDataMigration::Apply(negative), 76);
}

TEST(WorkDataMigration, SkipsAbsentListsAndCountsWhatIsThere) {
    WorkData work;
    work.utmObject = kOrigin;
    work.refPathList = std::vector<SerializableReferencePath>{{std::nullopt, {}, {}, 0, std::nullopt}};
    work.cultivationList = std::vector<SerializableCultivationObject>{{std::nullopt, 0, std::nullopt}};
    work.excludedList = std::vector<SerializableExcludedArea>{{std::nullopt, std::nullopt, std::nullopt}};
    EXPECT_EQ(WorkDataMigration::Apply(work), 2);
    EXPECT_EQ(work.frameVersion, 1);
    std::optional<std::vector<Vector3>> none;
    EXPECT_EQ(WorkDataMigration::MigratePoints(none, kOrigin, 0.01), 0);
}

TEST(WorkDataMigration, LeavesMeshDataItCannotReadAsItIs) {
    const double gamma = Utils::OriginConvergence(kOrigin);
    const std::vector<std::optional<std::vector<std::uint8_t>>> unreadable = {
        std::nullopt, std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{1, 2, 3}, std::vector<std::uint8_t>(40, 2)};
    for (const auto& mesh : unreadable) {
        std::int64_t vertices = -1;
        EXPECT_EQ(WorkDataMigration::MigrateMesh(mesh, kOrigin, gamma, vertices), mesh);
        EXPECT_EQ(vertices, 0);
    }
    std::int64_t vertices = 0;
    EXPECT_TRUE(WorkDataMigration::MigrateMesh(MeshSerializer::WriteMesh(Points(6, 0)), kOrigin, gamma, vertices));
    EXPECT_EQ(vertices, 6);
}

TEST(WorkDataMigration, TheOriginStaysTheOrigin) {
    const double gamma = Utils::OriginConvergence(kOrigin);
    Vector3 origin = Utils::MigrateLegacyPoint({0, 1.25f, 0}, kOrigin, gamma);
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(origin.y, 1.25f);
    EXPECT_EQ(origin.z, 0.0f);
}

TEST(WorkDataMigration, ConvertingALoadedWorkTakesTheCopyAndLogsTheLine) {
    engine::TempDirectory dir("tarvisk-migration-");
    WorkStorage store{engine::DataDirectory(dir.Path())};
    ASSERT_TRUE(store.Save("fields/north", LegacyWork()));
    const std::string copy = store.WorkFilePath("fields/north").string() + ".preframefix";
    char convergence[32];
    std::snprintf(convergence, sizeof convergence, "%.6f", Utils::OriginConvergence(kOrigin) * 57.29577951308232);
    const std::string converted = "Frame migration: 'fields/north' converted from frame 0 to 1 - 76 coordinates rewritten, origin convergence " +
                                  std::string(convergence) + " deg. Written by app version 1.0.7. Pre-migration copy: " + copy;
    for (int load = 0; load < 2; ++load) {
        // Loading again without a save converts again; the copy stays the first one.
        LogCapture log;
        std::optional<WorkData> work = store.Load("fields/north");
        ASSERT_TRUE(work);
        WorkDataMigration::Outcome outcome = WorkDataMigration::ConvertLoadedWork(store, "fields/north", *work);
        EXPECT_TRUE(outcome.converted);
        EXPECT_EQ(outcome.coordinates, 76);
        EXPECT_EQ(outcome.logLine, converted);
        EXPECT_TRUE(log.Contains(LogLevel::Info, converted));
        EXPECT_EQ(ReadBytes(copy), Stream(LegacyWork()));
        if (load == 1) {
            ASSERT_TRUE(store.Save("fields/north", *work));
        }
    }
    LogCapture log;
    std::optional<WorkData> work = store.Load("fields/north");
    WorkDataMigration::Outcome outcome = WorkDataMigration::ConvertLoadedWork(store, "fields/north", *work);
    EXPECT_FALSE(outcome.converted);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Frame migration: 'fields/north' not needed - already in frame 1"));

    // Without a file to copy (and without an app version) the line says so.
    WorkData unsaved = LegacyWork();
    unsaved.appVersion.reset();
    outcome = WorkDataMigration::ConvertLoadedWork(store, "fields/none", unsaved);
    EXPECT_TRUE(outcome.logLine.ends_with("Written by app version unknown. Pre-migration copy: NONE - backup failed")) << outcome.logLine;

    // An origin without a convergence is not converted, and the line says so.
    WorkData broken = LegacyWork();
    broken.utmObject->NZero = std::numeric_limits<double>::infinity();
    outcome = WorkDataMigration::ConvertLoadedWork(store, "fields/broken", broken);
    EXPECT_FALSE(outcome.converted);
    EXPECT_EQ(broken.frameVersion, 0);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Frame migration: 'fields/broken' not possible - "));
}

} // namespace
} // namespace tarvisk::testing
