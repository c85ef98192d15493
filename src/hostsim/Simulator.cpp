#include "hostsim/Simulator.h"

#include "engine/log/Log.h"
#include "hostsim/LeverArm.h"
#include "hostsim/RouteBuilder.h"
#include "hostsim/WireCodec.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace tarvisk::hostsim {
namespace {

const engine::Clock& RequireClock(const engine::Clock* clock) {
    if (!clock) throw std::invalid_argument("Simulator: a clock is required");
    return *clock;
}

Scenario Completed(Scenario scenario) {
    if (scenario.route.waypoints.size() < 2) scenario.route.waypoints = RouteBuilder::Passes(Scenario::DefaultPasses());
    if (!(scenario.route.lookAhead > 0.0)) scenario.route.lookAhead = 6.0;
    return scenario;
}

constexpr double degree = std::numbers::pi / 180.0;

std::int64_t StepsOf(double seconds) {
    return std::max<std::int64_t>(1, std::llround(seconds * Simulator::stepsPerSecond));
}

std::string Shortened(const std::string& line) {
    constexpr std::size_t most = 200;
    return line.size() <= most ? line : line.substr(0, most) + "...";
}

std::string Joined(const std::vector<std::int32_t>& values) {
    std::ostringstream text;
    for (std::size_t i = 0; i < values.size(); ++i) text << (i ? "," : "") << values[i];
    return text.str();
}

}  // namespace

Simulator::Simulator(Scenario scenarioIn, Options optionsIn)
    : scenario(Completed(std::move(scenarioIn))),
      options(std::move(optionsIn)),
      clock(RequireClock(options.clock)),
      mapper(projection, scenario.origin),
      vehicle(scenario.vehicle),
      driver(scenario.route.waypoints, scenario.route.loop, scenario.route.lookAhead,
             RouteDriver::HandBack{scenario.route.handBackHold, scenario.route.returnAngle, scenario.route.returnRate}),
      gnss(scenario.gnss),
      terrain(scenario.terrain, scenario.origin.height),
      imu(scenario.imu, scenario.gnss.seed),
      trailLength(static_cast<std::size_t>(std::llround(scenario.latency * stepsPerSecond)) + 1),
      devices{SimDevice("Gnss", scenario.devices.gnss, scenario.devices.connectDelay),
              SimDevice("Imu", scenario.devices.imu, scenario.devices.connectDelay),
              SimDevice("Steer", scenario.devices.steer, scenario.devices.connectDelay),
              SimDevice("Switch", scenario.devices.switchBox, scenario.devices.connectDelay)},
      calibration(scenario.calibration),
      telemetry(scenario.telemetry),
      streamInterval(StepsOf(1.0 / scenario.rate)),
      imuInterval(StepsOf(1.0 / scenario.imu.rate)),
      pingInterval(StepsOf(scenario.link.pingInterval)),
      wheelbase(scenario.vehicle.wheelbase),
      antennaHeight(scenario.antenna.height),
      antennaOffset(scenario.antenna.offset),
      server(*this) {
    // Under way already when the service starts, as a tractor working its field.
    vehicle.Place(driver.StartPoint().x, driver.StartPoint().y, driver.StartYaw(), scenario.speed);
    trail.push_back(vehicle.GetState());
    sampledPose = TrueOf(vehicle.GetState());
}

Simulator::~Simulator() {
    Stop();
}

bool Simulator::Start(std::string* error) {
    {
        std::lock_guard lock(mutex);
        if (running) return true;
    }
    std::string reason;
    if (!server.Start(options.endpoints, reason)) {
        engine::Log::Error("Simulator: cannot start: " + reason);
        if (error) *error = reason;
        return false;
    }
    {
        std::lock_guard lock(mutex);
        running = true;
        startClock = clock.Now();
        steps = 0;
        for (auto& device : devices) device.Reset();
        nextBlock = 0;
        motorStatus = 0;
        calibration.Purge();
        ResetSession(0.0);
        pushedTelemetryStatus = telemetry.Status(startClock);
        pushedTelemetryOnline = telemetry.Online(startClock);
        engine::Log::Info("Simulator: listening on TCP " + options.endpoints.listenHost + ":" +
                          std::to_string(server.TcpPort()) + ", UDP from port " + std::to_string(server.UdpPort()) +
                          " to " + options.endpoints.appHost + ":" + std::to_string(options.endpoints.appUdpPort));
        // The app learns the backend's UDP address from the first datagram.
        server.SendUdp(WireCodec::Generic("Ping"));
        ++pingsSent;
    }
    if (options.realTime) server.StartTicker(std::chrono::milliseconds(2), [this] { Step(); });
    changed.notify_all();
    return true;
}

void Simulator::Stop() {
    {
        std::lock_guard lock(mutex);
        if (!running) return;
        running = false;
    }
    server.Stop();
    {
        std::lock_guard lock(mutex);
        for (auto& device : devices) device.Reset();
        clients = 0;
        streaming = false;
        engine::Log::Info("Simulator: stopped");
    }
    changed.notify_all();
}

bool Simulator::IsRunning() const {
    std::lock_guard lock(mutex);
    return running;
}

double Simulator::ArrivalTime() const {
    return clock.Now() - startClock;
}

void Simulator::Send(std::string line, Transport transport) {
    if (transport == Transport::Udp)
        server.SendUdp(std::move(line));
    else
        server.SendTcp(std::move(line));
}

void Simulator::SendLine(std::string line, Transport transport) {
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) line += "\r\n";
    std::lock_guard lock(mutex);
    if (running) Send(std::move(line), transport);
}

void Simulator::ResetSession(double now) {
    streaming = false;
    appOrigin.reset();
    utmProposed = false;
    mapper.SetWorkOrigin(mapper.ScenarioOrigin());
    lastPong = now;
    pongMissing = false;
    lastWheelAngle.reset();
}

void Simulator::OnClientConnected(std::size_t count, const std::string& peer) {
    {
        std::lock_guard lock(mutex);
        if (!running) return;
        engine::Log::Info("Simulator: app connected from " + peer);
        clients = count;
        if (clients == 1) ResetSession(ArrivalTime());
        server.SendUdp(WireCodec::Generic("Ping"));
        ++pingsSent;
    }
    changed.notify_all();
}

void Simulator::OnClientDisconnected(std::size_t count) {
    {
        std::lock_guard lock(mutex);
        if (!running) return;
        engine::Log::Info("Simulator: app disconnected");
        clients = count;
        if (clients == 0) streaming = false;
    }
    changed.notify_all();
}

void Simulator::OnLine(std::string line, Transport) {
    {
        std::lock_guard lock(mutex);
        if (!running) return;
        const double now = ArrivalTime();
        auto parsed = WireCodec::Parse(line);
        if (!parsed) {
            ++unparsable;
            engine::Log::Warning("Simulator: cannot parse: " + Shortened(line));
        } else if (!parsed->ev.empty()) {
            ++received[parsed->ev];
            try {
                Handle(parsed->ev, parsed->record, now);
            } catch (const std::exception& e) {
                ++unparsable;
                engine::Log::Warning("Simulator: cannot use " + parsed->ev + ": " + e.what());
            }
        }
    }
    changed.notify_all();
}

void Simulator::Handle(const std::string& ev, const nlohmann::json& record, double now) {
    for (auto& device : devices) {
        if (ev == device.Name() + "ConnectByRssi") {
            device.RequestConnect("", now);
            return;
        }
        if (ev == device.Name() + "ConnectByMac") {
            device.RequestConnect(WireCodec::String(record, "MAC"), now);
            return;
        }
    }

    if (ev == "StartStreaming") {
        streaming = true;
    } else if (ev == "UtmSetMetadata") {
        const FrameMapper::WorkOrigin origin{WireCodec::Int32(record, "UtmZone"), WireCodec::Double(record, "EZero"),
                                             WireCodec::Double(record, "NZero")};
        if (origin.zone < 1 || origin.zone > 60) throw std::invalid_argument("UTM zone out of range");
        mapper.SetWorkOrigin(origin);
        appOrigin = origin;
    } else if (ev == "VehicleSetDimensions") {
        const double wb = WireCodec::Double(record, "Wheelbase");
        antennaHeight = WireCodec::Double(record, "AntennaHeight");
        antennaOffset = WireCodec::Double(record, "AntennaOffset");
        imuRollOffset = WireCodec::Double(record, "ImuRollOffset");
        if (wb > 0.0 && std::isfinite(wb)) {
            wheelbase = wb;
            vehicle.SetWheelbase(wb);
        } else {
            engine::Log::Warning("Simulator: wheelbase " + std::to_string(wb) + " ignored");
        }
    } else if (ev == "ReverseGearToggle") {
        reverse = !reverse;
        engine::Log::Info(std::string("Simulator: reverse ") + (reverse ? "on" : "off"));
    } else if (ev == "SteerMapCtrl") {
        const std::string cmd = WireCodec::String(record, "cmd");
        // The calibration is the calibration service's: without it nobody answers.
        if (!calibrationService)
            engine::Log::Warning("Simulator: calibration command " + cmd +
                                 " ignored, the calibration service is stopped");
        else if (!calibration.Command(cmd, now))
            engine::Log::Warning("Simulator: unknown calibration command " + cmd);
    } else if (ev == "SteerMap") {
        steerMap = WireCodec::Int32List(record, "map");
        if (!vehicle.SetSteerMap(steerMap) && !steerMap.empty())
            engine::Log::Warning("Simulator: steer map " + Joined(steerMap) +
                                 " is not usable, the uncalibrated one stays");
    } else if (ev == "WheelMotorStatus") {
        motorStatus = WireCodec::UInt32(record, "status");
    } else if (ev == "NtripCasterCredentials") {
        casterAddress = WireCodec::String(record, "address");
        casterUser = WireCodec::String(record, "user");
        // The other fields are read for their types only; the password is never kept or logged.
        WireCodec::String(record, "port");
        WireCodec::String(record, "password");
        WireCodec::String(record, "mountpoint");
    } else if (ev == "SetRelays") {
        relays.push_back(WireCodec::Int32List(record, "relays"));
        engine::Log::Info("Simulator: relays " + Joined(relays.back()));
    } else if (ev == "GetTelemetry") {
        const double clockNow = startClock + now;
        pushedTelemetryStatus = telemetry.Status(clockNow);
        pushedTelemetryOnline = telemetry.Online(clockNow);
        server.SendTcp(WireCodec::Telemetry(pushedTelemetryStatus, pushedTelemetryOnline));
    } else if (ev == "WheelAngle") {
        const float angle = WireCodec::Float(record, "angle");
        const std::int32_t aggr = WireCodec::Int32(record, "aggr");
        if (!std::isfinite(angle)) throw std::invalid_argument("angle is not finite");
        lastWheelAngle = angle;
        lastAggressiveness = aggr;
        lastWheelAngleTime = now;
    } else if (ev == "Pong") {
        ++pongsReceived;
        lastPong = now;
        if (pongMissing) engine::Log::Info("Simulator: Pong from the app again");
        pongMissing = false;
    }
}

void Simulator::Step() {
    Step(clock.Now());
}

void Simulator::Step(double now) {
    {
        std::lock_guard lock(mutex);
        if (!running) return;
        auto target = static_cast<std::int64_t>(std::floor((now - startClock) * stepsPerSecond + 1e-6));
        if (options.realTime && target - steps > static_cast<std::int64_t>(stepsPerSecond)) {
            // Far behind (the machine stalled): skip the gap rather than replay it in a burst.
            startClock += static_cast<double>(target - steps) / stepsPerSecond;
            target = steps;
        }
        while (steps < target) {
            ++steps;
            AdvanceOneStep();
        }
    }
    changed.notify_all();
}

Simulator::TruePose Simulator::TrueOf(const VehicleModel::State& state) const {
    const FrameMapper::Pose pose = mapper.ToWork(state.x, state.y, state.yaw);
    const Attitude attitude = terrain.Under(state.x, state.y, state.yaw);
    return {pose.x,      pose.z,      std::fmod(450.0 - pose.yaw, 360.0), state.steerAngle, state.speed,
            terrain.Height(state.x, state.y), attitude.roll / degree, attitude.pitch / degree};
}

void Simulator::AdvanceOneStep() {
    const double t = static_cast<double>(steps) / stepsPerSecond;
    const double dt = 1.0 / stepsPerSecond;

    for (auto& device : devices) {
        const bool wasConnected = device.IsConnected();
        if (auto report = device.Update(t)) {
            server.SendTcp(WireCodec::DeviceStatus(device.Name() + "Status", report->mac, report->status));
            if (&device == &devices[gnssDevice] && device.IsConnected() && !wasConnected) gnss.Restart(t);
        }
    }

    const auto& blocks = scenario.devices.steer.blockAt;
    while (nextBlock < blocks.size() && t >= blocks[nextBlock]) {
        if (devices[steerDevice].IsConnected()) {
            motorStatus |= 1u;
            server.SendTcp(WireCodec::WheelMotorStatus(motorStatus));
            engine::Log::Info("Simulator: steering motor blocked");
        }
        ++nextBlock;
    }

    const VehicleModel::State& now = vehicle.GetState();
    const auto answer = calibration.Update(
        t, SteerCalibration::Reading{now.steerAngle, vehicle.ActuatorCounts(), now.speed, now.yawRate, wheelbase});
    if (answer.verdict) server.SendTcp(WireCodec::SteerMapCtrl(*answer.verdict));
    if (answer.steerMap) server.SendTcp(WireCodec::SteerMap(*answer.steerMap));

    PushTelemetryIfChanged(startClock + t);

    const VehicleModel::State& state = vehicle.GetState();
    const bool appSteers = devices[steerDevice].IsConnected() && (motorStatus & 1u) == 0 && lastWheelAngle &&
                           t - lastWheelAngleTime <= wheelAngleHold + 1e-9;  // the step grid, not rounding, decides
    SteeringSource source = SteeringSource::Driver;
    double demanded = 0.0;
    if (appSteers) {
        source = SteeringSource::App;
        demanded = *lastWheelAngle;
    } else if (auto held = calibration.DriverAngle()) {
        source = SteeringSource::Calibration;
        demanded = *held;
    } else if (reverse) {
        source = SteeringSource::Reverse;
    } else {
        if (steering != SteeringSource::Driver) driver.TakeOver(state.x, state.y, state.yaw, state.steerAngle);
        demanded = driver.Drive(dt, state.x, state.y, state.yaw, vehicle.Wheelbase());
    }
    steering = source;

    double speed = reverse ? -scenario.vehicle.reverseSpeed : scenario.speed;
    if (source == SteeringSource::Driver) {
        // Slowing down gently (at half the braking limit) to stop at the end of a route that ends.
        constexpr double creep = 0.1;
        if (driver.AtEnd())
            speed = 0.0;
        else
            speed = std::min(speed, std::max(creep, std::sqrt(scenario.vehicle.braking * driver.DistanceToEnd())));
    }
    vehicle.SetGroundRoll(terrain.Under(state.x, state.y, state.yaw).roll / degree);
    vehicle.Advance(dt, VehicleModel::Demand{speed, demanded, source == SteeringSource::App, lastAggressiveness});
    trail.push_back(vehicle.GetState());
    while (trail.size() > trailLength) trail.pop_front();

    if (steps % streamInterval == 0) EmitStream(t);
    if (steps % imuInterval == 0 && devices[imuDevice].IsConnected()) EmitImu();
    if (steps % pingInterval == 0) Ping(t);
}

void Simulator::EmitStream(double t) {
    if (!streaming || server.ClientCount() == 0) return;
    const SimDevice& receiver = devices[gnssDevice];
    const std::optional<GnssModel::Solution> solution =
        receiver.IsConnected() ? std::optional(gnss.At(t)) : std::nullopt;
    const bool positioned = solution && GnssModel::ErrorOf(scenario.gnss.errors, solution->state);

    if (positioned && !appOrigin && !utmProposed) {
        // Before the first usable position, so that the app has its origin when positions come.
        const auto& origin = mapper.ScenarioOrigin();
        server.SendTcp(WireCodec::UtmStatus(origin.zone, origin.easting, origin.northing));
        utmProposed = true;
        engine::Log::Info("Simulator: proposed the frame origin " + std::to_string(origin.zone) + " " +
                          std::to_string(origin.easting) + " " + std::to_string(origin.northing));
    }

    // Positions reach the app `latency` late: the sample measures the vehicle as it was then.
    const VehicleModel::State& then = trail.front();
    const VehicleModel::State& state = vehicle.GetState();
    sampledPose = TrueOf(then);
    const Attitude attitude = terrain.Under(then.x, then.y, then.yaw);

    DataStreamRecord record;
    if (devices[imuDevice].IsConnected()) {
        const ImuModel::Reading reading = imu.Measure(attitude.roll / degree, attitude.pitch / degree);
        record.roll = static_cast<float>(reading.roll - imuRollOffset);
        record.pitch = static_cast<float>(reading.pitch);
    }
    if (positioned) {
        const LeverArm::Point pivot{then.x, then.y, terrain.Height(then.x, then.y)};
        const LeverArm::Point antenna = LeverArm{scenario.antenna.offset, scenario.antenna.height}.Antenna(pivot, attitude);
        const GnssModel::Error error = gnss.Sample(t, solution->state);
        const LeverArm::Point measured{antenna.x + error.east, antenna.y + error.north, antenna.z + error.up};
        const double heading = gnss.Heading(t, then.yaw) + error.heading;
        // The backend's own reckoning back to the pivot: the app's dimensions and the IMU's attitude
        // (level without an IMU), so that a wrong antenna height or IMU offset shows on a slope.
        const Attitude reckoned{heading, record.pitch * degree, record.roll * degree};
        const LeverArm::Point reported = LeverArm{antennaOffset, antennaHeight}.Pivot(measured, reckoned);
        const FrameMapper::Pose pose = mapper.ToWork(reported.x, reported.y, heading);
        record.x = static_cast<float>(pose.x);
        record.y = static_cast<float>(pose.z);
        record.z = static_cast<float>(reported.z);
        record.yaw = static_cast<float>(pose.yaw);
    }
    record.gnss = solution ? solution->state : std::string(receiver.LinkState());
    record.imu = devices[imuDevice].LinkState();
    record.steer = devices[steerDevice].LinkState();
    record.veltSwitch = devices[switchDevice].LinkState();
    record.dop = solution ? solution->dop : "poor";
    record.reverse = reverse;
    record.distanceLag = static_cast<float>(scenario.latency * std::fabs(state.speed));
    record.deltaTime = static_cast<float>(static_cast<double>(streamInterval) / stepsPerSecond);
    Send(WireCodec::DataStream(record), scenario.link.streamTransport);
    ++dataStreamsSent;

    if (devices[steerDevice].IsConnected())
        Send(WireCodec::WheelAngle(static_cast<float>(state.steerAngle), 0), scenario.link.streamTransport);
}

void Simulator::EmitImu() {
    if (server.ClientCount() == 0) return;
    const VehicleModel::State& state = vehicle.GetState();
    const Attitude attitude = terrain.Under(state.x, state.y, state.yaw);
    const ImuModel::Reading reading = imu.Measure(attitude.roll / degree, attitude.pitch / degree);
    Send(WireCodec::ImuReading(static_cast<float>(reading.roll), static_cast<float>(reading.pitch),
                               static_cast<float>(state.yaw / degree)),
         scenario.link.streamTransport);
    ++imuReadingsSent;
}

void Simulator::Ping(double t) {
    server.SendUdp(WireCodec::Generic("Ping"));
    if (server.ClientCount() > 0) {
        server.SendTcp(WireCodec::Generic("Ping"));
        if (!pongMissing && t - lastPong > scenario.link.pongTimeout) {
            pongMissing = true;
            engine::Log::Warning("Simulator: no Pong from the app for " + std::to_string(t - lastPong) + " s");
        }
    }
    ++pingsSent;
}

void Simulator::PushTelemetryIfChanged(double clockNow) {
    const std::string status = telemetry.Status(clockNow);
    const bool online = telemetry.Online(clockNow);
    if (status == pushedTelemetryStatus && online == pushedTelemetryOnline) return;
    pushedTelemetryStatus = status;
    pushedTelemetryOnline = online;
    if (running) server.SendTcp(WireCodec::Telemetry(status, online));
}

void Simulator::SetCalibrationService(bool on) {
    {
        std::lock_guard lock(mutex);
        calibrationService = on;
        if (!on) calibration.Purge();
    }
    changed.notify_all();
}

void Simulator::SetImuCalibrationService(bool on) {
    {
        std::lock_guard lock(mutex);
        imuCalibrationService = on;
    }
    changed.notify_all();
}

void Simulator::SetTelemetryRunning(bool on) {
    {
        std::lock_guard lock(mutex);
        telemetry.SetRunning(on);
        PushTelemetryIfChanged(clock.Now());
    }
    changed.notify_all();
}

void Simulator::StartProvisioning() {
    {
        std::lock_guard lock(mutex);
        telemetry.StartProvisioning(clock.Now());
        PushTelemetryIfChanged(clock.Now());
    }
    changed.notify_all();
}

void Simulator::SetBluetoothEnabled(bool on) {
    {
        std::lock_guard lock(mutex);
        const double now = static_cast<double>(steps) / stepsPerSecond;
        for (auto& device : devices) device.SetRadio(on, now);
        engine::Log::Info(std::string("Simulator: Bluetooth ") + (on ? "on" : "off"));
    }
    changed.notify_all();
}

Simulator::Snapshot Simulator::MakeSnapshot() const {
    Snapshot s;
    s.running = running;
    s.tcpPort = server.TcpPort();
    s.udpPort = server.UdpPort();
    s.clients = clients;
    s.time = static_cast<double>(steps) / stepsPerSecond;
    s.streaming = streaming;
    s.received = received;
    s.unparsable = unparsable;
    s.pingsSent = pingsSent;
    s.pongsReceived = pongsReceived;
    s.dataStreamsSent = dataStreamsSent;
    s.imuReadingsSent = imuReadingsSent;
    s.relays = relays;
    s.appOrigin = appOrigin;
    s.utmProposed = utmProposed;
    s.workOrigin = mapper.GetWorkOrigin();
    s.wheelbase = wheelbase;
    s.antennaHeight = antennaHeight;
    s.antennaOffset = antennaOffset;
    s.imuRollOffset = imuRollOffset;
    s.steerMap = steerMap;
    s.motorStatus = motorStatus;
    s.casterAddress = casterAddress;
    s.casterUser = casterUser;
    s.lastWheelAngle = lastWheelAngle;
    s.vehicle = vehicle.GetState();
    s.truePose = TrueOf(s.vehicle);
    s.sampledPose = sampledPose;
    s.aggressiveness = lastAggressiveness;
    s.reverse = reverse;
    s.steering = steering;
    s.gnss = devices[gnssDevice].GetLink();
    s.imu = devices[imuDevice].GetLink();
    s.steer = devices[steerDevice].GetLink();
    s.switchBox = devices[switchDevice].GetLink();
    s.calibrationService = calibrationService;
    s.imuCalibrationService = imuCalibrationService;
    s.calibrationStage = calibration.CurrentStage();
    const double now = clock.Now();
    s.telemetryStatus = telemetry.Status(now);
    s.telemetryRunning = telemetry.IsRunning();
    s.telemetryOnline = telemetry.Online(now);
    return s;
}

Simulator::Snapshot Simulator::GetSnapshot() const {
    std::lock_guard lock(mutex);
    return MakeSnapshot();
}

bool Simulator::WaitFor(const std::function<bool(const Snapshot&)>& until, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return until(MakeSnapshot()); });
}

}  // namespace tarvisk::hostsim
