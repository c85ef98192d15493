#include "ui/FunctionButtons.h"

#include "backend/BackendCom.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "ui/MainBar.h"

namespace tarvisk {

FunctionButtons::FunctionButtons(engine::Control& parent, MainBar* mainBar, BackendCom* backendCom)
    : mainBar(mainBar), backendCom(backendCom) {
    root = &parent.Add<engine::Panel>(rootName);
    reverseButton = &root->Add<engine::Button>("ReverseButton");
    toggleShiftButton = &root->Add<engine::Button>("ToggleShiftButton");
    reverseButton->SetVisible(false);
    toggleShiftButton->SetVisible(false);
    reverseButton->onClick.AddListener([this] { SendReverseToggle(); });
    toggleShiftButton->onClick.AddListener([this] { ToggleShiftSign(); });
}

void FunctionButtons::SendReverseToggle() {
    if (backendCom) backendCom->SendReverseToggle();
}

void FunctionButtons::ToggleShiftSign() {
    if (mainBar) mainBar->InvertActuatorShift();
}

void FunctionButtons::Update() {
    reverseButton->SetVisible(revButtonState.load());
    toggleShiftButton->SetVisible(mainBar && mainBar->ActuatorHasShift());
}

void FunctionButtons::OnDestroy() {
    if (root) root->Destroy();
    root = nullptr;
}

}  // namespace tarvisk
