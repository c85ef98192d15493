#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"
#include "engine/time/ManualClock.h"
#include "field/StandbyBoundary.h"
#include "support/FrameLoopDriver.h"

namespace tarvisk {
namespace {

using namespace engine;
using testing::FrameLoopDriver;

class StandbyField : public ::testing::Test {
protected:
    StandbyField() : engine(clock, 1), mainBoundary(StandbyBoundary::Create(engine.scene())) {}

    Node& Surface(const char* tag, Vector3 centre, float half, float y) {
        auto mesh = std::make_shared<Mesh>();
        const float x0 = centre.x - half, x1 = centre.x + half, z0 = centre.z - half, z1 = centre.z + half;
        mesh->SetVertices({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        Node& n = engine.scene().CreateNode(tag);
        n.SetTag(tag);
        n.AddComponent<MeshCollider>(mesh);
        return n;
    }
    // A 2 m section at `at`, evaluated once.
    SectionObject& SectionAt(Vector3 at) {
        Node& implement = engine.scene().CreateNode("implement");
        implement.SetPosition(at);
        SectionObject& s = SectionObject::Init(implement, 0, 2, 100, 1);
        FrameLoopDriver::RunFor(engine.loop(), clock, 0.15, 0.02);
        return s;
    }

    ManualClock clock;
    Engine engine;
    Node& mainBoundary;
};

TEST_F(StandbyField, IsAGroundWideBoundarySurface) {
    EXPECT_EQ(mainBoundary.name(), "mainBoundary");
    EXPECT_EQ(mainBoundary.tag(), "FieldBoundary");
    ASSERT_NE(mainBoundary.GetComponent<MeshCollider>(), nullptr);
    const Vector3 points[] = {{0, 0, 0}, {49000, 0, -49000}, {-49999, 0, 49999}, {12345.6f, 0, 31.5f}};
    for (Vector3 p : points) {
        RaycastHit hit;
        ASSERT_TRUE(engine.physics().Raycast(Ray(p + Vector3(0, 10, 0), Vector3::down()), hit)) << p.x << " " << p.z;
        EXPECT_EQ(hit.collider->tag(), "FieldBoundary");
        EXPECT_NEAR(hit.point.y, -0.05f, 1e-6f);
    }
}

struct PlaceCase {
    const char* name;
    Vector3 at;
    bool on;
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class StandbyPlaces : public StandbyField, public ::testing::WithParamInterface<PlaceCase> {};

// Coverage around (100, 0), an active exclusion area around (200, 0), an inactive one around (300, 0).
TEST_P(StandbyPlaces, SectionsWorkEverywhereButOverCoverageAndActiveExclusions) {
    Surface("Cultivation", {100, 0, 0}, 10, 0.05f);
    Surface("ExcludedArea", {200, 0, 0}, 10, 0.06f);
    Surface("ExcludedArea", {300, 0, 0}, 10, 0.06f).SetActive(false);
    SectionObject& s = SectionAt(GetParam().at);
    EXPECT_EQ(s.GetSectionState(), GetParam().on);
    EXPECT_FLOAT_EQ(s.GetEfficiency(), GetParam().on ? 100 : 0);
}

INSTANTIATE_TEST_SUITE_P(Standby, StandbyPlaces,
                         ::testing::Values(PlaceCase{"OpenGround", {0, 0, 0}, true},
                                           PlaceCase{"FarAway", {-40000, 0, 45000}, true},
                                           PlaceCase{"OverCoverage", {100, 0, 0}, false},
                                           PlaceCase{"OverActiveExclusion", {200, 0, 0}, false},
                                           PlaceCase{"OverInactiveExclusion", {300, 0, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandbyField, HiddenOnceABoundaryIsChosen) {
    StandbyBoundary::SetShown(mainBoundary, false);
    Surface("FieldBoundary", {0, 0, 0}, 50, -0.05f);
    EXPECT_TRUE(SectionAt({0, 0, 0}).GetSectionState());
    EXPECT_FALSE(SectionAt({500, 0, 0}).GetSectionState());
    StandbyBoundary::SetShown(mainBoundary, true);
    EXPECT_TRUE(SectionAt({500, 0, 0}).GetSectionState());
}

}  // namespace
}  // namespace tarvisk
