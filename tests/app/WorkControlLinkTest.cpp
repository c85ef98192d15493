#include "WorkControlFixture.h"

#include "steering/SteeringState.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::LogCapture;
using engine::LogLevel;

class WorkControlLink : public WorkControlFixture {
protected:
    void SetUp() override {
        WorkControlFixture::SetUp();
        settings.SetRtkAddress("caster.example");
        settings.SetRtkPort("2101");
        settings.SetRtkUserName("user");
        settings.SetRtkPassword("secret");
        settings.SetRtkMountPoint("MP1");
        settings.SetWheelBase(2.75f);
        settings.SetAntennaHeight(3.5f);
        settings.SetAntennaOffset(0.5f);
        settings.SetImuRollOffset(0.25f);
        settings.SetSteerMap(std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{1234}));
    }

    // The records after the origin, in their order.
    std::vector<std::string> StartupWithoutOrigin(const std::string& gnssConnect = "GnssConnect") const {
        return {"NtripCasterCredentials caster.example 2101 user secret MP1",
                "VehicleSetDimensions 2.75 3.5 0.5 0.25",
                "SteerMap 1234",
                gnssConnect,
                "ImuConnect",
                "SteerConnect",
                "SwitchConnect",
                "StartStreaming",
                "GetTelemetry"};
    }
};

TEST_F(WorkControlLink, StartupRecordsGoOutInOrderWithTheWorksOrigin) {
    WorkData work;
    work.utmObject = SerializableUtmObject{34, 500123.25, 5810000.5};
    work.frameVersion = 1;
    WriteWork(work);
    Open();
    ASSERT_TRUE(link.Sent().empty()) << "nothing before the link connects";

    control->OnConnected();
    std::vector<std::string> expected{"UtmSetMetadata 34 500123.25 5810000.5"};
    for (const auto& r : StartupWithoutOrigin()) expected.push_back(r);
    EXPECT_EQ(link.Sent(), expected);
}

TEST_F(WorkControlLink, WithoutAWorkNineStartupRecordsAndNoOrigin) {
    LogCapture log;
    Open(std::nullopt);
    control->OnConnected();
    EXPECT_EQ(link.Sent(), StartupWithoutOrigin());
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Info, "Work data loaded from: "));
    EXPECT_EQ(link.Listeners(), std::vector<IBackendCom*>{control}) << "still listens without a work";
}

TEST_F(WorkControlLink, StoredGnssMacIsAskedForByMac) {
    settings.SetVeltBoxMac("00:1A:7D:DA:71:13");
    Open(std::nullopt);
    control->OnConnected();
    EXPECT_EQ(link.Sent(), StartupWithoutOrigin("GnssConnect 00:1A:7D:DA:71:13"));
}

TEST_F(WorkControlLink, LinkAlreadyUpAfterLoadingGetsTheRecordsOnceAndAgainAfterAReconnect) {
    WorkData work;
    work.utmObject = SerializableUtmObject{34, 500000.0, 5800000.0};
    work.frameVersion = 1;
    WriteWork(work);
    link.connected = true;  // connected while the work was loading
    Open();
    ASSERT_EQ(link.Sent().size(), 10u);
    EXPECT_EQ(link.Sent().front(), "UtmSetMetadata 34 500000 5800000") << "the loaded origin, not none";

    control->OnConnected();  // the late callback of the same connection
    EXPECT_EQ(link.Sent().size(), 10u);

    control->OnDisconnected();
    link.connected = false;
    link.Clear();
    control->OnConnected();
    EXPECT_EQ(link.Sent().size(), 10u);
}

TEST_F(WorkControlLink, ListenerIsRegisteredOnlyAfterTheWorkIsLoaded) {
    WorkData work;
    work.utmObject = SerializableUtmObject{34, 500000.0, 5800000.0};
    work.frameVersion = 1;
    WriteWork(work);
    settings.SetWorkFileName(std::string(workFile));
    Build();
    // A store that looks at the listeners while it loads.
    struct Probe final : IWorkFileStore {
        IWorkFileStore& real;
        RecordingLink& link;
        std::size_t listenersWhileLoading = 99;
        Probe(IWorkFileStore& r, RecordingLink& l) : real(r), link(l) {}
        std::optional<WorkData> Load(const std::string& n) override {
            listenersWhileLoading = link.Listeners().size();
            return real.Load(n);
        }
        bool Save(const std::string& n, const WorkData& w) override { return real.Save(n, w); }
        std::optional<std::string> BackupBeforeMigration(const std::string& n) override {
            return real.BackupBeforeMigration(n);
        }
        std::optional<std::uintmax_t> FileSize(const std::string& n) const override { return real.FileSize(n); }
        std::optional<std::filesystem::path> KeepDamagedCopy(const std::string& n) override {
            return real.KeepDamagedCopy(n);
        }
    } probe(store, link);
    control->store = &probe;
    control->Start();
    EXPECT_EQ(probe.listenersWhileLoading, 0u);
    EXPECT_EQ(link.Listeners().size(), 1u);
}

struct DeviceCase {
    const char* name;
    void (WorkControl::*handler)(const BTDeviceStatus&);
    const char* ev;
    const char* mac;
    const char* state;
    std::vector<std::string> requests;
    bool panel;
};
void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }

class WorkControlDevices : public WorkControlLink, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(WorkControlDevices, StateGivesIndicatorAndReconnectRequest) {
    const DeviceCase& c = GetParam();
    settings.SetVeltBoxMac("AA:AA:AA:AA:AA:01");
    Open(std::nullopt);
    (control->*c.handler)(Status(c.ev, c.mac, c.state));
    EXPECT_EQ(link.Sent(), c.requests);
    const auto shown = ui.Get();
    const std::string ev = c.ev;
    const std::string& topBar = ev == "GnssStatus"  ? shown.gnssState
                                : ev == "ImuStatus" ? shown.imuState
                                : ev == "SteerStatus" ? shown.steerState
                                                      : shown.switchState;
    const bool panel = ev == "GnssStatus"  ? shown.gnssStatus
                       : ev == "ImuStatus" ? shown.imuStatus
                       : ev == "SteerStatus" ? shown.steerStatus
                                             : shown.switchStatus;
    EXPECT_EQ(topBar, c.state);
    EXPECT_EQ(panel, c.panel);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkControlDevices,
    ::testing::Values(
        DeviceCase{"GnssConnected", &WorkControl::OnGnssStatus, "GnssStatus", "BB:01", "connected", {}, true},
        DeviceCase{"GnssDisconnected", &WorkControl::OnGnssStatus, "GnssStatus", "BB:01", "disconnected",
                   {"GnssConnect AA:AA:AA:AA:AA:01"}, false},
        DeviceCase{"GnssNotFound", &WorkControl::OnGnssStatus, "GnssStatus", "", "device-not-found",
                   {"GnssConnect"}, false},
        DeviceCase{"GnssOther", &WorkControl::OnGnssStatus, "GnssStatus", "", "searching", {}, false},
        DeviceCase{"ImuConnected", &WorkControl::OnImuStatus, "ImuStatus", "BB:02", "connected", {}, true},
        DeviceCase{"ImuDisconnected", &WorkControl::OnImuStatus, "ImuStatus", "BB:02", "disconnected",
                   {"ImuConnect BB:02"}, false},
        DeviceCase{"ImuDisconnectedNoMac", &WorkControl::OnImuStatus, "ImuStatus", "", "disconnected",
                   {"ImuConnect"}, false},
        DeviceCase{"ImuNotFound", &WorkControl::OnImuStatus, "ImuStatus", "", "device-not-found", {}, false},
        DeviceCase{"SteerConnected", &WorkControl::OnSteerStatus, "SteerStatus", "BB:03", "connected", {}, true},
        DeviceCase{"SteerDisconnected", &WorkControl::OnSteerStatus, "SteerStatus", "BB:03", "disconnected",
                   {"SteerConnect BB:03"}, false},
        DeviceCase{"SteerNotFound", &WorkControl::OnSteerStatus, "SteerStatus", "", "device-not-found", {}, false},
        DeviceCase{"SwitchConnected", &WorkControl::OnSwitchStatus, "SwitchStatus", "BB:04", "connected", {}, true},
        DeviceCase{"SwitchDisconnected", &WorkControl::OnSwitchStatus, "SwitchStatus", "BB:04", "disconnected",
                   {"SwitchConnect BB:04"}, false},
        DeviceCase{"SwitchNotFound", &WorkControl::OnSwitchStatus, "SwitchStatus", "", "device-not-found", {},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkControlLink, SteeringMotorStatesReachTheSteeringController) {
    Open(std::nullopt);
    ASSERT_EQ(steering->GetSteeringState(), SteeringState::disconnected);
    control->OnSteerStatus(Status("SteerStatus", "BB:03", "connected"));
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::blocked);
    control->OnSteerStatus(Status("SteerStatus", "BB:03", "disconnected"));
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::disconnected);
    control->OnSteerStatus(Status("SteerStatus", "BB:03", "connected"));
    control->OnSteerStatus(Status("SteerStatus", "", "device-not-found"));
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::disconnected);
}

TEST_F(WorkControlLink, SwitchBoxStatesSetTheRelayAvailabilityAndTheRelaysFollowOnTheMainLoop) {
    Open(std::nullopt);
    ASSERT_NE(actuator, nullptr);
    control->OnSwitchStatus(Status("SwitchStatus", "BB:04", "connected"));
    EXPECT_TRUE(actuator->isRelayAvailable.load());
    EXPECT_TRUE(Relays().empty()) << "the worker thread never walks the sections";
    Frame();
    ASSERT_EQ(Relays().size(), 1u);
    EXPECT_EQ(Relays()[0].size(), actuator->sectionObjList.size());

    control->OnSwitchStatus(Status("SwitchStatus", "BB:04", "disconnected"));
    EXPECT_FALSE(actuator->isRelayAvailable.load());
    control->OnSwitchStatus(Status("SwitchStatus", "BB:04", "connected"));
    control->OnSwitchStatus(Status("SwitchStatus", "", "device-not-found"));
    EXPECT_FALSE(actuator->isRelayAvailable.load());
}

TEST_F(WorkControlLink, GnssMacIsStoredOnTheMainLoopAndSavedWithTheSettings) {
    settings.SetVeltBoxMac("AA:AA:AA:AA:AA:01");
    Open(std::nullopt);
    control->OnGnssStatus(Status("GnssStatus", "CC:CC:CC:CC:CC:02", "connected"));
    EXPECT_EQ(settings.VeltBoxMac(), std::optional<std::string>("AA:AA:AA:AA:AA:01"))
        << "a worker thread does not write the setting";
    // A drop before the next frame asks for the box just reported.
    control->OnGnssStatus(Status("GnssStatus", "CC:CC:CC:CC:CC:02", "disconnected"));
    EXPECT_EQ(link.Sent(), std::vector<std::string>{"GnssConnect CC:CC:CC:CC:CC:02"});

    Frame();
    EXPECT_EQ(settings.VeltBoxMac(), std::optional<std::string>("CC:CC:CC:CC:CC:02"));
    EXPECT_FALSE(control->shouldSaveSettings.load());
    Settings reread{data};
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.VeltBoxMac(), std::optional<std::string>("CC:CC:CC:CC:CC:02"));
}

TEST_F(WorkControlLink, GnssConnectedWithoutMacKeepsTheStoredOne) {
    settings.SetVeltBoxMac("AA:AA:AA:AA:AA:01");
    Open(std::nullopt);
    control->OnGnssStatus(Status("GnssStatus", "", "connected"));
    Frame();
    EXPECT_EQ(settings.VeltBoxMac(), std::optional<std::string>("AA:AA:AA:AA:AA:01"));
    EXPECT_TRUE(ui.Get().gnssStatus);
}

TEST_F(WorkControlLink, GnssDropClearsTheStartButton) {
    Open(std::nullopt);
    control->OnDataStream(Sample(1, 2));
    ASSERT_TRUE(ui.Get().cultivationButtonState);
    control->OnGnssStatus(Status("GnssStatus", "BB:01", "disconnected"));
    EXPECT_FALSE(ui.Get().cultivationButtonState);
}

TEST_F(WorkControlLink, PositionSampleMovesTheVehicleAndSetsTheIndicators) {
    Open(std::nullopt);
    DataStream d = Sample(12.5f, -4.0f, 0.0f);
    d.reverse = true;
    d.dop = "moderate";
    control->OnDataStream(d);
    const auto pose = vehicle->GetRealPose();
    EXPECT_FLOAT_EQ(pose.position.x, 12.5f);
    EXPECT_FLOAT_EQ(pose.position.y, 100.0f);
    EXPECT_FLOAT_EQ(pose.position.z, -4.0f);
    EXPECT_FLOAT_EQ(pose.heading, 90.0f) << "heading = 90 - yaw";
    const auto shown = ui.Get();
    EXPECT_EQ(shown.gnssState, "rtk-fixed");
    EXPECT_EQ(shown.dopState, "moderate");
    EXPECT_TRUE(shown.cultivationButtonState);
    EXPECT_TRUE(shown.revButtonState);
    EXPECT_FLOAT_EQ(actuator->currHeight.load(), 100.0f);
    EXPECT_GT(actuator->aheadDistance.load(), 0.0f);
}

class WorkControlUnusableSample : public WorkControlLink, public ::testing::WithParamInterface<const char*> {};

TEST_P(WorkControlUnusableSample, OnlyUpdatesTheTopBar) {
    const std::string gnss = GetParam();
    Open(std::nullopt);
    control->OnDataStream(Sample(1, 2));
    Frame();
    const auto before = vehicle->GetRealPose();
    steering->SetHardwareAvailable(true);
    ASSERT_EQ(steering->SteeringStart(std::make_shared<const std::vector<engine::Vector3>>(
                  std::vector<engine::Vector3>{{0, 0, -100}, {0, 0, 100}})),
              SteeringState::active);
    const int angles = motor.angles.load();

    DataStream d = Sample(50, 60, 0.0f, gnss);
    d.dop = "poor";
    control->OnDataStream(d);
    const auto shown = ui.Get();
    EXPECT_EQ(shown.gnssState, gnss);
    EXPECT_EQ(shown.dopState, "poor");
    EXPECT_FALSE(shown.cultivationButtonState);
    EXPECT_EQ(vehicle->GetRealPose().position, before.position);
    EXPECT_EQ(motor.angles.load(), angles) << "no wheel angle from an unusable sample";

    control->OnDataStream(Sample(1, 3));
    EXPECT_EQ(motor.angles.load(), angles + 1);
}

INSTANTIATE_TEST_SUITE_P(States, WorkControlUnusableSample, ::testing::Values("invalid-data", "disconnected"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_F(WorkControlLink, LinkLossShowsEverythingDisconnectedAndTakesTheMotorAway) {
    Open(std::nullopt);
    control->OnSteerStatus(Status("SteerStatus", "BB:03", "connected"));
    control->OnImuStatus(Status("ImuStatus", "BB:02", "connected"));
    control->OnDataStream(Sample(0, 0));
    Frame();
    ASSERT_EQ(steering->SteeringStart(std::make_shared<const std::vector<engine::Vector3>>(
                  std::vector<engine::Vector3>{{0, 0, -100}, {0, 0, 100}})),
              SteeringState::active);

    control->OnDisconnected();
    const auto shown = ui.Get();
    EXPECT_EQ(shown.gnssState, "disconnected");
    EXPECT_EQ(shown.imuState, "disconnected");
    EXPECT_EQ(shown.steerState, "disconnected");
    EXPECT_EQ(shown.switchState, "disconnected");
    EXPECT_EQ(shown.dopState, "poor");
    EXPECT_FALSE(shown.imuStatus);
    EXPECT_FALSE(shown.steerStatus);
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::disconnected);

    // Back again: the motor reconnects, but no angle goes out before the driver engages.
    control->OnConnected();
    control->OnSteerStatus(Status("SteerStatus", "BB:03", "connected"));
    const int angles = motor.angles.load();
    control->OnDataStream(Sample(0, 1));
    control->OnDataStream(Sample(0, 2));
    EXPECT_EQ(motor.angles.load(), angles);
}

TEST_F(WorkControlLink, MotorBlockDisengagesTheSteering) {
    LogCapture log;
    Open(std::nullopt);
    control->OnSteerStatus(Status("SteerStatus", "BB:03", "connected"));
    control->OnDataStream(Sample(0, 0));
    Frame();
    ASSERT_EQ(steering->SteeringStart(std::make_shared<const std::vector<engine::Vector3>>(
                  std::vector<engine::Vector3>{{1, 0, -100}, {1, 0, 100}})),
              SteeringState::active);
    control->OnDataStream(Sample(0, 0.25f));
    const int angles = motor.angles.load();
    ASSERT_GT(angles, 0);

    control->OnWheelMotorStatus(WheelMotorStatus{"WheelMotorStatus", WheelMotorStatus::BlockedBit});
    EXPECT_EQ(steering->GetSteeringState(), SteeringState::blocked);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Motor has been blocked!"));
    control->OnDataStream(Sample(0, 0.5f));
    EXPECT_EQ(motor.angles.load(), angles);
}

TEST_F(WorkControlLink, TelemetryStateReachesTheTopBar) {
    Open(std::nullopt);
    control->OnTelemetry(Telemetry{"Telemetry", "active", true});
    EXPECT_TRUE(ui.Get().telemetryOnline);
    control->OnTelemetry(Telemetry{"Telemetry", "active", false});
    EXPECT_FALSE(ui.Get().telemetryOnline);
}

TEST_F(WorkControlLink, RecordsWithoutAnOwnerChangeNothing) {
    Open(std::nullopt);
    const auto before = ui.Get();
    control->OnWheelAngle(WheelAngle{"WheelAngle", 3.0f, 0});
    control->OnSteerMap(SteerMap{"SteerMap", {1}});
    control->OnSteerMapCtrl(SteerMapCtrl{"SteerMapCtrl", "start"});
    control->OnImuReading(ImuReading{});
    EXPECT_EQ(ui.Get().version, before.version);
    EXPECT_TRUE(link.Sent().empty());
}

}  // namespace
}  // namespace tarvisk::testing
