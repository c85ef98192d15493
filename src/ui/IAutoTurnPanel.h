#pragma once

namespace tarvisk {

// What the keyboard shortcuts need of the headland-turn panel.
class IAutoTurnPanel {
public:
    virtual ~IAutoTurnPanel() = default;
    virtual void OnLeftClick() = 0;
    virtual void OnRightClick() = 0;
    virtual void OnToggleDirection() = 0;
    virtual void OnCancelClick() = 0;
    virtual void OnAcceptClick() = 0;
    // A planned turn waits for the driver's accept.
    virtual bool IsTurnReady() const = 0;
};

}  // namespace tarvisk
