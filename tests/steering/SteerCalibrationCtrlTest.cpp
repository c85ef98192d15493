#include <gtest/gtest.h>

#include "backend/BackendCom.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Image.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "steering/panels/SteerCalibrationCtrl.h"
#include "support/FakeHostBridge.h"
#include "support/FrameLoopDriver.h"
#include "support/core/FakeBackend.h"
#include "support/core/RecordingListener.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk {
namespace {

using Stage = SteerCalibrationCtrl::CalibStage;
using engine::LogCapture;
using testing::FakeBackend;
using testing::FrameLoopDriver;

// A sent line in short: its ev, and its cmd where it has one ("SteerMapCtrl:cancel").
std::string Short(const std::string& line) {
    static const std::regex ev(R"re("ev":"([A-Za-z]+)")re");
    static const std::regex cmd(R"re("cmd":"([a-z_]+)")re");
    std::smatch m;
    std::string out = std::regex_search(line, m, ev) ? m[1].str() : line;
    if (std::regex_search(line, m, cmd)) out += ":" + m[1].str();
    return out;
}

const std::vector<std::string> kStraightStart = {"NtripCasterCredentials", "VehicleSetDimensions", "StartStreaming",
                                                 "SteerMapCtrl:start_straight"};

class SteerCalibrationCtrlTest : public ::testing::Test {
protected:
    engine::TempDirectory folder{"tarvisk-steer-calib-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    testing::FakeHostBridge bridge;
    FakeBackend backend;
    testing::RecordingListener listener;
    std::unique_ptr<BackendCom> link;
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    LogCapture log;
    SteerCalibrationCtrl* ctrl = nullptr;
    std::optional<std::vector<std::int32_t>> handedOver;
    int closed = 0;
    std::size_t seenLines = 0;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        settings.Start();
        engine.services.hostBridge = &bridge;
        BackendComConfig config;
        config.backendIp = backend.Address();
        config.tcpPort = backend.TcpPort();
        config.udpPort = 0;
        link = std::make_unique<BackendCom>(config);
        link->AddListener(listener);
        link->Enable(engine.timers());
        ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));
        ctrl = &engine.scene().CreateNode("Settings").AddComponent<SteerCalibrationCtrl>(engine.controls().root(),
                                                                                        settings, link.get());
        ctrl->onSteerMap = [this](const std::vector<std::int32_t>& map) { handedOver = map; };
        ctrl->onClosed = [this] { ++closed; };
        Frame();
    }
    void TearDown() override {
        link->Disable();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }

    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }

    // What the dialog sent since the last call, in short.
    std::vector<std::string> Sent() {
        link->SendGetTelemetry();  // a marker: every line before it has arrived once it has
        for (;;) {
            const std::vector<std::string> lines = backend.TcpLines();
            for (std::size_t i = seenLines; i < lines.size(); ++i) {
                if (Short(lines[i]) != "GetTelemetry") continue;
                std::vector<std::string> out;
                for (std::size_t j = seenLines; j < i; ++j) out.push_back(Short(lines[j]));
                seenLines = i + 1;
                return out;
            }
            if (!backend.WaitForTcpLines(lines.size() + 1)) {
                ADD_FAILURE() << "the marker never came";
                return {};
            }
        }
    }

    // The records as the link delivers them: on a worker thread, shown on the next frame.
    void OnWorker(const std::function<void()>& call) {
        std::thread worker(call);
        worker.join();
        Frame();
    }
    void Status(void (SteerCalibrationCtrl::*handler)(const BTDeviceStatus&), const std::string& status) {
        OnWorker([&] { (ctrl->*handler)(BTDeviceStatus{"", {"", status}}); });
    }
    void AllDevices(const std::string& status) {
        for (auto handler : {&SteerCalibrationCtrl::OnGnssStatus, &SteerCalibrationCtrl::OnImuStatus,
                             &SteerCalibrationCtrl::OnSteerStatus})
            Status(handler, status);
    }
    void Reply(const std::string& cmd) { OnWorker([&] { ctrl->OnSteerMapCtrl(SteerMapCtrl{"SteerMapCtrl", cmd}); }); }
    void Map(std::vector<std::int32_t> map) { OnWorker([&] { ctrl->OnSteerMap(SteerMap{"SteerMap", map}); }); }
    void Angle(float angle) { OnWorker([&] { ctrl->OnWheelAngle(WheelAngle{"WheelAngle", angle, 0}); }); }
    void Next() {
        ctrl->OnNext();
        Frame();
    }

    // Opened with the devices connected, the driver at the straight drive.
    void ToStraightDrive() {
        ctrl->Open();
        Frame();
        AllDevices("connected");
        Next();
        Next();
        ASSERT_EQ(ctrl->GetState().currentStage, Stage::DRIVE_STRAIGHT);
        Sent();
    }

    Stage Current() const { return ctrl->GetState().currentStage; }
    template <class T = engine::Control>
    T& Get(const std::string& path) {
        return engine.controls().Get<T>(std::string("Canvas/SteerCalibrationModal") + (path.empty() ? "" : "/") + path);
    }
    bool Shown(const std::string& path) { return Get(path).IsVisibleInHierarchy(); }
};

TEST_F(SteerCalibrationCtrlTest, OpeningStartsTheServiceAndAsksForTheThreeDevices) {
    EXPECT_FALSE(Shown(""));
    ctrl->Open();
    Frame();
    EXPECT_TRUE(Shown(""));
    EXPECT_TRUE(Shown("InfoPanel1"));
    EXPECT_EQ(bridge.calls.Count("startCalibrationService"), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Calibration service: START"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GnssConnectByRssi", "ImuConnectByRssi", "SteerConnectByRssi"}));
    const auto state = ctrl->GetState();
    EXPECT_EQ(state.currentStage, Stage::CONNECTIVITY);
    EXPECT_EQ(state.processStage, Stage::INITIAL_INFO);
}

TEST_F(SteerCalibrationCtrlTest, NextAppearsOnTheFrameAfterTheLastOfTheThreeDevices) {
    ctrl->Open();
    Frame();
    Sent();
    Status(&SteerCalibrationCtrl::OnGnssStatus, "connected");
    Status(&SteerCalibrationCtrl::OnImuStatus, "connected");
    EXPECT_FALSE(Shown("NextButton"));
    EXPECT_TRUE(Shown("BusySign"));
    EXPECT_EQ(Get<engine::Image>("GnssIcon").sprite(), "connectivity_gnss_on");
    EXPECT_EQ(Get<engine::Image>("SteerIcon").sprite(), "connectivity_steer_off");
    Status(&SteerCalibrationCtrl::OnSteerStatus, "connected");
    EXPECT_TRUE(Shown("NextButton"));
    EXPECT_FALSE(Shown("BusySign"));

    // A device that is not connected is asked for again, without an address.
    Status(&SteerCalibrationCtrl::OnImuStatus, "disconnected");
    EXPECT_FALSE(Shown("NextButton"));
    EXPECT_EQ(Sent(), std::vector<std::string>{"ImuConnectByRssi"});
}

// The drives in order: each event, the stage it leads to and what is sent for it.
struct Step {
    std::string event;  // "next", a SteerMapCtrl reply, "map:<n>" (a map of n integers), "lost", "back"
    Stage stage;
    std::vector<std::string> sent;
};

struct ProcedureCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const ProcedureCase& c, std::ostream* os) { *os << c.name; }

const ProcedureCase kProcedures[] = {
    {"AllThreeDrivesThenTheMap",
     {{"straight_ok", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}},
      {"straight_ok", Stage::DRIVE_LEFT, {}},  // not the stage's reply: ignored
      {"left_ok", Stage::DRIVE_RIGHT, {"SteerMapCtrl:start_right"}},
      {"right_ok", Stage::PRE_FINALIZATION, {"SteerMapCtrl:finish"}},
      {"map:1", Stage::FINALIZATION, {}}}},
    {"AFailedDriveRepeatsOnlyThatDrive",
     {{"straight_ok", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}},
      {"left_nok", Stage::STAGE_FAIL, {}},
      {"next", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}},
      {"left_ok", Stage::DRIVE_RIGHT, {"SteerMapCtrl:start_right"}}}},
    {"AMapOfTwoIntegersRestartsAtTheStraightDrive",
     {{"straight_ok", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}},
      {"left_ok", Stage::DRIVE_RIGHT, {"SteerMapCtrl:start_right"}},
      {"right_ok", Stage::PRE_FINALIZATION, {"SteerMapCtrl:finish"}},
      {"map:2", Stage::STAGE_FAIL, {}},
      {"next", Stage::DRIVE_STRAIGHT, kStraightStart}}},
    {"AnEmptyMapRestartsAtTheStraightDrive",
     {{"straight_nok", Stage::STAGE_FAIL, {}},
      {"next", Stage::DRIVE_STRAIGHT, kStraightStart},
      {"map:0", Stage::STAGE_FAIL, {}},
      {"next", Stage::DRIVE_STRAIGHT, kStraightStart}}},
    // A lost device cancels the drive; Next once it is back sends the interrupted stage's command again.
    {"GnssLostInPreFinalizationSendsFinishAgain",
     {{"straight_ok", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}},
      {"left_ok", Stage::DRIVE_RIGHT, {"SteerMapCtrl:start_right"}},
      {"right_ok", Stage::PRE_FINALIZATION, {"SteerMapCtrl:finish"}},
      {"lost", Stage::CONNECTIVITY, {"GnssConnectByRssi", "SteerMapCtrl:cancel"}},
      {"back", Stage::CONNECTIVITY, {}},
      {"next", Stage::PRE_FINALIZATION, {"SteerMapCtrl:finish"}}}},
    {"LostDuringTheLeftDriveRepeatsIt",
     {{"straight_ok", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}},
      {"lost", Stage::CONNECTIVITY, {"GnssConnectByRssi", "SteerMapCtrl:cancel"}},
      {"back", Stage::CONNECTIVITY, {}},
      {"next", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}}}},
    // Lost on the failure panel: the failed drive stays the one to resume, so Next repeats it rather
    // than coming back to the failure panel for ever.
    {"LostOnTheFailurePanelResumesTheFailedDrive",
     {{"straight_ok", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}},
      {"left_nok", Stage::STAGE_FAIL, {}},
      {"lost", Stage::CONNECTIVITY, {"GnssConnectByRssi", "SteerMapCtrl:cancel"}},
      {"back", Stage::CONNECTIVITY, {}},
      {"next", Stage::DRIVE_LEFT, {"SteerMapCtrl:start_left"}},
      {"left_ok", Stage::DRIVE_RIGHT, {"SteerMapCtrl:start_right"}}}},
    {"LostOnTheFailurePanelAfterABadMapResumesTheStraightDrive",
     {{"map:2", Stage::STAGE_FAIL, {}},
      {"lost", Stage::CONNECTIVITY, {"GnssConnectByRssi", "SteerMapCtrl:cancel"}},
      {"back", Stage::CONNECTIVITY, {}},
      {"next", Stage::DRIVE_STRAIGHT, kStraightStart}}},
};

class SteerCalibrationProcedure : public SteerCalibrationCtrlTest,
                                  public ::testing::WithParamInterface<ProcedureCase> {};

TEST_P(SteerCalibrationProcedure, StagesAndCommands) {
    ToStraightDrive();
    int n = 0;
    for (const Step& step : GetParam().steps) {
        const std::string what = "step " + std::to_string(++n) + " (" + step.event + ")";
        if (step.event == "next")
            Next();
        else if (step.event == "lost")
            Status(&SteerCalibrationCtrl::OnGnssStatus, "disconnected");
        else if (step.event == "back")
            Status(&SteerCalibrationCtrl::OnGnssStatus, "connected");
        else if (step.event.rfind("map:", 0) == 0)
            Map(std::vector<std::int32_t>(std::stoul(step.event.substr(4)), 1234));
        else
            Reply(step.event);
        EXPECT_EQ(Current(), step.stage) << what;
        EXPECT_TRUE(Shown("InfoPanel" + std::to_string(static_cast<int>(step.stage)))) << what;
        EXPECT_EQ(Sent(), step.sent) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SteerCalibrationProcedure, ::testing::ValuesIn(kProcedures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SteerCalibrationCtrlTest, AcceptHandsTheMapOverAndCloses) {
    ToStraightDrive();
    for (const char* reply : {"straight_ok", "left_ok", "right_ok"}) Reply(reply);
    EXPECT_FALSE(Shown("AcceptButton"));
    Map({2468});
    ASSERT_EQ(Current(), Stage::FINALIZATION);
    EXPECT_TRUE(Shown("AcceptButton"));
    // Done: a device dropping now changes nothing.
    Status(&SteerCalibrationCtrl::OnImuStatus, "disconnected");
    EXPECT_EQ(Current(), Stage::FINALIZATION);
    Sent();

    ASSERT_TRUE(Get<engine::Button>("AcceptButton").Press());
    ASSERT_TRUE(handedOver.has_value());
    EXPECT_EQ(*handedOver, std::vector<std::int32_t>{2468});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Calibration process finished successfully"));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ctrl->IsOpen());
    EXPECT_FALSE(Shown(""));
    EXPECT_EQ(bridge.calls.Count("stopCalibrationService"), 1u);
    // The map is stored by the settings screen when the user saves, not here.
    EXPECT_EQ(settings.SteerMap(), nullptr);
}

TEST_F(SteerCalibrationCtrlTest, CloseAtAnyTimePurgesAndHandsNothingOver) {
    ToStraightDrive();
    Reply("straight_ok");
    Sent();
    ASSERT_TRUE(Get<engine::Button>("CloseButton").Press());
    EXPECT_EQ(Sent(), std::vector<std::string>{"SteerMapCtrl:purge"});
    EXPECT_FALSE(handedOver.has_value());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(bridge.calls.Count("stopCalibrationService"), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Calibration service: STOP"));

    // Closed, it takes nothing in; opened again, it starts over.
    Reply("left_ok");
    ctrl->Open();
    Frame();
    EXPECT_EQ(Current(), Stage::CONNECTIVITY);
    EXPECT_FALSE(ctrl->GetState().gnssOK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GnssConnectByRssi", "ImuConnectByRssi", "SteerConnectByRssi"}));
}

// The measured wheel angle against the drive's limits.
struct AngleCase {
    std::vector<const char*> replies;  // from the straight drive to the drive checked
    float angle;
    const char* shownError;  // none: ""
};

const AngleCase kAngles[] = {
    {{}, 2.0f, ""},
    {{}, -3.5f, "StraightError"},
    {{"straight_ok"}, 15.0f, ""},
    {{"straight_ok"}, 8.0f, "LeftLowError"},
    {{"straight_ok"}, 22.0f, "LeftHighError"},
    {{"straight_ok", "left_ok"}, -15.0f, ""},
    {{"straight_ok", "left_ok"}, -8.0f, "RightLowError"},
    {{"straight_ok", "left_ok"}, -22.0f, "RightHighError"},
};

TEST_F(SteerCalibrationCtrlTest, DriveChecksOnTheMeasuredAngle) {
    const char* errors[] = {"StraightError", "LeftLowError", "LeftHighError", "RightLowError", "RightHighError"};
    for (const AngleCase& c : kAngles) {
        ctrl->OnClose();
        ToStraightDrive();
        for (const char* reply : c.replies) Reply(reply);
        Angle(c.angle);
        for (const char* error : errors)
            EXPECT_EQ(Shown(error), std::string(error) == c.shownError)
                << error << " at " << c.angle << " after " << c.replies.size() << " drives";
    }
}

TEST_F(SteerCalibrationCtrlTest, TheWheelsOfThePictureTurnWithTheDriveAndTheChecksBlink) {
    ToStraightDrive();
    EXPECT_TRUE(Shown("VehiclePicture"));
    EXPECT_FLOAT_EQ(Get("VehiclePicture/LeftWheel").rotation(), 0.0f);
    Reply("straight_ok");
    EXPECT_FLOAT_EQ(Get("VehiclePicture/LeftWheel").rotation(), 10.0f);
    EXPECT_FLOAT_EQ(Get("VehiclePicture/RightWheel").rotation(), 10.0f);
    Reply("left_ok");
    EXPECT_FLOAT_EQ(Get("VehiclePicture/RightWheel").rotation(), -10.0f);

    const double t = engine.time().time;
    EXPECT_NEAR(Get<engine::Text>("RightLowError").color().a, std::fabs(std::sin(2.0 * t)), 1e-5);
}

TEST_F(SteerCalibrationCtrlTest, NextWhereThereIsNoNextIsLogged) {
    ToStraightDrive();
    ctrl->OnNext();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "OnNext(): should never happen: DRIVE_STRAIGHT"));
    EXPECT_EQ(Current(), Stage::DRIVE_STRAIGHT);
}

}  // namespace
}  // namespace tarvisk
