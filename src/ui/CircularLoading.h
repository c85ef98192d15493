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

// A circular progress display, made by Init from the template "CircularLoading" under the canvas:
//   "CircularLoading" (Panel; "CircularLoading_1", … while another one is shown)
//     "LoadingImage" (Image)   loadingImage, radially filled: fillAmount = progress
//     "LoadingText" (Text)     loadingText, the progress as "NN%"
// Destroy removes the controls at once and the node at the end of the frame. The tree must outlive the
// node.
// When its screen clears the canvas first, the widget touches nothing of it; Init makes it anew.
// Main loop.
class CircularLoading : public engine::Behaviour {
public:
    static constexpr const char* templateName = "CircularLoading";

    explicit CircularLoading(engine::ControlTree& controls);

    // A new node in `scene` with the display on it, Init done. The reference is good until Destroy.
    static CircularLoading& Show(engine::Scene& scene, engine::ControlTree& controls);

    // Makes the controls and sets progress 0.
    void Init();
    // 0 … 1. The text shows val · 100 rounded to the nearest integer (halves to even) and "%"; a value
    // above 1 fills the image and leaves the text as it was.
    void SetProgress(float val);
    void Destroy();

    void OnDestroy() override;

    engine::ControlTree& controls;
    engine::Panel* root = nullptr;
    std::string rootName;
    engine::Image* loadingImage = nullptr;
    engine::Text* loadingText = nullptr;
};

}  // namespace tarvisk
