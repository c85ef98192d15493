#include "ui/KeyboardInterface.h"

#include "engine/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "steering/Steering.h"
#include "ui/IAutoTurnPanel.h"

namespace tarvisk {

void KeyboardInterface::Update() {
    engine::Engine* e = node().scene().engine();
    if (!e) return;
    const engine::Input& input = e->input();
    using engine::KeyCode;

    if (autoTurnPanel) {
        if (input.GetKeyDown(KeyCode::LeftArrow)) autoTurnPanel->OnLeftClick();
        if (input.GetKeyDown(KeyCode::RightArrow)) autoTurnPanel->OnRightClick();
        if (input.GetKeyDown(KeyCode::UpArrow)) autoTurnPanel->OnToggleDirection();
        if (input.GetKeyDown(KeyCode::DownArrow)) autoTurnPanel->OnCancelClick();
    }
    if (input.GetKeyDown(KeyCode::F1)) {
        if (autoTurnPanel && autoTurnPanel->IsTurnReady())
            autoTurnPanel->OnAcceptClick();
        else if (steeringModule)
            steeringModule->HandleButtonClick();
    }
    if (input.GetKeyDown(KeyCode::Escape) && backButton) backButton();
}

}  // namespace tarvisk
