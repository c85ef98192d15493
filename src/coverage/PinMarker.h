#pragma once

#include <memory>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Material;
class MeshRenderer;
class Node;
}  // namespace engine

// A sphere at one working edge of the implement, with a material of its own.
class PinMarker : public engine::Component {
public:
    static constexpr const char* templateName = "PinMarker";

    // Instantiates "PinMarker" under `parent` (registering the default templates if the scene has none
    // of that name) at xOffset along the parent's lateral axis, unrotated, scale 1. Null, with an error
    // logged, when the template makes no object.
    static PinMarker* Init(engine::Node& parent, float xOffset);

    void SetColor(engine::Color color);
    engine::Color GetColor() const;
    void SetVisible(bool visible);
    bool IsVisible() const;

    void Awake() override;

    engine::MeshRenderer* meshRenderer = nullptr;
    std::shared_ptr<engine::Material> material;
};

}  // namespace tarvisk
