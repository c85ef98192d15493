#include "app/panels/QuitAppModal.h"

#include "app/AppControl.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"

namespace tarvisk {

QuitAppModal::QuitAppModal(engine::Control& parent) {
    root = &DialogControls::AddRoot(parent, rootName);
    questionText = &LangResolver::AddLabel(*root, "QuestionText", "quit_app_question",
                                            "Do you want to quit the application?");
    yesButton = &DialogControls::AddButton(*root, "YesButton", "quit_app_yes", "Yes");
    noButton = &DialogControls::AddButton(*root, "NoButton", "quit_app_no", "No");
    yesButton->onClick.AddListener([] { AppControl::QuitApp(); });
    noButton->onClick.AddListener([this] { root->SetVisible(false); });
}

void QuitAppModal::OnBackButton() { root->SetVisible(true); }

bool QuitAppModal::IsShown() const { return root && root->IsVisible(); }

void QuitAppModal::OnDestroy() {
    if (AppControl::instance && AppControl::instance->quitModal == this) AppControl::instance->quitModal = nullptr;
    if (root) root->Destroy();
    root = nullptr;
}

}  // namespace tarvisk
