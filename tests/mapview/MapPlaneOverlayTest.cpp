#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/Utils.h"
#include "mapview/MapPlaneOverlay.h"
#include "support/FakeMapTileRenderer.h"
#include "support/FrameLoopDriver.h"

#include <proj.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <numbers>

namespace tarvisk {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::FakeMapTileRenderer;
using testing::FrameLoopDriver;

// A frame origin in zone 34, 2.95° east of its central meridian (the zone ends at 24°): a convergence of
// about 2.3°, so a tile 1 km out is placed 40 m wrong if the turn is left out.
SerializableUtmObject NearZoneEdge() {
    const UtmCoordinates grid = Utils::LatLonToUtm(52.4215, 23.95, 34);
    return {34, grid.easting, grid.northing};
}

// A square tile of `side` metres with its top-left corner at `position`, in 4×4 cells like the desktop's.
engine::MapTile SquareTile(std::int64_t id, std::int32_t x, Vector3 position, float side) {
    engine::MapTile tile;
    tile.id = id;
    tile.zoom = 17;
    tile.x = x;
    tile.y = 100;
    tile.position = position;
    constexpr int cells = 4;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            tile.vertices.push_back({side * i / cells, 0.0f, -side * j / cells});
            tile.uvs.push_back({static_cast<float>(i) / cells, static_cast<float>(j) / cells});
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            tile.indices.insert(tile.indices.end(), {a, c, b, b, c, d});
        }
    auto image = std::make_shared<engine::RgbaImage>();
    image->width = image->height = 1;
    image->pixels = {10, 20, 30, 255};
    tile.image = image;
    return tile;
}

class MapPlaneOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        cameraNode = &eng.scene().CreateNode("MainCamera");
        camera = &cameraNode->AddComponent<engine::Camera>();
        LookDownAt(0.0f, 0.0f);
        map = std::make_shared<FakeMapTileRenderer>();
        map->tiles = {SquareTile(1, 10, {-150, 0, 50}, 100), SquareTile(2, 11, {-50, 0, 50}, 100),
                      SquareTile(3, 12, {50, 0, 50}, 100)};
        overlay = &eng.scene().CreateNode("Overlay").AddComponent<MapPlaneOverlay>(map, camera);
    }
    void LookDownAt(float x, float z) { cameraNode->SetPositionAndRotation({x, 60, z}, Quaternion::Euler(90, 0, 0)); }
    void Frames(int count) { FrameLoopDriver::RunFrames(eng.loop(), clock, count, 0.05); }
    // Switched on over a known frame, the first recentring done.
    void SwitchOn() {
        map->EmitInitialized();
        overlay->SetUtm(NearZoneEdge());
        overlay->SetActive(true);
        Frames(1);
    }
    // A vertex of a tile object's mesh in the work frame.
    Vector3 WorldVertex(std::int64_t id, int index) {
        engine::Node* node = overlay->TileNode(id);
        const auto& mesh = node->GetComponent<engine::MeshFilter>()->mesh;
        return node->position() + mesh->vertices().at(static_cast<std::size_t>(index));
    }

    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::Node* cameraNode = nullptr;
    engine::Camera* camera = nullptr;
    std::shared_ptr<FakeMapTileRenderer> map;
    MapPlaneOverlay* overlay = nullptr;
};

TEST_F(MapPlaneOverlayTest, WithoutAFrameOrBeforeTheRendererIsReadyNothingIsCentredOrWarped) {
    overlay->SetActive(true);
    Frames(2);
    EXPECT_TRUE(map->centerCalls.empty());
    overlay->SetUtm(NearZoneEdge());
    EXPECT_FALSE(overlay->UpdateMapPosition({5, 0, 5}));  // not initialised yet
    EXPECT_EQ(overlay->TotalWarps(), 0);
    map->EmitInitialized();
    EXPECT_TRUE(overlay->UpdateMapPosition({5, 0, 5}));
    EXPECT_EQ(overlay->TotalWarps(), 3);
}

TEST_F(MapPlaneOverlayTest, TheFirstFrameOnRecentresOnTheGroundPointAndWarpsEveryTileOnce) {
    SwitchOn();
    ASSERT_FALSE(map->centerCalls.empty());
    EXPECT_FLOAT_EQ(map->centerCalls.back().zoom, MapPlaneOverlay::mapZoomValue);
    EXPECT_NEAR(overlay->prevCenter.x, 0.0f, 1e-3f);
    EXPECT_NEAR(overlay->prevCenter.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(overlay->mapParent->position().y, MapPlaneOverlay::overlayY);
    for (std::int64_t id : {1, 2, 3}) EXPECT_EQ(overlay->WarpCount(id), 1) << "tile " << id;
    // The renderer's centre is the frame's place of the ground point.
    const LatLon expected = GeoFrame(NearZoneEdge()).WorldToLatLon({0, 0, 0});
    EXPECT_NEAR(map->Center().latitude, expected.latitude, 1e-9);
    EXPECT_NEAR(map->Center().longitude, expected.longitude, 1e-9);
}

struct PanCase {
    float metres;
    bool recentres;
};

void PrintTo(const PanCase& c, std::ostream* os) { *os << c.metres << " m"; }

class MapPlaneOverlayPan : public MapPlaneOverlayTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(MapPlaneOverlayPan, TheMapMovesOnlyAfterTwoMetresAndThenEveryTileIsWarpedOnce) {
    SwitchOn();
    const std::size_t centred = map->centerCalls.size();
    // Diagonally, so that neither axis alone decides.
    const float step = GetParam().metres / std::sqrt(2.0f);
    LookDownAt(step, step);
    Frames(1);
    EXPECT_EQ(map->centerCalls.size(), centred + (GetParam().recentres ? 1u : 0u));
    for (std::int64_t id : {1, 2, 3}) EXPECT_EQ(overlay->WarpCount(id), GetParam().recentres ? 2 : 1) << "tile " << id;
    // Nothing more while the camera stands.
    Frames(3);
    EXPECT_EQ(map->centerCalls.size(), centred + (GetParam().recentres ? 1u : 0u));
    for (std::int64_t id : {1, 2, 3}) EXPECT_EQ(overlay->WarpCount(id), GetParam().recentres ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Distances, MapPlaneOverlayPan,
                         ::testing::Values(PanCase{1.9f, false}, PanCase{2.1f, true}, PanCase{0.0f, false},
                                           PanCase{25.0f, true}));

TEST_F(MapPlaneOverlayTest, ARecycledTileIsCapturedAgainFromItsNewMeshBeforeWarping) {
    SwitchOn();
    ASSERT_EQ(overlay->originalTileVertices.at(2).size(), 25u);
    // Object 2 now shows another place, with a mesh half the size.
    engine::MapTile moved = SquareTile(2, 40, {300, 0, 50}, 50);
    moved.recycled = true;
    map->tiles[1] = moved;
    map->EmitTileFinished(moved);
    Frames(1);
    EXPECT_EQ(overlay->originalTileVertices.at(2), moved.vertices);
    EXPECT_EQ(overlay->WarpCount(2), 2);
    // Warped from the new originals: 50 m across (give or take the convergence and the seam overlap).
    const float across = Vector3::Distance(WorldVertex(2, 0), WorldVertex(2, 4));
    EXPECT_NEAR(across, 50.0f * MapPlaneOverlay::tileSeamExpansion, 0.2f);
    // Warping again starts from the same originals: nothing accumulates.
    const Vector3 corner = WorldVertex(2, 24);
    overlay->RewarpAllTiles();
    EXPECT_NEAR(Vector3::Distance(WorldVertex(2, 24), corner), 0.0f, 1e-3f);
}

TEST_F(MapPlaneOverlayTest, AReportedTileThatHasGoneOrMovedOnIsSkipped) {
    SwitchOn();
    map->EmitTileFinished(SquareTile(99, 1, {0, 0, 0}, 100));  // no such object any more
    map->EmitTileFinished(SquareTile(3, 77, {0, 0, 0}, 40));  // object 3 shows another place by now
    Frames(1);
    EXPECT_EQ(overlay->TileNode(99), nullptr);
    EXPECT_EQ(overlay->WarpCount(3), 1);
    EXPECT_EQ(overlay->originalTileVertices.at(3), map->tiles[2].vertices);
}

TEST_F(MapPlaneOverlayTest, SwitchedOffTheMapIsHiddenAndReportsWaitForTheNextTimeOn) {
    SwitchOn();
    overlay->SetActive(false);
    EXPECT_FALSE(overlay->mapNode->activeSelf());
    map->EmitTileFinished(map->tiles[0]);
    Frames(2);
    EXPECT_EQ(overlay->WarpCount(1), 1);
    overlay->SetActive(true);
    EXPECT_TRUE(overlay->originalTileVertices.empty());
    Frames(1);
    EXPECT_EQ(overlay->WarpCount(1), 2);
}

TEST_F(MapPlaneOverlayTest, ARendererThatIsGoneIsNotToldAnything) {
    EXPECT_EQ(map->ListenerCount(), 1u);
    overlay->node().DestroyImmediate();
    EXPECT_EQ(map->ListenerCount(), 0u);
}

// PROJ's own UTM of the corner and PROJ's meridian convergence at the origin, turned as the work frame
// turns grid north onto true north.
Vector3 ProjWorld(double latitude, double longitude, const SerializableUtmObject& utm) {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", ("EPSG:" + std::to_string(32600 + utm.UtmZone)).c_str(), nullptr);
    PJ* toUtm = proj_normalize_for_visualization(ctx, raw);
    const PJ_COORD grid = proj_trans(toUtm, PJ_FWD, proj_coord(longitude, latitude, 0, 0));
    PJ* utmOnly = proj_create(ctx, ("+proj=utm +zone=" + std::to_string(utm.UtmZone) + " +ellps=WGS84").c_str());
    const PJ_COORD origin = proj_trans(toUtm, PJ_INV, proj_coord(utm.EZero, utm.NZero, 0, 0));
    const PJ_FACTORS factors =
        proj_factors(utmOnly, proj_coord(proj_torad(origin.xy.x), proj_torad(origin.xy.y), 0, 0));
    const double gamma = factors.meridian_convergence;
    proj_destroy(utmOnly);
    proj_destroy(toUtm);
    proj_destroy(raw);
    proj_context_destroy(ctx);
    const double dE = grid.xy.x - utm.EZero, dN = grid.xy.y - utm.NZero;
    return {static_cast<float>(dE * std::cos(gamma) + dN * std::sin(gamma)), 0.0f,
            static_cast<float>(dN * std::cos(gamma) - dE * std::sin(gamma))};
}

TEST_F(MapPlaneOverlayTest, WarpedCornersLieWherePROJPutsThemNearAZoneEdge) {
    // The camera 1.2 km north-east of the origin, the tiles around it.
    LookDownAt(900.0f, 800.0f);
    SwitchOn();
    const SerializableUtmObject utm = NearZoneEdge();
    const Vector3 parent = overlay->mapParent->position();
    for (std::int64_t id : {1, 2, 3}) {
        const engine::MapTile& tile = map->tiles[static_cast<std::size_t>(id - 1)];
        for (int corner : {0, 4, 20, 24}) {
            // Where the renderer says the corner is, and where that place lies in the work frame by PROJ.
            const engine::LatLon place = map->WorldToLatLon(tile.position + tile.vertices[static_cast<std::size_t>(corner)]);
            const Vector3 expected = ProjWorld(place.latitude, place.longitude, utm);
            const Vector3 actual = WorldVertex(id, corner);
            EXPECT_NEAR(actual.x, expected.x, 0.5f) << "tile " << id << " corner " << corner;
            EXPECT_NEAR(actual.z, expected.z, 0.5f) << "tile " << id << " corner " << corner;
            EXPECT_NEAR(actual.y, MapPlaneOverlay::overlayY, 1e-4f);
        }
    }
    EXPECT_NEAR(parent.x, 900.0f, 1e-2f);
}

}  // namespace
}  // namespace tarvisk
