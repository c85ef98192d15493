#include "ui/BusyIndicator.h"

#include "engine/Engine.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/LangResolver.h"
#include "ui/ControlNames.h"

namespace tarvisk {

BusyIndicator::BusyIndicator(engine::ControlTree& controls) : controls(controls) {}

BusyIndicator& BusyIndicator::Show(engine::Scene& scene, engine::ControlTree& controls,
                                   const std::string& textIdentifier) {
    auto& busy = scene.CreateNode(templateName).AddComponent<BusyIndicator>(controls);
    busy.Init(textIdentifier);
    return busy;
}

void BusyIndicator::Init(const std::string& textIdentifier) {
    if (!ControlNames::IsChild(controls.root(), rootName, root)) {
        engine::Panel& canvas = controls.root();
        rootName = ControlNames::FreeChildName(canvas, templateName);
        root = &canvas.Add<engine::Panel>(rootName);
        indicator = &root->Add<engine::Image>("Indicator", "busy_indicator");
        langText = &root->Add<engine::Text>("LangText");
    }
    SetText(textIdentifier);
}

void BusyIndicator::SetText(const std::string& identifier) {
    if (!ControlNames::IsChild(controls.root(), rootName, root)) return;
    langText->SetLangIdentifier(identifier);
    langText->SetText(identifier);
    LangResolver::ResolveIfAny(*langText);
}

void BusyIndicator::Update() {
    if (!ControlNames::IsChild(controls.root(), rootName, root)) return;
    engine::Engine* engine = node().scene().engine();
    if (!engine) return;
    indicator->SetRotation(engine::Mathf::Repeat(indicator->rotation() + rotateSpeed * engine->time().deltaTime, 360.0f));
}

void BusyIndicator::Destroy() {
    OnDestroy();
    node().Destroy();
}

void BusyIndicator::OnDestroy() {
    ControlNames::DestroyChild(controls.root(), rootName, root);
    root = nullptr;
    indicator = nullptr;
    langText = nullptr;
}

}  // namespace tarvisk
