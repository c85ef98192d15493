#pragma once

#include "engine/time/TimerService.h"

#include <functional>
#include <memory>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Engine;
class IBrowser;
class IHostBridge;
class Node;
}  // namespace engine

class CircularLoading;
class IScreenLoader;
class IScreenLoading;
class QuitModal;
class Settings;

// The application-wide controller: connects to the host bridge, switches between the three screens,
// starts and stops the backend service around the work screen (never while a work is only viewed),
// wraps the host's services, and routes the back key to the shown screen's dialog.
//
// One object per run, made when the run starts and reachable as `instance` while it lives; the class-wide
// operations act on it (without one they only log). Destroying it ends the run's state (tests make one
// per case). Its run-wide fields (bridge, updatePrompted, updateChecked) live as long as it does; the
// per-screen ones (quitModal, privacyPolicyButton, circularLoading) belong to the screen shown and are
// cleared when a screen change starts. Main loop only.
//
// Numbers are never formatted or parsed through a locale in this system (every conversion is our own,
// with a decimal point), so there is no culture to set for the run.
class AppControl {
public:
    static constexpr const char* entryScene = "EntryScene";
    static constexpr const char* mainScene = "MainScene";
    static constexpr const char* settingsScene = "SettingsScene";
    static constexpr const char* privacyPolicyUrl = "https://tarvisk.example/privacy";
    // How often the progress circle follows the load.
    static constexpr double progressPeriod = 0.1;

    struct Options {
        // Ends the application (after "Exit app!").
        std::function<void()> quit;
        // Keeps the display from dimming or sleeping for the rest of the run.
        std::function<void()> keepScreenAwake;
    };

    // The run's controller; null outside a run.
    static inline AppControl* instance = nullptr;

    // Becomes `instance`. The bridge and the browser are the engine's services (null: none; without a
    // bridge "No backend bridge!" is logged once and every bridge wrapper only logs). `engine`, `settings`
    // and `loader` must outlive the controller.
    AppControl(engine::Engine& engine, Settings& settings, IScreenLoader& loader, Options options = {});
    ~AppControl();
    AppControl(const AppControl&) = delete;
    AppControl& operator=(const AppControl&) = delete;

    // Class-wide operations.
    static void GoToEntryScreen();
    static void GoToMainScene();
    static void GoToSettings();
    static void QuitApp();
    static void OpenPrivacyPolicy();
    static void StartCalibrationService();
    static void StopCalibrationService();
    static void StartImuCalibrationService();
    static void StopImuCalibrationService();
    static void StartTelemetry();
    static void StopTelemetry();
    static void StartProvisioning();
    // Installed from the app store (its updates then go through the store); false without a bridge.
    static bool SupportsStoreUpdate();
    static void CheckForManualUpdate();
    static void TriggerManualUpdate();
    static void setInAppUpdatePrompted(bool prompted);
    static bool inAppUpdatePrompted();
    // The run's host bridge; null without a host or a run.
    static engine::IHostBridge* Bridge();

    // Each screen calls this once it is built: its back-key dialog and privacy-policy button (either may be
    // null), then, when telemetry is active in the settings, StartTelemetry().
    void ScreenStarted(QuitModal* screenQuitModal, engine::Button* screenPrivacyPolicyButton = nullptr);
    // The back key: the shown screen's quitModal, when it has one.
    void HandleBackButton();

    // True while a screen load is followed by the progress circle.
    bool IsFollowingLoad() const { return circularLoading != nullptr; }

    Settings& settings;
    engine::IHostBridge* bridge = nullptr;
    engine::IBrowser* browser = nullptr;
    // The store update flow was started in this run.
    bool updatePrompted = false;
    // The entry screen's update check ran in this run.
    bool updateChecked = false;

    QuitModal* quitModal = nullptr;
    engine::Button* privacyPolicyButton = nullptr;
    // The work screen load's progress circle, on a node of its own; null when none is shown.
    CircularLoading* circularLoading = nullptr;

private:
    void LoadScreen(const std::string& name, bool showProgress);
    void FollowLoad();
    void EndLoad();

    engine::Engine& eng;
    IScreenLoader& loader;
    Options options;
    std::shared_ptr<IScreenLoading> loading;
    std::weak_ptr<engine::Node> circleNode;
    engine::TimerId progressTimer;
};

}  // namespace tarvisk
