#include "ui/YesNoWindow.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/LangResolver.h"
#include "ui/ControlNames.h"

namespace tarvisk {

namespace {

engine::Text& Label(engine::Control& parent, const char* name, const std::string& identifier, std::string english) {
    auto& label = parent.Add<engine::Text>(name, std::move(english));
    label.SetLangIdentifier(identifier);
    return label;
}

}  // namespace

YesNoWindow::YesNoWindow(engine::ControlTree& controls) : controls(controls) {}

YesNoWindow& YesNoWindow::Open(engine::Scene& scene, engine::ControlTree& controls, const std::string& titleIdentifier,
                               CallbackType funcYes, CallbackType funcNo) {
    auto& window = scene.CreateNode(templateName).AddComponent<YesNoWindow>(controls);
    window.Init(titleIdentifier, std::move(funcYes), std::move(funcNo));
    return window;
}

void YesNoWindow::Build() {
    engine::Panel& canvas = controls.root();
    rootName = ControlNames::FreeChildName(canvas, templateName);
    root = &canvas.Add<engine::Panel>(rootName);
    root->SetRaycastTarget(true);
    langText = &Label(*root, "QuestionText", "", "");
    auto& yes = root->Add<engine::Button>("YesButton");
    yesText = &Label(yes, "YesText", yesIdentifier, "Yes");
    auto& no = root->Add<engine::Button>("NoButton");
    noText = &Label(no, "NoText", noIdentifier, "No");
    yes.onClick.AddListener([this] { YesButton(); });
    no.onClick.AddListener([this] { NoButton(); });
}

void YesNoWindow::Init(const std::string& titleIdentifier, CallbackType funcYes, CallbackType funcNo) {
    if (!ControlNames::IsChild(controls.root(), rootName, root)) Build();
    SetText(titleIdentifier);
    LangResolver::ResolveIfAny(*yesText);
    LangResolver::ResolveIfAny(*noText);
    callbackYes = std::move(funcYes);
    callbackNo = std::move(funcNo);
}

void YesNoWindow::SetText(const std::string& identifier) {
    if (!ControlNames::IsChild(controls.root(), rootName, root)) return;
    // Until translated the identifier itself shows.
    langText->SetLangIdentifier(identifier);
    langText->SetText(identifier);
    LangResolver::ResolveIfAny(*langText);
}

void YesNoWindow::Answer(const CallbackType& callback) {
    // A copy: the callback may set another one or close the window itself.
    if (CallbackType run = callback) run();
    CloseWindow();
}

void YesNoWindow::YesButton() { Answer(callbackYes); }

void YesNoWindow::NoButton() { Answer(callbackNo); }

void YesNoWindow::CloseWindow() {
    ControlNames::DestroyChild(controls.root(), rootName, root);
    root = nullptr;
    langText = yesText = noText = nullptr;
    node().Destroy();
}

void YesNoWindow::OnDestroy() {
    ControlNames::DestroyChild(controls.root(), rootName, root);
    root = nullptr;
}

}  // namespace tarvisk
