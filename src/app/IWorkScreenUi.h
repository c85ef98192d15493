#pragma once

#include "storage/SerializableMiscDetails.h"

#include <string>

namespace tarvisk {

// What the work controller feeds the work screen's bars and panels: the top bar's device and signal
// states, the connectivity panel's device flags, the main bar's start-button state and running
// totals, and the function buttons' reverse indicator.
//
// Threads: the setters come from the backend link's worker threads and must only store the value
// (and mark it for the next frame); the running totals are read and written on the main loop.
class IWorkScreenUi {
public:
    virtual ~IWorkScreenUi() = default;

    // Top bar: state strings as the backend sends them.
    virtual void SetGnssState(const std::string& gnssState) = 0;
    virtual void SetImuState(const std::string& imuState) = 0;
    virtual void SetSteerState(const std::string& steerState) = 0;
    virtual void SetSwitchState(const std::string& switchState) = 0;
    virtual void SetSignalState(const std::string& dopState) = 0;
    virtual void SetTelemetryOnline(bool online) = 0;

    // Connectivity panel: whether each device is connected.
    virtual void SetGnssStatus(bool connected) = 0;
    virtual void SetImuStatus(bool connected) = 0;
    virtual void SetSteerStatus(bool connected) = 0;
    virtual void SetSwitchStatus(bool connected) = 0;

    // Main bar: the worked-area start button may be pressed.
    virtual void SetCultivationButtonState(bool state) = 0;
    // Function buttons: show the reverse button.
    virtual void SetRevButtonState(bool state) = 0;

    // Main bar, main loop: the work's running totals, adopted on load and handed out on save.
    virtual void SetMiscDetails(const SerializableMiscDetails& details) = 0;
    virtual SerializableMiscDetails GetMiscDetails() = 0;
};

} // namespace tarvisk
