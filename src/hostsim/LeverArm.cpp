#include "hostsim/LeverArm.h"

#include <cmath>

namespace tarvisk::hostsim {

LeverArm::Point LeverArm::Turned(const Attitude& a) const {
    // Roll about the vehicle's forward axis, then pitch about its left axis, then yaw about the vertical.
    const double forward = offset;
    const double left = -height * std::sin(a.roll);
    const double up = height * std::cos(a.roll);
    const double ahead = forward * std::cos(a.pitch) - up * std::sin(a.pitch);
    const double z = forward * std::sin(a.pitch) + up * std::cos(a.pitch);
    return {ahead * std::cos(a.yaw) - left * std::sin(a.yaw), ahead * std::sin(a.yaw) + left * std::cos(a.yaw), z};
}

LeverArm::Point LeverArm::Antenna(const Point& pivot, const Attitude& attitude) const {
    const Point arm = Turned(attitude);
    return {pivot.x + arm.x, pivot.y + arm.y, pivot.z + arm.z};
}

LeverArm::Point LeverArm::Pivot(const Point& antenna, const Attitude& attitude) const {
    const Point arm = Turned(attitude);
    return {antenna.x - arm.x, antenna.y - arm.y, antenna.z - arm.z};
}

}  // namespace tarvisk::hostsim
