#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// A named vehicle and implement configuration, one element of the persistent settings' `workConfigs`.
// The fields are the serialised record, in file order.
struct WorkConfiguration {
    std::string name = "default";
    float antennaHeight = 5.0f;
    float antennaOffset = 1.0f;
    float wheelBase = 2.5f;
    float workingWidth = 6.0f;
    std::int32_t coulterNumber = 8;
    std::int32_t actuatorType = 0; // 0 noJoint, 1 singleJoint, 2 frontAnchorned
    std::int32_t vehicleType = 0;  // 0 backPivot, 1 frontPivot
    float actuatorOffset = 1.8f;
    float actuatorShift = 0.0f;
    float jointOffset = 1.0f;
    float overlayWidth = 0.0f;
    std::int32_t sectionSensitivity = 100;
    bool relayOpenOnActive = false;
    float imuRollOffset = 0.0f;
    bool camHorizontalFlip = false;
    bool camVerticalFlip = false;
    std::vector<float> sectionsWidth = EqualSections(8, 6.0f);
    // Immutable once made: a new map replaces the pointer, so copies and other threads may keep
    // reading the old one. Null when no calibration was stored.
    std::shared_ptr<const std::vector<std::int32_t>> steerMap;
    std::optional<std::string> veltBoxMac;
    std::int32_t steerAheadFactor = 0;
    std::int32_t steerAggressivenessFactor = 0;

    // Field by field, with its own section widths; the steer map stays shared with this one.
    WorkConfiguration Copy() const { return *this; }

    // `count` sections of `workingWidth` / `count` each; none for a count below 1.
    static std::vector<float> EqualSections(std::int32_t count, float workingWidth);

    friend bool operator==(const WorkConfiguration& a, const WorkConfiguration& b);
};

} // namespace tarvisk
