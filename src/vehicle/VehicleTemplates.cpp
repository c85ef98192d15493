#include "vehicle/VehicleTemplates.h"

#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Primitives.h"
#include "engine/scene/Scene.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleModel.h"

namespace tarvisk {

using namespace engine;

namespace {

constexpr float kWheelWidth = 0.45f;

// The model's origin is the vehicle's reference point, which lies Vehicle::modelY below the ground.
constexpr float kGround = -Vehicle::modelY;

struct Looks {
    std::shared_ptr<Material> body;
    std::shared_ptr<Material> cabin;
    std::shared_ptr<Material> tyre;
};

Node& Part(Scene& scene, Node& parent, const std::string& name, std::shared_ptr<Mesh> mesh,
           const std::shared_ptr<Material>& material, Vector3 at) {
    Node& n = scene.CreateNode(name, &parent);
    n.SetLocalPosition(at);
    n.AddComponent<MeshFilter>(std::move(mesh));
    n.AddComponent<MeshRenderer>(material);
    return n;
}

// A pair of wheels on one axle at forward offset z, registered with the model.
void Axle(Scene& scene, Node& root, VehicleModel& model, const Looks& looks, const char* name, float z,
          float diameter, float track) {
    const float r = diameter / 2;
    for (float side : {-1.0f, 1.0f}) {
        Node& wheel = Part(scene, root, std::string("Wheel") + name + (side < 0 ? "Left" : "Right"),
                           Primitives::Cylinder(r, kWheelWidth), looks.tyre, {side * track / 2, kGround + r, z});
        model.AddTyre(wheel);
    }
}

Node& Build(Scene& scene, Node& parent, const char* name, const Looks& looks, bool frontPivot) {
    Node& root = scene.CreateNode(name, &parent);
    auto& model = root.AddComponent<VehicleModel>();
    if (!frontPivot) {
        const float wheelBase = 2.5f;
        Part(scene, root, "Body", Primitives::Box({1.0f, 0.9f, wheelBase + 1.2f}), looks.body,
             {0, kGround + 1.0f, wheelBase / 2 + 0.2f});
        Part(scene, root, "Cabin", Primitives::Box({1.3f, 1.3f, 1.4f}), looks.cabin, {0, kGround + 2.1f, 0.1f});
        Axle(scene, root, model, looks, "Rear", 0.0f, VehicleTemplates::tractorRearDiameter, 1.9f);
        Axle(scene, root, model, looks, "Front", wheelBase, VehicleTemplates::tractorFrontDiameter, 1.7f);
    } else {
        const float wheelBase = 3.0f;
        Part(scene, root, "Body", Primitives::Box({2.6f, 2.2f, wheelBase + 2.5f}), looks.body,
             {0, kGround + 1.9f, -wheelBase / 2 + 0.4f});
        Part(scene, root, "Cabin", Primitives::Box({1.6f, 1.2f, 1.5f}), looks.cabin, {0, kGround + 3.6f, 0.6f});
        Part(scene, root, "Header", Primitives::Box({6.0f, 0.6f, 1.2f}), looks.body, {0, kGround + 0.5f, 2.3f});
        Axle(scene, root, model, looks, "Front", 0.0f, VehicleTemplates::harvesterFrontDiameter, 2.6f);
        Axle(scene, root, model, looks, "Rear", -wheelBase, VehicleTemplates::harvesterRearDiameter, 2.4f);
    }
    return root;
}

}  // namespace

void VehicleTemplates::RegisterTemplates(ObjectTemplates& templates) {
    Looks tractor{std::make_shared<Material>("TractorBody", Color::FromBytes(46, 125, 50)),
                  std::make_shared<Material>("TractorCabin", Color::FromBytes(200, 220, 230)),
                  std::make_shared<Material>("Tyre", Color::FromBytes(30, 30, 30))};
    Looks harvester{std::make_shared<Material>("HarvesterBody", Color::FromBytes(230, 180, 30)),
                    std::make_shared<Material>("HarvesterCabin", Color::FromBytes(200, 220, 230)), tractor.tyre};
    for (auto* m : {tractor.body.get(), tractor.cabin.get(), tractor.tyre.get(), harvester.body.get(),
                    harvester.cabin.get()})
        m->shader = "Lit";
    templates.Register(Vehicle::tractorTemplate, [tractor](Scene& scene, Node& parent) -> Node& {
        return Build(scene, parent, Vehicle::tractorTemplate, tractor, false);
    });
    templates.Register(Vehicle::harvesterTemplate, [harvester](Scene& scene, Node& parent) -> Node& {
        return Build(scene, parent, Vehicle::harvesterTemplate, harvester, true);
    });
}

}  // namespace tarvisk
