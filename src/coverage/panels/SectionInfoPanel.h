#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "coverage/panels/ISectionInfo.h"
#include "coverage/panels/SectionInfoItem.h"
#include "engine/scene/Component.h"
#include "ui/RibbonButton.h"

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Node;
class Panel;
class Toggle;
}  // namespace engine

class Actuator;

// The section panel: one tile per implement section with its workable share and its on/off state.
// Touching a tile switches that section by hand; the automatic switch hands every section back to
// automatic control, or freezes them all as they are under manual control.
//
// Controls, under the parent given (the canvas): "SectionInfoPanel" with the text "Title", the toggle
// "AutoToggle" (its caption the text "Caption"), the panel "Content" holding the tiles
// (SectionInfoItem: "Item1" … "Item<n>") and the button "CloseButton" (caption "Caption"). Hidden
// until SetActive(true); the tiles exist only while it is shown. Main loop.
class SectionInfoPanel : public engine::Behaviour, public ISectionInfo {
public:
    static constexpr const char* rootName = "SectionInfoPanel";

    // Builds the controls under `parent`, which must outlive this behaviour's node.
    explicit SectionInfoPanel(engine::Control& parent);
    ~SectionInfoPanel() override;

    // The implement whose sections are shown; may be missing (then there are no tiles). Its node is
    // watched, so an implement destroyed first is not touched.
    void SetActuator(Actuator* value);
    Actuator* GetActuator() const;
    // The button that opens the panel, raised while it is open; may be missing.
    void SetToggleButton(engine::Button* button);

    // True: tiles built from the implement's sections, then shown; false: tiles gone, then hidden.
    void SetActive(bool state);
    bool IsActive() const;
    void TogglePanel() { SetActive(!IsActive()); }

    void BuildSectionInfoItems();
    void DestroySectionInfoItems();
    // The automatic switch changed: every section to its mode, each keeping its present state.
    void OnAutoToggle();
    // From a tile: that section by hand to `state`, then every section frozen under manual control.
    void OnSectionActivationChange(std::int32_t sectionId, bool state) override;

    void Update() override;
    void OnDestroy() override;

    engine::Panel* root = nullptr;
    engine::Panel* content = nullptr;
    engine::Toggle* autoToggle = nullptr;
    engine::Button* closeButton = nullptr;
    std::vector<std::unique_ptr<SectionInfoItem>> sectionInfoList;

private:
    // The tiles from the implement's present efficiencies and states.
    void Refresh();

    Actuator* actuator = nullptr;
    std::weak_ptr<engine::Node> actuatorNode;
    std::unique_ptr<RibbonButton> ribbonButton;
};

}  // namespace tarvisk
