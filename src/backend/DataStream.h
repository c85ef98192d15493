#pragma once

#include <string>

namespace tarvisk {

// One pose sample with the device states. x east, y north, z height, in metres in the open work's
// frame; yaw in degrees counter-clockwise from east.
struct DataStream {
    std::string ev;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float yaw = 0.0f;
    std::string gnss;
    std::string imu;
    std::string steer;
    std::string veltSwitch;
    std::string dop;
    bool reverse = false;
    float distanceLag = 0.0f; // m
    float deltaTime = 0.0f;   // s since the previous sample

    friend bool operator==(const DataStream&, const DataStream&) = default;
};

} // namespace tarvisk
