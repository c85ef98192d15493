#include "field/StandbyBoundary.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"

namespace tarvisk {

using namespace engine;

Node& StandbyBoundary::Create(Scene& scene, Node* parent) {
    if (!scene.physics()) throw std::logic_error("StandbyBoundary: the scene has no physics world");
    auto mesh = std::make_shared<Mesh>();
    const float e = halfExtent;
    mesh->SetVertices({{-e, height, -e}, {-e, height, e}, {e, height, e}, {e, height, -e}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    Node& node = scene.CreateNode(nodeName, parent);
    node.SetTag(std::string(Utils::tagFieldBoundary));
    node.AddComponent<MeshFilter>(mesh);
    node.AddComponent<MeshCollider>(mesh);
    return node;
}

void StandbyBoundary::SetShown(Node& mainBoundary, bool shown) { mainBoundary.SetActive(shown); }

}  // namespace tarvisk
