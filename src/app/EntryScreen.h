#pragma once

#include <cstdint>
#include <memory>

namespace tarvisk {

namespace engine {
class Button;
class DataDirectory;
class Engine;
class Node;
class Panel;
}  // namespace engine

class ArchiveModal;
class BackendCom;
class BackendComLink;
class NewWorkModal;
class OpenWorkModal;
class QuitAppModal;
class SelectPathModal;
class Settings;
class UpdateManager;
class WorkStorage;

// The entry screen put together, for the front end and for headless runs alike: the start menu, the work
// dialogs over the work store, the quit-app question, the update check, the Bluetooth and permission
// checks, the back key. Build makes it, Stop takes it down; the app controller loads it by name.
//
// Its own backend link only tells whether telemetry is online (the indicator "TelemetryIndicator" in the
// menu). Build makes the screen; Start enables the link; Stop disables it first and takes the screen down.
//
// Controls under the canvas: "EntryMenu" (Panel) with "TitleText" (Text), "TelemetryIndicator" (Image,
// hidden while telemetry is not online), the buttons "NewWorkButton",
// "OpenWorkButton", "ArchiveButton", "SettingsButton" (the settings screen), "PrivacyPolicyButton" and
// "QuitButton", each labelled by its text "Label", and the
// version text of VersionName; beside it the dialogs' own subtrees (NewWorkModal, SelectPathModal,
// OpenWorkModal, ArchiveModal, QuitAppModal, UpdateModal, DownloadModal, EnableBluetoothModal).
class EntryScreen {
public:
    static constexpr const char* rootName = "EntryScreen";
    static constexpr const char* menuName = "EntryMenu";

    struct Options {
        std::int32_t tcpPort = 10200;
        std::int32_t udpPort = 10201;
    };

    // `engine`, `settings` and `dataDirectory` must outlive the screen.
    EntryScreen(engine::Engine& engine, Settings& settings, const engine::DataDirectory& dataDirectory);
    EntryScreen(engine::Engine& engine, Settings& settings, const engine::DataDirectory& dataDirectory,
                Options options);
    ~EntryScreen();
    EntryScreen(const EntryScreen&) = delete;
    EntryScreen& operator=(const EntryScreen&) = delete;

    // Main loop. Build does nothing once built; Stop does nothing unless built.
    void Build();
    void Start();
    void Stop();
    bool IsBuilt() const { return root != nullptr; }

    engine::Panel* Menu() const { return menu; }
    NewWorkModal* GetNewWorkModal() const { return newWorkModal; }
    SelectPathModal* GetSelectPathModal() const { return selectPathModal; }
    OpenWorkModal* GetOpenWorkModal() const { return openWorkModal; }
    ArchiveModal* GetArchiveModal() const { return archiveModal; }
    QuitAppModal* GetQuitAppModal() const { return quitAppModal; }
    engine::Button* PrivacyPolicyButton() const { return privacyPolicyButton; }

private:
    engine::Engine& eng;
    Settings& settings;
    const engine::DataDirectory& dataDirectory;
    Options options;
    std::unique_ptr<WorkStorage> storage;
    std::unique_ptr<BackendCom> backendCom;
    std::unique_ptr<BackendComLink> link;

    engine::Node* root = nullptr;
    engine::Panel* menu = nullptr;
    engine::Button* privacyPolicyButton = nullptr;
    NewWorkModal* newWorkModal = nullptr;
    SelectPathModal* selectPathModal = nullptr;
    OpenWorkModal* openWorkModal = nullptr;
    ArchiveModal* archiveModal = nullptr;
    QuitAppModal* quitAppModal = nullptr;
    UpdateManager* updateManager = nullptr;
};

}  // namespace tarvisk
