#include "hostsim/ScenarioLoader.h"

#include "hostsim/GnssModel.h"
#include "hostsim/RouteBuilder.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <sstream>
#include <stdexcept>

namespace tarvisk::hostsim {
namespace {

using nlohmann::json;

struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ScenarioError(path + ": " + what);
}

std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

void ExpectObject(const json& value, const std::string& path) {
    if (!value.is_object()) Fail(path.empty() ? "scenario" : path, "must be an object");
}

void OnlyKeys(const json& object, const std::string& path, std::initializer_list<const char*> keys) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        if (!known) Fail(Join(path, key), "unknown key");
    }
}

double Number(const json& value, const std::string& path) {
    if (!value.is_number()) Fail(path, "must be a number");
    const double v = value.get<double>();
    if (!std::isfinite(v)) Fail(path, "must be finite");
    return v;
}

void ReadNumber(const json& object, const std::string& path, const char* key, double& target,
                double min, double max, bool minOpen = false) {
    if (!object.contains(key)) return;
    const std::string p = Join(path, key);
    const double v = Number(object.at(key), p);
    if (v < min || v > max || (minOpen && v == min)) {
        std::ostringstream range;
        range << "must be " << (minOpen ? "above " : "at least ") << min << " and at most " << max;
        Fail(p, range.str());
    }
    target = v;
}

void ReadOptionalNumber(const json& object, const std::string& path, const char* key,
                        std::optional<double>& target) {
    if (!object.contains(key)) return;
    const json& value = object.at(key);
    if (value.is_null()) {
        target.reset();
        return;
    }
    const double v = Number(value, Join(path, key));
    if (v < 0.0) Fail(Join(path, key), "must not be negative");
    target = v;
}

void ReadInt(const json& object, const std::string& path, const char* key, std::int32_t& target,
             std::int32_t min, std::int32_t max) {
    if (!object.contains(key)) return;
    const std::string p = Join(path, key);
    const double v = Number(object.at(key), p);
    if (v != std::floor(v)) Fail(p, "must be a whole number");
    if (v < min || v > max) Fail(p, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    target = static_cast<std::int32_t>(v);
}

void ReadBool(const json& object, const std::string& path, const char* key, bool& target) {
    if (!object.contains(key)) return;
    if (!object.at(key).is_boolean()) Fail(Join(path, key), "must be true or false");
    target = object.at(key).get<bool>();
}

void ReadString(const json& object, const std::string& path, const char* key, std::string& target,
                std::initializer_list<const char*> allowed = {}) {
    if (!object.contains(key)) return;
    const std::string p = Join(path, key);
    if (!object.at(key).is_string()) Fail(p, "must be a string");
    std::string v = object.at(key).get<std::string>();
    if (allowed.size() > 0) {
        bool ok = false;
        std::string list;
        for (const char* a : allowed) {
            ok = ok || v == a;
            list += std::string(list.empty() ? "" : ", ") + "\"" + a + "\"";
        }
        if (!ok) Fail(p, "must be one of " + list);
    }
    target = std::move(v);
}

Scenario::Point ReadPoint(const json& value, const std::string& path) {
    if (!value.is_array() || value.size() != 2) Fail(path, "must be a pair [x, y]");
    return {Number(value[0], path + "[0]"), Number(value[1], path + "[1]")};
}

void ReadOrigin(const json& o, Scenario::Origin& origin) {
    const std::string path = "origin";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"latitude", "longitude", "height", "utmZone"});
    ReadNumber(o, path, "latitude", origin.latitude, -84.0, 84.0);
    ReadNumber(o, path, "longitude", origin.longitude, -180.0, 180.0);
    ReadNumber(o, path, "height", origin.height, -1000.0, 10000.0);
    ReadInt(o, path, "utmZone", origin.utmZone, 0, 60);
}

void ReadVehicle(const json& o, Scenario::Vehicle& vehicle) {
    const std::string path = "vehicle";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"wheelbase", "maxSteerAngle", "steerTimeConstant", "steerRate", "reverseSpeed", "acceleration",
                       "braking", "reverseStop", "steerScale", "uncalibratedScale", "deadBand", "aggressivenessGain",
                       "slopeSlip"});
    ReadNumber(o, path, "wheelbase", vehicle.wheelbase, 0.0, 50.0, true);
    ReadNumber(o, path, "maxSteerAngle", vehicle.maxSteerAngle, 0.0, 80.0, true);
    ReadNumber(o, path, "steerTimeConstant", vehicle.steerTimeConstant, 0.0, 10.0);
    ReadNumber(o, path, "steerRate", vehicle.steerRate, 0.0, 1000.0, true);
    ReadNumber(o, path, "reverseSpeed", vehicle.reverseSpeed, 0.0, 50.0);
    ReadNumber(o, path, "acceleration", vehicle.acceleration, 0.0, 100.0, true);
    ReadNumber(o, path, "braking", vehicle.braking, 0.0, 100.0, true);
    ReadNumber(o, path, "reverseStop", vehicle.reverseStop, 0.0, 60.0);
    ReadNumber(o, path, "steerScale", vehicle.steerScale, 0.0, 2147483647.0, true);
    ReadNumber(o, path, "uncalibratedScale", vehicle.uncalibratedScale, 0.0, 2147483647.0, true);
    ReadNumber(o, path, "deadBand", vehicle.deadBand, 0.0, 10.0);
    ReadNumber(o, path, "aggressivenessGain", vehicle.aggressivenessGain, 0.0, 10.0);
    ReadNumber(o, path, "slopeSlip", vehicle.slopeSlip, 0.0, 1.0);
}

void ReadRoute(const json& o, Scenario::Route& route) {
    const std::string path = "route";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"passes", "waypoints", "loop", "lookAhead", "handBackHold", "returnAngle", "returnRate"});
    if (o.contains("passes") && o.contains("waypoints")) Fail(path, "give either passes or waypoints");
    if (o.contains("passes")) {
        const std::string p = "route.passes";
        const json& passesJson = o.at("passes");
        ExpectObject(passesJson, p);
        OnlyKeys(passesJson, p, {"start", "heading", "length", "spacing", "count"});
        Scenario::Passes passes = Scenario::DefaultPasses();
        if (passesJson.contains("start")) passes.start = ReadPoint(passesJson.at("start"), p + ".start");
        ReadNumber(passesJson, p, "heading", passes.heading, -360.0, 360.0);
        ReadNumber(passesJson, p, "length", passes.length, 0.0, 100000.0, true);
        ReadNumber(passesJson, p, "spacing", passes.spacing, 0.0, 10000.0, true);
        ReadInt(passesJson, p, "count", passes.count, 2, 10000);
        route.waypoints = RouteBuilder::Passes(passes);
    }
    if (o.contains("waypoints")) {
        const json& list = o.at("waypoints");
        if (!list.is_array() || list.size() < 2) Fail("route.waypoints", "must be a list of at least two [x, y]");
        route.waypoints.clear();
        for (std::size_t i = 0; i < list.size(); ++i)
            route.waypoints.push_back(ReadPoint(list[i], "route.waypoints[" + std::to_string(i) + "]"));
    }
    ReadBool(o, path, "loop", route.loop);
    ReadNumber(o, path, "lookAhead", route.lookAhead, 0.0, 1000.0, true);
    ReadNumber(o, path, "handBackHold", route.handBackHold, 0.0, 3600.0);
    ReadNumber(o, path, "returnAngle", route.returnAngle, 0.0, 80.0, true);
    ReadNumber(o, path, "returnRate", route.returnRate, 0.0, 1000.0, true);
}

void ReadTimes(const json& o, const std::string& path, const char* key, std::vector<double>& times) {
    if (!o.contains(key)) return;
    const json& list = o.at(key);
    const std::string p = Join(path, key);
    if (!list.is_array()) Fail(p, "must be a list of times");
    times.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const double t = Number(list[i], p + "[" + std::to_string(i) + "]");
        if (t < 0.0) Fail(p, "times must not be negative");
        times.push_back(t);
    }
}

void ReadGnssError(const json& o, const std::string& path, Scenario::GnssError& error) {
    ExpectObject(o, path);
    OnlyKeys(o, path, {"horizontal", "vertical", "correlationTime", "jitter", "heading"});
    ReadNumber(o, path, "horizontal", error.horizontal, 0.0, 1000.0);
    ReadNumber(o, path, "vertical", error.vertical, 0.0, 1000.0);
    ReadNumber(o, path, "correlationTime", error.correlationTime, 0.0, 1e6);
    ReadNumber(o, path, "jitter", error.jitter, 0.0, 1000.0);
    ReadNumber(o, path, "heading", error.heading, 0.0, 180.0);
}

void ReadGnssErrors(const json& o, Scenario::GnssErrors& errors) {
    const std::string path = "gnss.errors";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"fix", "rtk-float", "rtk-fixed"});
    const std::pair<const char*, Scenario::GnssError*> states[] = {
        {"fix", &errors.fix}, {"rtk-float", &errors.rtkFloat}, {"rtk-fixed", &errors.rtkFixed}};
    for (const auto& [state, error] : states)
        if (o.contains(state)) ReadGnssError(o.at(state), Join(path, state), *error);
}

void ReadDropouts(const json& list, std::vector<Scenario::GnssDropout>& dropouts) {
    if (!list.is_array()) Fail("gnss.dropouts", "must be a list of drops");
    dropouts.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string p = "gnss.dropouts[" + std::to_string(i) + "]";
        ExpectObject(list[i], p);
        OnlyKeys(list[i], p, {"state", "at", "every", "duration"});
        Scenario::GnssDropout dropout;
        ReadString(list[i], p, "state", dropout.state, {"rtk-float", "fix", "invalid-data"});
        ReadTimes(list[i], p, "at", dropout.at);
        ReadNumber(list[i], p, "every", dropout.every, 0.0, 1e9);
        ReadNumber(list[i], p, "duration", dropout.duration, 0.0, 1e9, true);
        if (dropout.at.empty() && dropout.every == 0.0) Fail(p, "needs at or every");
        dropouts.push_back(dropout);
    }
}

void ReadGnss(const json& o, Scenario::Gnss& gnss) {
    const std::string path = "gnss";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"sequence", "errors", "headingLag", "dropouts", "seed"});
    if (o.contains("seed")) {
        const double v = Number(o.at("seed"), "gnss.seed");
        if (v < 0 || v > 4294967295.0 || v != std::floor(v)) Fail("gnss.seed", "must be a whole number from 0");
        gnss.seed = static_cast<std::uint32_t>(v);
    }
    if (o.contains("errors")) ReadGnssErrors(o.at("errors"), gnss.errors);
    ReadNumber(o, path, "headingLag", gnss.headingLag, 0.0, 60.0);
    if (o.contains("dropouts")) ReadDropouts(o.at("dropouts"), gnss.dropouts);
    if (!o.contains("sequence")) return;
    const json& list = o.at("sequence");
    if (!list.is_array() || list.empty()) Fail("gnss.sequence", "must be a list of at least one step");
    gnss.sequence.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string p = "gnss.sequence[" + std::to_string(i) + "]";
        ExpectObject(list[i], p);
        if (list[i].contains("noise")) Fail(Join(p, "noise"), "the receiver's errors are set per state in gnss.errors");
        OnlyKeys(list[i], p, {"state", "duration", "dop"});
        if (!list[i].contains("state")) Fail(p, "needs a state");
        Scenario::GnssStep step;
        ReadString(list[i], p, "state", step.state, {"fix", "rtk-float", "rtk-fixed", "invalid-data"});
        ReadNumber(list[i], p, "duration", step.duration, 0.0, 1e9);
        step.dop = GnssModel::DefaultDop(step.state);
        ReadString(list[i], p, "dop", step.dop, {"poor", "moderate", "excellent"});
        gnss.sequence.push_back(step);
    }
}

void ReadDevice(const json& o, const std::string& path, Scenario::Device& device, bool motor) {
    ExpectObject(o, path);
    if (motor)
        OnlyKeys(o, path, {"mac", "missing", "dropAt", "returnAfter", "blockAt"});
    else
        OnlyKeys(o, path, {"mac", "missing", "dropAt", "returnAfter"});
    ReadString(o, path, "mac", device.mac);
    ReadBool(o, path, "missing", device.missing);
    ReadOptionalNumber(o, path, "dropAt", device.dropAt);
    ReadOptionalNumber(o, path, "returnAfter", device.returnAfter);
    if (o.contains("blockAt")) {
        const json& list = o.at("blockAt");
        const std::string p = Join(path, "blockAt");
        if (!list.is_array()) Fail(p, "must be a list of times");
        device.blockAt.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const double t = Number(list[i], p + "[" + std::to_string(i) + "]");
            if (t < 0.0) Fail(p, "times must not be negative");
            device.blockAt.push_back(t);
        }
    }
}

void ReadDevices(const json& o, Scenario::Devices& devices) {
    const std::string path = "devices";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"connectDelay", "gnss", "imu", "steer", "switch"});
    ReadNumber(o, path, "connectDelay", devices.connectDelay, 0.0, 3600.0);
    if (o.contains("gnss")) ReadDevice(o.at("gnss"), "devices.gnss", devices.gnss, false);
    if (o.contains("imu")) ReadDevice(o.at("imu"), "devices.imu", devices.imu, false);
    if (o.contains("steer")) ReadDevice(o.at("steer"), "devices.steer", devices.steer, true);
    if (o.contains("switch")) ReadDevice(o.at("switch"), "devices.switch", devices.switchBox, false);
}

void ReadImu(const json& o, Scenario& scenario, bool terrainGiven) {
    const std::string path = "imu";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"rate", "rollOffset", "noise", "sideSlope"});
    ReadNumber(o, path, "rate", scenario.imu.rate, 0.0, 1000.0, true);
    ReadNumber(o, path, "rollOffset", scenario.imu.rollOffset, -90.0, 90.0);
    ReadNumber(o, path, "noise", scenario.imu.noise, 0.0, 90.0);
    if (o.contains("sideSlope")) {
        // Older files gave the ground's roll here: a plane falling to the east by that much.
        if (terrainGiven) Fail("imu.sideSlope", "give either terrain or imu.sideSlope");
        ReadNumber(o, path, "sideSlope", scenario.terrain.slope, -60.0, 60.0);
        scenario.terrain.downhill = 90.0;
    }
}

void ReadAntenna(const json& o, Scenario::Antenna& antenna) {
    const std::string path = "antenna";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"height", "offset"});
    ReadNumber(o, path, "height", antenna.height, -10.0, 20.0);
    ReadNumber(o, path, "offset", antenna.offset, -20.0, 20.0);
}

void ReadTerrain(const json& o, Scenario::Terrain& terrain) {
    const std::string path = "terrain";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"slope", "downhill", "waves"});
    ReadNumber(o, path, "slope", terrain.slope, -60.0, 60.0);
    ReadNumber(o, path, "downhill", terrain.downhill, -360.0, 360.0);
    if (!o.contains("waves")) return;
    const json& list = o.at("waves");
    if (!list.is_array()) Fail("terrain.waves", "must be a list of waves");
    terrain.waves.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string p = "terrain.waves[" + std::to_string(i) + "]";
        ExpectObject(list[i], p);
        OnlyKeys(list[i], p, {"amplitude", "wavelength", "direction", "phase"});
        Scenario::Terrain::Wave wave;
        ReadNumber(list[i], p, "amplitude", wave.amplitude, 0.0, 100.0);
        ReadNumber(list[i], p, "wavelength", wave.wavelength, 1.0, 100000.0);
        ReadNumber(list[i], p, "direction", wave.direction, -360.0, 360.0);
        ReadNumber(list[i], p, "phase", wave.phase, -360.0, 360.0);
        terrain.waves.push_back(wave);
    }
}

void ReadCalibration(const json& o, Scenario::Calibration& calibration) {
    const std::string path = "calibration";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"stageDuration", "finishDelay", "turnAngle", "failures", "steerMap"});
    ReadNumber(o, path, "stageDuration", calibration.stageDuration, 0.0, 3600.0);
    ReadNumber(o, path, "finishDelay", calibration.finishDelay, 0.0, 3600.0);
    ReadNumber(o, path, "turnAngle", calibration.turnAngle, 0.0, 80.0);
    if (o.contains("failures")) {
        const json& f = o.at("failures");
        const std::string p = "calibration.failures";
        ExpectObject(f, p);
        OnlyKeys(f, p, {"straight", "left", "right"});
        ReadInt(f, p, "straight", calibration.straightFailures, 0, 1000000);
        ReadInt(f, p, "left", calibration.leftFailures, 0, 1000000);
        ReadInt(f, p, "right", calibration.rightFailures, 0, 1000000);
    }
    if (o.contains("steerMap") && o.at("steerMap").is_null()) {
        calibration.steerMap.reset();
    } else if (o.contains("steerMap")) {
        const json& list = o.at("steerMap");
        if (!list.is_array()) Fail("calibration.steerMap", "must be a list of whole numbers");
        calibration.steerMap.emplace();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string p = "calibration.steerMap[" + std::to_string(i) + "]";
            const double v = Number(list[i], p);
            if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) Fail(p, "must be a 32-bit whole number");
            calibration.steerMap->push_back(static_cast<std::int32_t>(v));
        }
    }
}

void ReadTelemetry(const json& o, Scenario::Telemetry& telemetry) {
    const std::string path = "telemetry";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"initial", "online", "provisioning"});
    const std::initializer_list<const char*> statuses = {"inactive", "in_progress", "failed", "active"};
    ReadString(o, path, "initial", telemetry.initial, statuses);
    ReadBool(o, path, "online", telemetry.online);
    if (!o.contains("provisioning")) return;
    const json& list = o.at("provisioning");
    if (!list.is_array()) Fail("telemetry.provisioning", "must be a list of steps");
    telemetry.provisioning.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string p = "telemetry.provisioning[" + std::to_string(i) + "]";
        ExpectObject(list[i], p);
        OnlyKeys(list[i], p, {"status", "duration"});
        if (!list[i].contains("status")) Fail(p, "needs a status");
        Scenario::TelemetryStep step;
        ReadString(list[i], p, "status", step.status, statuses);
        ReadNumber(list[i], p, "duration", step.duration, 0.0, 1e9);
        telemetry.provisioning.push_back(step);
    }
}

void ReadLink(const json& o, Scenario::Link& link) {
    const std::string path = "link";
    ExpectObject(o, path);
    OnlyKeys(o, path, {"pingInterval", "pongTimeout", "streamTransport"});
    ReadNumber(o, path, "pingInterval", link.pingInterval, 0.0, 3600.0, true);
    ReadNumber(o, path, "pongTimeout", link.pongTimeout, 0.0, 3600.0, true);
    std::string transport = link.streamTransport == Transport::Udp ? "udp" : "tcp";
    ReadString(o, path, "streamTransport", transport, {"tcp", "udp"});
    link.streamTransport = transport == "udp" ? Transport::Udp : Transport::Tcp;
}

Scenario Read(const json& root) {
    ExpectObject(root, "");
    OnlyKeys(root, "", {"origin", "rate", "latency", "speed", "vehicle", "route", "gnss", "devices", "antenna",
                        "terrain", "imu", "calibration", "telemetry", "link"});
    Scenario scenario = Scenario::Default();
    if (root.contains("origin")) ReadOrigin(root.at("origin"), scenario.origin);
    ReadNumber(root, "", "rate", scenario.rate, 0.0, 1000.0, true);
    ReadNumber(root, "", "latency", scenario.latency, 0.0, 10.0);
    ReadNumber(root, "", "speed", scenario.speed, 0.0, 50.0);
    if (root.contains("vehicle")) ReadVehicle(root.at("vehicle"), scenario.vehicle);
    if (root.contains("route")) ReadRoute(root.at("route"), scenario.route);
    if (root.contains("gnss")) ReadGnss(root.at("gnss"), scenario.gnss);
    if (root.contains("devices")) ReadDevices(root.at("devices"), scenario.devices);
    if (root.contains("antenna")) ReadAntenna(root.at("antenna"), scenario.antenna);
    if (root.contains("terrain")) ReadTerrain(root.at("terrain"), scenario.terrain);
    if (root.contains("imu")) ReadImu(root.at("imu"), scenario, root.contains("terrain"));
    if (root.contains("calibration")) ReadCalibration(root.at("calibration"), scenario.calibration);
    if (root.contains("telemetry")) ReadTelemetry(root.at("telemetry"), scenario.telemetry);
    if (root.contains("link")) ReadLink(root.at("link"), scenario.link);
    return scenario;
}

}  // namespace

ScenarioLoader::Result ScenarioLoader::FromText(std::string_view text) {
    Result result;
    try {
        const json root = json::parse(text, nullptr, true, true);
        result.scenario = Read(root);
    } catch (const json::parse_error& e) {
        result.error = std::string("scenario is not JSON: ") + e.what();
    } catch (const std::exception& e) {
        result.error = std::string("scenario: ") + e.what();
    }
    return result;
}

ScenarioLoader::Result ScenarioLoader::FromFile(const std::filesystem::path& path) {
    // A scenario is a few kilobytes; anything far larger is not one and is not read into memory.
    constexpr std::uintmax_t mostBytes = 4u << 20;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return {std::nullopt, "cannot read scenario file " + path.string() + ": " + ec.message()};
    if (!std::filesystem::is_regular_file(status))
        return {std::nullopt, "cannot read scenario file " + path.string() + ": not a regular file"};
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > mostBytes)
        return {std::nullopt, "cannot read scenario file " + path.string() + ": over 4 MiB, too large for a scenario"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read scenario file " + path.string()};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {std::nullopt, "cannot read scenario file " + path.string()};
    Result result = FromText(text.str());
    if (!result.scenario) result.error = path.string() + ": " + result.error;
    return result;
}

}  // namespace tarvisk::hostsim
