#pragma once

#include "engine/scene/Component.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace tarvisk {

namespace engine {
class Control;
class Image;
class Panel;
class Text;
}  // namespace engine

// The work screen's status strip: the clock, the GNSS receiver's connection, signal quality and RTK
// state, the IMU, steering motor and switch box icons, and the telemetry indicator.
//
// Controls, under the parent given (the canvas): "TopBar" with the images "SigStateImage",
// "SigValueImage", "RtkStateImage", "ImuImage", "SteerImage", "SwitchImage", "TelemetryIndicator" and
// the texts "TimeText", "WorkModeText" (translated: working on, or only viewing an archived work)
// and "WorkNameText" (the open work's name).
//
// Threads: the setters come from the backend link's worker threads; they only store the string and
// raise shouldUpdate. The icons are redrawn from the stored strings in Update, on the main loop.
class TopBar : public engine::Behaviour {
public:
    struct LocalTime {
        int hour = 0;
        int minute = 0;
    };

    static constexpr const char* rootName = "TopBar";
    static constexpr double clockPeriod = 1.0;  // seconds

    // Builds the controls under `parent`, which must outlive this behaviour's node.
    explicit TopBar(engine::Control& parent);

    // Strings as the backend sends them; each raises shouldUpdate only when it differs from the stored one.
    void SetGnssState(const std::string& gnssState);
    void SetImuState(const std::string& imuState);
    void SetSteerState(const std::string& steerState);
    void SetSwitchState(const std::string& switchState);
    void SetSignalState(const std::string& dopState);
    // Always raises shouldUpdate.
    void SetTelemetryOnline(bool state);

    // Copies of the stored strings; any thread.
    std::string GetGnssState() const;
    std::string GetImuState() const;
    std::string GetSteerState() const;
    std::string GetSwitchState() const;
    std::string GetDopState() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The open work, as the work dialogs named it (its sub-path, with or without ".twd"), and whether
    // it is only viewed. Main loop.
    void SetWork(const std::string& workFileName, bool archiveMode);
    // The sub-path without the work file's extension.
    static std::string WorkDisplayName(const std::string& workFileName);

    // Shows the local time as "HH:mm"; run once a second from Start.
    void ShowTime();

    // Where the clock's time comes from: the system's local time unless a test sets another.
    std::function<LocalTime()> localTime;

    // Sprites; their pictures are the front end's.
    std::string signalDisconnected = "signal_disconnected";
    std::string signalIvalideData = "signal_invalid_data";
    std::string signalValue1 = "signal_value_1";
    std::string signalValue2 = "signal_value_2";
    std::string signalValue3 = "signal_value_3";
    std::string rtkFloat = "rtk_float";
    std::string rtkFixed = "rtk_fixed";

    std::atomic<bool> telemetryOnline{false};
    std::atomic<bool> shouldUpdate{false};

    engine::Panel* root = nullptr;
    engine::Image* sigStateImage = nullptr;
    engine::Image* sigValueImage = nullptr;
    engine::Image* rtkStateImage = nullptr;
    engine::Image* imuImage = nullptr;
    engine::Image* steerImage = nullptr;
    engine::Image* switchImage = nullptr;
    engine::Image* telemetryIndicator = nullptr;
    engine::Text* timeText = nullptr;
    engine::Text* workModeText = nullptr;
    engine::Text* workNameText = nullptr;

private:
    struct States {
        std::string gnss, imu, steer, sw, dop;
    };

    void Store(std::string States::*field, const std::string& value);
    std::string Read(std::string States::*field) const;
    void Redraw(const States& states);

    mutable std::mutex statesMutex;
    States current;
};

}  // namespace tarvisk
