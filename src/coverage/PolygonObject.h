#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "mapview/IGeometryObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvisk {

namespace engine {
class Material;
class Node;
class ObjectTemplates;
}  // namespace engine

class IGeometryClickHandler;
class MeshHolder;

// An imported polygon shown on the map: ring 0 the outline, the rest holes, tessellated into one flat
// mesh in a see-through colour. Pickable by tapping; its surface carries no tag, so the sections and the
// coverage record do not take it for ground of any kind. Made from the object template "PolygonObject".
// Main loop.
class PolygonObject : public engine::Behaviour, public IGeometryObject {
public:
    using Vector3 = engine::Vector3;
    using Color = engine::Color;

    static constexpr const char* templateName = "PolygonObject";
    static constexpr std::int32_t meshPointLimit = 65000;
    // Above the field boundary, below the coverage strips and the exclusion areas.
    static constexpr float polygonY = 0.02f;

    // Registers the default template: a node with this component and a white material.
    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates the template (registered first if missing) under parent at local (0, polygonY, 0);
    // null (and an error line) when it makes no object.
    static PolygonObject* Init(engine::Node& parent);

    // Stores the rings and builds the surface; whether it has triangles (a ring the tessellator refuses
    // leaves it empty, which the tessellator logs).
    bool SetPolygon(std::vector<std::vector<Vector3>> rings);
    const std::vector<std::vector<Vector3>>& GetPolygon() const { return polygonPoints; }

    // IGeometryObject.
    void SetColor(Color color) override;
    Color GetColor() const override { return meshColor; }
    void Destroy() override;
    void OnGeometryObjectClick() override;
    void SetClickHandler(IGeometryClickHandler* handler) override { clickHandler = handler; }

    std::shared_ptr<engine::Material> meshMaterial;
    MeshHolder* meshHolder = nullptr;
    Color meshColor = Color::white();
    IGeometryClickHandler* clickHandler = nullptr;
    std::vector<std::vector<Vector3>> polygonPoints;

private:
    bool destroyed = false;
};

}  // namespace tarvisk
