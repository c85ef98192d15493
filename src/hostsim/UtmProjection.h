#pragma once

#include <cstdint>
#include <map>
#include <utility>

struct pj_ctx;
struct PJconsts;

namespace tarvisk::hostsim {

// WGS 84 latitude/longitude <-> WGS 84 / UTM through PROJ, for the simulator's own positions. Not for
// use by several threads at once.
class UtmProjection {
public:
    struct Grid {
        double easting = 0.0;
        double northing = 0.0;
    };
    struct Geographic {
        double latitude = 0.0;
        double longitude = 0.0;
    };

    UtmProjection();
    ~UtmProjection();
    UtmProjection(const UtmProjection&) = delete;
    UtmProjection& operator=(const UtmProjection&) = delete;

    // The standard zone of a longitude (no Norway or Svalbard exceptions).
    static std::int32_t ZoneOf(double longitude);

    // Northern zones have no false northing, southern ones 10 000 000 m; a northern zone carries on past
    // the equator with negative northings (the app's form of a southern origin). Throw
    // std::runtime_error when PROJ cannot do it.
    Grid ToUtm(Geographic point, std::int32_t zone, bool north);
    Geographic ToGeographic(Grid point, std::int32_t zone, bool north);

    // The grid convergence at a point: the angle from grid north to true north, radians, positive
    // where true north lies west of grid north (east of the central meridian in the north).
    double Convergence(Geographic point, std::int32_t zone, bool north);

private:
    PJconsts* Transform(std::int32_t zone, bool north);

    pj_ctx* context = nullptr;
    std::map<std::pair<std::int32_t, bool>, PJconsts*> transforms;
};

}  // namespace tarvisk::hostsim
