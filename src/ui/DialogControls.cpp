#include "ui/DialogControls.h"

#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "settings/LangResolver.h"

namespace tarvisk {

engine::Panel& DialogControls::AddRoot(engine::Control& parent, const std::string& name) {
    auto& root = parent.Add<engine::Panel>(name);
    root.SetRaycastTarget(true);
    root.SetVisible(false);
    return root;
}

engine::Button& DialogControls::AddButton(engine::Control& parent, std::string name, std::string identifier,
                                          std::string builtInText) {
    auto& button = parent.Add<engine::Button>(std::move(name));
    LangResolver::AddLabel(button, "Label", std::move(identifier), std::move(builtInText));
    return button;
}

void DialogControls::ShowData(engine::Text& label, std::string text) {
    label.SetLangIdentifier({});
    label.SetText(std::move(text));
}

void DialogControls::ShowTranslated(engine::Text& label, std::string identifier, std::string builtInText) {
    label.SetLangIdentifier(std::move(identifier));
    label.SetText(std::move(builtInText));
    LangResolver::ResolveIfAny(label);
}

} // namespace tarvisk
