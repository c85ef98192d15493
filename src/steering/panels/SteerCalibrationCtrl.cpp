/*
 * Leads the user through three test drives and hands the resulting steering map to whoever opened
 * the dialog. Two stages steer the flow: currentStage is what the dialog shows, processStage is
 * where Next resumes after a lost device or a failed drive. Backend answers change these under
 * stateMutex and raise stageUpdate; Update, on the main loop, then redraws the controls through
 * ShowStage. Each drive that succeeds starts the next one by itself, so Next is needed only to
 * begin, to resume or to repeat. Open must reset the state before it registers the listener, and
 * Hide undoes what Open started.
 */
#include "steering/panels/SteerCalibrationCtrl.h"

#include "backend/BackendCom.h"
#include "backend/SteerMapCtrlCmd.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/IHostBridge.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/DialogControls.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace tarvisk {

using engine::Log;
using Stage = SteerCalibrationCtrl::CalibStage;

namespace {

// The one status text that counts as connected; OnDeviceStatus treats any other text as a lost
// device.
constexpr const char* kConnected = "connected";
constexpr float busyTurnSpeed = -300.0f;  // degrees per second: clockwise

struct InfoText {
    const char* identifier;
    const char* builtIn;
};

// Ordered by stage value: entry i is the text of InfoPanel i+1, which ShowStage shows for the
// stage with value i+1. A new stage needs its entry at the matching place and a larger infoPanels
// array.
constexpr InfoText infoTexts[] = {
    {"steer_calib_info_connectivity", "Waiting for the GNSS receiver, the IMU and the steering motor to connect."},
    {"steer_calib_info_initial",
     "Find a flat, open place. The calibration takes three short drives: straight, turning left and turning "
     "right. Drive slowly and hold the steering wheel as told. Press Next to start."},
    {"steer_calib_info_straight", "Drive straight ahead slowly and keep the wheels straight."},
    {"steer_calib_info_left", "Drive slowly with the wheels turned to the left, between 10 and 20 degrees."},
    {"steer_calib_info_right", "Drive slowly with the wheels turned to the right, between 10 and 20 degrees."},
    {"steer_calib_info_fail", "The drive did not succeed. Press Next to repeat it."},
    {"steer_calib_info_pre_final", "Stop the vehicle. The steering map is being computed."},
    {"steer_calib_info_final", "The calibration is complete. Press Accept to keep the new steering map."},
};

}  // namespace

std::string SteerCalibrationCtrl::StageName(CalibStage stage) {
    switch (stage) {
        case Stage::CONNECTIVITY: return "CONNECTIVITY";
        case Stage::INITIAL_INFO: return "INITIAL_INFO";
        case Stage::DRIVE_STRAIGHT: return "DRIVE_STRAIGHT";
        case Stage::DRIVE_LEFT: return "DRIVE_LEFT";
        case Stage::DRIVE_RIGHT: return "DRIVE_RIGHT";
        case Stage::STAGE_FAIL: return "STAGE_FAIL";
        case Stage::PRE_FINALIZATION: return "PRE_FINALIZATION";
        case Stage::FINALIZATION: return "FINALIZATION";
    }
    // Reached only by a value outside the enumeration, for example 9, which becomes "9" in
    // ShowStage's log line.
    return std::to_string(static_cast<std::int32_t>(stage));
}

SteerCalibrationCtrl::SteerCalibrationCtrl(engine::Control& parent, Settings& settings, BackendCom* backendCom)
    : settings(settings), backendCom(backendCom) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "steer_calib_title", "Steering calibration");
    // The index links text, panel and stage: i = 5 builds InfoPanel6 with the failure text, and
    // STAGE_FAIL has the value 6.
    for (std::size_t i = 0; i < infoPanels.size(); ++i) {
        infoPanels[i] = &root->Add<engine::Panel>("InfoPanel" + std::to_string(i + 1));
        LangResolver::AddLabel(*infoPanels[i], "MessageText", infoTexts[i].identifier, infoTexts[i].builtIn);
    }
    gnssIcon = &root->Add<engine::Image>("GnssIcon", "connectivity_gnss_off");
    imuIcon = &root->Add<engine::Image>("ImuIcon", "connectivity_imu_off");
    steerIcon = &root->Add<engine::Image>("SteerIcon", "connectivity_steer_off");
    busySign = &root->Add<engine::Image>("BusySign", "busy_indicator");
    vehiclePicture = &root->Add<engine::Panel>("VehiclePicture");
    leftWheel = &vehiclePicture->Add<engine::Image>("LeftWheel", "wheel");
    rightWheel = &vehiclePicture->Add<engine::Image>("RightWheel", "wheel");
    angleText = &vehiclePicture->Add<engine::Text>("AngleText");
    errorStraight = &LangResolver::AddLabel(*root, "StraightError", "steer_calib_error_straight",
                                            "Keep the wheels straight: within 3 degrees.");
    errorLeft1 = &LangResolver::AddLabel(*root, "LeftLowError", "steer_calib_error_left_low",
                                         "Turn the wheels further to the left: at least 10 degrees.");
    errorLeft2 = &LangResolver::AddLabel(*root, "LeftHighError", "steer_calib_error_left_high",
                                         "Turn the wheels less to the left: at most 20 degrees.");
    errorRight1 = &LangResolver::AddLabel(*root, "RightLowError", "steer_calib_error_right_low",
                                          "Turn the wheels further to the right: at least 10 degrees.");
    errorRight2 = &LangResolver::AddLabel(*root, "RightHighError", "steer_calib_error_right_high",
                                          "Turn the wheels less to the right: at most 20 degrees.");
    nextButton = &DialogControls::AddButton(*root, "NextButton", "next", "Next");
    acceptButton = &DialogControls::AddButton(*root, "AcceptButton", "accept", "Accept");
    closeButton = &DialogControls::AddButton(*root, "CloseButton", "close", "Close");

    nextButton->onClick.AddListener([this] { OnNext(); });
    acceptButton->onClick.AddListener([this] { OnAccept(); });
    closeButton->onClick.AddListener([this] { OnClose(); });
    // Comes last because it touches the panels, the buttons, the vehicle picture and the busy
    // sign. No lock is needed yet: the listener is registered only in Open, so no worker thread
    // can reach the state.
    ShowStage(Stage::CONNECTIVITY);
}

void SteerCalibrationCtrl::Start() {}

bool SteerCalibrationCtrl::IsOpen() const {
    std::lock_guard lock(stateMutex);
    return open;
}

// Returns a copy made under the lock, map included, so the caller sees fields that belong together
// and can read them while worker threads go on changing the original.
SteerCalibrationCtrl::State SteerCalibrationCtrl::GetState() const {
    std::lock_guard lock(stateMutex);
    return state;
}

void SteerCalibrationCtrl::Open() {
    if (!root) return;
    {
        std::lock_guard lock(stateMutex);
        if (open) return;
        open = true;
        // Drops the map and progress of an earlier run. processStage is INITIAL_INFO again, so the
        // first Next, at the connectivity stage, leads to the instructions.
        state = State{};
        stageUpdate = false;
        ShowStage(Stage::CONNECTIVITY);
    }
    root->SetVisible(true);
    // A bridge set by the owner takes precedence. The engine's bridge, once found, stays in
    // hostBridge, so Hide stops the service on the same bridge that started it.
    if (!hostBridge) {
        if (engine::Engine* e = node().scene().engine()) hostBridge = e->services.hostBridge;
    }
    // Registered only after open is set, because most callbacks ignore their data while the dialog
    // is closed.
    if (backendCom && !registered) {
        backendCom->AddListener(*this);
        registered = true;
    }
    Log::Info("Calibration service: START");
    if (hostBridge) hostBridge->StartCalibrationService();
    // With the link down nothing is asked here; OnConnected sends the same three requests once the
    // link is up.
    if (backendCom && backendCom->IsConnected()) {
        backendCom->SendGnssConnect();
        backendCom->SendImuConnect();
        backendCom->SendSteerConnect();
    }
}

// Takes stateMutex itself, so the caller must not hold it. Clearing open first makes a second call
// return at once: closing the dialog and then destroying the node stops the service a single time.
void SteerCalibrationCtrl::Hide(bool notify) {
    {
        std::lock_guard lock(stateMutex);
        if (!open) return;
        open = false;
    }
    if (root) root->SetVisible(false);
    Log::Info("Calibration service: STOP");
    if (hostBridge) hostBridge->StopCalibrationService();
    if (backendCom && registered) backendCom->RemoveListener(*this);
    registered = false;
    // Runs last and without the lock, so the callback may call IsOpen or even Open again: by now
    // open and registered are both false.
    if (notify && onClosed) onClosed();
}

void SteerCalibrationCtrl::OnDestroy() {
    // Its screen is going: nobody is left to tell.
    Hide(false);
    if (root) root->Destroy();
    // Open and Update return early on a null root, so neither touches the destroyed controls.
    root = nullptr;
}

// Sends the command that belongs to entering a stage. Stages without a command, such as
// INITIAL_INFO, send nothing, so OnNext can pass on whatever stage it resumes.
void SteerCalibrationCtrl::SendSteerMapCtrl(CalibStage stage) {
    if (!backendCom) return;
    switch (stage) {
        case Stage::DRIVE_STRAIGHT:
            // The backend measures the drives with the vehicle as the settings describe it.
            backendCom->SendNtripCasterCredentials(settings.RtkAddress(), settings.RtkPort(), settings.RtkUserName(),
                                                   settings.RtkPassword(), settings.RtkMountPoint());
            backendCom->SendVehicleDimensions(settings.WheelBase(), settings.AntennaHeight(), settings.AntennaOffset(),
                                              settings.ImuRollOffset());
            // Credentials, dimensions and streaming go out before the start command. The whole
            // sequence is repeated whenever the straight drive starts again, so a retry uses the
            // settings as they are then.
            backendCom->SendStartStreaming();
            backendCom->SendSteerMapCtrl(SteerMapCtrlCmd::START_STRAIGHT);
            break;
        case Stage::DRIVE_LEFT: backendCom->SendSteerMapCtrl(SteerMapCtrlCmd::START_LEFT); break;
        case Stage::DRIVE_RIGHT: backendCom->SendSteerMapCtrl(SteerMapCtrlCmd::START_RIGHT); break;
        case Stage::PRE_FINALIZATION: backendCom->SendSteerMapCtrl(SteerMapCtrlCmd::FINISH); break;
        default: break;
    }
}

void SteerCalibrationCtrl::OnNext() {
    std::lock_guard lock(stateMutex);
    if (!open) return;
    switch (state.currentStage) {
        case Stage::CONNECTIVITY:
        case Stage::STAGE_FAIL:
            // Resumes where the process stood and sends that stage's command again. After a failed
            // left drive processStage is still DRIVE_LEFT, so Next sends START_LEFT and the
            // straight drive is not repeated.
            state.currentStage = state.processStage;
            SendSteerMapCtrl(state.currentStage);
            break;
        case Stage::INITIAL_INFO:
            state.currentStage = state.processStage = Stage::DRIVE_STRAIGHT;
            SendSteerMapCtrl(state.currentStage);
            break;
        default: Log::Info("OnNext(): should never happen: " + StageName(state.currentStage)); break;
    }
    ShowStage(state.currentStage);
}

void SteerCalibrationCtrl::OnAccept() {
    std::vector<std::int32_t> map;
    {
        std::lock_guard lock(stateMutex);
        if (!open || !state.steerMapValue) return;
        // Copied so that onSteerMap runs without the lock; a callback that calls GetState or
        // IsOpen would otherwise block on the mutex this thread already holds.
        map = *state.steerMapValue;
    }
    Log::Info("Calibration process finished successfully");
    if (onSteerMap) onSteerMap(map);
    Hide();
}

// Only this way out sends PURGE; OnAccept closes the dialog without it. IsOpen releases the lock
// before Hide takes it again.
void SteerCalibrationCtrl::OnClose() {
    if (!IsOpen()) return;
    if (backendCom) backendCom->SendSteerMapCtrl(SteerMapCtrlCmd::PURGE);
    Hide();
}

// Asks for all three devices each time the link reports a connection, which covers both a dialog
// opened while the link was down and a link that came back.
void SteerCalibrationCtrl::OnConnected() {
    std::lock_guard lock(stateMutex);
    if (!open || !backendCom) return;
    backendCom->SendGnssConnect();
    backendCom->SendImuConnect();
    backendCom->SendSteerConnect();
}

// Shared by the three device callbacks: `flag` picks the field of State and `reconnect` the
// request to repeat. Takes the lock itself, so callers must not hold it. Each report other than
// "connected" clears the flag and asks for the device again; leaving the current stage is left to
// Update.
void SteerCalibrationCtrl::OnDeviceStatus(bool State::*flag, const BTDeviceStatus& status,
                                          void (BackendCom::*reconnect)(std::string_view)) {
    std::lock_guard lock(stateMutex);
    if (!open) return;
    state.*flag = status.result.status == kConnected;
    if (!(state.*flag) && backendCom) (backendCom->*reconnect)({});
}

void SteerCalibrationCtrl::OnGnssStatus(const BTDeviceStatus& status) {
    OnDeviceStatus(&State::gnssOK, status, &BackendCom::SendGnssConnect);
}

void SteerCalibrationCtrl::OnImuStatus(const BTDeviceStatus& status) {
    OnDeviceStatus(&State::imuOK, status, &BackendCom::SendImuConnect);
}

void SteerCalibrationCtrl::OnSteerStatus(const BTDeviceStatus& status) {
    OnDeviceStatus(&State::steerOK, status, &BackendCom::SendSteerConnect);
}

void SteerCalibrationCtrl::OnSteerMap(const SteerMap& steerMap) {
    std::lock_guard lock(stateMutex);
    if (!open) return;
    state.steerMapValue = steerMap.map;
    // Exactly one entry counts as success. With 0 or 2 entries the stage becomes STAGE_FAIL and
    // processStage goes back to DRIVE_STRAIGHT, so Next repeats all three drives, not just the
    // last.
    if (steerMap.map.size() == 1) {
        state.currentStage = Stage::FINALIZATION;
    } else {
        Log::Info("Creating steer map failed. Need to repeat from beginning.");
        state.currentStage = Stage::STAGE_FAIL;
        state.processStage = Stage::DRIVE_STRAIGHT;
    }
    stageUpdate = true;
}

// Accepts only the answers that fit the current stage: LEFT_OK during DRIVE_STRAIGHT changes
// nothing. A NOK answer moves only currentStage, so processStage still names the drive to repeat.
void SteerCalibrationCtrl::OnSteerMapCtrl(const SteerMapCtrl& steerMapCtrl) {
    std::lock_guard lock(stateMutex);
    if (!open) return;
    const std::string& cmd = steerMapCtrl.cmd;
    // Moves both stages and sends the next command at once: STRAIGHT_OK leads to DRIVE_LEFT and
    // START_LEFT without a press of Next. After RIGHT_OK it sends FINISH, and OnSteerMap takes
    // over from there.
    const auto advance = [&](Stage next) {
        state.currentStage = state.processStage = next;
        SendSteerMapCtrl(next);
    };
    switch (state.currentStage) {
        case Stage::DRIVE_STRAIGHT:
            if (cmd == SteerMapCtrlCmd::STRAIGHT_OK)
                advance(Stage::DRIVE_LEFT);
            else if (cmd == SteerMapCtrlCmd::STRAIGHT_NOK)
                state.currentStage = Stage::STAGE_FAIL;
            break;
        case Stage::DRIVE_LEFT:
            if (cmd == SteerMapCtrlCmd::LEFT_OK)
                advance(Stage::DRIVE_RIGHT);
            else if (cmd == SteerMapCtrlCmd::LEFT_NOK)
                state.currentStage = Stage::STAGE_FAIL;
            break;
        case Stage::DRIVE_RIGHT:
            if (cmd == SteerMapCtrlCmd::RIGHT_OK)
                advance(Stage::PRE_FINALIZATION);
            else if (cmd == SteerMapCtrlCmd::RIGHT_NOK)
                state.currentStage = Stage::STAGE_FAIL;
            break;
        default: break;
    }
    stageUpdate = true;
}

// Positive angles are to the left, as the checks in Update show. Update reads the value each
// frame, so no stageUpdate is needed.
void SteerCalibrationCtrl::OnWheelAngle(const WheelAngle& wheelAngle) {
    std::lock_guard lock(stateMutex);
    state.currAngle = wheelAngle.angle;
}

// Hides everything that depends on the stage, then shows what this one needs. Touches controls, so
// it belongs on the main loop, and reads the device flags, so the lock must be held once the
// listener is registered.
void SteerCalibrationCtrl::ShowStage(CalibStage stage) {
    const auto value = static_cast<std::int32_t>(stage);
    // Guards the array index below: values 1 to 8 map to indices 0 to 7, and anything else leaves
    // the controls as they were.
    if (value < 1 || value > static_cast<std::int32_t>(infoPanels.size())) {
        Log::Info("Wrong calibration stage to show: " + StageName(stage));
        return;
    }
    for (engine::Panel* panel : infoPanels) panel->SetVisible(false);
    nextButton->SetVisible(false);
    acceptButton->SetVisible(false);
    vehiclePicture->SetVisible(false);
    busySign->SetVisible(false);
    infoPanels[static_cast<std::size_t>(value - 1)]->SetVisible(true);
    switch (stage) {
        case Stage::INITIAL_INFO:
        case Stage::STAGE_FAIL: nextButton->SetVisible(true); break;
        case Stage::DRIVE_STRAIGHT:
        case Stage::DRIVE_LEFT:
        case Stage::DRIVE_RIGHT: vehiclePicture->SetVisible(true); break;
        case Stage::PRE_FINALIZATION: busySign->SetVisible(true); break;
        case Stage::CONNECTIVITY: {
            const bool all = state.imuOK && state.steerOK && state.gnssOK;
            nextButton->SetVisible(all);
            busySign->SetVisible(!all);
            break;
        }
        // FINALIZATION gets its panel only; Update adds the Accept button once a map is there.
        default: break;
    }
}

void SteerCalibrationCtrl::Update() {
    std::unique_lock lock(stateMutex);
    if (!open || !root) return;

    const auto icon = [](engine::Image* image, const char* device, bool on) {
        image->SetSprite(std::string("connectivity_") + device + (on ? "_on" : "_off"));
    };
    icon(gnssIcon, "gnss", state.gnssOK);
    icon(imuIcon, "imu", state.imuOK);
    icon(steerIcon, "steer", state.steerOK);
    const bool all = state.imuOK && state.steerOK && state.gnssOK;

    if (state.currentStage == Stage::CONNECTIVITY) {
        nextButton->SetVisible(all);
        busySign->SetVisible(!all);
    } else if (state.currentStage != Stage::FINALIZATION && !all) {
        // A device was lost during the process. If the IMU drops in DRIVE_LEFT, processStage
        // becomes DRIVE_LEFT, and after the reconnection Next sends START_LEFT. The next frame
        // takes the CONNECTIVITY branch, so CANCEL goes out once per loss. FINALIZATION is exempt,
        // since it no longer needs the devices.
        if (backendCom) backendCom->SendSteerMapCtrl(SteerMapCtrlCmd::CANCEL);
        // The failure panel is no stage to resume: its resume target, the failed drive, stays.
        if (state.currentStage != Stage::STAGE_FAIL) state.processStage = state.currentStage;
        state.currentStage = Stage::CONNECTIVITY;
        ShowStage(Stage::CONNECTIVITY);
        nextButton->SetVisible(false);
        busySign->SetVisible(true);
    }
    if (state.currentStage == Stage::FINALIZATION && state.steerMapValue) acceptButton->SetVisible(true);

    const float wheels = state.currentStage == Stage::DRIVE_LEFT    ? wheelPictureAngle
                         : state.currentStage == Stage::DRIVE_RIGHT ? -wheelPictureAngle
                                                                    : 0.0f;
    leftWheel->SetRotation(wheels);
    rightWheel->SetRotation(wheels);

    // Handles stage changes made on worker threads. It comes after the device check, so if that
    // check has just fallen back to CONNECTIVITY, that is the stage drawn.
    if (stageUpdate) {
        stageUpdate = false;
        ShowStage(state.currentStage);
        // ShowStage has just hidden the Accept button that was shown above; without this it would
        // be missing for a frame.
        if (state.currentStage == Stage::FINALIZATION && state.steerMapValue) acceptButton->SetVisible(true);
    }

    // Copies what the drive checks need, so the rest of the frame runs without holding up the
    // worker threads.
    const float angle = state.currAngle;
    const Stage stage = state.currentStage;
    lock.unlock();

    char text[32];
    std::snprintf(text, sizeof text, "%.1f\xc2\xb0", static_cast<double>(angle));
    angleText->SetText(text);
    // The limits themselves pass: 3.0 is straight enough, and 10.0 and 20.0 are both fine for a
    // left drive. The right drive mirrors this with negative angles: -5 shows RightLowError, -25
    // shows RightHighError and -15 neither.
    errorStraight->SetVisible(stage == Stage::DRIVE_STRAIGHT && std::fabs(angle) > DRIVE_STRAIGHT_LIMIT);
    errorLeft1->SetVisible(stage == Stage::DRIVE_LEFT && angle < DRIVE_SIDE_MIN_LIMIT);
    errorLeft2->SetVisible(stage == Stage::DRIVE_LEFT && angle > DRIVE_SIDE_MAX_LIMIT);
    errorRight1->SetVisible(stage == Stage::DRIVE_RIGHT && angle > -DRIVE_SIDE_MIN_LIMIT);
    errorRight2->SetVisible(stage == Stage::DRIVE_RIGHT && angle < -DRIVE_SIDE_MAX_LIMIT);

    const engine::Engine* e = node().scene().engine();
    const double t = e ? e->time().time : 0.0;
    // The absolute sine runs from 0 to 1 and back about every 1.6 seconds, which makes the visible
    // error texts blink together.
    const float alpha = static_cast<float>(std::fabs(std::sin(2.0 * t)));
    for (engine::Text* error : {errorStraight, errorLeft1, errorLeft2, errorRight1, errorRight2}) {
        engine::Color c = error->color();
        c.a = alpha;
        error->SetColor(c);
    }
    if (busySign->IsVisible()) {
        const float dt = e ? e->time().deltaTime : 0.0f;
        // fmod keeps the sign of its first argument, so 360 is added first: from 3 degrees with a
        // 0.02 s frame, 3 - 6 + 360 gives 357 instead of -3.
        busySign->SetRotation(std::fmod(busySign->rotation() + busyTurnSpeed * dt + 360.0f, 360.0f));
    }
}

}  // namespace tarvisk
