#pragma once

#include <string>

#include "engine/controls/Control.h"
#include "engine/controls/ListenerList.h"

namespace tarvisk::engine {

class Button : public Control {
public:
    explicit Button(std::string name);

    // The user presses the button: onClick runs only while the button accepts user input. True when it ran.
    bool Press();
    // The user double-clicks the button; a front end sends the first press as a click before it.
    // onDoubleClick runs only while the button accepts user input. True when it ran.
    bool DoubleClick();

    // The pointer as the front end sees it on the button, apart from the click: it went down on the button,
    // was lifted after going down there, or left the button while down. A pointer down reaches
    // onPointerDown while the button is visible in the hierarchy, interactable or not, so that a listener
    // can tell a disabled button; true when it ran. Up and exit always reach their listeners: they end
    // what a down began even when the button was hidden meanwhile.
    bool PointerDown();
    void PointerUp();
    void PointerExit();
    // Fingers on the button as the front end sees them: how many touch it and, with two or more, the
    // distance between the first two in screen pixels; 0 fingers when the last one lifts.
    void Fingers(int count, float distance);

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string sprite);

    ListenerList<> onClick;
    ListenerList<> onDoubleClick;
    ListenerList<> onPointerDown;
    ListenerList<> onPointerUp;
    ListenerList<> onPointerExit;
    ListenerList<int, float> onFingers;

private:
    std::string sprite_;
};

}  // namespace tarvisk::engine
