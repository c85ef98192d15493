#pragma once

#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Node;
}

// A thin upright strip across the implement that shows where the sections look: each frame it moves
// to movementDir × aheadDistance along the implement's forward axis.
class CurtainObject : public engine::Behaviour {
public:
    static constexpr const char* templateName = "CurtainObject";
    static constexpr float extraWidth = 0.04f;
    static constexpr float curtainHeight = 0.4f;
    static constexpr float curtainDepth = 0.12f;
    static constexpr float localYPos = -0.08f;

    // Instantiates "CurtainObject" under the implement's node (registering the default templates if the
    // scene has none of that name): scale (width + extraWidth, curtainHeight, curtainDepth), local
    // position (shift, localYPos, 0), unrotated. Null, with an error logged, when no object is made.
    static CurtainObject* Init(engine::Node& parent, float width, float shift);

    void Update() override;

    float movementDir = 0.0f;
    float aheadDistance = 0.0f;
};

}  // namespace tarvisk
