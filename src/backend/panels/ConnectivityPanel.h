#pragma once

#include "engine/scene/Component.h"

#include <array>
#include <atomic>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Image;
class Panel;
}  // namespace engine

class BackendCom;

// The work screen's device panel: for the GNSS receiver, the IMU, the steering motor and the switch
// box, whether it is connected, and a button that asks the backend to search for it again.
//
// Controls, under the parent given (the canvas): "ConnectivityPanel" with the text "Title" and one panel
// per device, "Gnss", "Imu", "Steer" and "Switch", each holding the image "Icon" (the on or off sprite),
// the text "Name", the button "SearchButton" with the text "Caption", and the image "BusyCircle". The
// texts are translated labels.
//
// Threads: the Set…Status calls come from the backend link's worker threads and only store the flag
// and mark the device; Update applies the marks on the main loop.
class ConnectivityPanel : public engine::Behaviour {
public:
    enum class Device : int { gnss = 0, imu = 1, steer = 2, sw = 3 };

    static constexpr const char* rootName = "ConnectivityPanel";

    // Builds the controls under `parent`, which must outlive this behaviour's node. `backendCom` may be
    // null (a search click then sends nothing); otherwise it must outlive the panel.
    ConnectivityPanel(engine::Control& parent, BackendCom* backendCom);

    // Any thread.
    void SetGnssStatus(bool status);
    void SetImuStatus(bool status);
    void SetSteerStatus(bool status);
    void SetSwitchStatus(bool status);

    // Shows or hides the panel.
    void SetActive(bool active);

    // The search-again buttons: hide the button, show the busy circle and send the device's connect
    // request by signal strength. The next status of that device ends the busy state.
    void OnGnssButtonClick();
    void OnImuButtonClick();
    void OnSteerButtonClick();
    void OnSwitchButtonClick();

    void Update() override;
    void OnDestroy() override;

    BackendCom* backendCom;

    std::atomic<bool> gnssStatus{false};
    std::atomic<bool> imuStatus{false};
    std::atomic<bool> steerStatus{false};
    std::atomic<bool> switchStatus{false};
    std::atomic<bool> gnssNeedUpdate{true};
    std::atomic<bool> imuNeedUpdate{true};
    std::atomic<bool> steerNeedUpdate{true};
    std::atomic<bool> switchNeedUpdate{true};

    struct Row {
        engine::Panel* panel = nullptr;
        engine::Image* icon = nullptr;
        engine::Button* button = nullptr;
        engine::Image* busyCircle = nullptr;
        std::string onSprite;
        std::string offSprite;
    };

    engine::Panel* root = nullptr;
    Row& GetRow(Device device) { return rows[static_cast<int>(device)]; }

private:
    void SetStatus(Device device, bool status);
    void SearchAgain(Device device);
    void Apply(Device device);
    std::atomic<bool>& StatusOf(Device device);
    std::atomic<bool>& MarkOf(Device device);

    std::array<Row, 4> rows;
};

}  // namespace tarvisk
