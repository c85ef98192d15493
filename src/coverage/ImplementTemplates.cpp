#include "coverage/ImplementTemplates.h"

#include <memory>

#include "coverage/CurtainObject.h"
#include "coverage/PinMarker.h"
#include "engine/math/Color.h"
#include "engine/scene/Material.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Primitives.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

using namespace engine;

void ImplementTemplates::RegisterTemplates(ObjectTemplates& templates) {
    auto marker = std::make_shared<Material>(PinMarker::templateName, Color::white());
    templates.Register(PinMarker::templateName, [marker](Scene& scene, Node& parent) -> Node& {
        Node& n = scene.CreateNode(PinMarker::templateName, &parent);
        n.AddComponent<MeshFilter>(Primitives::Sphere(markerDiameter / 2));
        n.AddComponent<MeshRenderer>(marker);
        n.AddComponent<PinMarker>();
        return n;
    });

    auto curtain = std::make_shared<Material>(CurtainObject::templateName, Color(1.0f, 1.0f, 1.0f, 0.35f));
    templates.Register(CurtainObject::templateName, [curtain](Scene& scene, Node& parent) -> Node& {
        Node& n = scene.CreateNode(CurtainObject::templateName, &parent);
        n.AddComponent<MeshFilter>(Primitives::Box());
        n.AddComponent<MeshRenderer>(curtain);
        n.AddComponent<CurtainObject>();
        return n;
    });

    auto drawbar = std::make_shared<Material>(drawbarName, Color::FromBytes(90, 90, 90));
    drawbar->shader = "Lit";
    templates.Register(drawbarName, [drawbar](Scene& scene, Node& parent) -> Node& {
        Node& n = scene.CreateNode(drawbarName, &parent);
        n.SetLocalRotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
        n.AddComponent<MeshFilter>(Primitives::Box({1.0f, 2.0f, 1.0f}));
        n.AddComponent<MeshRenderer>(drawbar);
        return n;
    });
}

}  // namespace tarvisk
