#include "app/SettingsScreen.h"

#include "app/AppControl.h"
#include "app/ScreenParts.h"
#include "backend/BackendCom.h"
#include "engine/Engine.h"
#include "engine/controls/Panel.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/Settings.h"
#include "settings/panels/QuitSettingsModal.h"
#include "settings/panels/SettingsManager.h"
#include "settings/panels/SettingsPasswordCtrl.h"
#include "steering/BackendWheelMotor.h"
#include "steering/panels/ImuCalibrationCtrl.h"
#include "steering/panels/SteerCalibrationCtrl.h"
#include "steering/panels/SteerTestPanel.h"
#include "ui/UIScaler.h"

#include <vector>

namespace tarvisk {

SettingsScreen::SettingsScreen(engine::Engine& engine, Settings& settings)
    : SettingsScreen(engine, settings, Options{}) {}

SettingsScreen::SettingsScreen(engine::Engine& engine, Settings& settings, Options options)
    : eng(engine), settings(settings), options(options) {}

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

    BackendComConfig linkConfig = ScreenParts::LinkConfig(settings, options.tcpPort, options.udpPort);
    // The host answers only while a calibration runs its service: the attempts in between stay quiet.
    linkConfig.quietAttempts = true;
    backendCom = std::make_unique<BackendCom>(linkConfig);
    wheelMotor = std::make_unique<BackendWheelMotor>(*backendCom);
    engine::Node& dialogs = eng.scene().CreateNode("CalibrationDialogs", root);
    steerCalibration = &dialogs.AddComponent<SteerCalibrationCtrl>(canvas, settings, backendCom.get());
    imuCalibration = &dialogs.AddComponent<ImuCalibrationCtrl>(canvas, backendCom.get());
    steerTest = &dialogs.AddComponent<SteerTestPanel>(canvas, settings, backendCom.get(), wheelMotor.get(), nullptr);
    manager->openSteerCalibration = [d = steerCalibration] { d->Open(); };
    manager->closeSteerCalibration = [d = steerCalibration] { d->OnClose(); };
    manager->openImuCalibration = [d = imuCalibration] { d->Open(); };
    manager->closeImuCalibration = [d = imuCalibration] { d->OnClose(); };
    manager->openSteerTest = [d = steerTest] { d->SetActive(true); };
    // Into the edited settings: shown at once, stored on save.
    steerCalibration->onSteerMap = [panel = manager](const std::vector<std::int32_t>& map) {
        panel->SetNewSteerMap(std::make_shared<const std::vector<std::int32_t>>(map));
    };
    imuCalibration->onRollOffset = [panel = manager](float offset) { panel->SetNewRollOffset(offset); };

    manager->Open();
    passwordCtrl->Open(settings.SettingsPassword());

    engine::Node& input = eng.scene().CreateNode("Input", root);
    ScreenParts::Finish(eng, input, settings, quitModal);
    manager->scaler = input.GetComponent<UIScaler>();
}

void SettingsScreen::Start() {
    Build();
    backendCom->Enable(eng.timers());
}

void SettingsScreen::Stop() {
    if (!root) return;
    // After Disable no listener call runs or is still to come, so the dialogs can go.
    if (backendCom) backendCom->Disable();
    // The panels and dialogs take their controls with them when their node goes; an open dialog
    // stops the host's calibration service as it goes.
    if (!root->destroyed()) root->DestroyImmediate();
    root = nullptr;
    manager = nullptr;
    passwordCtrl = nullptr;
    quitModal = nullptr;
    steerCalibration = nullptr;
    imuCalibration = nullptr;
    steerTest = nullptr;
    wheelMotor.reset();
    backendCom.reset();
}

}  // namespace tarvisk
