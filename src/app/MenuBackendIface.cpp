#include "app/MenuBackendIface.h"

#include "app/IBackendLink.h"
#include "engine/controls/Control.h"

namespace tarvisk {

MenuBackendIface::MenuBackendIface(IBackendLink* link, engine::Control* telemetryIndicator)
    : link(link), telemetryIndicator(telemetryIndicator) {}

void MenuBackendIface::Start() {
    if (link && !registered) link->AddListener(*this);
    registered = link != nullptr;
}

void MenuBackendIface::OnDestroy() {
    if (link && registered) link->RemoveListener(*this);
    registered = false;
}

void MenuBackendIface::OnConnected() {
    if (link) link->SendGetTelemetry();
}

void MenuBackendIface::OnTelemetry(const Telemetry& telemetry) {
    // The state first: the main loop reads it once it sees the flag.
    telemetryOnline = telemetry.telemetryOnline;
    shouldUpdate = true;
}

void MenuBackendIface::Update() {
    if (!shouldUpdate.exchange(false)) return;
    if (telemetryIndicator) telemetryIndicator->SetVisible(telemetryOnline);
}

}  // namespace tarvisk
