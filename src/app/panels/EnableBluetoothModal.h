#pragma once

#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Control;
class Panel;
}  // namespace engine

// Asks the user to switch Bluetooth on; the Bluetooth observer shows and hides it.
//
// Controls, under the parent given, hidden at first: the panel "EnableBluetoothModal" (blocks taps)
// with the texts "TitleText" and "MessageText". Identifiers: enable_bluetooth_title,
// enable_bluetooth_message.
class EnableBluetoothModal : public engine::Component {
public:
    static constexpr const char* rootName = "EnableBluetoothModal";

    // Builds the controls under `parent`, which must outlive this component's node.
    explicit EnableBluetoothModal(engine::Control& parent);

    void SetShown(bool shown);
    bool IsShown() const;
    void OnDestroy() override;

    engine::Panel* root = nullptr;
};

}  // namespace tarvisk
