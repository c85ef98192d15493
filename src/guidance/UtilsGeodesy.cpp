#include "guidance/Utils.h"

#include <cmath>

namespace tarvisk {

using engine::Vector3;

namespace {

// Transverse Mercator series (WGS 84) with the constants the stored works were computed with; the
// forward and inverse directions deliberately keep their own values of e².
constexpr double kA = 6378137.0;
constexpr double kK0 = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthing = 10000000.0;

constexpr double kForwardE2 = 0.006694380066764658;
constexpr double kForwardEp2 = 0.006739496819936062;

constexpr double kInverseE2 = 0.00669438;
constexpr double kInverseEp2 = 0.006739496752268451;

double CentralMeridian(std::int32_t zone) { return 6.0 * zone - 183.0; }

// The forward conversion without the southern false northing.
UtmCoordinates ForwardWithoutFalseNorthing(double latitude, double longitude, std::int32_t zone) {
    const double phi = latitude * Utils::DegToRad;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi), tanPhi = std::tan(phi);
    const double n = kA / std::sqrt(1.0 - kForwardE2 * sinPhi * sinPhi);
    const double t = tanPhi * tanPhi;
    const double c = kForwardEp2 * cosPhi * cosPhi;
    const double a = (longitude - CentralMeridian(zone)) * Utils::DegToRad * cosPhi;
    const double m = kA * (0.9983242984335912 * phi - 0.0025146070893490883 * std::sin(2.0 * phi) +
                           2.6390466549011585e-6 * std::sin(4.0 * phi) - 3.4180462039638406e-9 * std::sin(6.0 * phi));

    UtmCoordinates utm;
    utm.easting = kK0 * n *
                      (a + (1.0 - t + c) * std::pow(a, 3) / 6.0 +
                       (5.0 - 18.0 * t + t * t + 72.0 * c - 0.39089081555629157) * std::pow(a, 5) / 120.0) +
                  kFalseEasting;
    utm.northing = kK0 * (m + n * tanPhi *
                                  (a * a / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * std::pow(a, 4) / 24.0 +
                                   (61.0 - 58.0 * t + t * t + 600.0 * c - 2.2240339505789004) * std::pow(a, 6) / 720.0));
    return utm;
}

double Convergence(double latitude, double longitude, std::int32_t zone) {
    return std::atan(std::sin(latitude * Utils::DegToRad) *
                     std::tan((longitude - CentralMeridian(zone)) * Utils::DegToRad));
}

}  // namespace

UtmCoordinates Utils::LatLonToUtm(double latitude, double longitude, std::int32_t zone) {
    UtmCoordinates utm = ForwardWithoutFalseNorthing(latitude, longitude, zone);
    if (latitude < 0.0) utm.northing += kFalseNorthing;
    return utm;
}

UtmCoordinates Utils::LatLonToFrameUtm(double latitude, double longitude, const SerializableUtmObject& utm) {
    if (utm.IsSouthern()) return ForwardWithoutFalseNorthing(latitude, longitude, utm.UtmZone);
    return LatLonToUtm(latitude, longitude, utm.UtmZone);
}

void Utils::UtmToLatLon(double easting, double northing, std::int32_t zone, bool isNorth, double& latitude,
                        double& longitude) {
    const double y = isNorth ? northing : northing - kFalseNorthing;
    const double x = easting - kFalseEasting;
    const double lambda0 = (zone - 1) * 6 - 180 + 3;

    const double mu = y / kK0 / 6367449.145945056;
    const double phi1 = mu + 0.002518826588112575 * std::sin(2.0 * mu) + 3.7009490465577744e-6 * std::sin(4.0 * mu) +
                        7.447813800519332e-9 * std::sin(6.0 * mu);
    const double sinPhi1 = std::sin(phi1), cosPhi1 = std::cos(phi1), tanPhi1 = std::tan(phi1);
    const double w = 1.0 - kInverseE2 * sinPhi1 * sinPhi1;
    const double n1 = kA / std::sqrt(w);
    const double t1 = tanPhi1 * tanPhi1;
    const double c1 = kInverseEp2 * cosPhi1 * cosPhi1;
    const double r1 = 6335439.32722994 / std::pow(w, 1.5);
    const double d = x / (n1 * kK0);

    latitude = (phi1 - (n1 * tanPhi1 / r1) *
                           (d * d / 2.0 -
                            (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 0.06065547077041606) * std::pow(d, 4) / 24.0 +
                            (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 1.6983531815716497 - 3.0 * c1 * c1) *
                                std::pow(d, 6) / 720.0)) *
               RadToDeg;
    longitude = lambda0 + (d - (1.0 + 2.0 * t1 + c1) * std::pow(d, 3) / 6.0 +
                           (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 0.05391597401814761 + 24.0 * t1 * t1) *
                               std::pow(d, 5) / 120.0) /
                              cosPhi1 * RadToDeg;
}

LatLon Utils::OriginLatLon(const SerializableUtmObject& utm) {
    LatLon origin;
    UtmToLatLon(utm.EZero, utm.NZero, utm.UtmZone, true, origin.latitude, origin.longitude);
    return origin;
}

double Utils::OriginConvergence(const SerializableUtmObject& utm) {
    LatLon origin = OriginLatLon(utm);
    return Convergence(origin.latitude, origin.longitude, utm.UtmZone);
}

Vector3 Utils::MigrateLegacyPoint(Vector3 p, const SerializableUtmObject& utm, double gamma0) {
    // The legacy frame rotated each point by the convergence at the point itself, so that angle is
    // found by iterating from the origin's.
    const double px = p.x, pz = p.z;
    double gamma = gamma0;
    double b = 0.0, c = 0.0;
    for (int pass = 0; pass < 3; ++pass) {
        const double sinG = std::sin(gamma), cosG = std::cos(gamma);
        c = (pz + px * sinG) / cosG;
        b = ((cosG - sinG * sinG) * px - pz * sinG) / (cosG * cosG);
        double latitude = 0.0, longitude = 0.0;
        UtmToLatLon(utm.EZero + b, utm.NZero + c, utm.UtmZone, true, latitude, longitude);
        gamma = Convergence(latitude, longitude, utm.UtmZone);
    }
    const double cos0 = std::cos(gamma0), sin0 = std::sin(gamma0);
    return {static_cast<float>(b * cos0 + c * sin0), p.y, static_cast<float>(c * cos0 - b * sin0)};
}

bool Utils::IsValidLatitude(double v) { return std::isfinite(v) && v >= -90.0 && v <= 90.0; }

bool Utils::IsValidLongitude(double v) { return std::isfinite(v) && v >= -180.0 && v <= 180.0; }

}  // namespace tarvisk
