#include "backend/panels/TelemetryActivationCtrl.h"

#include "backend/BackendCom.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/IHostBridge.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"

#include <utility>

namespace tarvisk {

using engine::Log;

namespace {

constexpr const char* kInactive = "inactive";
constexpr const char* kInProgress = "in_progress";
constexpr const char* kFailed = "failed";
constexpr const char* kActive = "active";

}  // namespace

TelemetryActivationCtrl::TelemetryActivationCtrl(engine::Control& parent, Settings& settings, BackendCom* backendCom)
    : settings(settings), backendCom(backendCom) {
    root = &parent.Add<engine::Panel>(rootName);
    LangResolver::AddLabel(*root, "Title", "telemetry_title", "Telemetry");
    telemetryActiveToggle = &root->Add<engine::Toggle>("TelemetryActiveToggle");
    LangResolver::AddLabel(*telemetryActiveToggle, "Caption", "telemetry_toggle", "Send telemetry");
    statusNotActive = &LangResolver::AddLabel(*root, "StatusNotActive", textNotActive, "Not active");
    statusRegistrationFailed =
        &LangResolver::AddLabel(*root, "StatusRegistrationFailed", textRegistrationFailed, "Registration failed");
    statusOffline = &LangResolver::AddLabel(*root, "StatusOffline", textOffline, "Offline");
    statusOnline = &LangResolver::AddLabel(*root, "StatusOnline", textOnline, "Online");
    activationPanel = &root->Add<engine::Panel>("ActivationPanel");
    LangResolver::AddLabel(*activationPanel, "Message", "telemetry_activation_message",
                           "Register this tablet by scanning the QR code, or keep its current registration.");
    scanQrButton = &activationPanel->Add<engine::Button>("ScanQrButton");
    keepProvisioningButton = &activationPanel->Add<engine::Button>("KeepProvisioningButton");
    cancelButton = &activationPanel->Add<engine::Button>("CancelButton");
    LangResolver::AddLabel(*scanQrButton, "Caption", "telemetry_scan_qr", "Scan QR code");
    LangResolver::AddLabel(*keepProvisioningButton, "Caption", "telemetry_keep_registration", "Keep registration");
    LangResolver::AddLabel(*cancelButton, "Caption", "cancel", "Cancel");
    loadingBar = &activationPanel->Add<engine::Image>("LoadingBar");
    activationPanel->SetVisible(false);
    HideIndications();

    telemetryActiveToggle->onValueChanged.AddListener([this](bool on) { TelemetryActiveChange(on); });
    scanQrButton->onClick.AddListener([this] { OnScanQrClicked(); });
    keepProvisioningButton->onClick.AddListener([this] { OnKeepProvisioningClicked(); });
    cancelButton->onClick.AddListener([this] { OnCancelClicked(); });
}

void TelemetryActivationCtrl::Start() {
    if (!hostBridge) {
        if (engine::Engine* e = node().scene().engine()) hostBridge = e->services.hostBridge;
    }
    if (backendCom && !registered) {
        backendCom->AddListener(*this);
        registered = true;
        // A link that came up before this panel started has had its answer already, and the host
        // reports again only on a change: ask for the state now.
        if (backendCom->IsConnected()) backendCom->SendGetTelemetry();
    }
    SetToggle(settings.TelemetryActive());
    // Until the host reports, the status follows the setting the toggle shows: switched on, telemetry
    // runs (it was restarted with the app) and counts as offline until the host says it is online.
    ShowOnly(settings.TelemetryActive() ? *statusOffline : *statusNotActive);
}

void TelemetryActivationCtrl::OnDestroy() {
    if (backendCom && registered) backendCom->RemoveListener(*this);
    registered = false;
    if (root) root->Destroy();
    root = nullptr;
}

void TelemetryActivationCtrl::OnConnected() {
    if (backendCom) backendCom->SendGetTelemetry();
}

void TelemetryActivationCtrl::OnTelemetry(const Telemetry& telemetry) {
    // A newer record replaces one the main loop has not handled yet.
    std::lock_guard lock(pendingMutex);
    pendingStatus = telemetry;
}

void TelemetryActivationCtrl::Update() {
    std::optional<Telemetry> pending;
    {
        std::lock_guard lock(pendingMutex);
        pending = std::exchange(pendingStatus, std::nullopt);
    }
    if (!pending) return;
    lastTelemetry = std::move(pending);
    Handle(*lastTelemetry);
}

void TelemetryActivationCtrl::Handle(const Telemetry& telemetry) {
    const std::string& state = telemetry.provisioningStatus;
    if (state == kInactive) {
        if (settings.TelemetryActive()) Deactivate();
        ClosePanel();
        ShowOnly(*statusNotActive);
    } else if (state == kInProgress) {
        ShowOnly(*statusNotActive);
        loadingBar->SetVisible(true);
    } else if (state == kFailed) {
        awaitingActivation = false;
        ClosePanel();
        ShowOnly(*statusRegistrationFailed);
    } else if (state == kActive) {
        if (awaitingActivation && !panelWaitingForUserDecision) {
            // The enrolment the user started has come through.
            Activate();
            ClosePanel();
        } else if (panelWaitingForUserDecision) {
            RefreshPanelButtons();
        }
        ShowStatus(telemetry);
    }
}

void TelemetryActivationCtrl::TelemetryActiveChange(bool state) {
    if (state) {
        // On only once the enrolment is through or kept.
        SetToggle(false);
        awaitingActivation = true;
        OpenPanel();
    } else {
        Deactivate();
        ClosePanel();
        ShowOnly(*statusNotActive);
    }
}

void TelemetryActivationCtrl::OnScanQrClicked() {
    panelWaitingForUserDecision = false;
    StartProvisioning();
    scanQrButton->SetInteractable(false);
    keepProvisioningButton->SetInteractable(false);
    loadingBar->SetVisible(true);
}

void TelemetryActivationCtrl::OnKeepProvisioningClicked() {
    Activate();
    ClosePanel();
}

void TelemetryActivationCtrl::OnCancelClicked() {
    awaitingActivation = false;
    ClosePanel();
}

void TelemetryActivationCtrl::Activate() {
    awaitingActivation = false;
    panelWaitingForUserDecision = false;
    settings.SetTelemetryActive(true);
    settings.Save();
    StartTelemetry();
    SetToggle(true);
    if (lastTelemetry) ShowStatus(*lastTelemetry);
}

void TelemetryActivationCtrl::Deactivate() {
    awaitingActivation = false;
    settings.SetTelemetryActive(false);
    settings.Save();
    StopTelemetry();
    SetToggle(false);
}

void TelemetryActivationCtrl::OpenPanel() {
    panelWaitingForUserDecision = true;
    activationPanel->SetVisible(true);
    scanQrButton->SetInteractable(true);
    RefreshPanelButtons();
}

void TelemetryActivationCtrl::ClosePanel() {
    panelWaitingForUserDecision = false;
    activationPanel->SetVisible(false);
}

void TelemetryActivationCtrl::RefreshPanelButtons() {
    // An existing enrolment may be kept only while the backend reports it active.
    keepProvisioningButton->SetInteractable(lastTelemetry && lastTelemetry->provisioningStatus == kActive);
}

void TelemetryActivationCtrl::HideIndications() {
    for (engine::Text* indication : {statusNotActive, statusRegistrationFailed, statusOffline, statusOnline})
        indication->SetVisible(false);
    loadingBar->SetVisible(false);
}

void TelemetryActivationCtrl::ShowOnly(engine::Text& indication) {
    HideIndications();
    indication.SetVisible(true);
}

void TelemetryActivationCtrl::ShowStatus(const Telemetry& telemetry) {
    if (!settings.TelemetryActive())
        ShowOnly(*statusNotActive);
    else if (telemetry.telemetryOnline)
        ShowOnly(*statusOnline);
    else
        ShowOnly(*statusOffline);
}

void TelemetryActivationCtrl::SetToggle(bool on) { telemetryActiveToggle->SetIsOnWithoutNotify(on); }

void TelemetryActivationCtrl::StartTelemetry() {
    Log::Info("Telemetry: START");
    if (hostBridge) hostBridge->StartTelemetry();
}

void TelemetryActivationCtrl::StopTelemetry() {
    Log::Info("Telemetry: STOP");
    if (hostBridge) hostBridge->StopTelemetry();
}

void TelemetryActivationCtrl::StartProvisioning() {
    Log::Info("Provisioning: START");
    if (hostBridge) hostBridge->StartProvisioning();
}

}  // namespace tarvisk
