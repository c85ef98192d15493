#pragma once

#include "hostsim/NoiseSource.h"
#include "hostsim/Scenario.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::hostsim {

// The receiver: its solution (the scenario's state sequence from the moment it connects, made worse
// for a while by the scenario's drops) and the errors of what it measures, per fix state. Every
// random draw comes from the scenario's seed, so a scenario gives the same run every time it is
// stepped the same way.
class GnssModel {
public:
    explicit GnssModel(const Scenario::Gnss& config);

    // The receiver (re)connects at `now`: the sequence and the drops start again.
    void Restart(double now);

    // The scenario's step at `now`, before any drop.
    const Scenario::GnssStep& Current(double now) const;

    struct Solution {
        std::string state;
        std::string dop;
    };
    // What the receiver reports at `now`: the step, or a worse state while a drop lasts. Ask in
    // increasing time.
    Solution At(double now);

    // The error of one sample: metres east, north and up; heading in radians.
    struct Error {
        double east = 0.0;
        double north = 0.0;
        double up = 0.0;
        double heading = 0.0;
    };
    // Moves the wandering error of every state on to `now` (so that a change of state shows the other
    // state's error, as a receiver jumps when it loses or gains its fix) and draws the white parts.
    // States without positions have no error.
    Error Sample(double now, std::string_view state);

    // The receiver's heading at `now` for the vehicle's `yaw` (radians counter-clockwise from east):
    // it trails the vehicle's by the scenario's lag. Ask in increasing time.
    double Heading(double now, double yaw);

    // The error model of `state`, or none for a state without positions.
    static const Scenario::GnssError* ErrorOf(const Scenario::GnssErrors& errors, std::string_view state);
    // invalid-data < fix < rtk-float < rtk-fixed; -1 for anything else.
    static int Rank(std::string_view state);
    static std::string DefaultDop(std::string_view state);

private:
    struct Wander {
        std::array<GaussMarkov, 3> axes;  // east, north, up
    };
    struct DropSchedule {
        NoiseSource noise;
        std::vector<double> randomStarts;  // seconds after the connection, increasing
    };

    bool Dropped(std::size_t index, double elapsed);

    Scenario::Gnss config;
    double connectedAt = 0.0;
    NoiseSource noise;
    std::vector<Wander> wanders;
    double lastSample = 0.0;
    bool sampled = false;
    std::vector<DropSchedule> drops;
    double heading = 0.0;
    double lastHeading = 0.0;
    bool headed = false;
};

}  // namespace tarvisk::hostsim
