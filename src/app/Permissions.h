#pragma once

#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Control;
class IPermissions;
}  // namespace engine

// Keeps a screen's content hidden until the platform's runtime permissions are granted: checks them when
// made and then every frame, asking again on the frame after each answer that left one missing.
class Permissions : public engine::Behaviour {
public:
    // The permissions the app needs at a platform API level.
    static std::vector<std::string> RequiredPermissions(std::int32_t apiLevel);

    // `canvas`: the screen's content, which must outlive this behaviour's node. `permissions` null: the
    // platform has no runtime permissions and the content shows at once.
    Permissions(engine::Control& canvas, engine::IPermissions* permissions);

    void Awake() override;
    void Update() override;

    bool AllGranted() const { return granted; }

    engine::Control& canvas;
    engine::IPermissions* permissions;
    std::vector<std::string> required;

private:
    void Check();

    bool granted = false;
    bool requestPending = false;
    std::shared_ptr<bool> aliveToken = std::make_shared<bool>(true);
};

}  // namespace tarvisk
