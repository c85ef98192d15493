#pragma once

#include "backend/BackendComListener.h"
#include "engine/scene/Component.h"

#include <atomic>

namespace tarvisk {

namespace engine {
class Control;
}

class IBackendLink;

// The entry screen's backend listener: asks for the telemetry state on every connect and shows the
// telemetry indicator while telemetry is online.
//
// Threads: the listener calls come on the link's worker threads; OnTelemetry stores the state and a
// flag, which the next Update applies on the main loop.
class MenuBackendIface : public engine::Behaviour, public BackendComListener {
public:
    // `link` (the entry screen's backend link) and `telemetryIndicator` may be null; else they must outlive
    // this behaviour, and the link must stop calling in before it goes.
    MenuBackendIface(IBackendLink* link, engine::Control* telemetryIndicator);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnConnected() override;
    void OnTelemetry(const Telemetry& telemetry) override;

    IBackendLink* link;
    engine::Control* telemetryIndicator;
    std::atomic<bool> telemetryOnline{false};
    std::atomic<bool> shouldUpdate{false};

private:
    bool registered = false;
};

}  // namespace tarvisk
