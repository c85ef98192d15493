#include "hostsim/VehicleModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvisk::hostsim {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

int SignOf(double v) {
    return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0);
}

// Moves `value` towards `target` by at most `step`.
double Towards(double value, double target, double step) {
    if (value < target) return std::min(target, value + step);
    return std::max(target, value - step);
}

}  // namespace

VehicleModel::VehicleModel(const Scenario::Vehicle& config)
    : config(config), wheelbase(config.wheelbase), mapScale(config.uncalibratedScale) {}

void VehicleModel::Place(double x, double y, double yaw, double speed) {
    state.x = x;
    state.y = y;
    state.yaw = yaw;
    state.speed = speed;
    direction = SignOf(speed);
    standing = 0.0;
}

void VehicleModel::SetWheelbase(double metres) {
    if (metres > 0.0 && std::isfinite(metres)) wheelbase = metres;
}

bool VehicleModel::SetSteerMap(const std::vector<std::int32_t>& map) {
    if (map.size() == 1 && map.front() > 0) {
        mapScale = map.front();
        return true;
    }
    mapScale = config.uncalibratedScale;
    return false;
}

double VehicleModel::ActuatorCounts() const {
    return state.steerAngle * config.steerScale / 100.0;
}

void VehicleModel::AdvanceSpeed(double dt, double wanted) {
    double target = wanted;
    // The other way round only from a standstill, after standing for a moment.
    if (direction != 0 && SignOf(wanted) == -direction &&
        (state.speed != 0.0 || standing + 1e-9 < config.reverseStop))
        target = 0.0;
    const bool faster = std::fabs(target) > std::fabs(state.speed) && SignOf(target) * SignOf(state.speed) >= 0;
    state.speed = Towards(state.speed, target, (faster ? config.acceleration : config.braking) * dt);
    if (state.speed == 0.0) {
        standing += dt;
    } else {
        standing = 0.0;
        direction = SignOf(state.speed);
    }
}

void VehicleModel::AdvanceWheels(double dt, const Demand& demand) {
    double target = demand.wheelAngle;
    double rate = config.steerRate;
    double lag = config.steerTimeConstant;
    double band = 0.0;
    if (demand.motor) {
        // The backend's command in actuator counts, and where those counts put the wheels.
        target *= mapScale / config.steerScale;
        const double quicker =
            1.0 + config.aggressivenessGain * std::clamp(demand.aggressiveness, 0, maxAggressiveness);
        rate *= quicker;
        lag /= quicker;
        band = config.deadBand;
    }
    target = std::clamp(target, -config.maxSteerAngle, config.maxSteerAngle);

    const double error = target - state.steerAngle;
    // Inside the dead band the actuator does not move; outside it works on what lies beyond the band.
    const double beyond = SignOf(error) * std::max(0.0, std::fabs(error) - band);
    if (beyond == 0.0) return;
    const double wanted = lag > 0.0 ? beyond / lag : beyond / dt;
    double change = std::clamp(wanted, -rate, rate) * dt;
    if (std::fabs(change) > std::fabs(beyond)) change = beyond;
    state.steerAngle += change;
}

void VehicleModel::Advance(double dt, const Demand& demand) {
    if (!(dt > 0.0)) return;
    AdvanceWheels(dt, demand);
    AdvanceSpeed(dt, demand.speed);

    const double speed = state.speed;
    const double curvature = std::tan(state.steerAngle * degree) / wheelbase;
    state.yawRate = speed * curvature;
    state.yaw += state.yawRate * dt;
    state.yaw = std::remainder(state.yaw, 2.0 * std::numbers::pi);
    state.x += speed * std::cos(state.yaw) * dt;
    state.y += speed * std::sin(state.yaw) * dt;

    if (config.slopeSlip > 0.0 && speed != 0.0) {
        // Sideways downhill, in proportion to the slope and to how fast the tyres roll.
        const double drift = config.slopeSlip * std::fabs(speed) * std::sin(groundRoll * degree);
        state.x += drift * std::sin(state.yaw) * dt;  // to the right of the heading
        state.y -= drift * std::cos(state.yaw) * dt;
    }
}

void VehicleModel::Advance(double dt, double demandedAngle, double speed) {
    Advance(dt, Demand{speed, demandedAngle, false, 0});
}

}  // namespace tarvisk::hostsim
