#pragma once

#include "backend/BackendComListener.h"
#include "backend/Telemetry.h"
#include "engine/scene/Component.h"

#include <mutex>
#include <optional>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class IHostBridge;
class Image;
class Panel;
class Text;
class Toggle;
}  // namespace engine

class BackendCom;
class Settings;

// Switches the host's telemetry service on and off. Switching it on the first time enrols the tablet
// (the host scans a QR code); the panel shows the enrolment state and whether telemetry is online.
//
// Controls, under the parent given: "TelemetryPanel" with the text "Title", the toggle
// "TelemetryActiveToggle" (its text "Caption"), the status texts "StatusNotActive",
// "StatusRegistrationFailed", "StatusOffline" and "StatusOnline" (language identifiers textNotActive to
// textOnline below), and the enrolment panel "ActivationPanel" with the text "Message", the buttons
// "ScanQrButton", "KeepProvisioningButton" and "CancelButton" (each with the text "Caption") and the image
// "LoadingBar". All these texts are translated labels.
//
// Threads: the listener calls come from the backend link's worker threads; OnTelemetry only keeps the
// record, which Update handles on the main loop. Settings writes happen on the main loop only.
class TelemetryActivationCtrl : public engine::Behaviour, public BackendComListener {
public:
    static constexpr const char* rootName = "TelemetryPanel";

    static constexpr const char* textNotActive = "telemetry_not_active";
    static constexpr const char* textRegistrationFailed = "telemetry_registration_failed";
    static constexpr const char* textOffline = "telemetry_offline";
    static constexpr const char* textOnline = "telemetry_online";

    // Builds the controls under `parent`, which must outlive this behaviour's node. `settings` must
    // outlive the controller; `backendCom` may be null, else it must outlive the controller and stop
    // calling in (Disable) before the controller goes.
    TelemetryActivationCtrl(engine::Control& parent, Settings& settings, BackendCom* backendCom);

    // Widget handlers, main loop.
    void TelemetryActiveChange(bool state);
    void OnScanQrClicked();
    void OnKeepProvisioningClicked();
    void OnCancelClicked();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Backend listener.
    void OnConnected() override;
    void OnTelemetry(const Telemetry& telemetry) override;

    Settings& settings;
    BackendCom* backendCom;
    // The host's bridge; when null at Start, the engine's. Without one the calls are only logged.
    engine::IHostBridge* hostBridge = nullptr;

    // Main loop.
    std::optional<Telemetry> lastTelemetry;
    bool awaitingActivation = false;
    bool panelWaitingForUserDecision = false;

    engine::Panel* root = nullptr;
    engine::Toggle* telemetryActiveToggle = nullptr;
    engine::Text* statusNotActive = nullptr;
    engine::Text* statusRegistrationFailed = nullptr;
    engine::Text* statusOffline = nullptr;
    engine::Text* statusOnline = nullptr;
    engine::Panel* activationPanel = nullptr;
    engine::Button* scanQrButton = nullptr;
    engine::Button* keepProvisioningButton = nullptr;
    engine::Button* cancelButton = nullptr;
    engine::Image* loadingBar = nullptr;

private:
    void Handle(const Telemetry& telemetry);
    void Activate();
    void Deactivate();
    void OpenPanel();
    void ClosePanel();
    void RefreshPanelButtons();
    void HideIndications();
    void ShowOnly(engine::Text& indication);
    void ShowStatus(const Telemetry& telemetry);
    void SetToggle(bool on);

    void StartTelemetry();
    void StopTelemetry();
    void StartProvisioning();

    std::mutex pendingMutex;
    std::optional<Telemetry> pendingStatus;
    bool registered = false;
};

}  // namespace tarvisk
