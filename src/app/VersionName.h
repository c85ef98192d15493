#pragma once

#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Control;
class Text;
}  // namespace engine

class Settings;

// Shows the running application's version. Controls, under the parent given: the text "VersionName"
// (not translated).
class VersionName : public engine::Component {
public:
    static constexpr const char* rootName = "VersionName";

    // `parent` must outlive this component's node.
    VersionName(engine::Control& parent, const Settings& settings);

    void OnDestroy() override;

    engine::Text* text = nullptr;
};

}  // namespace tarvisk
