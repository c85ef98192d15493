#pragma once

#include "engine/math/Vector3.h"
#include "guidance/Utils.h"
#include "vehicle/SerializableUtmObject.h"

#include <optional>

namespace tarvisk {

// The open work's frame for the geo files: UTM of the work's zone, offset from the origin and turned
// by the origin's meridian convergence (the same mapping as the work frame itself). Built afresh for
// each export and each placement, so it follows the work's current origin.
class GeoFrame {
public:
    // Throws std::invalid_argument naming "utmObject" when none is given.
    explicit GeoFrame(const std::optional<SerializableUtmObject>& utmObject);
    explicit GeoFrame(const SerializableUtmObject& utmObject) : GeoFrame(std::optional<SerializableUtmObject>(utmObject)) {}

    const SerializableUtmObject& Utm() const { return utm; }

    engine::Vector3 UtmToWorld(double easting, double northing, float y) const;
    UtmCoordinates WorldToUtm(engine::Vector3 point) const;
    engine::Vector3 LatLonToWorld(double latitude, double longitude, float y) const;
    LatLon WorldToLatLon(engine::Vector3 point) const;

    SerializableUtmObject utm;
    double cos = 1.0;  // cos(γ)
    double sin = 0.0;  // sin(−γ)
};

}  // namespace tarvisk
