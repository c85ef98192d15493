#include "coverage/CurtainObject.h"

#include <string>

#include "coverage/ImplementTemplates.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace tarvisk {

using namespace engine;

CurtainObject* CurtainObject::Init(Node& parent, float width, float shift) {
    Scene& scene = parent.scene();
    if (!scene.templates().Has(templateName)) ImplementTemplates::RegisterTemplates(scene.templates());
    Node* node = scene.Instantiate(templateName, &parent);
    if (!node) {
        Log::Error(std::string("CurtainObject: no object template \"") + templateName + "\"");
        return nullptr;
    }
    node->SetLocalScale({width + extraWidth, curtainHeight, curtainDepth});
    node->SetLocalPositionAndRotation({shift, localYPos, 0}, Quaternion::identity());
    auto* curtain = node->GetComponent<CurtainObject>();
    return curtain ? curtain : &node->AddComponent<CurtainObject>();
}

void CurtainObject::Update() {
    Vector3 p = node().localPosition();
    const float z = movementDir * aheadDistance;
    if (p.z != z) node().SetLocalPosition({p.x, p.y, z});
}

}  // namespace tarvisk
