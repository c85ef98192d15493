/*
 * Turns the movement of two edge lines into triangles, area and a centre line, and converts these
 * to and from their stored form. UpdateArea cuts the strip into quads for AddNewSurface, which
 * puts them into the first mesh holder with room. FlushData gathers the holders' vertices into
 * meshStruct, which GetMeshData serializes, so a strip added since the last flush is not yet in
 * the bytes it returns.
 */
#include "coverage/CultivationObject.h"

#include <algorithm>
#include <array>
#include <string>

#include "coverage/MeshHolder.h"
#include "coverage/MeshSerializer.h"
#include "coverage/Triangle.h"
#include "engine/log/Log.h"
#include "engine/math/LineUtility.h"
#include "engine/scene/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"

namespace tarvisk {

using engine::Log;
using engine::Material;
using engine::Node;
using engine::Scene;

void CultivationObject::RegisterTemplate(engine::ObjectTemplates& templates) {
    // Straw yellow, half see-through: it stands out on the green ground and the ground's grid still shows.
    auto material = std::make_shared<Material>(templateName, coverageColor);
    templates.Register(templateName, [material](Scene& scene, Node& parent) -> Node& {
        Node& node = scene.CreateNode(templateName, &parent);
        node.AddComponent<CultivationObject>().meshMaterial = material;
        return node;
    });
}

CultivationObject* CultivationObject::Init(Node& parent) {
    Node* node = parent.scene().Instantiate(templateName, &parent);
    if (!node) {
        Log::Error(std::string("CultivationObject: no object template \"") + templateName + "\"");
        return nullptr;
    }
    auto* pass = node->GetComponent<CultivationObject>();
    if (!pass) pass = &node->AddComponent<CultivationObject>();
    pass->SetDetails();
    return pass;
}

// meshStruct gets an empty array rather than null, so a pass saved before its first flush still
// has one to hand to WriteMesh.
void CultivationObject::SetDetails() {
    meshStruct.vertices = std::make_shared<const std::vector<Vector3>>();
    pathPoints.reset();
    for (MeshHolder* holder : meshHolderList) holder->Destroy();
    meshHolderList.clear();
    totalArea = 0.0f;
    meshFlushed = false;
    restoredBytes.reset();
    flushedPath.reset();
}

float CultivationObject::UpdateArea(std::span<const Vector3, 2> prevEdges, std::span<const Vector3, 2> newEdges,
                                    float gain, std::span<const float> continuity) {
    std::vector<Piece> pieces;
    // An unpaired last value is ignored: {0.0, 0.25, 0.5} gives the single piece 0.0 to 0.25. from
    // and to keep their defaults, so such a piece runs the full way between the lines.
    for (std::size_t i = 0; i + 1 < continuity.size(); i += 2) pieces.push_back({continuity[i], continuity[i + 1]});
    return UpdateArea(prevEdges, newEdges, gain, std::span<const Piece>(pieces));
}

float CultivationObject::UpdateArea(std::span<const Vector3, 2> prevEdges, std::span<const Vector3, 2> newEdges,
                                    float gain, std::span<const Piece> pieces) {
    float s = 0.0f;
    for (const Piece& piece : pieces) {
        // Each corner is interpolated twice, across the line by a and b, then along the travel by
        // from and to. For a 4 m edge moved 0.4 m straight ahead, a = 0.25, b = 0.5, from = 0.5
        // and to = 1 give a quad 1 m wide and 0.2 m long.
        const Vector3 prevA = Vector3::Lerp(prevEdges[0], prevEdges[1], piece.a);
        const Vector3 prevB = Vector3::Lerp(prevEdges[0], prevEdges[1], piece.b);
        const Vector3 newA = Vector3::Lerp(newEdges[0], newEdges[1], piece.a);
        const Vector3 newB = Vector3::Lerp(newEdges[0], newEdges[1], piece.b);
        s += AddNewSurface(Vector3::Lerp(prevA, newA, piece.from), Vector3::Lerp(prevB, newB, piece.from),
                           Vector3::Lerp(prevA, newA, piece.to), Vector3::Lerp(prevB, newB, piece.to));
    }
    totalArea += s * gain;
    // A step that laid nothing adds no path point, so the line later runs straight on to the next
    // worked edge. The first strip adds both its lines, so one strip already yields a two-point
    // path.
    if (s != 0.0f) {
        if (!pathPoints) pathPoints.emplace();
        if (pathPoints->empty()) AddPathPoint(prevEdges);
        AddPathPoint(newEdges);
    }
    return s;
}

float CultivationObject::AddNewSurface(Vector3 prevA, Vector3 prevB, Vector3 newA, Vector3 newB) {
    // The quad is split along the diagonal from prevA to newB. Sorting each triple gives both
    // triangles the same winding whichever way the implement moves.
    std::array<Vector3, 6> vertices{prevA, newB, newA, newB, prevA, prevB};
    Triangle::SortClockwise(std::span<Vector3>(vertices.data(), 3));
    Triangle::SortClockwise(std::span<Vector3>(vertices.data() + 3, 3));
    MeshHolder* holder = GetEmptyMeshHolder();
    if (!holder) holder = CreateNewMeshHolder();
    // Only the new strip goes into the mesh and the collider: a segment costs the same however
    // much the pass holds.
    if (holder) holder->AppendSurface(vertices);
    // Both must be reset: a set meshFlushed would make FlushData return early, and leftover
    // restoredBytes would make GetMeshData answer without this strip.
    meshFlushed = false;
    restoredBytes.reset();
    return Utils::GetAreaOfConvexPolygon(std::span<const Vector3>(vertices.data(), 3)) +
           Utils::GetAreaOfConvexPolygon(std::span<const Vector3>(vertices.data() + 3, 3));
}

void CultivationObject::AddPathPoint(std::span<const Vector3, 2> edges) {
    if (!pathPoints) pathPoints.emplace();
    pathPoints->push_back({(edges[0].x + edges[1].x) / 2.0f, 0.0f, (edges[0].z + edges[1].z) / 2.0f});
}

void CultivationObject::FinalizePath() {
    if (!pathPoints) return;
    std::vector<Vector3> simplified;
    engine::LineUtility::Simplify(*pathPoints, pathTolerance, simplified);
    pathPoints = std::move(simplified);
}

void CultivationObject::FlushData() {
    if (meshFlushed) return;
    auto vertices = std::make_shared<std::vector<Vector3>>();
    vertices->reserve(GetVertexCount());
    for (const MeshHolder* holder : meshHolderList)
        vertices->insert(vertices->end(), holder->verticesList.begin(), holder->verticesList.end());
    meshStruct.vertices = std::move(vertices);
    FinalizePath();
    flushedPath = pathPoints ? std::make_shared<const std::vector<Vector3>>(*pathPoints) : nullptr;
    meshFlushed = true;
}

void CultivationObject::InitMeshes(const std::optional<MeshStruct>& mesh) {
    if (!mesh || !mesh->vertices) return;
    for (MeshHolder* holder : meshHolderList) holder->Destroy();
    meshHolderList.clear();
    meshStruct = *mesh;
    const std::vector<Vector3>& all = *meshStruct.vertices;
    const std::size_t n = all.size();
    // 70000 vertices become chunks of 30000, 30000 and 10000. With exactly 60000 the loop still
    // reaches k = 2, where begin equals n and the break prevents an empty holder; an empty array
    // stops the same way at k = 0.
    for (std::size_t k = 0; k <= n / meshPointLimit; ++k) {
        const std::size_t begin = k * meshPointLimit;
        const std::size_t end = std::min(n, begin + meshPointLimit);
        if (begin >= end) break;
        MeshHolder* holder = GetEmptyMeshHolder();
        if (!holder) holder = CreateNewMeshHolder();
        if (!holder) return;
        holder->AddSurface(std::span<const Vector3>(all.data() + begin, end - begin));
        holder->MeshRebuild();
    }
}

// The area is taken as stored because the vertices carry no slope gain to recompute it from.
// restoredBytes is kept whatever ReadMesh made of the bytes, and meshFlushed ends true so that
// FlushData leaves the pass alone until a strip is added.
void CultivationObject::Restore(float area, const std::optional<std::vector<std::uint8_t>>& meshData,
                                const std::optional<std::vector<Vector3>>& path) {
    totalArea = area;
    if (meshData) {
        InitMeshes(MeshSerializer::ReadMesh(*meshData));
        restoredBytes = std::make_shared<const std::vector<std::uint8_t>>(*meshData);
    }
    if (path) pathPoints = *path;
    flushedPath = pathPoints ? std::make_shared<const std::vector<Vector3>>(*pathPoints) : nullptr;
    meshFlushed = true;
}

MeshHolder* CultivationObject::GetEmptyMeshHolder() {
    for (MeshHolder* holder : meshHolderList)
        if (holder->GetMeshVertexCount() < meshPointLimit) return holder;
    return nullptr;
}

MeshHolder* CultivationObject::CreateNewMeshHolder() {
    MeshHolder* holder = MeshHolder::Init(node());
    if (!holder) return nullptr;
    if (meshMaterial) holder->SetMaterial(meshMaterial);
    // CultivationManager::IsWorkable rejects ground by this tag; without it, covered ground would
    // count as workable again.
    holder->SetTag(std::string(Utils::tagCultivation));
    meshHolderList.push_back(holder);
    return holder;
}

std::shared_ptr<const std::vector<std::uint8_t>> CultivationObject::GetMeshData() const {
    if (restoredBytes) return restoredBytes;
    return std::make_shared<const std::vector<std::uint8_t>>(MeshSerializer::WriteMesh(meshStruct));
}

std::size_t CultivationObject::GetVertexCount() const {
    std::size_t n = 0;
    for (const MeshHolder* holder : meshHolderList) n += holder->verticesList.size();
    return n;
}

// The node goes last because this component belongs to it; callers must drop their pointer
// afterwards.
void CultivationObject::Destroy() {
    for (MeshHolder* holder : meshHolderList) holder->Destroy();
    meshHolderList.clear();
    node().Destroy();
}

}  // namespace tarvisk
