#include "app/panels/EnableBluetoothModal.h"

#include "settings/LangResolver.h"
#include "ui/DialogControls.h"
#include "engine/controls/Panel.h"

namespace tarvisk {

EnableBluetoothModal::EnableBluetoothModal(engine::Control& parent) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "enable_bluetooth_title", "Bluetooth is off");
    LangResolver::AddLabel(*root, "MessageText", "enable_bluetooth_message",
                            "Switch Bluetooth on to connect the GNSS receiver and the other devices.");
}

void EnableBluetoothModal::SetShown(bool shown) {
    if (root) root->SetVisible(shown);
}

bool EnableBluetoothModal::IsShown() const { return root && root->IsVisible(); }

void EnableBluetoothModal::OnDestroy() {
    if (root) root->Destroy();
    root = nullptr;
}

}  // namespace tarvisk
