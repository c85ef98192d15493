#include "app/SettingsScreen.h"

#include "app/AppControl.h"
#include "app/ScreenParts.h"
#include "engine/Engine.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/Settings.h"
#include "settings/panels/QuitSettingsModal.h"
#include "settings/panels/SettingsManager.h"
#include "settings/panels/SettingsPasswordCtrl.h"
#include "ui/UIScaler.h"

namespace tarvisk {

SettingsScreen::SettingsScreen(engine::Engine& engine, Settings& settings) : eng(engine), settings(settings) {}

SettingsScreen::~SettingsScreen() { Stop(); }

void SettingsScreen::Build() {
    if (root) return;
    engine::Control& canvas = eng.controls().root();
    root = &eng.scene().CreateNode(rootName);
    engine::Node& panels = eng.scene().CreateNode("Settings", root);
    manager = &panels.AddComponent<SettingsManager>(canvas, settings);
    passwordCtrl = &panels.AddComponent<SettingsPasswordCtrl>(canvas, *manager->passwordToggle);
    quitModal = &panels.AddComponent<QuitSettingsModal>(canvas);

    quitModal->settingsManager = manager;
    quitModal->goToEntryScreen = [] { AppControl::GoToEntryScreen(); };
    manager->onBack = [modal = quitModal] { modal->OnBackButton(); };
    manager->isLocked = [ctrl = passwordCtrl] { return ctrl->IsLocked(); };
    passwordCtrl->onPendingHashChanged = [panel = manager](const std::optional<std::string>& hash) {
        panel->SetNewSettingsPassword(hash);
    };
    // The lock covers the screen: nothing under it takes a tap until the password is right.
    passwordCtrl->onLocked = [panel = manager](bool locked) { panel->root->SetInteractable(!locked); };
    passwordCtrl->leave = [] { AppControl::GoToEntryScreen(); };

    manager->Open();
    passwordCtrl->Open(settings.SettingsPassword());

    engine::Node& input = eng.scene().CreateNode("Input", root);
    ScreenParts::Finish(eng, input, settings, quitModal);
    manager->scaler = input.GetComponent<UIScaler>();
}

void SettingsScreen::Stop() {
    if (!root) return;
    // The panels take their controls with them when their node goes.
    if (!root->destroyed()) root->DestroyImmediate();
    root = nullptr;
    manager = nullptr;
    passwordCtrl = nullptr;
    quitModal = nullptr;
}

}  // namespace tarvisk
