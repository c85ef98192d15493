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
        double acceleration = 1.0;       // m/s per second at most, speeding up
        double braking = 2.0;            // m/s per second at most, slowing down
        double reverseStop = 0.5;        // standstill before the vehicle changes direction
        // The steering motor: its true scale (actuator counts per degree of wheel angle, in hundredths,
        // the unit of the steer map), the scale the backend uses until the app sends a steer map, the
        // motor's dead band (degrees at the wheels) and how much quicker each step of aggressiveness
        // makes it (rate and lag, 0.1: twice as quick at 10).
        double steerScale = 1234.0;
        double uncalibratedScale = 1234.0;
        double deadBand = 0.2;
        double aggressivenessGain = 0.1;
        // Sideways drift downhill on a side slope, as a fraction of the speed per unit of sin(roll).
        // 0: no slip.
        double slopeSlip = 0.0;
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
        // When the app stops steering, the driver holds the course this long and then steers back to
        // the route with the wheels at most `returnAngle` and turning them at most `returnRate` deg/s.
        double handBackHold = 2.0;
        double returnAngle = 20.0;
        double returnRate = 10.0;
        friend bool operator==(const Route&, const Route&) = default;
    };

    struct GnssStep {
        std::string state;       // "fix", "rtk-float", "rtk-fixed" or "invalid-data"
        double duration = -1.0;  // negative: for good
        std::string dop;         // "poor", "moderate" or "excellent"
        friend bool operator==(const GnssStep&, const GnssStep&) = default;
    };

    // The receiver's error in one fix state: an offset that wanders slowly (first-order Gauss-Markov,
    // stationary) plus white jitter on each sample. Standard deviations are per axis.
    struct GnssError {
        double horizontal = 0.0;       // of the wandering offset, east and north (m)
        double vertical = 0.0;         // of the wandering offset, height (m)
        double correlationTime = 0.0;  // of the wandering offset (s); 0: white
        double jitter = 0.0;           // white, every axis (m)
        double heading = 0.0;          // white heading noise (degrees)
        friend bool operator==(const GnssError&, const GnssError&) = default;
    };

    struct GnssErrors {
        GnssError fix{0.6, 1.2, 90.0, 0.02, 0.4};
        GnssError rtkFloat{0.2, 0.35, 45.0, 0.01, 0.15};
        GnssError rtkFixed{0.01, 0.02, 20.0, 0.003, 0.05};
        friend bool operator==(const GnssErrors&, const GnssErrors&) = default;
    };

    // The receiver falls back to `state` for `duration`: at the given times after each connection, and
    // at random with `every` seconds between drops on average. A drop never improves the solution.
    struct GnssDropout {
        std::string state = "rtk-float";  // "rtk-float", "fix" or "invalid-data"
        std::vector<double> at;
        double every = 0.0;  // 0: only at the given times
        double duration = 5.0;
        friend bool operator==(const GnssDropout&, const GnssDropout&) = default;
    };

    struct Gnss {
        // Runs from the moment the receiver connects; the last step stays.
        std::vector<GnssStep> sequence;
        GnssErrors errors;
        double headingLag = 0.15;  // s, first-order lag of the reported heading behind the vehicle's
        std::vector<GnssDropout> dropouts;
        std::uint32_t seed = 1;  // of every random draw of the simulated sensors
        friend bool operator==(const Gnss&, const Gnss&) = default;
    };

    // Where the receiver's antenna really sits: `height` above the ground under the pivot and `offset`
    // ahead of the pivot along the vehicle. The backend reports the pivot computed from the antenna
    // with the app's "VehicleSetDimensions", and with these until the app sends its own.
    struct Antenna {
        double height = 5.0;
        double offset = 1.0;
        friend bool operator==(const Antenna&, const Antenna&) = default;
    };

    // The ground: height = origin height, tilted by `slope` degrees falling towards `downhill` (clockwise
    // from north), plus rolling waves. The pivot sits on it; roll and pitch follow its slope.
    struct Terrain {
        struct Wave {
            double amplitude = 0.0;   // m
            double wavelength = 50.0; // m
            double direction = 0.0;   // the way the crests follow each other, clockwise from north
            double phase = 0.0;       // degrees at the origin
            friend bool operator==(const Wave&, const Wave&) = default;
        };
        double slope = 0.0;
        double downhill = 90.0;
        std::vector<Wave> waves;
        friend bool operator==(const Terrain&, const Terrain&) = default;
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

    // Roll is positive with the right side down, pitch with the nose up.
    struct Imu {
        double rate = 10.0;
        double rollOffset = 0.25;  // the sensor's mounting error: a constant bias of its roll
        double noise = 0.03;       // white noise of roll and pitch (degrees)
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
        // Absent: "finish" answers the map measured on the drives. Given: answers this instead.
        std::optional<std::vector<std::int32_t>> steerMap;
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
    Antenna antenna;
    Terrain terrain = DefaultTerrain();
    Imu imu;
    Calibration calibration;
    Telemetry telemetry;
    Link link;

    // The built-in scenario, equal to the default file.
    static Scenario Default();
    static Passes DefaultPasses();
    // A gentle side slope: 1 degree falling to the east, so the roll is 1 degree heading north.
    static Terrain DefaultTerrain();

    // The same scenario with every random sensor error off: receiver errors, heading and IMU noise.
    // Lags, the IMU's bias, the antenna and the ground stay.
    Scenario WithoutNoise() const;

    friend bool operator==(const Scenario&, const Scenario&) = default;
};

}  // namespace tarvisk::hostsim
