#pragma once

#include "engine/scene/Component.h"

namespace tarvisk {

namespace engine {
class IHostBridge;
}

class EnableBluetoothModal;

// Asks the run's host bridge whether Bluetooth is on, at the start and then every checkPeriod seconds,
// and shows the enable-Bluetooth dialog while it is off. Without a bridge it does nothing.
class BluetoothObserver : public engine::Behaviour {
public:
    static constexpr double checkPeriod = 2.0;  // seconds

    // `modal` must outlive this behaviour.
    explicit BluetoothObserver(EnableBluetoothModal& modal) : modal(modal) {}

    void Start() override;
    void OnDestroy() override;

    EnableBluetoothModal& modal;
    // The run's bridge, taken at Start.
    engine::IHostBridge* bridge = nullptr;

private:
    void Check();
};

}  // namespace tarvisk
