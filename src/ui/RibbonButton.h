#pragma once

#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
}  // namespace engine

// Marks a feature panel's toggle button: the active one stands raised above the ribbon.
//
// `item` is the control that moves; the underlying button is the item itself when it is a button,
// else its first button descendant, looked up on first use and kept. Main loop.
class RibbonButton {
public:
    // Local height of the raised button, in user-interface units (the canvas' y grows downwards).
    static constexpr float activeHeight = 30.0f;

    // `item` must outlive this object.
    explicit RibbonButton(engine::Control& item) : item(item) {}

    void SetActive();
    void SetInactive();
    bool IsActive() const { return active; }
    // Null when the item holds no button.
    engine::Button* GetButton();
    // On the underlying button; nothing happens when there is none.
    void SetSprite(std::string sprite);
    void SetVisible(bool visible);
    void SetInteractable(bool interactable);

    engine::Control& item;
    bool active = false;

private:
    engine::Button* button = nullptr;
    bool lookedUp = false;
};

}  // namespace tarvisk
