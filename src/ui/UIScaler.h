#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace tarvisk {

namespace engine {
class ControlTree;
}

class Settings;

// The global user-interface scale: each downscale level makes the whole interface about 5 % smaller by
// raising the height of the tree's reference resolution. It remembers the reference resolution when
// made, applies the settings' level when started, and puts the remembered resolution back when its node
// goes, so that the next screen's scaler starts from the design. The tree and the settings must outlive
// the node. Main loop.
class UIScaler : public engine::Behaviour {
public:
    static constexpr float scaleFactor = 0.05f;

    UIScaler(engine::ControlTree& canvasScaler, const Settings& settings);

    // Reference resolution = (remembered width, remembered height · (1 + 0.05 · level)).
    void ScaleReload(std::int32_t scaleLevel);

    void Start() override;
    void OnDestroy() override;

    engine::ControlTree& canvasScaler;
    const Settings& settings;
    engine::Vector2 originResolution;
};

}  // namespace tarvisk
