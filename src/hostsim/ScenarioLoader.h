#pragma once

#include "hostsim/Scenario.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvisk::hostsim {

// Reads a scenario file: JSON, with // and /* */ comments allowed. Every key is optional and a missing
// one keeps the value of Scenario::Default(); an unknown key, a value of the wrong type or out of range
// is an error that names the key, so that a misspelt setting never goes unnoticed.
//
//   origin       latitude, longitude (degrees, WGS 84), height (m), utmZone (0: from the longitude).
//                The frame origin the simulator proposes in "UtmStatus" when the app sends none, and
//                the anchor of the route's metres (x east, y north, true north at the origin).
//   rate         DataStream records per second (default 10, at most 1000).
//   latency      seconds by which reported positions lag the vehicle; distanceLag = latency x speed.
//   speed        forward speed in m/s (0 keeps the vehicle standing).
//   vehicle      wheelbase (until the app sends its own), maxSteerAngle, steerTimeConstant (s, lag of
//                the wheels behind the demand), steerRate (degrees/s), reverseSpeed (m/s).
//   route        either passes {start: [x, y], heading, length, spacing, count} (back and forth over a
//                field, half-circle turns, driven round and round) or waypoints [[x, y], ...];
//                loop (drive round again, else stop at the end) and lookAhead (m) of the driver.
//   gnss         sequence [{state, duration, dop}], run from each connection of the receiver:
//                state "fix" | "rtk-float" | "rtk-fixed" | "invalid-data", duration in s (absent: for
//                good), dop "poor" | "moderate" | "excellent" (absent: by state);
//                errors {fix, rtk-float, rtk-fixed}: per state {horizontal, vertical (m, standard
//                deviation per axis of an error that wanders as a first-order Gauss-Markov process),
//                correlationTime (s, of that error; 0: white), jitter (m, white, every axis), heading
//                (degrees, white)}; headingLag (s, first-order lag of the reported heading);
//                dropouts [{state "rtk-float" | "fix" | "invalid-data", at [s after the connection, ...],
//                every (s between random drops on average), duration (s)}]; seed of every random draw
//                of the sensors (receiver, drops, IMU).
//   antenna      height above the ground at the pivot and offset ahead of the pivot (m): where the
//                antenna really is; the backend uses the app's dimensions once it has them.
//   terrain      slope (degrees) falling towards downhill (degrees clockwise from north), and waves
//                [{amplitude (m), wavelength (m), direction (clockwise from north), phase (degrees)}].
//                The height adds to origin.height; roll and pitch follow the ground under the pivot.
//   devices      connectDelay (s from a connect request to the answer), and per device gnss, imu,
//                steer, switch: mac, missing (never found), dropAt (s: the link drops), returnAfter
//                (s after the drop until it can be found again; absent: never), and for steer only
//                blockAt [s, ...] (the motor reports itself blocked, bit 0 of WheelMotorStatus).
//   imu          rate (ImuReading records per second while the IMU is connected), rollOffset (the
//                sensor's mounting error: a bias of its roll), noise (degrees, white on roll and pitch);
//                sideSlope, from older files, stands for terrain {slope: sideSlope, downhill: 90}.
//   calibration  stageDuration, finishDelay (s), turnAngle (the driver's wheel in the turning drives),
//                failures {straight, left, right}: the first this many attempts of the drive fail,
//                steerMap: the list answered to "finish" after three good drives.
//   telemetry    initial enrolment status, online (whether telemetry is online while it runs with an
//                active enrolment), provisioning [{status, duration}] run by startProvisioning; status
//                "inactive" | "in_progress" | "failed" | "active".
//   link         pingInterval, pongTimeout (s), streamTransport "tcp" | "udp" (DataStream, ImuReading
//                and the measured WheelAngle; everything else goes over TCP).
//
// Times are seconds after the service starts; angles are degrees.
class ScenarioLoader {
public:
    struct Result {
        std::optional<Scenario> scenario;
        std::string error;  // one line, when there is no scenario
    };

    static Result FromText(std::string_view text);
    static Result FromFile(const std::filesystem::path& path);
};

}  // namespace tarvisk::hostsim
