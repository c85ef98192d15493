#include "ui/CircularLoading.h"

#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "ui/ControlNames.h"

#include <string>

namespace tarvisk {

CircularLoading::CircularLoading(engine::ControlTree& controls) : controls(controls) {}

CircularLoading& CircularLoading::Show(engine::Scene& scene, engine::ControlTree& controls) {
    auto& loading = scene.CreateNode(templateName).AddComponent<CircularLoading>(controls);
    loading.Init();
    return loading;
}

void CircularLoading::Init() {
    if (!ControlNames::IsChild(controls.root(), rootName, root)) {
        engine::Panel& canvas = controls.root();
        rootName = ControlNames::FreeChildName(canvas, templateName);
        root = &canvas.Add<engine::Panel>(rootName);
        loadingImage = &root->Add<engine::Image>("LoadingImage", "circular_loading");
        loadingText = &root->Add<engine::Text>("LoadingText");
    }
    SetProgress(0.0f);
}

void CircularLoading::SetProgress(float val) {
    if (!ControlNames::IsChild(controls.root(), rootName, root)) return;
    loadingImage->SetFillAmount(val);
    if (val <= 1.0f) loadingText->SetText(std::to_string(engine::Mathf::RoundToInt(val * 100.0f)) + "%");
}

void CircularLoading::Destroy() {
    OnDestroy();
    node().Destroy();
}

void CircularLoading::OnDestroy() {
    ControlNames::DestroyChild(controls.root(), rootName, root);
    root = nullptr;
    loadingImage = nullptr;
    loadingText = nullptr;
}

}  // namespace tarvisk
