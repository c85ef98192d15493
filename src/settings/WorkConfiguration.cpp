#include "settings/WorkConfiguration.h"

#include <tuple>

namespace tarvisk {

std::vector<float> WorkConfiguration::EqualSections(std::int32_t count, float workingWidth) {
    if (count < 1) return {};
    return std::vector<float>(static_cast<std::size_t>(count), workingWidth / static_cast<float>(count));
}

namespace {

auto Fields(const WorkConfiguration& c) {
    return std::tie(c.name, c.antennaHeight, c.antennaOffset, c.wheelBase, c.workingWidth, c.coulterNumber,
                    c.actuatorType, c.vehicleType, c.actuatorOffset, c.actuatorShift, c.jointOffset,
                    c.overlayWidth, c.sectionSensitivity, c.relayOpenOnActive, c.imuRollOffset,
                    c.camHorizontalFlip, c.camVerticalFlip, c.sectionsWidth, c.veltBoxMac, c.steerAheadFactor,
                    c.steerAggressivenessFactor);
}

} // namespace

// Steer maps compare by content: two configurations with equal maps are equal whether or not they
// share the vector.
bool operator==(const WorkConfiguration& a, const WorkConfiguration& b) {
    if (Fields(a) != Fields(b)) return false;
    if (!a.steerMap || !b.steerMap) return !a.steerMap && !b.steerMap;
    return *a.steerMap == *b.steerMap;
}

} // namespace tarvisk
