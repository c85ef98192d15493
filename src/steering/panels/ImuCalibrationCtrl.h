#pragma once

#include "backend/BackendComListener.h"
#include "engine/scene/Component.h"
#include "vehicle/SimpleMovingAverage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class IHostBridge;
class Image;
class Panel;
class Text;
}  // namespace engine

class BackendCom;

// The IMU roll-offset calibration: the roll averaged over 40 readings facing one way, again after the
// driver has turned the vehicle round, and the mean of the two, in which the slope cancels and the
// sensor's own offset stays. The offset goes to whoever opened the dialog (onRollOffset).
//
// Controls, under the parent given, hidden until Open: "ImuCalibrationModal" (blocks taps) with
//   "TitleText"; "InfoPanel1" … "InfoPanel5" (one per stage, each with its "MessageText"; the fifth
//   also with "Roll1Text", "Roll2Text" and "OffsetText"); "ImuIcon" (connectivity_imu_on|off);
//   "BusySign" (turning); the buttons "NextButton", "AcceptButton" and "CloseButton".
//
// Threads: the backend calls come on the link's worker threads and only change the state under the
// lock; the controls change in Update on the main loop.
class ImuCalibrationCtrl : public engine::Behaviour, public BackendComListener {
public:
    enum class CalibStage : std::int32_t {
        CONNECTIVITY = 1,
        READ_POINT_1 = 2,
        WAIT_FOR_ROTATION = 3,
        READ_POINT_2 = 4,
        FINALIZATION = 5,
    };

    static constexpr const char* rootName = "ImuCalibrationModal";
    static constexpr std::int32_t AVERAGE_COUNT = 20;
    static constexpr std::int32_t READING_COUNT = 40;

    static std::string StageName(CalibStage stage);

    // Builds the controls under `parent`, which must outlive this behaviour's node. `backendCom` may be
    // null, else it must outlive the controller and stop calling in (Disable) before the controller goes.
    ImuCalibrationCtrl(engine::Control& parent, BackendCom* backendCom);

    // Shows the dialog at the connectivity stage, starts the host's IMU calibration service and asks
    // the backend for the IMU. Main loop; does nothing while open.
    void Open();
    bool IsOpen() const;

    // The buttons, main loop.
    void OnNext();
    void OnAccept();
    void OnClose();

    void Update() override;
    void OnDestroy() override;

    // Backend listener.
    void OnConnected() override;
    void OnImuStatus(const BTDeviceStatus& status) override;
    void OnImuReading(const ImuReading& reading) override;

    // Accept hands the offset (degrees) over here; then, on Accept and on Close, onClosed runs.
    std::function<void(float)> onRollOffset;
    std::function<void()> onClosed;

    // The host's bridge; when null at Open, the engine's. Without one the service calls only log.
    engine::IHostBridge* hostBridge = nullptr;

    struct State {
        CalibStage currentStage = CalibStage::CONNECTIVITY;
        bool imuConnected = false;
        float imuRoll1 = 0.0f;
        float imuRoll2 = 0.0f;
        std::int32_t readingCnt1 = 0;
        std::int32_t readingCnt2 = 0;
        bool roll1Ready = false;
        bool roll2Ready = false;
        float rollOffset = 0.0f;
    };
    State GetState() const;

    BackendCom* backendCom;

    engine::Panel* root = nullptr;
    std::array<engine::Panel*, 5> infoPanels{};
    engine::Image* imuIcon = nullptr;
    engine::Image* busySign = nullptr;
    engine::Text* roll1Text = nullptr;
    engine::Text* roll2Text = nullptr;
    engine::Text* offsetText = nullptr;
    engine::Button* nextButton = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* closeButton = nullptr;

    // Rounds to 2 decimals, halves to even.
    static float Round2(float value);
    // How a number is shown: the shortest text that reads back as the same float.
    static std::string Format(float value);

private:
    // Called with the lock held.
    void NextStage();
    void ShowStage(CalibStage stage);
    void Hide(bool notify);

    mutable std::mutex stateMutex;
    State state;
    // Kept from one opening to the next; the 40 readings of a measurement flush what they held.
    SimpleMovingAverage imuRollAverage1{AVERAGE_COUNT};
    SimpleMovingAverage imuRollAverage2{AVERAGE_COUNT};
    bool open = false;
    bool registered = false;
};

}  // namespace tarvisk
