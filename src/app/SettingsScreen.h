#pragma once

namespace tarvisk {

namespace engine {
class Engine;
class Node;
}  // namespace engine

class QuitSettingsModal;
class Settings;
class SettingsManager;
class SettingsPasswordCtrl;

// The settings screen put together, for the front end and for headless runs alike: the settings panel
// (SettingsManager) with its password lock (SettingsPasswordCtrl) and its back-key dialog
// (QuitSettingsModal), the keyboard, the interface scaler, press feedback and the translations. It runs
// no backend link. Build makes it with every field read from the settings, Stop takes it down; the app
// controller loads it by name.
//
// The calibration dialogs come as hooks of the panel: set SettingsManager::openSteerCalibration /
// closeSteerCalibration and openImuCalibration / closeImuCalibration after Build (their buttons are
// pressable from the next frame); the dialogs answer through SetNewSteerMap and SetNewRollOffset.
class SettingsScreen {
public:
    static constexpr const char* rootName = "SettingsScreen";

    // `engine` and `settings` must outlive the screen.
    SettingsScreen(engine::Engine& engine, Settings& settings);
    ~SettingsScreen();
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;

    // Main loop. Build does nothing once built; Stop does nothing unless built.
    void Build();
    void Stop();
    bool IsBuilt() const { return root != nullptr; }

    engine::Node* Root() const { return root; }
    SettingsManager* GetSettingsManager() const { return manager; }
    SettingsPasswordCtrl* GetPasswordCtrl() const { return passwordCtrl; }
    QuitSettingsModal* GetQuitSettingsModal() const { return quitModal; }

private:
    engine::Engine& eng;
    Settings& settings;
    engine::Node* root = nullptr;
    SettingsManager* manager = nullptr;
    SettingsPasswordCtrl* passwordCtrl = nullptr;
    QuitSettingsModal* quitModal = nullptr;
};

}  // namespace tarvisk
