#pragma once

#include <cstdint>
#include <memory>

namespace tarvisk {

namespace engine {
class Engine;
class Node;
}  // namespace engine

class BackendCom;
class BackendWheelMotor;
class ImuCalibrationCtrl;
class QuitSettingsModal;
class Settings;
class SettingsManager;
class SettingsPasswordCtrl;
class SteerCalibrationCtrl;
class SteerTestPanel;

// The settings screen put together, for the front end and for headless runs alike: the settings panel
// (SettingsManager) with its password lock (SettingsPasswordCtrl) and its back-key dialog
// (QuitSettingsModal), the calibration dialogs, the keyboard, the interface scaler, press feedback and
// the translations. Build makes it with every field read from the settings; Start enables its backend
// link; Stop disables the link first and takes the screen down. The app controller loads it by name.
//
// The calibrations talk to the backend over the screen's own link, which the host answers while it
// runs a calibration service (the dialogs start and stop it): the steering calibration
// (SteerCalibrationCtrl, "Canvas/SteerCalibrationModal"), the IMU calibration (ImuCalibrationCtrl,
// "Canvas/ImuCalibrationModal") and the steering test (SteerTestPanel, "Canvas/SteerTestPanel"), each
// opened by its button on the calibration tab. Their results go into the edited settings (a new steer
// map, the roll offset into its field), so they are stored with the rest on save and dropped when the
// screen is left without saving.
class SettingsScreen {
public:
    static constexpr const char* rootName = "SettingsScreen";

    struct Options {
        std::int32_t tcpPort = 10200;
        std::int32_t udpPort = 10201;
    };

    // `engine` and `settings` must outlive the screen.
    SettingsScreen(engine::Engine& engine, Settings& settings);
    SettingsScreen(engine::Engine& engine, Settings& settings, Options options);
    ~SettingsScreen();
    SettingsScreen(const SettingsScreen&) = delete;
    SettingsScreen& operator=(const SettingsScreen&) = delete;

    // Main loop. Build does nothing once built; Start builds when needed; Stop does nothing unless built.
    void Build();
    void Start();
    void Stop();
    bool IsBuilt() const { return root != nullptr; }

    engine::Node* Root() const { return root; }
    SettingsManager* GetSettingsManager() const { return manager; }
    SettingsPasswordCtrl* GetPasswordCtrl() const { return passwordCtrl; }
    QuitSettingsModal* GetQuitSettingsModal() const { return quitModal; }
    BackendCom* GetBackendCom() const { return backendCom.get(); }
    SteerCalibrationCtrl* GetSteerCalibration() const { return steerCalibration; }
    ImuCalibrationCtrl* GetImuCalibration() const { return imuCalibration; }
    SteerTestPanel* GetSteerTestPanel() const { return steerTest; }

private:
    engine::Engine& eng;
    Settings& settings;
    Options options;
    std::unique_ptr<BackendCom> backendCom;
    std::unique_ptr<BackendWheelMotor> wheelMotor;
    engine::Node* root = nullptr;
    SettingsManager* manager = nullptr;
    SettingsPasswordCtrl* passwordCtrl = nullptr;
    QuitSettingsModal* quitModal = nullptr;
    SteerCalibrationCtrl* steerCalibration = nullptr;
    ImuCalibrationCtrl* imuCalibration = nullptr;
    SteerTestPanel* steerTest = nullptr;
};

}  // namespace tarvisk
