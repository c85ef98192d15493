#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "vehicle/VehicleModel.h"
#include "vehicle/VehicleTemplates.h"

namespace tarvisk {
namespace {

using engine::Mathf;
using engine::Node;
using engine::Quaternion;
using engine::Vector3;

class VehicleModelTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Node* model = nullptr;
    VehicleModel* wheels = nullptr;

    void Make(const char* name, float heading) {
        VehicleTemplates::RegisterTemplates(engine.templates());
        Node& holder = engine.scene().CreateNode("Holder");
        holder.SetPositionAndRotation({3, 0, -2}, Quaternion::AngleAxis(heading, Vector3::up()));
        model = engine.scene().Instantiate(name, &holder);
        ASSERT_NE(model, nullptr);
        wheels = model->GetComponent<VehicleModel>();
        ASSERT_NE(wheels, nullptr);
    }
};

TEST_F(VehicleModelTest, WheelBoxesGiveTheDiameters) {
    struct Case {
        const char* model;
        float front;
        float rear;
    };
    const Case cases[] = {
        {"TractorGfx", VehicleTemplates::tractorFrontDiameter, VehicleTemplates::tractorRearDiameter},
        {"HarvesterGfx", VehicleTemplates::harvesterFrontDiameter, VehicleTemplates::harvesterRearDiameter},
    };
    for (const Case& c : cases) {
        Make(c.model, 0);
        ASSERT_EQ(wheels->tyresData.size(), 4u);
        for (const VehicleModel::TyreData& t : wheels->tyresData) {
            const bool front = t.mainTransform->name().find("Front") != std::string::npos;
            EXPECT_NEAR(t.meshRenderer->bounds().size().y, front ? c.front : c.rear, 1e-4f) << t.mainTransform->name();
            EXPECT_TRUE(t.originalPos.ExactlyEquals(t.mainTransform->localPosition()));
        }
    }
}

// One wheel circumference turns a wheel once; a quarter turns it by 90 degrees about its own centre and
// the model's lateral axis, whatever the model's heading.
TEST_F(VehicleModelTest, WheelsTurnByTheDistanceOverTheirCircumference) {
    struct Case {
        float heading;
        float turns;  // of the rear wheels
    };
    const Case cases[] = {{0, 0.25f}, {90, 0.25f}, {-30, 0.5f}, {0, 1.0f}, {45, 1.75f}};
    for (const Case& c : cases) {
        Make("TractorGfx", c.heading);
        const float rear = VehicleTemplates::tractorRearDiameter;
        const float front = VehicleTemplates::tractorFrontDiameter;
        wheels->RotateTyres(Mathf::PI * rear * c.turns);
        for (const VehicleModel::TyreData& t : wheels->tyresData) {
            const bool isFront = t.mainTransform->name().find("Front") != std::string::npos;
            const float expected = Mathf::Repeat(360.0f * c.turns * (isFront ? rear / front : 1.0f), 360.0f);
            EXPECT_NEAR(Mathf::DeltaAngle(t.angle, expected), 0.0f, 1e-2f) << t.mainTransform->name() << " at " << c.heading;
            EXPECT_TRUE(t.mainTransform->localPosition() == t.originalPos) << t.mainTransform->name();
            const Quaternion expectedRotation = Quaternion::AngleAxis(expected, Vector3::right());
            EXPECT_LT(Quaternion::Angle(t.mainTransform->localRotation(), expectedRotation), 0.05f)
                << t.mainTransform->name() << " at " << c.heading;
        }
        // Forward travel turns the top of a wheel forward.
        if (c.turns == 0.25f) {
            const VehicleModel::TyreData& t = wheels->tyresData.front();
            const Vector3 up = t.mainTransform->localRotation() * Vector3::up();
            EXPECT_NEAR(up.z, 1.0f, 1e-3f);
        }
        model->parent()->DestroyImmediate();
    }
}

}  // namespace
}  // namespace tarvisk
