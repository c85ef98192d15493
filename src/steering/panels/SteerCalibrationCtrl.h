#pragma once

#include "backend/BackendComListener.h"
#include "engine/scene/Component.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
class Settings;

// The guided steer-map calibration: three test drives (straight, left, right) while the backend's
// calibration service records the motor and the wheels, then the map it computes. The dialog only
// sequences the stages, shows the instructions and checks the measured wheel angle; the map goes to
// whoever opened it (onSteerMap), who stores it with the other settings.
//
// Controls, under the parent given, hidden until Open: "SteerCalibrationModal" (blocks taps) with
//   "TitleText"; "InfoPanel1" … "InfoPanel8" (one per stage, each with its "MessageText");
//   "GnssIcon", "ImuIcon", "SteerIcon" (sprites connectivity_<device>_on|off); "BusySign" (turning);
//   "VehiclePicture" with the images "LeftWheel" and "RightWheel" and the text "AngleText" (the
//   measured wheel angle); the blinking drive checks "StraightError", "LeftLowError", "LeftHighError",
//   "RightLowError", "RightHighError"; the buttons "NextButton", "AcceptButton" and "CloseButton".
//
// Threads: the backend calls come on the link's worker threads and only change the state under the
// lock and send records; the controls change in Update on the main loop.
class SteerCalibrationCtrl : public engine::Behaviour, public BackendComListener {
public:
    enum class CalibStage : std::int32_t {
        CONNECTIVITY = 1,
        INITIAL_INFO = 2,
        DRIVE_STRAIGHT = 3,
        DRIVE_LEFT = 4,
        DRIVE_RIGHT = 5,
        STAGE_FAIL = 6,
        PRE_FINALIZATION = 7,
        FINALIZATION = 8,
    };

    static constexpr const char* rootName = "SteerCalibrationModal";
    static constexpr float DRIVE_STRAIGHT_LIMIT = 3.0f;
    static constexpr float DRIVE_SIDE_MIN_LIMIT = 10.0f;
    static constexpr float DRIVE_SIDE_MAX_LIMIT = 20.0f;
    // Degrees the front wheels of the picture are turned in the turning drives.
    static constexpr float wheelPictureAngle = 10.0f;

    static std::string StageName(CalibStage stage);

    // Builds the controls under `parent`, which must outlive this behaviour's node. `settings` must
    // outlive the controller; `backendCom` may be null, else it must outlive the controller and stop
    // calling in (Disable) before the controller goes.
    SteerCalibrationCtrl(engine::Control& parent, Settings& settings, BackendCom* backendCom);

    // Shows the dialog at the connectivity stage, starts the host's calibration service and asks the
    // backend for the three devices. Main loop; does nothing while open.
    void Open();
    bool IsOpen() const;

    // The buttons, main loop.
    void OnNext();
    void OnAccept();
    void OnClose();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Backend listener.
    void OnConnected() override;
    void OnGnssStatus(const BTDeviceStatus& status) override;
    void OnImuStatus(const BTDeviceStatus& status) override;
    void OnSteerStatus(const BTDeviceStatus& status) override;
    void OnSteerMap(const SteerMap& steerMap) override;
    void OnSteerMapCtrl(const SteerMapCtrl& steerMapCtrl) override;
    void OnWheelAngle(const WheelAngle& wheelAngle) override;

    // Accept hands the map over here (the settings screen marks its settings changed and stores the
    // map when they are saved); then, on Accept and on Close, onClosed runs. Either may be empty.
    std::function<void(const std::vector<std::int32_t>&)> onSteerMap;
    std::function<void()> onClosed;

    // The host's bridge; when null at Open, the engine's. Without one the service calls only log.
    engine::IHostBridge* hostBridge = nullptr;

    // A copy of the state, for the screen and for tests.
    struct State {
        CalibStage currentStage = CalibStage::CONNECTIVITY;
        CalibStage processStage = CalibStage::INITIAL_INFO;
        bool imuOK = false;
        bool steerOK = false;
        bool gnssOK = false;
        std::optional<std::vector<std::int32_t>> steerMapValue;
        float currAngle = 0.0f;
    };
    State GetState() const;

    Settings& settings;
    BackendCom* backendCom;

    engine::Panel* root = nullptr;
    std::array<engine::Panel*, 8> infoPanels{};
    engine::Image* gnssIcon = nullptr;
    engine::Image* imuIcon = nullptr;
    engine::Image* steerIcon = nullptr;
    engine::Image* busySign = nullptr;
    engine::Panel* vehiclePicture = nullptr;
    engine::Image* leftWheel = nullptr;
    engine::Image* rightWheel = nullptr;
    engine::Text* angleText = nullptr;
    engine::Text* errorStraight = nullptr;
    engine::Text* errorLeft1 = nullptr;
    engine::Text* errorLeft2 = nullptr;
    engine::Text* errorRight1 = nullptr;
    engine::Text* errorRight2 = nullptr;
    engine::Button* nextButton = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* closeButton = nullptr;

private:
    // Called with the lock held.
    void SendSteerMapCtrl(CalibStage stage);
    void OnDeviceStatus(bool State::*flag, const BTDeviceStatus& status, void (BackendCom::*reconnect)(std::string_view));
    void ShowStage(CalibStage stage);
    void Hide(bool notify = true);

    mutable std::mutex stateMutex;
    State state;
    bool stageUpdate = false;
    bool open = false;
    bool registered = false;
};

}  // namespace tarvisk
