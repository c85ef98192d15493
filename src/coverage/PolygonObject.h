#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "mapview/IGeometryObject.h"

namespace tarvisk::engine {
class Material;
class Node;
class ObjectTemplates;
}  // namespace tarvisk::engine

namespace tarvisk {

class IGeometryClickHandler;
class MeshHolder;

// A filled polygon on the map (an imported parcel): ring 0 the outline, the rest its holes, tessellated
// into one MeshHolder under the object, coloured, and tapped through the geometry picking (its surface
// is the holder's collider on a child node, this the IGeometryObject above it). Main thread only.
class PolygonObject : public engine::Behaviour, public IGeometryObject {
public:
    using Vector3 = engine::Vector3;
    using Color = engine::Color;
    using Rings = std::vector<std::vector<Vector3>>;

    static constexpr const char* templateName = "PolygonObject";
    static constexpr std::int32_t meshPointLimit = 65000;

    // Registers the default "PolygonObject" template (a plain material), and "MeshHolder" if missing.
    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates the template under parent, keeping the template's local layout; null (and an error
    // line) when the template is not registered.
    static PolygonObject* Init(engine::Node& parent);

    std::shared_ptr<engine::Material> meshMaterial;
    MeshHolder* meshHolder = nullptr;
    Color meshColor = Color::white();
    IGeometryClickHandler* clickHandler = nullptr;
    Rings polygonPoints;

    // Stores the rings and draws them. A polygon set again replaces its drawing; one that cannot be
    // tessellated (fewer than 3 outline points, too many vertices) has none, and an error is logged.
    void SetPolygon(Rings rings);
    const Rings& GetPolygon() const { return polygonPoints; }

    // IGeometryObject. The colour is kept, and applied to the drawing now and whenever it is rebuilt.
    void SetColor(Color color) override;
    Color GetColor() const override { return meshColor; }
    // The holder's surface stops being hit at once; the object goes at the end of the frame.
    void Destroy() override;
    void OnGeometryObjectClick() override;
    void SetClickHandler(IGeometryClickHandler* handler) override { clickHandler = handler; }

private:
    void DropHolder();
    bool destroyed = false;
};

}  // namespace tarvisk
