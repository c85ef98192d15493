#include "app/AppControl.h"

#include "app/IScreenLoader.h"
#include "app/QuitModal.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/services/IBrowser.h"
#include "engine/services/IHostBridge.h"
#include "settings/Settings.h"
#include "ui/CircularLoading.h"

#include <utility>

namespace tarvisk {

using engine::Log;

AppControl::AppControl(engine::Engine& engine, Settings& settings, IScreenLoader& loader, Options options)
    : settings(settings),
      bridge(engine.services.hostBridge),
      browser(engine.services.browser),
      eng(engine),
      loader(loader),
      options(std::move(options)) {
    instance = this;
    if (!bridge) Log::Info("No backend bridge!");
    if (this->options.keepScreenAwake) this->options.keepScreenAwake();
}

AppControl::~AppControl() {
    EndLoad();
    if (instance == this) instance = nullptr;
}

engine::IHostBridge* AppControl::Bridge() { return instance ? instance->bridge : nullptr; }

void AppControl::GoToEntryScreen() {
    if (!instance) return;
    // Only the work screen runs the service, and not for a work that is only viewed.
    if (instance->loader.CurrentScreen() == mainScene && instance->bridge && !instance->settings.ArchiveMode())
        instance->bridge->StopBackendService();
    instance->LoadScreen(entryScene, false);
}

void AppControl::GoToMainScene() {
    if (!instance) return;
    if (instance->bridge && !instance->settings.ArchiveMode()) {
        instance->bridge->EnableBluetooth();
        instance->bridge->StartBackendService();
    }
    instance->LoadScreen(mainScene, true);
}

void AppControl::GoToSettings() {
    if (instance) instance->LoadScreen(settingsScene, false);
}

void AppControl::QuitApp() {
    Log::Info("Exit app!");
    if (instance && instance->options.quit) instance->options.quit();
}

void AppControl::OpenPrivacyPolicy() {
    if (instance && instance->browser) instance->browser->OpenUrl(privacyPolicyUrl);
}

void AppControl::StartCalibrationService() {
    Log::Info("Calibration service: START");
    if (auto* b = Bridge()) b->StartCalibrationService();
}

void AppControl::StopCalibrationService() {
    Log::Info("Calibration service: STOP");
    if (auto* b = Bridge()) b->StopCalibrationService();
}

void AppControl::StartImuCalibrationService() {
    Log::Info("IMU calibration service: START");
    if (auto* b = Bridge()) b->StartImuCalibrationService();
}

void AppControl::StopImuCalibrationService() {
    Log::Info("IMU calibration service: STOP");
    if (auto* b = Bridge()) b->StopImuCalibrationService();
}

void AppControl::StartTelemetry() {
    Log::Info("Telemetry: START");
    if (auto* b = Bridge()) b->StartTelemetry();
}

void AppControl::StopTelemetry() {
    Log::Info("Telemetry: STOP");
    if (auto* b = Bridge()) b->StopTelemetry();
}

void AppControl::StartProvisioning() {
    Log::Info("Provisioning: START");
    if (auto* b = Bridge()) b->StartProvisioning();
}

bool AppControl::SupportsStoreUpdate() {
    auto* b = Bridge();
    return b && b->IsInstalledFromStore();
}

void AppControl::CheckForManualUpdate() {
    auto* b = Bridge();
    if (!b) return;
    b->CheckForUpdate(instance->settings.AllowStagingVersion() ? engine::IHostBridge::stagingChannel
                                                               : engine::IHostBridge::stableChannel);
}

void AppControl::TriggerManualUpdate() {
    Log::Info("Trigger self update procedure...");
    if (auto* b = Bridge()) b->TriggerUpdate();
}

void AppControl::setInAppUpdatePrompted(bool prompted) {
    if (instance) instance->updatePrompted = prompted;
}

bool AppControl::inAppUpdatePrompted() { return instance && instance->updatePrompted; }

void AppControl::ScreenStarted(QuitModal* screenQuitModal, engine::Button* screenPrivacyPolicyButton) {
    quitModal = screenQuitModal;
    privacyPolicyButton = screenPrivacyPolicyButton;
    // The button dies with its screen; its listener holds nothing of this object.
    if (privacyPolicyButton) privacyPolicyButton->onClick.AddListener([] { OpenPrivacyPolicy(); });
    if (settings.TelemetryActive()) StartTelemetry();
}

void AppControl::HandleBackButton() {
    if (quitModal) quitModal->OnBackButton();
}

void AppControl::LoadScreen(const std::string& name, bool showProgress) {
    // The shown screen is going, its dialog and button with it. A load still followed is left to the loader.
    EndLoad();
    quitModal = nullptr;
    privacyPolicyButton = nullptr;
    if (showProgress) {
        circularLoading = &CircularLoading::Show(eng.scene(), eng.controls());
        circleNode = circularLoading->node().weak();
    }
    loading = loader.StartLoading(name);
    if (!circularLoading) {
        loading.reset();
        return;
    }
    FollowLoad();
    if (circularLoading)
        progressTimer = eng.timers().ScheduleRepeating(this, progressPeriod, progressPeriod, [this] { FollowLoad(); });
}

void AppControl::FollowLoad() {
    const auto node = circleNode.lock();
    if (!loading || loading->IsDone() || !node || node->destroyed()) {
        EndLoad();
        return;
    }
    circularLoading->SetProgress(loading->Progress());
}

void AppControl::EndLoad() {
    if (progressTimer.IsValid()) eng.timers().Cancel(progressTimer);
    progressTimer = {};
    loading.reset();
    // Someone else may have taken the circle's node down meanwhile (the whole scene, at the end of a run).
    if (const auto node = circleNode.lock(); node && !node->destroyed()) circularLoading->Destroy();
    circularLoading = nullptr;
    circleNode.reset();
}

}  // namespace tarvisk
