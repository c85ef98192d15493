#pragma once

#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
class Text;
} // namespace engine

// Building blocks the work dialogs share.
class DialogControls {
public:
    // A dialog's root under `parent`: hidden, and it takes the taps over it so nothing below is reached.
    static engine::Panel& AddRoot(engine::Control& parent, const std::string& name);
    // A button with its caption, the label "Label" translated by `identifier`.
    static engine::Button& AddButton(engine::Control& parent, std::string name, std::string identifier,
                                     std::string builtInText);
    // A label that shows data now: it drops its identifier, so no later translation writes over it.
    static void ShowData(engine::Text& label, std::string text);
    // A label that shows a translated text (again).
    static void ShowTranslated(engine::Text& label, std::string identifier, std::string builtInText);
};

} // namespace tarvisk
