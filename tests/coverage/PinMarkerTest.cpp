#include <gtest/gtest.h>

#include "coverage/PinMarker.h"
#include "engine/Engine.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"

namespace tarvisk {
namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

TEST(PinMarker, SitsOnTheParentsLateralAxisWithItsOwnColour) {
    engine::ManualClock clock;
    engine::Engine engine(clock, 1);
    engine::Node& implement = engine.scene().CreateNode("Implement");
    implement.SetPositionAndRotation({5, 0.05f, -2}, Quaternion::AngleAxis(90, Vector3::up()));
    implement.SetLocalScale({1, 1, 1});

    struct Case {
        float offset;
        Vector3 world;
    };
    const Case cases[] = {{-3, {5, 0.05f, 1}}, {3, {5, 0.05f, -5}}, {0, {5, 0.05f, -2}}, {1.5f, {5, 0.05f, -3.5f}}};
    for (const Case& c : cases) {
        PinMarker* marker = PinMarker::Init(implement, c.offset);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->node().parent(), &implement);
        EXPECT_TRUE(marker->node().localScale().ExactlyEquals(Vector3::one()));
        const Vector3 p = marker->node().position();
        EXPECT_NEAR(p.x, c.world.x, 1e-5f);
        EXPECT_NEAR(p.y, c.world.y, 1e-5f);
        EXPECT_NEAR(p.z, c.world.z, 1e-5f);
    }

    PinMarker* red = PinMarker::Init(implement, -1);
    PinMarker* green = PinMarker::Init(implement, 1);
    const Color templateColour = red->meshRenderer->sharedMaterial()->color();
    red->SetColor(Color::red());
    green->SetColor(Color::green());
    EXPECT_EQ(red->GetColor(), Color::red());
    EXPECT_EQ(green->GetColor(), Color::green());
    EXPECT_EQ(red->meshRenderer->sharedMaterial()->GetColor(engine::Material::kColor), Color::red());
    EXPECT_NE(red->material, green->material);
    // A new marker still gets the template's look.
    EXPECT_EQ(PinMarker::Init(implement, 2)->GetColor(), templateColour);

    red->SetVisible(false);
    EXPECT_FALSE(red->IsVisible());
    EXPECT_TRUE(green->IsVisible());
}

}  // namespace
}  // namespace tarvisk
