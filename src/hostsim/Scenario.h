#pragma once

#include "hostsim/Transport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk::hostsim {

// What the simulated backend does. ScenarioLoader reads it from a file and documents the format; the
// defaults here are those of resources/hostsim/default-scenario.json. Times are seconds after the
// service starts, distances metres, angles degrees, speeds metres per second.
struct Scenario {
    // A point of the scenario's own frame: metres east (x) and north (y) of the origin, true north
    // at the origin.
    struct Point {
        double x = 0.0;
        double y = 0.0;
        friend bool operator==(const Point&, const Point&) = default;
    };

    struct Origin {
        double latitude = 52.4215;
        double longitude = 21.9532;
        double height = 102.5;  // reported as the pivot's height
        // 0: the zone of the longitude.
        std::int32_t utmZone = 0;
        friend bool operator==(const Origin&, const Origin&) = default;
    };

    struct Vehicle {
        double wheelbase = 2.8;          // until the app sends its own
        double maxSteerAngle = 40.0;
        double steerTimeConstant = 0.25; // first-order lag of the wheels behind the demanded angle
        double steerRate = 40.0;         // degrees per second at most
        double reverseSpeed = 1.0;
        friend bool operator==(const Vehicle&, const Vehicle&) = default;
    };

    // Passes back and forth: `count` parallel passes of `length`, `spacing` apart, the first starting
    // at `start` with `heading` (clockwise from north), the others laid out to its right, joined by
    // half-circle turns. Driven 0, 1, ..., count-1, count-2, ..., 1 and round again.
    struct Passes {
        Point start;
        double heading = 0.0;
        double length = 180.0;
        double spacing = 12.0;
        std::int32_t count = 6;
        friend bool operator==(const Passes&, const Passes&) = default;
    };

    struct Route {
        std::vector<Point> waypoints;
        bool loop = true;
        double lookAhead = 6.0;
        friend bool operator==(const Route&, const Route&) = default;
    };

    struct GnssStep {
        std::string state;       // "fix", "rtk-float", "rtk-fixed" or "invalid-data"
        double duration = -1.0;  // negative: for good
        std::string dop;         // "poor", "moderate" or "excellent"
        double noise = 0.0;      // standard deviation of the position noise, per axis
        friend bool operator==(const GnssStep&, const GnssStep&) = default;
    };

    struct Gnss {
        // Runs from the moment the receiver connects; the last step stays.
        std::vector<GnssStep> sequence;
        std::uint32_t seed = 1;
        friend bool operator==(const Gnss&, const Gnss&) = default;
    };

    struct Device {
        std::string mac;
        bool missing = false;                // every search ends in "device-not-found"
        std::optional<double> dropAt;        // the link drops at this time
        std::optional<double> returnAfter;   // findable again this long after the drop; absent: never
        std::vector<double> blockAt;         // steering motor only: blocked at these times
        friend bool operator==(const Device&, const Device&) = default;
    };

    struct Devices {
        double connectDelay = 1.0;
        Device gnss = WithMac("00:1A:7D:DA:71:13");
        Device imu = WithMac("00:1A:7D:DA:71:14");
        Device steer = WithMac("00:1A:7D:DA:71:15");
        Device switchBox = WithMac("00:1A:7D:DA:71:16");

        static Device WithMac(std::string mac) {
            Device device;
            device.mac = std::move(mac);
            return device;
        }
        friend bool operator==(const Devices&, const Devices&) = default;
    };

    struct Imu {
        double rate = 10.0;
        double rollOffset = 0.25;  // the sensor's mounting error
        double sideSlope = 1.0;    // roll of the ground when heading north; the opposite when heading south
        friend bool operator==(const Imu&, const Imu&) = default;
    };

    struct Calibration {
        double stageDuration = 3.0;
        double finishDelay = 1.0;
        double turnAngle = 15.0;  // the simulated driver's wheel in the turning drives
        // The first this many attempts of a drive are rejected whatever the wheel did.
        std::int32_t straightFailures = 0;
        std::int32_t leftFailures = 0;
        std::int32_t rightFailures = 0;
        std::vector<std::int32_t> steerMap{1234};
        friend bool operator==(const Calibration&, const Calibration&) = default;
    };

    struct TelemetryStep {
        std::string status;      // "inactive", "in_progress", "failed" or "active"
        double duration = -1.0;  // negative: for good
        friend bool operator==(const TelemetryStep&, const TelemetryStep&) = default;
    };

    struct Telemetry {
        std::string initial = "inactive";
        bool online = true;  // the telemetry link comes up while telemetry runs with an active enrolment
        std::vector<TelemetryStep> provisioning;
        friend bool operator==(const Telemetry&, const Telemetry&) = default;
    };

    struct Link {
        double pingInterval = 1.0;
        double pongTimeout = 5.0;
        Transport streamTransport = Transport::Tcp;  // DataStream, ImuReading and measured WheelAngle
        friend bool operator==(const Link&, const Link&) = default;
    };

    Origin origin;
    double rate = 10.0;
    double latency = 0.1;
    double speed = 2.5;
    Vehicle vehicle;
    Route route;
    Gnss gnss;
    Devices devices;
    Imu imu;
    Calibration calibration;
    Telemetry telemetry;
    Link link;

    // The built-in scenario, equal to the default file.
    static Scenario Default();
    static Passes DefaultPasses();

    friend bool operator==(const Scenario&, const Scenario&) = default;
};

}  // namespace tarvisk::hostsim
