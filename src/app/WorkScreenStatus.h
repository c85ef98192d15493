#pragma once

#include "app/IWorkScreenUi.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace tarvisk {

class Vehicle;

// The work screen's indicator states as plain values: what the bars and panels show, kept for
// whoever draws them (or a headless run, or a test) to read as one consistent copy. It also holds
// the work's running totals while no main bar does, taking the distance travelled from the vehicle.
class WorkScreenStatus final : public IWorkScreenUi {
public:
    struct Indicators {
        std::string gnssState;
        std::string imuState;
        std::string steerState;
        std::string switchState;
        std::string dopState;
        bool telemetryOnline = false;
        bool gnssStatus = false;
        bool imuStatus = false;
        bool steerStatus = false;
        bool switchStatus = false;
        bool cultivationButtonState = false;
        bool revButtonState = false;
        // Counts the changes, so that a reader can tell whether to redraw.
        std::uint64_t version = 0;
    };

    // The vehicle whose distance travelled belongs to the totals; may be null (a viewed work has none).
    // Main loop; the vehicle must outlive its use here.
    Vehicle* vehicle = nullptr;

    Indicators Get() const;

    void SetGnssState(const std::string& gnssState) override;
    void SetImuState(const std::string& imuState) override;
    void SetSteerState(const std::string& steerState) override;
    void SetSwitchState(const std::string& switchState) override;
    void SetSignalState(const std::string& dopState) override;
    void SetTelemetryOnline(bool online) override;
    void SetGnssStatus(bool connected) override;
    void SetImuStatus(bool connected) override;
    void SetSteerStatus(bool connected) override;
    void SetSwitchStatus(bool connected) override;
    void SetCultivationButtonState(bool state) override;
    void SetRevButtonState(bool state) override;

    // Adopts the record and sets the vehicle's distance travelled from it.
    void SetMiscDetails(const SerializableMiscDetails& details) override;
    // The record with the vehicle's distance travelled copied in.
    SerializableMiscDetails GetMiscDetails() override;

private:
    template <class T>
    void Store(T Indicators::*field, const T& value);

    mutable std::mutex mutex;
    Indicators indicators;
    SerializableMiscDetails miscDetails = SerializableMiscDetails::init(); // main loop
};

} // namespace tarvisk
