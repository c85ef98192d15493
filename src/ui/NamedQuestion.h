#pragma once

#include <functional>
#include <string>

namespace tarvisk {

namespace engine {
class Control;
class Panel;
class Text;
}  // namespace engine

// A question about one named thing (remove this line? discard this boundary?) with a yes and a no, as a
// dialog under its parent: the root (hidden, taking the taps over it), "QuestionText", the name text and
// the two buttons, each labelled by its translated "Label". Either answer hides it; yes then runs what
// Ask was given. Main loop.
class NamedQuestion {
public:
    struct Caption {
        const char* name;
        const char* identifier;
        const char* text;
    };

    // `nameTextName` names the text that shows the thing's name. The question keeps pointers into
    // itself in the buttons' listeners: it must not move after Make.
    void Make(engine::Control& parent, const char* name, const char* nameTextName, const Caption& yes,
              const Caption& no);
    // Shows the question (by its translation) about `thingName`; `onYes` runs on yes.
    void Ask(const char* textId, const char* builtInText, const std::string& thingName, std::function<void()> onYes);

    engine::Panel* root = nullptr;
    engine::Text* questionText = nullptr;
    engine::Text* nameText = nullptr;
    std::function<void()> onYes;
};

}  // namespace tarvisk
