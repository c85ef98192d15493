#pragma once

#include "engine/scene/Component.h"

#include <functional>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class ControlTree;
class Panel;
class Scene;
class Text;
}  // namespace engine

// A question window with yes and no buttons, made by Init from the template "YesNoWindow" under the
// canvas:
//   "YesNoWindow" (Panel, blocks taps; "YesNoWindow_1", … while another one is open)
//     "QuestionText" (Text)   langText, the question by language identifier
//     "YesButton" (Button)
//       "YesText" (Text)      yesText, identifier "yes"
//     "NoButton" (Button)
//       "NoText" (Text)       noText, identifier "no"
// Yes runs callbackYes, No runs callbackNo (either may be none), then the window closes: its controls go
// at once, its node at the end of the frame. The tree must outlive the window's node.
// When its screen clears the canvas first, the widget touches nothing of it; Init makes it anew.
// Main loop.
class YesNoWindow : public engine::Behaviour {
public:
    using CallbackType = std::function<void()>;

    static constexpr const char* templateName = "YesNoWindow";
    static constexpr const char* yesIdentifier = "yes";
    static constexpr const char* noIdentifier = "no";

    explicit YesNoWindow(engine::ControlTree& controls);

    // A new node in `scene` with a window on it, Init done. The reference is good until the window closes.
    static YesNoWindow& Open(engine::Scene& scene, engine::ControlTree& controls, const std::string& titleIdentifier,
                             CallbackType funcYes, CallbackType funcNo);

    void Init(const std::string& titleIdentifier, CallbackType funcYes, CallbackType funcNo);
    void SetText(const std::string& identifier);
    void SetYesCallback(CallbackType func) { callbackYes = std::move(func); }
    void SetNoCallback(CallbackType func) { callbackNo = std::move(func); }

    void YesButton();
    void NoButton();
    void CloseWindow();

    void OnDestroy() override;

    engine::ControlTree& controls;
    engine::Panel* root = nullptr;
    std::string rootName;
    engine::Text* langText = nullptr;
    engine::Text* yesText = nullptr;
    engine::Text* noText = nullptr;
    CallbackType callbackYes;
    CallbackType callbackNo;

private:
    void Build();
    void Answer(const CallbackType& callback);
};

}  // namespace tarvisk
