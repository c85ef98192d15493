#pragma once

#include "app/QuitModal.h"
#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
class Text;
}  // namespace engine

// The entry screen's back-key dialog: asks whether to quit the application.
//
// Controls, under the parent given, hidden until the back key: the panel "QuitAppModal" (blocks taps)
// with the text "QuestionText" and the buttons "YesButton" and "NoButton", each labelled by its text
// "Label". Identifiers: quit_app_question, quit_app_yes, quit_app_no.
class QuitAppModal : public engine::Component, public QuitModal {
public:
    static constexpr const char* rootName = "QuitAppModal";

    // Builds the controls under `parent`, which must outlive this component's node.
    explicit QuitAppModal(engine::Control& parent);

    // Shows the dialog. Yes quits the application (AppControl::QuitApp), No hides the dialog.
    void OnBackButton() override;
    void OnDestroy() override;

    bool IsShown() const;

    engine::Panel* root = nullptr;
    engine::Text* questionText = nullptr;
    engine::Button* yesButton = nullptr;
    engine::Button* noButton = nullptr;
};

}  // namespace tarvisk
