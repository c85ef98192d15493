#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "mapview/IGeometryObject.h"

namespace tarvisk::engine {
class Camera;
class Material;
class Node;
class ObjectTemplates;
}  // namespace tarvisk::engine

namespace tarvisk {

class IGeometryClickHandler;
class MeshHolder;

// A path drawn as a flat ribbon on the ground whose width follows the camera height, so the line
// keeps about the same width on screen while the user zooms. Keeps the caller's point list itself
// (recording appends to it). Main thread only.
class PathObject : public engine::Behaviour, public IGeometryObject {
public:
    using Vector3 = engine::Vector3;
    using Color = engine::Color;
    // The caller's list and the drawn line's are one list.
    using PointList = std::shared_ptr<std::vector<Vector3>>;

    static constexpr const char* templateName = "PathObject";
    static constexpr const char* pathTag = "Path";
    // Vertices per mesh holder.
    static constexpr int meshPointLimit = 30000;
    static constexpr float minLineWidth = 0.01f;
    // Height of the ribbon above its parent.
    static constexpr float lineHeight = 0.1f;

    // Registers the default "PathObject" template (white material), and "MeshHolder" if missing.
    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates the template under parent at local position (0, 0.1, 0) with the map camera as
    // reference camera; null (and an error line) when the template is not registered.
    static PathObject* Init(engine::Node& parent);
    // Init(parent), then SetPoints, FinishPath and SetColor.
    static PathObject* Init(engine::Node& parent, PointList points, Color color);

    PointList pathPoints = std::make_shared<std::vector<Vector3>>();
    float baseLineWidth = 0.25f;
    float lineWidth = 0.25f;
    float cameraDist = 0.0f;
    bool loop = false;
    std::int32_t sortingOrder = 0;
    std::vector<MeshHolder*> meshHolderList;
    std::shared_ptr<engine::Material> meshMaterial;
    engine::Camera* referenceCamera = nullptr;
    IGeometryClickHandler* clickHandler = nullptr;

    // Stores the list (shared; null stands for a new empty one) and rebuilds; returns the point count.
    int SetPoints(PointList points);
    // Appends the point and draws only the new segment; returns the point count.
    int AddPoint(Vector3 point);
    // Lines of more than 9 points: all but the first point are simplified in place (0.01 m). The
    // ribbon is not rebuilt.
    void FinishPath();
    const PointList& GetPoints() const { return pathPoints; }

    void SetPathSortingOrder(std::int32_t order);
    void SetPathWidth(float width);
    void SetLoop(bool value);
    // Measures the camera's height above the line and recomputes the width (rebuilding a drawn ribbon
    // whose width changes). Null leaves the width alone.
    void SetReferenceCamera(engine::Camera* camera);
    float GetLineWidth() const { return lineWidth; }

    // IGeometryObject.
    // All existing holders. A colour set while there is no holder is not remembered; holders made
    // after a colour was applied take that colour.
    void SetColor(Color color) override;
    // The first holder's colour, white without holders.
    Color GetColor() const override;
    // Destroys the holders (their surfaces stop being hit at once) and then the object.
    void Destroy() override;
    void OnGeometryObjectClick() override;
    void SetClickHandler(IGeometryClickHandler* handler) override { clickHandler = handler; }

    // Rebuilds the whole ribbon when the camera height moved more than 1 m since the last width.
    void Update() override;
    void OnDestroy() override;

private:
    static constexpr int verticesPerSegment = 6;

    engine::Camera* LiveCamera() const;
    void UpdateLineWidth();
    void Rebuild();
    MeshHolder* AddSegment(Vector3 p1, Vector3 p2);
    MeshHolder* GetHolderWithRoom();

    std::weak_ptr<engine::Node> referenceCameraNode;
    bool cameraDistKnown = false;
    std::optional<Color> appliedColor;
    bool destroyed = false;
};

}  // namespace tarvisk
