#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvisk {

// WGS 84 longitude/latitude → WGS 84 / UTM of one zone in its northern form (no false northing, so a
// southern northing is negative, as the work frame keeps it), through PROJ. One object is used by one
// thread at a time.
class MapUtmProjection {
public:
    struct Point {
        double x = 0.0;  // longitude in, easting out
        double y = 0.0;  // latitude in, northing out
    };

    // None for a zone outside 1–60 or when PROJ cannot build the transform (logged as a warning).
    static std::shared_ptr<const MapUtmProjection> Build(std::int32_t zone);
    ~MapUtmProjection();
    MapUtmProjection(const MapUtmProjection&) = delete;
    MapUtmProjection& operator=(const MapUtmProjection&) = delete;

    // In place, all at once; false when one of them could not be transformed.
    bool Transform(std::vector<Point>& points) const;

private:
    MapUtmProjection() = default;
    struct Handles;
    std::unique_ptr<Handles> handles;
};

}  // namespace tarvisk
