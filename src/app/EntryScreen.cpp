#include "app/EntryScreen.h"

#include "app/AppControl.h"
#include "app/ScreenParts.h"
#include "app/BackendComLink.h"
#include "app/MenuBackendIface.h"
#include "backend/BackendCom.h"
#include "app/BluetoothObserver.h"
#include "app/panels/EnableBluetoothModal.h"
#include "app/EntrySceneInit.h"
#include "app/EntryScreenMap.h"
#include "app/Permissions.h"
#include "app/panels/QuitAppModal.h"
#include "app/UpdateManager.h"
#include "app/VersionName.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "settings/Settings.h"
#include "storage/panels/ArchiveModal.h"
#include "storage/panels/NewWorkModal.h"
#include "storage/panels/OpenWorkModal.h"
#include "storage/panels/SelectPathModal.h"
#include "storage/WorkStorage.h"
#include "ui/DialogControls.h"

namespace tarvisk {
EntryScreen::EntryScreen(engine::Engine& engine, Settings& settings, const engine::DataDirectory& dataDirectory)
    : EntryScreen(engine, settings, dataDirectory, Options{}) {}

EntryScreen::EntryScreen(engine::Engine& engine, Settings& settings, const engine::DataDirectory& dataDirectory,
                         Options options)
    : eng(engine), settings(settings), dataDirectory(dataDirectory), options(options) {}

EntryScreen::~EntryScreen() { Stop(); }

void EntryScreen::Build() {
    if (root) return;
    storage = std::make_unique<WorkStorage>(dataDirectory);
    engine::Control& canvas = eng.controls().root();
    root = &eng.scene().CreateNode(rootName);

    menu = &canvas.Add<engine::Panel>(menuName);
    engine::Text& title = menu->Add<engine::Text>("TitleText", "Tarvisk");
    title.SetFontSize(48.0f);
    engine::Image& telemetryIndicator = menu->Add<engine::Image>("TelemetryIndicator", "telemetry");
    telemetryIndicator.SetVisible(false);
    DialogControls::AddButton(*menu, "NewWorkButton", "entry_new_work", "New work");
    DialogControls::AddButton(*menu, "OpenWorkButton", "entry_open_work", "Open work");
    DialogControls::AddButton(*menu, "ArchiveButton", "entry_archive", "Archive");
    DialogControls::AddButton(*menu, "SettingsButton", "entry_settings", "Settings");
    privacyPolicyButton = &DialogControls::AddButton(*menu, "PrivacyPolicyButton", "entry_privacy_policy", "Privacy policy");
    DialogControls::AddButton(*menu, "QuitButton", "entry_quit", "Quit");

    engine::Node& menuNode = eng.scene().CreateNode("Menu", root);
    menuNode.AddComponent<VersionName>(*menu, settings);
    BackendComConfig linkConfig = ScreenParts::LinkConfig(settings, options.tcpPort, options.udpPort);
    linkConfig.quietAttempts = true; // the backend service runs only behind the work screen
    backendCom = std::make_unique<BackendCom>(linkConfig);
    link = std::make_unique<BackendComLink>(*backendCom);
    menuNode.AddComponent<MenuBackendIface>(link.get(), &telemetryIndicator);

    engine::Node& dialogs = eng.scene().CreateNode("Dialogs", root);
    newWorkModal = &dialogs.AddComponent<NewWorkModal>(canvas, *storage, settings);
    selectPathModal = &dialogs.AddComponent<SelectPathModal>(canvas, *storage, settings);
    newWorkModal->selectPathModal = selectPathModal;
    selectPathModal->newWorkModal = newWorkModal;
    newWorkModal->goToWorkScreen = [] { AppControl::GoToMainScene(); };
    openWorkModal = &dialogs.AddComponent<OpenWorkModal>(canvas, *storage, settings);
    openWorkModal->goToWorkScreen = [] { AppControl::GoToMainScene(); };
    archiveModal = &dialogs.AddComponent<ArchiveModal>(canvas, *storage, settings);
    archiveModal->goToWorkScreen = [] { AppControl::GoToMainScene(); };
    // The report's small map, on a renderer of the map service.
    ArchiveReportMap::Build(eng, dialogs, canvas, *archiveModal);
    quitAppModal = &dialogs.AddComponent<QuitAppModal>(canvas);
    updateManager = &dialogs.AddComponent<UpdateManager>(canvas, eng.services.appUpdateService);
    auto& bluetoothModal = dialogs.AddComponent<EnableBluetoothModal>(canvas);
    dialogs.AddComponent<BluetoothObserver>(bluetoothModal);
    dialogs.AddComponent<EntrySceneInit>(settings, archiveModal);
    dialogs.AddComponent<Permissions>(*menu, eng.services.permissions);

    menu->Get<engine::Button>("NewWorkButton").onClick.AddListener([this] { newWorkModal->ShowModal(); });
    menu->Get<engine::Button>("OpenWorkButton").onClick.AddListener([this] { openWorkModal->ShowModal(); });
    menu->Get<engine::Button>("ArchiveButton").onClick.AddListener([this] { archiveModal->ShowModal(); });
    menu->Get<engine::Button>("SettingsButton").onClick.AddListener([] { AppControl::GoToSettings(); });
    menu->Get<engine::Button>("QuitButton").onClick.AddListener([this] { quitAppModal->OnBackButton(); });

    // The run's controller opens the page from this button (one listener, its own).
    ScreenParts::Finish(eng, eng.scene().CreateNode("Input", root), settings, quitAppModal, privacyPolicyButton);
}

void EntryScreen::Start() {
    Build();
    backendCom->Enable(eng.timers());
}

void EntryScreen::Stop() {
    if (!root) return;
    // After Disable no listener call runs or is still to come.
    if (backendCom) backendCom->Disable();
    // The dialogs take their controls with them when their node goes.
    if (!root->destroyed()) root->DestroyImmediate();
    root = nullptr;
    if (menu) menu->Destroy();
    menu = nullptr;
    privacyPolicyButton = nullptr;
    newWorkModal = nullptr;
    selectPathModal = nullptr;
    openWorkModal = nullptr;
    archiveModal = nullptr;
    quitAppModal = nullptr;
    updateManager = nullptr;
    storage.reset();
    link.reset();
    backendCom.reset();
}

}  // namespace tarvisk
