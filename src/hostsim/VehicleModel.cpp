#include "hostsim/VehicleModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvisk::hostsim {

VehicleModel::VehicleModel(const Scenario::Vehicle& config) : config(config), wheelbase(config.wheelbase) {}

void VehicleModel::Place(double x, double y, double yaw) {
    state.x = x;
    state.y = y;
    state.yaw = yaw;
}

void VehicleModel::SetWheelbase(double metres) {
    if (metres > 0.0 && std::isfinite(metres)) wheelbase = metres;
}

void VehicleModel::Advance(double dt, double demandedAngle, double speed) {
    if (!(dt > 0.0)) return;
    const double target = std::clamp(demandedAngle, -config.maxSteerAngle, config.maxSteerAngle);
    const double error = target - state.steerAngle;
    double rate = config.steerTimeConstant > 0.0 ? error / config.steerTimeConstant : error / dt;
    rate = std::clamp(rate, -config.steerRate, config.steerRate);
    double change = rate * dt;
    if (std::fabs(change) > std::fabs(error)) change = error;
    state.steerAngle += change;

    state.speed = speed;
    const double curvature = std::tan(state.steerAngle * std::numbers::pi / 180.0) / wheelbase;
    state.yaw += speed * curvature * dt;
    state.yaw = std::remainder(state.yaw, 2.0 * std::numbers::pi);
    state.x += speed * std::cos(state.yaw) * dt;
    state.y += speed * std::sin(state.yaw) * dt;
}

}  // namespace tarvisk::hostsim
