#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "coverage/MeshStruct.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tarvisk::engine {
class Material;
class Node;
class ObjectTemplates;
}  // namespace tarvisk::engine

namespace tarvisk {

class MeshHolder;

// One pass of the coverage record: its strips as "Cultivation" meshes of at most meshPointLimit
// vertices each, its driven centre line and its slope-corrected area.
//
// Saving: FlushData (main loop) prepares meshStruct and a copy of the centre line, each replaced
// whole, so a save may read them while recording goes on. A pass that has not changed since it was
// restored keeps the bytes it was read with and is saved with them, so stored coverage never moves
// by a quantum from one save to the next.
class CultivationObject : public engine::Component {
public:
    using Vector3 = engine::Vector3;

    static constexpr const char* templateName = "CultivationObject";
    static constexpr int meshPointLimit = 30000;
    static constexpr float pathTolerance = 0.05f;
    // The default template's coverage colour.
    static constexpr engine::Color coverageColor{0.96f, 0.80f, 0.26f, 0.6f};

    // Registers the default "CultivationObject" template: a node with this component and a
    // translucent coverageColor material.
    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates the template under parent and resets the pass; null (and an error line) when the
    // template is not registered.
    static CultivationObject* Init(engine::Node& parent);

    std::vector<MeshHolder*> meshHolderList;
    std::optional<std::vector<Vector3>> pathPoints;
    bool meshFlushed = false;
    MeshStruct meshStruct;
    float totalArea = 0.0f;
    std::shared_ptr<engine::Material> meshMaterial;

    void SetDetails();
    // Adds the strip between the two edge lines over the intervals of `continuity` (pairs of
    // fractions along the edge line, 0 = right edge, 1 = left edge). Returns the horizontal area added
    // (before `gain`, which is applied to totalArea).
    float UpdateArea(std::span<const Vector3, 2> prevEdges, std::span<const Vector3, 2> newEdges, float gain,
                     std::span<const float> continuity);
    // A piece of strip across the edge line from `a` to `b` (fractions as above) that starts and ends
    // part of the way from the previous edge line to the new one (`from`, `to`: 0 the previous, 1 the
    // new), where the field's edge, an exclusion or earlier coverage crosses between them.
    struct Piece {
        float a = 0.0f, b = 0.0f;
        float from = 0.0f, to = 1.0f;
    };
    float UpdateArea(std::span<const Vector3, 2> prevEdges, std::span<const Vector3, 2> newEdges, float gain,
                     std::span<const Piece> pieces);
    // Two triangles from the previous to the new edge segment; their horizontal area.
    float AddNewSurface(Vector3 prevA, Vector3 prevB, Vector3 newA, Vector3 newB);
    void AddPathPoint(std::span<const Vector3, 2> edges);
    void FinalizePath();
    void FlushData();
    // Replaces the meshes by the vertices of `mesh` (nothing for an absent vertex array).
    void InitMeshes(const std::optional<MeshStruct>& mesh);
    // Restores the pass from its stored form; `meshData` are kept for saving while the pass is unchanged.
    void Restore(float area, const std::optional<std::vector<std::uint8_t>>& meshData,
                 const std::optional<std::vector<Vector3>>& path);
    MeshHolder* GetEmptyMeshHolder();
    MeshHolder* CreateNewMeshHolder();
    float GetCultivatedArea() const { return totalArea; }
    const std::optional<std::vector<Vector3>>& GetPathPoints() const { return pathPoints; }
    const MeshStruct& GetMeshes() const { return meshStruct; }
    // The stored form of what FlushData prepared: the bytes read at restore while nothing changed.
    std::shared_ptr<const std::vector<std::uint8_t>> GetMeshData() const;
    // The centre line as of the last FlushData.
    std::shared_ptr<const std::vector<Vector3>> GetFlushedPathPoints() const { return flushedPath; }
    // Number of vertices in all meshes.
    std::size_t GetVertexCount() const;
    void Destroy();

private:
    std::shared_ptr<const std::vector<std::uint8_t>> restoredBytes;
    std::shared_ptr<const std::vector<Vector3>> flushedPath;
};

}  // namespace tarvisk
