#pragma once

#include <cstdint>

namespace tarvisk {

// A work's frame origin. The three fields are the serialised record (work file, "UtmSetMetadata",
// "UtmStatus"); nothing else about it is stored.
//
// The record has no hemisphere. A southern origin is written in the northern form carried on past
// the equator: the northing counts from the equator and is negative in the south (no 10 000 000 m
// false northing), which is also how the import transform writes southern northings. The hemisphere
// is then the sign of NZero: it survives every save and load, and the northern-form inverse
// conversion is right on both sides of the equator. A southern northing given with the false
// northing cannot be told from a northern one and is read as northern.
struct SerializableUtmObject {
    std::int32_t UtmZone = 0;
    double EZero = 0.0;
    double NZero = 0.0;

    bool IsSouthern() const { return NZero < 0.0; }

    friend bool operator==(const SerializableUtmObject&, const SerializableUtmObject&) = default;
};

}  // namespace tarvisk
