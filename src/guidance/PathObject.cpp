#include "guidance/PathObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "coverage/MeshHolder.h"
#include "engine/log/Log.h"
#include "engine/math/LineUtility.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"
#include "mapview/IGeometryClickHandler.h"

namespace tarvisk {

using engine::Camera;
using engine::Log;
using engine::Material;
using engine::Node;
using engine::Scene;

void PathObject::RegisterTemplate(engine::ObjectTemplates& templates) {
    if (!templates.Has(MeshHolder::templateName)) MeshHolder::RegisterTemplate(templates);
    auto defaultMaterial = std::make_shared<Material>(templateName, Color::white());
    templates.Register(templateName, [defaultMaterial](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.AddComponent<PathObject>().meshMaterial = defaultMaterial;
        return node;
    });
}

PathObject* PathObject::Init(Node& parent) {
    Node* node = parent.scene().Instantiate(templateName, &parent);
    if (!node) {
        Log::Error(std::string("PathObject: no object template \"") + templateName + "\"");
        return nullptr;
    }
    auto* path = node->GetComponent<PathObject>();
    if (!path) path = &node->AddComponent<PathObject>();
    node->SetLocalPosition({0.0f, lineHeight, 0.0f});
    path->SetReferenceCamera(parent.scene().mainCamera());
    return path;
}

PathObject* PathObject::Init(Node& parent, PointList points, Color color) {
    PathObject* path = Init(parent);
    if (!path) return nullptr;
    path->SetPoints(std::move(points));
    path->FinishPath();
    path->SetColor(color);
    return path;
}

int PathObject::SetPoints(PointList points) {
    pathPoints = points ? std::move(points) : std::make_shared<std::vector<Vector3>>();
    Rebuild();
    return static_cast<int>(pathPoints->size());
}

int PathObject::AddPoint(Vector3 point) {
    std::vector<Vector3>& points = *pathPoints;
    points.push_back(point);
    const std::size_t n = points.size();
    if (n >= 2) {
        if (loop) {
            // The closing segment now starts at the new point.
            Rebuild();
        } else if (MeshHolder* holder = AddSegment(points[n - 2], points[n - 1])) {
            holder->MeshRebuild();
        }
    }
    return static_cast<int>(n);
}

void PathObject::FinishPath() {
    std::vector<Vector3>& points = *pathPoints;
    if (points.size() <= 9) return;
    // The first point stays out of the simplification, so a closed line keeps its start.
    std::vector<Vector3> rest;
    engine::LineUtility::Simplify(std::span<const Vector3>(points).subspan(1), 0.01f, rest);
    points.resize(1);
    points.insert(points.end(), rest.begin(), rest.end());
}

void PathObject::SetPathSortingOrder(std::int32_t order) {
    sortingOrder = order;
    for (MeshHolder* holder : meshHolderList) holder->SetSortingOrder(order);
}

void PathObject::SetPathWidth(float width) {
    baseLineWidth = width;
    UpdateLineWidth();
    Rebuild();
}

void PathObject::SetLoop(bool value) {
    loop = value;
    Rebuild();
}

void PathObject::SetReferenceCamera(Camera* camera) {
    referenceCamera = camera;
    referenceCameraNode = camera ? camera->node().weak() : std::weak_ptr<Node>();
    if (!camera) return;
    cameraDist = camera->node().position().y - node().position().y;
    cameraDistKnown = true;
    const float before = lineWidth;
    UpdateLineWidth();
    if (lineWidth != before && !meshHolderList.empty()) Rebuild();
}

void PathObject::SetColor(Color color) {
    for (MeshHolder* holder : meshHolderList) holder->SetColor(color);
    if (!meshHolderList.empty()) appliedColor = color;
}

PathObject::Color PathObject::GetColor() const {
    return meshHolderList.empty() ? Color::white() : meshHolderList.front()->GetColor();
}

void PathObject::Destroy() {
    if (destroyed) return;
    destroyed = true;
    for (MeshHolder* holder : meshHolderList) holder->Destroy();
    meshHolderList.clear();
    node().Destroy();
}

void PathObject::OnGeometryObjectClick() {
    if (clickHandler) clickHandler->HandleGeometryObjectClick(*this);
}

void PathObject::Update() {
    if (destroyed) return;
    Camera* camera = LiveCamera();
    if (!camera) return;
    const float d = camera->node().position().y - node().position().y;
    if (std::fabs(d - cameraDist) > 1.0f) {
        cameraDist = d;
        UpdateLineWidth();
        Rebuild();
    }
}

void PathObject::OnDestroy() {
    // The holders are children of this node and are gone already.
    meshHolderList.clear();
    destroyed = true;
}

Camera* PathObject::LiveCamera() const {
    const std::shared_ptr<Node> cameraNode = referenceCameraNode.lock();
    if (!referenceCamera || !cameraNode || cameraNode->destroyed()) return nullptr;
    // The camera part may have been removed from a node that lives on.
    for (const auto& c : cameraNode->components())
        if (c.get() == referenceCamera) return referenceCamera;
    return nullptr;
}

void PathObject::UpdateLineWidth() {
    // Without a camera height to scale by, the nominal width is drawn.
    const float width = cameraDistKnown
                            ? cameraDist / 15.0f * baseLineWidth * (node().localPosition().y + 1.0f)
                            : baseLineWidth;
    lineWidth = std::max(width, minLineWidth);
}

void PathObject::Rebuild() {
    for (MeshHolder* holder : meshHolderList) holder->ClearSurface();
    const std::vector<Vector3>& points = *pathPoints;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) AddSegment(points[i], points[i + 1]);
    if (loop && points.size() >= 2) AddSegment(points.back(), points.front());
    for (MeshHolder* holder : meshHolderList) holder->MeshRebuild();
}

MeshHolder* PathObject::AddSegment(Vector3 p1, Vector3 p2) {
    MeshHolder* holder = GetHolderWithRoom();
    if (!holder) return nullptr;
    const Vector3 h = Utils::GetLineNormal(p1, p2) * (lineWidth * 0.5f);
    // Both triangles clockwise seen from above, so the ribbon faces up.
    const std::array<Vector3, verticesPerSegment> vertices{p1 + h, p1 - h, p2 + h, p2 + h, p1 - h, p2 - h};
    holder->AddSurface(vertices);
    return holder;
}

MeshHolder* PathObject::GetHolderWithRoom() {
    for (MeshHolder* holder : meshHolderList)
        if (holder->GetMeshVertexCount() + verticesPerSegment <= meshPointLimit) return holder;
    if (destroyed) return nullptr;
    MeshHolder* holder = MeshHolder::Init(node());
    if (!holder) return nullptr;
    holder->SetMaterial(meshMaterial);
    holder->SetTag(pathTag);
    holder->SetSortingOrder(sortingOrder);
    if (appliedColor) holder->SetColor(*appliedColor);
    meshHolderList.push_back(holder);
    return holder;
}

}  // namespace tarvisk
