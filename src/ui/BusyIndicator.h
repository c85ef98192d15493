#pragma once

#include "engine/scene/Component.h"

#include <string>

namespace tarvisk {

namespace engine {
class ControlTree;
class Image;
class Panel;
class Scene;
class Text;
}  // namespace engine

// A spinning busy sign with a caption, made by Init from the template "BusyIndicator" under the canvas:
//   "BusyIndicator" (Panel; "BusyIndicator_1", … while another one is shown)
//     "Indicator" (Image)   indicator, turned by rotateSpeed every frame (Control rotation, kept in 0 … 360)
//     "LangText" (Text)     langText, the caption by language identifier
// Destroy removes the controls at once and the node at the end of the frame. The tree must outlive the
// node.
// When its screen clears the canvas first, the widget touches nothing of it; Init makes it anew.
// Main loop.
class BusyIndicator : public engine::Behaviour {
public:
    static constexpr const char* templateName = "BusyIndicator";

    explicit BusyIndicator(engine::ControlTree& controls);

    // A new node in `scene` with an indicator on it, Init done. The reference is good until Destroy.
    static BusyIndicator& Show(engine::Scene& scene, engine::ControlTree& controls, const std::string& textIdentifier);

    void Init(const std::string& textIdentifier);
    void SetText(const std::string& identifier);
    void Destroy();

    void Update() override;
    void OnDestroy() override;

    // Degrees per second, counter-clockwise positive: the sign turns clockwise.
    float rotateSpeed = -300.0f;

    engine::ControlTree& controls;
    engine::Panel* root = nullptr;
    std::string rootName;
    engine::Image* indicator = nullptr;
    engine::Text* langText = nullptr;
};

}  // namespace tarvisk
