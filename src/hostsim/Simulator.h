#pragma once

#include "engine/time/Clock.h"
#include "hostsim/FrameMapper.h"
#include "hostsim/GnssModel.h"
#include "hostsim/ImuModel.h"
#include "hostsim/LinkServer.h"
#include "hostsim/RouteDriver.h"
#include "hostsim/Scenario.h"
#include "hostsim/SimDevice.h"
#include "hostsim/SteerCalibration.h"
#include "hostsim/TelemetryModel.h"
#include "hostsim/Terrain.h"
#include "hostsim/Transport.h"
#include "hostsim/UtmProjection.h"
#include "hostsim/VehicleModel.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::hostsim {

// The simulated backend service: GNSS receiver, IMU, steering motor and switch box behind the backend
// protocol, on real sockets. Time comes from an engine clock. In real time an own timer steps the
// simulation; otherwise the owner calls Step, so that a test drives the app and the backend from one
// clock. The simulation advances in fixed steps of 1 ms whatever the calls to Step, so a run is the
// same however a test slices its time. Records from the app take effect when they arrive, stamped
// with the clock's time then.
class Simulator final : private LinkServer::Handler {
public:
    static constexpr double stepsPerSecond = 1000.0;
    // Wheel angles from the app steer for this long after the last one arrived.
    static constexpr double wheelAngleHold = 0.5;

    struct Options {
        const engine::Clock* clock = nullptr;  // required; must outlive the simulator
        bool realTime = true;
        LinkServer::Endpoints endpoints;
    };

    enum class SteeringSource : std::int32_t { Driver = 0, App = 1, Calibration = 2, Reverse = 3 };

    // Where the vehicle really is, in the current work frame (what the app's pose is measured against),
    // without the positions' lag and noise.
    struct TruePose {
        double x = 0.0;           // world X (east) of the pivot point, metres
        double z = 0.0;           // world Z (north) of the pivot point, metres
        double heading = 0.0;     // degrees clockwise from +Z, 0 to 360
        double wheelAngle = 0.0;  // degrees, positive to the left
        double speed = 0.0;       // m/s, negative when reversing
        double height = 0.0;      // of the ground under the pivot, as DataStream's z
        double roll = 0.0;        // degrees, the right side down
        double pitch = 0.0;       // degrees, the nose up
    };

    // What tests look at; a copy taken under the simulator's lock.
    struct Snapshot {
        bool running = false;
        std::uint16_t tcpPort = 0;
        std::uint16_t udpPort = 0;
        std::size_t clients = 0;  // app connections, once the simulator has taken each in
        double time = 0.0;  // simulated seconds since the service started
        bool streaming = false;

        std::map<std::string, std::size_t, std::less<>> received;  // records by ev
        std::size_t unparsable = 0;
        std::size_t pingsSent = 0;
        std::size_t pongsReceived = 0;
        std::size_t dataStreamsSent = 0;
        std::size_t imuReadingsSent = 0;

        std::vector<std::vector<std::int32_t>> relays;  // every "SetRelays", in order
        std::optional<FrameMapper::WorkOrigin> appOrigin;
        bool utmProposed = false;
        FrameMapper::WorkOrigin workOrigin;
        double wheelbase = 0.0;
        double antennaHeight = 0.0;
        double antennaOffset = 0.0;
        double imuRollOffset = 0.0;
        std::vector<std::int32_t> steerMap;
        std::uint32_t motorStatus = 0;
        std::string casterAddress;
        std::string casterUser;
        std::optional<float> lastWheelAngle;

        VehicleModel::State vehicle;
        TruePose truePose;
        // The true pose that the last DataStream sample stands for: `latency` before it was sent, the
        // pose its pivot would have had without the sensors' errors.
        TruePose sampledPose;
        std::int32_t aggressiveness = 0;  // of the last wheel angle from the app
        bool reverse = false;
        SteeringSource steering = SteeringSource::Driver;

        SimDevice::Link gnss = SimDevice::Link::Idle;
        SimDevice::Link imu = SimDevice::Link::Idle;
        SimDevice::Link steer = SimDevice::Link::Idle;
        SimDevice::Link switchBox = SimDevice::Link::Idle;

        bool calibrationService = false;
        bool imuCalibrationService = false;
        SteerCalibration::Stage calibrationStage = SteerCalibration::Stage::Idle;
        std::string telemetryStatus;
        bool telemetryRunning = false;
        bool telemetryOnline = false;

        std::size_t Received(std::string_view ev) const {
            auto it = received.find(ev);
            return it == received.end() ? 0 : it->second;
        }
    };

    // Throws std::invalid_argument without a clock and std::runtime_error when PROJ cannot place the
    // scenario's origin.
    Simulator(Scenario scenario, Options options);
    ~Simulator() override;
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the sockets and sends the first datagram to the app's UDP port at once. True when running
    // (also when it already was); false, with the reason in `error` and a log line, otherwise.
    bool Start(std::string* error = nullptr);
    // Closes every socket and joins the I/O thread; the device links are gone.
    void Stop();
    bool IsRunning() const;

    std::uint16_t TcpPort() const { return server.TcpPort(); }
    std::uint16_t UdpPort() const { return server.UdpPort(); }

    // Advances the simulation to the clock's time (or `now`, in the clock's seconds) and sends what
    // fell due. Does nothing while stopped.
    void Step();
    void Step(double now);

    // The host's services, driven through the host bridge.
    void SetCalibrationService(bool running);
    void SetImuCalibrationService(bool running);
    void SetTelemetryRunning(bool running);
    void StartProvisioning();
    // The tablet's Bluetooth: switched off, every device link drops (reported to the app) and searches
    // wait until it is back.
    void SetBluetoothEnabled(bool on);

    // Sends any line (CR LF added when missing), for tests of the app's link.
    void SendLine(std::string line, Transport transport);

    Snapshot GetSnapshot() const;
    // Waits until `until` holds for a snapshot; checked after every change. False on time-out.
    bool WaitFor(const std::function<bool(const Snapshot&)>& until, std::chrono::milliseconds timeout) const;

    const Scenario& GetScenario() const { return scenario; }

private:
    enum DeviceIndex : std::size_t { gnssDevice = 0, imuDevice = 1, steerDevice = 2, switchDevice = 3 };

    void OnLine(std::string line, Transport transport) override;
    void OnClientConnected(std::size_t clients, const std::string& peer) override;
    void OnClientDisconnected(std::size_t clients) override;

    void Handle(const std::string& ev, const nlohmann::json& record, double now);
    void ResetSession(double now);
    void AdvanceOneStep();
    void EmitStream(double t);
    void EmitImu();
    void Ping(double t);
    void PushTelemetryIfChanged(double clockNow);
    void Send(std::string line, Transport transport);
    double ArrivalTime() const;
    TruePose TrueOf(const VehicleModel::State& state) const;
    Snapshot MakeSnapshot() const;

    Scenario scenario;
    Options options;
    const engine::Clock& clock;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;

    UtmProjection projection;
    mutable FrameMapper mapper;  // mutable: the true pose in a snapshot goes through it
    VehicleModel vehicle;
    RouteDriver driver;
    GnssModel gnss;
    Terrain terrain;
    ImuModel imu;
    // The vehicle over the last `latency` seconds, oldest first: what a sample reports.
    std::deque<VehicleModel::State> trail;
    std::size_t trailLength = 1;
    TruePose sampledPose;
    std::array<SimDevice, 4> devices;
    SteerCalibration calibration;
    TelemetryModel telemetry;

    bool running = false;
    double startClock = 0.0;
    std::int64_t steps = 0;
    std::int64_t streamInterval = 100;
    std::int64_t imuInterval = 100;
    std::int64_t pingInterval = 1000;

    // Per app session (from the first connection until the last one closes).
    std::size_t clients = 0;
    bool streaming = false;
    std::optional<FrameMapper::WorkOrigin> appOrigin;
    bool utmProposed = false;
    double lastPong = 0.0;
    bool pongMissing = false;
    std::optional<float> lastWheelAngle;
    double lastWheelAngleTime = 0.0;
    std::int32_t lastAggressiveness = 0;

    bool reverse = false;
    SteeringSource steering = SteeringSource::Driver;
    std::uint32_t motorStatus = 0;
    std::size_t nextBlock = 0;
    double wheelbase = 0.0;
    double antennaHeight = 0.0;
    double antennaOffset = 0.0;
    double imuRollOffset = 0.0;
    std::vector<std::int32_t> steerMap;
    std::string casterAddress;
    std::string casterUser;
    bool calibrationService = false;
    bool imuCalibrationService = false;
    std::string pushedTelemetryStatus;
    bool pushedTelemetryOnline = false;

    std::map<std::string, std::size_t, std::less<>> received;
    std::size_t unparsable = 0;
    std::size_t pingsSent = 0;
    std::size_t pongsReceived = 0;
    std::size_t dataStreamsSent = 0;
    std::size_t imuReadingsSent = 0;
    std::vector<std::vector<std::int32_t>> relays;

    // Last: its I/O thread calls into everything above.
    LinkServer server;
};

}  // namespace tarvisk::hostsim
