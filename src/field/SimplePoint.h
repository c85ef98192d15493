#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "mapview/IGeometryObject.h"

#include <memory>

namespace tarvisk {

namespace engine {
class Material;
class MeshRenderer;
class Node;
class ObjectTemplates;
}  // namespace engine

class IGeometryClickHandler;

// A small flat disc marking a point on the map (imported point geometry, the steering display). With
// scaleByCamera it keeps its size on screen: scaled each frame by its distance from the camera's plane.
// Pickable by tapping. Main loop.
class SimplePoint : public engine::Behaviour, public IGeometryObject {
public:
    using Vector3 = engine::Vector3;
    using Color = engine::Color;

    static constexpr const char* templateName = "SimplePoint";
    static constexpr float cameraScale = 0.04f;

    // Registers the default template: a disc of 1 m across with a collider.
    static void RegisterTemplate(engine::ObjectTemplates& templates);
    // Instantiates the template (registered first if missing) under parent, at the world position
    // newPoint kept as the local position, size 1. Null (and an error line) when it makes no object.
    static SimplePoint* Init(Vector3 newPoint, engine::Node& parent);

    Vector3 originalScale{1.0f, 0.2f, 1.0f};
    Vector3 initialScale{1.0f, 0.2f, 1.0f};
    bool scaleByCamera = false;
    IGeometryClickHandler* clickHandler = nullptr;

    void SetSize(float size);
    void SetPosition(Vector3 pos);
    Vector3 GetPosition() const;
    void SetAutoScale(bool state) { scaleByCamera = state; }

    // IGeometryObject.
    void SetColor(Color color) override;
    Color GetColor() const override;
    void Destroy() override;
    void OnGeometryObjectClick() override;
    void SetClickHandler(IGeometryClickHandler* handler) override { clickHandler = handler; }

    void Awake() override;
    void Update() override;

private:
    engine::MeshRenderer* meshRenderer = nullptr;
    std::shared_ptr<engine::Material> material;
};

}  // namespace tarvisk
