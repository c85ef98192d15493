#include "steering/panels/ImuCalibrationCtrl.h"

#include "backend/BackendCom.h"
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
#include "ui/DialogControls.h"

#include <charconv>
#include <cmath>

namespace tarvisk {

using engine::Log;
using Stage = ImuCalibrationCtrl::CalibStage;

namespace {

constexpr const char* kConnected = "connected";
constexpr float busyTurnSpeed = -300.0f;  // degrees per second: clockwise

struct InfoText {
    const char* identifier;
    const char* builtIn;
};

constexpr InfoText infoTexts[] = {
    {"imu_calib_info_connectivity", "Waiting for the IMU to connect."},
    {"imu_calib_info_read_1", "Stand still, or drive slowly straight ahead. Reading the roll..."},
    {"imu_calib_info_rotation",
     "Turn the vehicle round to face the opposite way, with its wheels on the same tracks, stop and press Next."},
    {"imu_calib_info_read_2", "Stand still, or drive slowly straight ahead. Reading the roll..."},
    {"imu_calib_info_final", "The IMU calibration is complete. Press Accept to keep the roll offset."},
};

}  // namespace

std::string ImuCalibrationCtrl::StageName(CalibStage stage) {
    switch (stage) {
        case Stage::CONNECTIVITY: return "CONNECTIVITY";
        case Stage::READ_POINT_1: return "READ_POINT_1";
        case Stage::WAIT_FOR_ROTATION: return "WAIT_FOR_ROTATION";
        case Stage::READ_POINT_2: return "READ_POINT_2";
        case Stage::FINALIZATION: return "FINALIZATION";
    }
    return std::to_string(static_cast<std::int32_t>(stage));
}

float ImuCalibrationCtrl::Round2(float value) {
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0);
}

std::string ImuCalibrationCtrl::Format(float value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

ImuCalibrationCtrl::ImuCalibrationCtrl(engine::Control& parent, BackendCom* backendCom) : backendCom(backendCom) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "imu_calib_title", "IMU calibration");
    for (std::size_t i = 0; i < infoPanels.size(); ++i) {
        infoPanels[i] = &root->Add<engine::Panel>("InfoPanel" + std::to_string(i + 1));
        LangResolver::AddLabel(*infoPanels[i], "MessageText", infoTexts[i].identifier, infoTexts[i].builtIn);
    }
    engine::Panel& final = *infoPanels.back();
    roll1Text = &final.Add<engine::Text>("Roll1Text");
    roll2Text = &final.Add<engine::Text>("Roll2Text");
    offsetText = &final.Add<engine::Text>("OffsetText");
    imuIcon = &root->Add<engine::Image>("ImuIcon", "connectivity_imu_off");
    busySign = &root->Add<engine::Image>("BusySign", "busy_indicator");
    nextButton = &DialogControls::AddButton(*root, "NextButton", "next", "Next");
    acceptButton = &DialogControls::AddButton(*root, "AcceptButton", "accept", "Accept");
    closeButton = &DialogControls::AddButton(*root, "CloseButton", "close", "Close");

    nextButton->onClick.AddListener([this] { OnNext(); });
    acceptButton->onClick.AddListener([this] { OnAccept(); });
    closeButton->onClick.AddListener([this] { OnClose(); });
    ShowStage(Stage::CONNECTIVITY);
}

bool ImuCalibrationCtrl::IsOpen() const {
    std::lock_guard lock(stateMutex);
    return open;
}

ImuCalibrationCtrl::State ImuCalibrationCtrl::GetState() const {
    std::lock_guard lock(stateMutex);
    return state;
}

void ImuCalibrationCtrl::Open() {
    if (!root) return;
    {
        std::lock_guard lock(stateMutex);
        if (open) return;
        open = true;
        state.imuConnected = state.roll1Ready = state.roll2Ready = false;
        state.readingCnt1 = state.readingCnt2 = 0;
        state.currentStage = Stage::CONNECTIVITY;
        ShowStage(Stage::CONNECTIVITY);
    }
    root->SetVisible(true);
    if (!hostBridge) {
        if (engine::Engine* e = node().scene().engine()) hostBridge = e->services.hostBridge;
    }
    if (backendCom && !registered) {
        backendCom->AddListener(*this);
        registered = true;
    }
    Log::Info("IMU calibration service: START");
    if (hostBridge) hostBridge->StartImuCalibrationService();
    if (backendCom && backendCom->IsConnected()) backendCom->SendImuConnect();
}

void ImuCalibrationCtrl::Hide(bool notify) {
    {
        std::lock_guard lock(stateMutex);
        if (!open) return;
        open = false;
    }
    if (root) root->SetVisible(false);
    Log::Info("IMU calibration service: STOP");
    if (hostBridge) hostBridge->StopImuCalibrationService();
    if (backendCom && registered) backendCom->RemoveListener(*this);
    registered = false;
    if (notify && onClosed) onClosed();
}

void ImuCalibrationCtrl::OnDestroy() {
    // Its screen is going: nobody is left to tell.
    Hide(false);
    if (root) root->Destroy();
    root = nullptr;
}

void ImuCalibrationCtrl::NextStage() {
    switch (state.currentStage) {
        case Stage::CONNECTIVITY: state.currentStage = Stage::READ_POINT_1; break;
        case Stage::READ_POINT_1: state.currentStage = Stage::WAIT_FOR_ROTATION; break;
        case Stage::WAIT_FOR_ROTATION: state.currentStage = Stage::READ_POINT_2; break;
        case Stage::READ_POINT_2: state.currentStage = Stage::FINALIZATION; break;
        case Stage::FINALIZATION:
            Log::Info("OnNext(): should never happen: " + StageName(state.currentStage));
            break;
    }
    ShowStage(state.currentStage);
}

void ImuCalibrationCtrl::OnNext() {
    std::lock_guard lock(stateMutex);
    if (open) NextStage();
}

void ImuCalibrationCtrl::OnAccept() {
    float offset = 0.0f;
    {
        std::lock_guard lock(stateMutex);
        if (!open || !(state.roll1Ready && state.roll2Ready)) return;
        offset = state.rollOffset;
    }
    Log::Info("IMU calibration process finished successfully");
    if (onRollOffset) onRollOffset(offset);
    Hide(true);
}

void ImuCalibrationCtrl::OnClose() { Hide(true); }

void ImuCalibrationCtrl::OnConnected() {
    std::lock_guard lock(stateMutex);
    if (open && backendCom) backendCom->SendImuConnect();
}

void ImuCalibrationCtrl::OnImuStatus(const BTDeviceStatus& status) {
    std::lock_guard lock(stateMutex);
    if (!open) return;
    state.imuConnected = status.result.status == kConnected;
    if (!state.imuConnected && backendCom) backendCom->SendImuConnect();
}

void ImuCalibrationCtrl::OnImuReading(const ImuReading& reading) {
    std::lock_guard lock(stateMutex);
    if (!open) return;
    if (state.currentStage == Stage::READ_POINT_1 && !state.roll1Ready) {
        state.imuRoll1 = Round2(imuRollAverage1.Update(reading.roll));
        if (++state.readingCnt1 >= READING_COUNT) state.roll1Ready = true;
    } else if (state.currentStage == Stage::READ_POINT_2 && !state.roll2Ready) {
        state.imuRoll2 = Round2(imuRollAverage2.Update(reading.roll));
        if (++state.readingCnt2 >= READING_COUNT) state.roll2Ready = true;
    }
}

void ImuCalibrationCtrl::ShowStage(CalibStage stage) {
    const auto value = static_cast<std::int32_t>(stage);
    if (value < 1 || value > static_cast<std::int32_t>(infoPanels.size())) {
        Log::Info("Wrong calibration stage to show: " + StageName(stage));
        return;
    }
    for (engine::Panel* panel : infoPanels) panel->SetVisible(false);
    nextButton->SetVisible(false);
    acceptButton->SetVisible(false);
    infoPanels[static_cast<std::size_t>(value - 1)]->SetVisible(true);
    if (stage == Stage::CONNECTIVITY) {
        nextButton->SetVisible(state.imuConnected);
        busySign->SetVisible(!state.imuConnected);
    }
}

void ImuCalibrationCtrl::Update() {
    std::unique_lock lock(stateMutex);
    if (!open || !root) return;
    bool busy = false;
    if (state.currentStage == Stage::CONNECTIVITY) {
        imuIcon->SetSprite(state.imuConnected ? "connectivity_imu_on" : "connectivity_imu_off");
        nextButton->SetVisible(state.imuConnected);
        busy = !state.imuConnected;
    } else {
        if (!state.roll1Ready && !state.roll2Ready && !state.imuConnected) {
            state.currentStage = Stage::CONNECTIVITY;
            ShowStage(Stage::CONNECTIVITY);
            imuIcon->SetSprite("connectivity_imu_off");
            busy = true;
        }
        switch (state.currentStage) {
            case Stage::READ_POINT_1:
                busy = !state.roll1Ready;
                if (state.roll1Ready) NextStage();
                break;
            case Stage::READ_POINT_2:
                busy = !state.roll2Ready;
                if (state.roll2Ready) NextStage();
                break;
            default: break;
        }
        // The driver turns the vehicle round and says when.
        if (state.currentStage == Stage::WAIT_FOR_ROTATION) nextButton->SetVisible(true);
        if (state.currentStage == Stage::FINALIZATION) {
            const bool both = state.roll1Ready && state.roll2Ready;
            roll1Text->SetText(Format(state.imuRoll1));
            roll2Text->SetText(Format(state.imuRoll2));
            if (both) {
                state.rollOffset = (state.imuRoll1 + state.imuRoll2) * 0.5f;
                offsetText->SetText(Format(state.rollOffset));
            } else {
                offsetText->SetText({});
            }
            busy = !both;
            acceptButton->SetVisible(both);
        }
    }
    lock.unlock();
    busySign->SetVisible(busy);
    if (busy) {
        const engine::Engine* e = node().scene().engine();
        const float dt = e ? e->time().deltaTime : 0.0f;
        busySign->SetRotation(std::fmod(busySign->rotation() + busyTurnSpeed * dt + 360.0f, 360.0f));
    }
}

}  // namespace tarvisk
