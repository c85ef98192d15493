#include "WorkScreenRig.h"

#include "app/WorkControl.h"
#include "backend/BackendCom.h"
#include "coverage/Actuator.h"
#include "engine/io/Files.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/Node.h"
#include "field/StandbyBoundary.h"
#include "guidance/Utils.h"
#include "hostsim/RouteBuilder.h"
#include "steering/Steering.h"
#include "steering/SteeringState.h"
#include "storage/WorkStorage.h"
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using hostsim::SimDevice;

const std::vector<std::string> startupAfterOrigin{
    "NtripCasterCredentials", "VehicleSetDimensions", "SteerMap",   "GnssConnectByRssi", "ImuConnectByRssi",
    "SteerConnectByRssi",     "SwitchConnectByRssi",  "StartStreaming", "GetTelemetry"};

std::vector<std::string> First(const std::vector<std::string>& events, std::size_t n) {
    return {events.begin(), events.begin() + static_cast<std::ptrdiff_t>(std::min(n, events.size()))};
}

// A flat surface with a tag, as the field parts lay theirs: x and z ranges in world metres, height y.
engine::Node& TaggedPatch(engine::Scene& scene, std::string_view tag, float x0, float x1, float z0, float z1, float y) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    engine::Node& node = scene.CreateNode(std::string(tag) + "Patch");
    node.SetTag(std::string(tag));
    node.AddComponent<engine::MeshFilter>(mesh);
    node.AddComponent<engine::MeshCollider>(mesh);
    return node;
}

// Distance on the ground plane: the model keeps its own height.
float GroundDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class WorkScreenAgainstSimulator : public WorkScreenRig {
protected:
    WorkControl& Control() const { return *screen->GetWorkControl(); }
    Steering& Steer() const { return *screen->GetSteering(); }
    bool Positioned() const { return screen->Status().Get().cultivationButtonState; }
};

TEST_F(WorkScreenAgainstSimulator, NewWorkSendsNineStartupRecordsAndSavesTheBackendsOriginAtOnce) {
    LogCapture log;
    Launch();
    EXPECT_EQ(First(tap->Events(), 9), startupAfterOrigin);

    ASSERT_TRUE(RunUntil([&] { return Control().GetUtmObject().has_value(); }, 5.0));
    const auto origin = Sim().workOrigin;
    EXPECT_EQ(*Control().GetUtmObject(), (SerializableUtmObject{origin.zone, origin.easting, origin.northing}));
    ASSERT_TRUE(RunUntil([&] { return !Control().isSavingOngoing(); }, 1.0));
    Control().WaitForSave();
    EXPECT_EQ(log.Count(LogLevel::Info, std::string("Work data saved in file: ") + workName), 1u);
    const auto saved = WorkStorage(data).Load(workName);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->utmObject, Control().GetUtmObject());

    RunFor(5.0);
    Control().WaitForSave();
    EXPECT_EQ(log.Count(LogLevel::Info, std::string("Work data saved in file: ") + workName), 1u)
        << "adopted once, saved once";
    EXPECT_EQ(Sim().Received("UtmSetMetadata"), 0u);
    EXPECT_EQ(Sim().unparsable, 0u);
}

TEST_F(WorkScreenAgainstSimulator, OpenWorkSendsItsOriginFirstAndTheBackendProposesNone) {
    WorkData work;
    work.utmObject = SerializableUtmObject{34, 612000.0, 5810000.0};
    work.frameVersion = 1;
    ASSERT_TRUE(WorkStorage(data).Save(workName, work));
    LogCapture log;
    Launch();
    std::vector<std::string> expected{"UtmSetMetadata"};
    expected.insert(expected.end(), startupAfterOrigin.begin(), startupAfterOrigin.end());
    EXPECT_EQ(First(tap->Events(), 10), expected);
    ASSERT_TRUE(Sim().appOrigin);
    EXPECT_EQ(*Sim().appOrigin, (hostsim::FrameMapper::WorkOrigin{34, 612000.0, 5810000.0}));

    RunFor(3.0);
    EXPECT_FALSE(Sim().utmProposed);
    EXPECT_EQ(Control().GetUtmObject(), work.utmObject);
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Info, "Work data saved in file: "));
}

TEST_F(WorkScreenAgainstSimulator, NoWorkOpenStillStartsTheLinkWithoutSaving) {
    LogCapture log;
    Launch(std::nullopt);
    EXPECT_EQ(First(tap->Events(), 9), startupAfterOrigin);
    RunFor(4.0);
    EXPECT_TRUE(Control().GetUtmObject().has_value()) << "the backend's origin is taken";
    EXPECT_TRUE(Positioned());
    EXPECT_FALSE(log.ContainsSubstring(LogLevel::Info, "Work data"));
}

TEST_F(WorkScreenAgainstSimulator, SamplesMoveTheVehicleAfterAJumpToTheFirstOne) {
    hostsim::Scenario::Passes passes = hostsim::Scenario::DefaultPasses();
    passes.start = {400.0, 300.0};
    scenario.route.waypoints = hostsim::RouteBuilder::Passes(passes);
    Launch();
    Vehicle& vehicle = *screen->GetVehicle();
    ASSERT_TRUE(RunUntil([&] { return vehicle.GetModelJumpCount() > 0; }, 5.0));
    EXPECT_EQ(vehicle.GetModelJumpCount(), 1u);
    EXPECT_LT(GroundDistance(vehicle.GetModelPivotPointPosition(), vehicle.GetRealPivotPointPosition()), 0.5f)
        << "the model is at the first sample at once";
    EXPECT_FLOAT_EQ(vehicle.GetDistanceTraveled(), 0.0f) << "a jump is no travel";

    RunFor(6.0);
    EXPECT_EQ(vehicle.GetModelJumpCount(), 1u);
    const auto s = Sim().vehicle;
    const Vector3 real = RealPosition();
    EXPECT_NEAR(real.x, s.x, 1.0);
    EXPECT_NEAR(real.y, s.y, 1.0);
    EXPECT_NEAR(vehicle.GetDistanceTraveled(), 6.0 * scenario.speed, 2.0);
    EXPECT_LT(GroundDistance(vehicle.GetModelPivotPointPosition(), vehicle.GetRealPivotPointPosition()), 1.5f)
        << "the model follows the samples";
    EXPECT_NEAR(vehicle.GetRealHeading(), 0.0f, 2.0f) << "driving north on the first pass";
}

TEST_F(WorkScreenAgainstSimulator, StalledLoopClearsTheMovementQueue) {
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Positioned(); }, 5.0));
    RunFor(1.0);
    LogCapture log;
    StallFor(1.0);
    Tick();
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, ", queue is cleared."));
    EXPECT_LE(screen->GetVehicle()->GetMovementQueueSize(), 2u);
}

TEST_F(WorkScreenAgainstSimulator, DeviceDropsBringReconnectRequests) {
    scenario.devices.imu.dropAt = 4.0;
    scenario.devices.imu.returnAfter = 0.5;
    scenario.devices.gnss.dropAt = 6.0;
    scenario.devices.gnss.returnAfter = 0.5;
    scenario.devices.steer.dropAt = 8.0;
    scenario.devices.steer.returnAfter = 0.5;
    scenario.devices.switchBox.missing = true;
    Launch();
    RunFor(3.0);
    EXPECT_EQ(settings.VeltBoxMac(), std::optional<std::string>(scenario.devices.gnss.mac))
        << "the GNSS box's MAC is stored";
    EXPECT_EQ(Sim().switchBox, SimDevice::Link::NotFound);
    EXPECT_FALSE(screen->GetActuator()->isRelayAvailable.load());

    RunFor(8.0);
    const auto events = tap->Events();
    const auto lines = tap->Lines();
    auto countOf = [&](const std::string& ev) { return std::count(events.begin(), events.end(), ev); };
    EXPECT_EQ(countOf("ImuConnectByMac"), 1);
    EXPECT_EQ(countOf("GnssConnectByMac"), 1);
    EXPECT_EQ(countOf("SteerConnectByMac"), 1);
    EXPECT_EQ(countOf("SwitchConnectByRssi"), 1) << "a box not found is not asked for again";
    EXPECT_EQ(countOf("SwitchConnectByMac"), 0);
    for (const auto& [ev, mac] : {std::pair{"ImuConnectByMac", scenario.devices.imu.mac},
                                  std::pair{"GnssConnectByMac", scenario.devices.gnss.mac},
                                  std::pair{"SteerConnectByMac", scenario.devices.steer.mac}}) {
        const auto it = std::find(events.begin(), events.end(), ev);
        ASSERT_NE(it, events.end()) << ev;
        EXPECT_NE(lines[static_cast<std::size_t>(it - events.begin())].find(mac), std::string::npos) << ev;
    }
    const auto s = Sim();
    EXPECT_EQ(s.imu, SimDevice::Link::Connected);
    EXPECT_EQ(s.gnss, SimDevice::Link::Connected);
    EXPECT_EQ(s.steer, SimDevice::Link::Connected);
    const auto shown = screen->Status().Get();
    EXPECT_TRUE(shown.imuStatus);
    EXPECT_TRUE(shown.gnssStatus);
    EXPECT_TRUE(shown.steerStatus);
    EXPECT_FALSE(shown.switchStatus);
    EXPECT_EQ(shown.switchState, "device-not-found");
    EXPECT_EQ(Steer().GetSteeringState(), SteeringState::blocked) << "the motor is back, not engaged";

    Settings reread{data};
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.VeltBoxMac(), std::optional<std::string>(scenario.devices.gnss.mac));
}

TEST_F(WorkScreenAgainstSimulator, LostLinkTakesTheMotorAwayAndTheReconnectSendsTheOrigin) {
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Control().GetUtmObject() && Steer().GetSteeringState() != SteeringState::disconnected; },
                         5.0));
    RunFor(0.5);
    const auto utm = *Control().GetUtmObject();
    ASSERT_EQ(Steer().SteeringStart(std::make_shared<const std::vector<Vector3>>(
                  std::vector<Vector3>{{0, 0, -1000}, {0, 0, 1000}})),
              SteeringState::active);
    RunFor(1.0);
    ASSERT_GT(motor->angles.load(), 0u);

    CutLink();
    const auto shown = screen->Status().Get();
    EXPECT_EQ(shown.gnssState, "disconnected");
    EXPECT_EQ(shown.steerState, "disconnected");
    EXPECT_EQ(shown.dopState, "poor");
    EXPECT_EQ(Steer().GetSteeringState(), SteeringState::disconnected);
    const std::size_t anglesBefore = motor->angles.load();

    // The link tries again every 5 s; the backend starts a new session.
    ASSERT_TRUE(RunUntil([&] { return Sim().Received("UtmSetMetadata") == 1 && Sim().clients == 1; }, 8.0));
    ASSERT_TRUE(Sim().appOrigin);
    EXPECT_EQ(*Sim().appOrigin, (hostsim::FrameMapper::WorkOrigin{utm.UtmZone, utm.EZero, utm.NZero}));
    EXPECT_EQ(tap->Connections(), 2u);
    ASSERT_TRUE(RunUntil([&] { return Steer().GetSteeringState() == SteeringState::blocked; }, 3.0));
    RunFor(2.0);
    EXPECT_EQ(motor->angles.load(), anglesBefore) << "no angle before the driver engages again";
    EXPECT_EQ(Sim().steering, hostsim::Simulator::SteeringSource::Driver);
}

TEST_F(WorkScreenAgainstSimulator, SectionsSwitchOverATaggedBoundaryAndTheRelaysFollow) {
    Launch();
    // Only this patch of field: 0 to 20 m east and west of the first pass, 20 m to 40 m north.
    StandbyBoundary::SetShown(*screen->MainBoundary(), false);
    TaggedPatch(eng.scene(), Utils::tagFieldBoundary, -20.0f, 20.0f, 20.0f, 40.0f, StandbyBoundary::height);
    Actuator& implement = *screen->GetActuator();
    auto all = [&](bool on) {
        const auto states = implement.GetSectionsState();
        return !states.empty() && std::all_of(states.begin(), states.end(), [&](bool s) { return s == on; });
    };
    RunFor(3.0);
    EXPECT_TRUE(all(false)) << "no field under the implement yet";
    ASSERT_TRUE(implement.isRelayAvailable.load());

    ASSERT_TRUE(RunUntil([&] { return all(true); }, 15.0));
    const float enteredAt = screen->GetVehicle()->GetRealPivotPointPosition().z;
    EXPECT_GT(enteredAt, 18.0f);
    ASSERT_TRUE(RunUntil([&] { return all(false); }, 15.0));
    const float leftAt = screen->GetVehicle()->GetRealPivotPointPosition().z;
    EXPECT_GT(leftAt, 40.0f);
    RunFor(0.5);

    const std::size_t n = implement.sectionObjList.size();
    const auto relays = Sim().relays;
    ASSERT_GE(relays.size(), 3u);
    EXPECT_EQ(relays.front(), std::vector<std::int32_t>(n, 0)) << "the refresh when the switch box connects";
    const auto on = std::find(relays.begin(), relays.end(), std::vector<std::int32_t>(n, 1));
    ASSERT_NE(on, relays.end());
    EXPECT_NE(std::find(on, relays.end(), std::vector<std::int32_t>(n, 0)), relays.end());
    EXPECT_EQ(relays.back(), std::vector<std::int32_t>(n, 0));
}

TEST_F(WorkScreenAgainstSimulator, AutoSteerConvergesOnALineOneMetreAsideUntilTheMotorBlocks) {
    constexpr double blockAt = 24.0;
    scenario.devices.steer.blockAt = {blockAt};
    Launch();
    ASSERT_TRUE(RunUntil([&] { return Positioned() && Steer().GetSteeringState() == SteeringState::blocked; }, 5.0));
    RunFor(2.0);

    // The line 1 m to the right of the vehicle, along its heading.
    const Vector3 p = screen->GetVehicle()->GetRealPivotPointPosition();
    const float h = screen->GetVehicle()->GetRealHeading() * static_cast<float>(std::numbers::pi / 180.0);
    const Vector3 forward{std::sin(h), 0.0f, std::cos(h)};
    const Vector3 right{std::cos(h), 0.0f, -std::sin(h)};
    const Vector3 onLine{p.x + right.x, 0.0f, p.z + right.z};
    ASSERT_EQ(Steer().SteeringStart(std::make_shared<const std::vector<Vector3>>(
                  std::vector<Vector3>{onLine - forward * 500.0f, onLine + forward * 500.0f})),
              SteeringState::active);
    auto crossTrack = [&] {
        const Vector3 q = screen->GetVehicle()->GetRealPivotPointPosition();
        const Vector3 d{q.x - onLine.x, 0.0f, q.z - onLine.z};
        return std::fabs(Vector3::Dot(d, right));
    };
    EXPECT_NEAR(crossTrack(), 1.0f, 0.2f);

    RunFor(12.0);
    EXPECT_EQ(Sim().steering, hostsim::Simulator::SteeringSource::App);
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Tick();
        worst = std::max(worst, crossTrack());
    }
    EXPECT_LT(worst, 0.15f) << "on the line and staying there";

    LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return Steer().GetSteeringState() == SteeringState::blocked; }, 10.0));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Motor has been blocked!"));
    const std::size_t angles = motor->angles.load();
    RunFor(2.0);
    EXPECT_EQ(motor->angles.load(), angles);
    EXPECT_EQ(Sim().Received("WheelAngle"), angles);
    EXPECT_EQ(Sim().steering, hostsim::Simulator::SteeringSource::Driver);
}

}  // namespace
}  // namespace tarvisk::testing
