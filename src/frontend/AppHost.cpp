#include "frontend/AppHost.h"

#include "app/AppControl.h"
#include "app/EntryScreen.h"
#include "app/SettingsScreen.h"
#include "app/WorkScreen.h"
#include "engine/log/Log.h"
#include "frontend/MapSourceSettings.h"
#include "ui/AppSound.h"

#include <QCoreApplication>

namespace tarvisk::frontend {
namespace {

hostsim::Simulator::Options SimulatorOptions(const engine::Clock& clock, AppHost::Ports ports) {
    hostsim::Simulator::Options options;
    options.clock = &clock;
    options.realTime = true;
    options.endpoints.tcpPort = static_cast<std::uint16_t>(ports.tcp);
    options.endpoints.appUdpPort = static_cast<std::uint16_t>(ports.udp);
    return options;
}

// The desktop host keeps the telemetry enrolment beside the app's data, so that it outlives a run as
// a tablet's does.
hostsim::DesktopHostBridge::Options HostOptions(const engine::DataDirectory& dataDirectory) {
    hostsim::DesktopHostBridge::Options options;
    options.enrolmentFile = dataDirectory.Root() / "host-telemetry-enrolment.txt";
    return options;
}

constexpr int kFrameIntervalMs = 16;

}  // namespace

// One screen load: done when the core's screen is built and QML's loader says ready.
class AppHost::Loading : public IScreenLoading {
public:
    explicit Loading(std::string name) : name(std::move(name)) {}
    float Progress() const override { return progress; }
    bool IsDone() const override { return done; }

    std::string name;
    float progress = 0.0f;
    bool done = false;
};

std::filesystem::path AppHost::ResourceFolder() {
    const std::filesystem::path beside =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "resources";
    if (std::filesystem::is_directory(beside / "lang")) return beside;
    return TARVISK_RESOURCE_DIR;
}

std::filesystem::path AppHost::DemoMapFile() {
    const std::filesystem::path beside =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "resources" / "demo-map.mbtiles";
    if (std::filesystem::is_regular_file(beside)) return beside;
    return TARVISK_DEMO_MAP;
}

AppHost::AppHost(std::filesystem::path dataFolder, QObject* parent)
    : AppHost(std::move(dataFolder), Ports{}, hostsim::Scenario::Default(), parent) {}

AppHost::AppHost(std::filesystem::path dataFolder, Ports ports, hostsim::Scenario scenario, QObject* parent)
    : QObject(parent),
      eng(clock),
      dataDirectory(std::move(dataFolder)),
      settings(dataDirectory, &credentialStore),
      hostBridge(std::move(scenario), SimulatorOptions(clock, ports), HostOptions(dataDirectory)),
      langResources(ResourceFolder() / "lang"),
      langResolver(langResources) {
    // The bridge has taken free ports where none were given: the link goes to them.
    this->ports = Ports{hostBridge.GetLinkPorts().tcp, hostBridge.GetLinkPorts().udp};
    dataDirectory.EnsureFolder();
    eng.services.hostBridge = &hostBridge;
    eng.services.credentialStore = &credentialStore;
    eng.services.filePicker = &filePicker;
    eng.services.soundPlayer = &soundPlayer;
    eng.services.vibrator = &vibrator;
    eng.services.browser = &browser;
    eng.services.permissions = &permissions;
    usbCamera = std::make_unique<hostsim::DesktopUsbCameraManager>(dataDirectory, clock);
    eng.services.usbCameraManager = usbCamera.get();
    // The map's tiles from the data directory's offline file, cache and tile server, else the demo tiles.
    mapTileRenderers = std::make_unique<QtMapTileRendererFactory>(MapSourceSettings::Load(dataDirectory, DemoMapFile()));
    eng.services.mapTileRenderers = mapTileRenderers.get();
    settings.Start();
    langResolver.Start(settings.CountryCode(), eng.controls());
    appSound = std::make_unique<AppSound>(&soundPlayer, settings);

    AppControl::Options options;
    options.quit = [] { QCoreApplication::quit(); };
    appControl = std::make_unique<AppControl>(eng, settings, *this, std::move(options));

    frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer, &QTimer::timeout, this, &AppHost::RunFrame);
    frameTimer.start(kFrameIntervalMs);
    AppControl::GoToEntryScreen();
}

AppHost::~AppHost() {
    frameTimer.stop();
    StopScreens();
    hostBridge.StopBackendService();
    appControl.reset();
    appSound.reset();
}

bool AppHost::IsLoading() const {
    return (loading && !loading->done) || (appControl && appControl->IsFollowingLoad());
}

void AppHost::backKey() {
    if (appControl) appControl->HandleBackButton();
}

std::shared_ptr<IScreenLoading> AppHost::StartLoading(const std::string& name) {
    auto load = std::make_shared<Loading>(name);
    loading = load;
    // The request comes from inside a control's callback of the screen being left: it goes after the frame.
    QMetaObject::invokeMethod(
        this,
        [this, load] {
            if (loading == load) SwitchTo(load->name);
        },
        Qt::QueuedConnection);
    return load;
}

void AppHost::SwitchTo(const std::string& name) {
    StopScreens();
    if (name == AppControl::mainScene) {
        WorkScreen::Options options;
        options.tcpPort = ports.tcp;
        options.udpPort = ports.udp;
        workScreen = std::make_unique<WorkScreen>(eng, settings, dataDirectory, options);
        workScreen->Start();
    } else if (name == AppControl::settingsScene) {
        settingsScreen = std::make_unique<SettingsScreen>(eng, settings, SettingsScreen::Options{ports.tcp, ports.udp});
        settingsScreen->Start();
    } else {
        if (name != AppControl::entryScene)
            engine::Log::Warning("AppHost: no screen " + name + " yet, showing the entry screen");
        entryScreen = std::make_unique<EntryScreen>(eng, settings, dataDirectory,
                                                    EntryScreen::Options{ports.tcp, ports.udp});
        entryScreen->Start();
    }
    const bool known = name == AppControl::mainScene || name == AppControl::settingsScene;
    const QString shown = QString::fromStdString(known ? name : AppControl::entryScene);
    if (shown != currentScreen) {
        currentScreen = shown;
        emit screenChanged();
    } else if (loading) {
        // QML shows this screen already and loads nothing.
        loading->progress = 1.0f;
        loading->done = true;
    }
}

void AppHost::reportLoad(const QString& screenName, qreal progress, bool ready) {
    if (!loading || screenName != currentScreen) return;
    loading->progress = static_cast<float>(progress);
    if (ready && (workScreen || entryScreen || settingsScreen)) {
        loading->progress = 1.0f;
        loading->done = true;
    }
}

void AppHost::StopScreens() {
    if (workScreen) workScreen->Stop();
    workScreen.reset();
    if (entryScreen) entryScreen->Stop();
    entryScreen.reset();
    if (settingsScreen) settingsScreen->Stop();
    settingsScreen.reset();
}

void AppHost::RunFrame() {
    eng.RunFrame();
    emit frameDone();
}

}  // namespace tarvisk::frontend
