#pragma once

#include "app/IScreenLoader.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/ResourceStore.h"
#include "engine/time/RealClock.h"
#include "frontend/services/DesktopPermissions.h"
#include "frontend/services/DesktopVibrator.h"
#include "frontend/services/QtBrowser.h"
#include "frontend/services/QtCredentialStore.h"
#include "frontend/services/QtFilePicker.h"
#include "frontend/services/QtMapTileRenderer.h"
#include "frontend/services/QtSoundPlayer.h"
#include "hostsim/DesktopHostBridge.h"
#include "hostsim/DesktopUsbCameraManager.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace tarvisk {

class AppControl;
class AppSound;
class EntryScreen;
class SettingsScreen;
class WorkScreen;

namespace frontend {

// Owns the system for the run of the window: the platform services on Qt, the real clock, the engine
// driven by a frame timer on the GUI thread, the settings in the data folder, the desktop host bridge
// with its simulated backend, the translations, the app controller and the screen shown. It loads the
// screens for the app controller: the core's part at once, the QML part through QML's loader, whose
// progress QML reports back. QML sees it as `app`.
class AppHost : public QObject, public IScreenLoader {
    Q_OBJECT
    Q_PROPERTY(QString screen READ screen NOTIFY screenChanged)

public:
    // The ports of the backend link: the simulated backend listens on tcp and sends to the app's udp.
    // 0: a port free when the app starts, kept for the run, so that the app meets its own simulated
    // backend only, never another app's or a backend on the usual ports 10200 and 10201.
    struct Ports {
        std::int32_t tcp = 0;
        std::int32_t udp = 0;
    };

    // The simulated backend runs `scenario`. Throws when the scenario cannot be run (its origin cannot
    // be placed) or no free port can be had; nothing is left running then.
    explicit AppHost(std::filesystem::path dataFolder, QObject* parent = nullptr);
    AppHost(std::filesystem::path dataFolder, Ports ports, hostsim::Scenario scenario = hostsim::Scenario::Default(),
            QObject* parent = nullptr);

    // The ports the link uses, free ones chosen where 0 was asked for.
    Ports GetPorts() const { return ports; }
    ~AppHost() override;

    engine::Engine& GetEngine() { return eng; }
    Settings& GetSettings() { return settings; }
    // The desktop host with the simulated backend behind it.
    hostsim::DesktopHostBridge& GetHostBridge() { return hostBridge; }
    QString screen() const { return currentScreen; }
    WorkScreen* GetWorkScreen() const { return workScreen.get(); }
    EntryScreen* GetEntryScreen() const { return entryScreen.get(); }
    SettingsScreen* GetSettingsScreen() const { return settingsScreen.get(); }

    // A screen load is still running (the progress circle may be shown).
    bool IsLoading() const;

    // The device's back key (Escape on a keyboard goes through the engine's input instead).
    Q_INVOKABLE void backKey();
    // QML's loader of the shown screen: its progress (0 … 1) and whether it is ready.
    Q_INVOKABLE void reportLoad(const QString& screenName, qreal progress, bool ready);

    std::shared_ptr<IScreenLoading> StartLoading(const std::string& name) override;
    std::string CurrentScreen() const override { return currentScreen.toStdString(); }

    // Where the text resources (translation tables) are: "resources" beside the program, else the tree's.
    static std::filesystem::path ResourceFolder();
    // The generated demo tiles around the default scenario's field: beside the program when installed, else the build's.
    static std::filesystem::path DemoMapFile();

signals:
    void screenChanged();
    // After each engine frame, for the views to redraw.
    void frameDone();

private:
    class Loading;

    void RunFrame();
    void SwitchTo(const std::string& name);
    void StopScreens();

    QtCredentialStore credentialStore;
    QtFilePicker filePicker;
    QtSoundPlayer soundPlayer;
    DesktopVibrator vibrator;
    QtBrowser browser;
    DesktopPermissions permissions;

    Ports ports;
    engine::RealClock clock;
    engine::Engine eng;
    engine::DataDirectory dataDirectory;
    // Before the screens, which close the camera when they go.
    std::unique_ptr<hostsim::DesktopUsbCameraManager> usbCamera;
    // Before the screens, whose maps hold its renderers.
    std::unique_ptr<QtMapTileRendererFactory> mapTileRenderers;
    Settings settings;
    hostsim::DesktopHostBridge hostBridge;
    engine::ResourceStore langResources;
    LangResolver langResolver;
    std::unique_ptr<AppSound> appSound;
    std::unique_ptr<AppControl> appControl;
    std::unique_ptr<EntryScreen> entryScreen;
    std::unique_ptr<WorkScreen> workScreen;
    std::unique_ptr<SettingsScreen> settingsScreen;
    std::shared_ptr<Loading> loading;
    QTimer frameTimer;
    QString currentScreen;
};

}  // namespace frontend
}  // namespace tarvisk
