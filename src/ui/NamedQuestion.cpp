#include "ui/NamedQuestion.h"

#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "ui/DialogControls.h"

#include <utility>

namespace tarvisk {

void NamedQuestion::Make(engine::Control& parent, const char* name, const char* nameTextName, const Caption& yes,
                         const Caption& no) {
    root = &DialogControls::AddRoot(parent, name);
    questionText = &root->Add<engine::Text>("QuestionText");
    nameText = &root->Add<engine::Text>(nameTextName);
    auto& yesButton = DialogControls::AddButton(*root, yes.name, yes.identifier, yes.text);
    auto& noButton = DialogControls::AddButton(*root, no.name, no.identifier, no.text);
    yesButton.onClick.AddListener([this] {
        root->SetVisible(false);
        if (auto run = onYes) run();
    });
    noButton.onClick.AddListener([this] { root->SetVisible(false); });
}

void NamedQuestion::Ask(const char* textId, const char* builtInText, const std::string& thingName,
                        std::function<void()> onYes) {
    DialogControls::ShowTranslated(*questionText, textId, builtInText);
    DialogControls::ShowData(*nameText, thingName);
    this->onYes = std::move(onYes);
    root->SetVisible(true);
}

}  // namespace tarvisk
