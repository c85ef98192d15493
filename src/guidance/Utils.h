#pragma once

#include <clipper.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "vehicle/SerializableUtmObject.h"

namespace tarvisk {

struct UtmCoordinates {
    double easting = 0.0;
    double northing = 0.0;
};

struct LatLon {
    double latitude = 0.0;
    double longitude = 0.0;
};

// Stateless geometry on world positions, paths and polygons, the geodesy of the work frame, and the
// shared drawing colours, orders and tags. Everything may be called from any thread.
//
// A path is an ordered list of world positions; segment i joins points i and i + 1. Read-only paths
// are taken as spans, so that vectors and fixed arrays both pass without a copy.
class Utils {
public:
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using Color = engine::Color;

    Utils() = delete;

    static constexpr float maxSteerAngle = 20.0f;
    static constexpr double RadToDeg = 57.29577951308232;
    static constexpr double DegToRad = 0.017453292519943295;

    // Drawing orders: higher is drawn on top.
    static constexpr std::int32_t lineAreaEditOrder = 32;
    static constexpr std::int32_t lineCreatedOrder = 31;
    static constexpr std::int32_t lineAreaCreatedOrder = 30;
    static constexpr std::int32_t lineAutoSteerTurnOrder = 21;
    static constexpr std::int32_t lineAutoSteerOrder = 20;
    static constexpr std::int32_t lineRefLineFollowedOrder = 11;
    static constexpr std::int32_t lineRefLineOriginalOrder = 10;
    static constexpr std::int32_t lineAreaSelectedOrder = 2;
    static constexpr std::int32_t lineAreaShowedOrder = 1;

    static constexpr std::string_view tagCultivation = "Cultivation";
    static constexpr std::string_view tagExcludedArea = "ExcludedArea";
    static constexpr std::string_view tagFieldBoundary = "FieldBoundary";
    static constexpr std::string_view tagMapMarker = "MapMarker";
    static constexpr std::string_view tagGround = "Ground";

    static constexpr Color refLineOriginColor{0.06f, 0.41f, 0.98f, 1.0f};
    static constexpr Color refLineFollowedColor{0.01f, 0.25f, 0.63f, 1.0f};
    static constexpr Color refLineSecondaryColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color lineAutoSteerColor{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Color outlineCreationColor{0.96f, 0.39f, 0.47f, 1.0f};
    static constexpr Color outlineShowedColor{0.53f, 0.03f, 0.24f, 1.0f};
    static constexpr Color outlineSelectedColor{0.94f, 0.18f, 0.24f, 1.0f};
    static constexpr Color pointCreationColor{0.97f, 0.93f, 0.7f, 1.0f};
    static constexpr Color pointUnselectedColor{0.67f, 0.56f, 0.05f, 1.0f};
    static constexpr Color pointSelectedColor{0.95f, 0.82f, 0.25f, 1.0f};

    // The polygon library's integer grid: (x, z) times 100, truncated towards zero (1 unit = 1 cm),
    // products and quotients in 32-bit float.
    static constexpr float gridScale = 100.0f;
    static ClipperLib::IntPoint ToGrid(Vector3 point);
    static ClipperLib::Path ToGrid(std::span<const Vector3> points);
    static Vector3 FromGrid(const ClipperLib::IntPoint& point, float y);
    static std::vector<Vector3> FromGrid(const ClipperLib::Path& points, float y);

    // Vectors and conversions.
    static Vector3 projectToXZ(Vector3 point);
    static Vector2 Vector3ToXZPlane(Vector3 vect);
    static Vector3 Vector2XZToVector3(Vector2 vect, float y);
    // Right-hand normal of end − start, horizontal and of unit length.
    static Vector3 GetLineNormal(Vector3 start, Vector3 end);
    static Vector3 GetLineExtension(Vector3 start, Vector3 end);
    static float Meters2hectars(float val);

    // Nearest points. Distances are 3-D; on a tie the lower segment index wins.
    static Vector3 ClosestPointOnLineSegment(Vector3 segmentStart, Vector3 segmentEnd, Vector3 point);
    static Vector3 ProjectPointOntoSegmentClamped(Vector3 a, Vector3 b, Vector3 p, float& tOut);
    // Fewer than 2 points: (0, 0, 0). Allocates nothing.
    static Vector3 ClosestPointInPath(std::span<const Vector3> path, Vector3 point);
    // Needs at least one point (std::out_of_range otherwise).
    static Vector3 ClosestPointOnPath(std::span<const Vector3> path, Vector3 point, int& segmentIndex, float& t);
    static Vector3 PathHeadingInPoint(std::span<const Vector3> path, Vector3 point);
    static Vector3 PathDirectionInPoint(std::span<const Vector3> path, Vector3 point);
    // +1 right of the path's direction of travel (or on it), −1 left.
    static int DeduceSideOfPath(std::span<const Vector3> path, Vector3 point);
    // The nearest path of the list, or nullptr (distance +infinity) for an empty list.
    static const std::vector<Vector3>* FindClosestPath(Vector3 point, std::span<const std::vector<Vector3>> allPaths,
                                                       float& distance);

    // Walking along a path. The two direction helpers need 0 <= segIndex and segIndex + 1 < count
    // (std::out_of_range otherwise).
    static Vector3 ComputeLocalDirectionOnPath(std::span<const Vector3> path, int segIndex, float tOnSeg);
    static int ComputeStepDirection(std::span<const Vector3> path, int segIndex, Vector3 desiredDir);
    static Vector3 GetPointAlongPathRelativeToVehicle(std::span<const Vector3> path, Vector3 refPoint, float offset,
                                                      Vector3 vehicleForward, bool turnForward);
    static std::vector<Vector3> PathExtrapolation(std::span<const Vector3> points, float distance);

    // Areas, centres and lengths.
    static float GetAreaOfConvexPolygon(std::span<const Vector3> points);
    // Signed, positive counter-clockwise seen from above.
    static double GetPolygonArea(std::span<const Vector3> poly);
    // Appends the outline grown by about 2 cm to path and returns its area in m².
    static float GetAreaOutlinePath(std::vector<Vector3>& path, std::span<const Vector3> originalPath);
    static std::vector<Vector3> GetAreaOutlinePath(std::span<const Vector3> originalPath);
    static double GetBiggestAreaPolygon(ClipperLib::Path& result, const ClipperLib::Paths& polygons);
    // A degenerate polygon yields its first point, so it needs at least one (std::out_of_range).
    static Vector2 GetCentroid(std::span<const Vector2> poly);
    static Vector3 GetCenterPoint(std::span<const Vector3> points);
    static float CalculatePerimeter(std::span<const Vector3> points);

    // Appends the lines at offset metres on both sides of originalPath: the right-hand line in the
    // direction of travel, then the left-hand line against it; holes of the band as closed rings.
    // The lines lie on whole centimetres, within 2 cm of the exact parallel wherever the line turns
    // gently at its points; a point where it turns by an angle a is mitered, standing out by
    // offset · (1 / cos(a / 2) − 1).
    static void GetOffsetPolyline(std::vector<std::vector<Vector3>>& paths, std::span<const Vector3> originalPath,
                                  float offset);

    // Angles and damping.
    static float AngleDistance(float angle1, float angle2);
    static float Damp(float a, float b, float smoothing, float dt);
    static float DampAngle(float a, float b, float smoothing, float dt);
    // deltaTime: seconds since the previous frame (the caller's frame time).
    static Vector3 SmoothApproach(Vector3 pastPosition, Vector3 pastTargetPosition, Vector3 targetPosition,
                                  float speed, float deltaTime);

    // Values and text.
    static std::string GenerateName(std::string_view defaultName, std::span<const std::string> allNames);
    static Color GenerateColor(int index);
    static std::int64_t VersionToValue(std::string_view versionString);
    static bool IsBitSet(std::int32_t value, int pos);
    static std::int32_t ClearBit(std::int32_t value, int pos);
    // Same length and the same set of values (multiplicity ignored); a missing array is nullptr.
    template <class T>
    static bool ItemsEqual(const std::vector<T>* array1, const std::vector<T>* array2);
    template <class T>
    static bool ItemsEqual(const std::vector<T>& array1, const std::vector<T>& array2);
    // SHA-256 of the UTF-8 bytes, 64 uppercase hexadecimal digits.
    static std::string GetHashString(std::string_view inputString);

    // Geodesy of the work frame (WGS 84, UTM).
    static UtmCoordinates LatLonToUtm(double latitude, double longitude, std::int32_t zone);
    static void UtmToLatLon(double easting, double northing, std::int32_t zone, bool isNorth, double& latitude,
                            double& longitude);
    static LatLon OriginLatLon(const SerializableUtmObject& utm);
    static double OriginConvergence(const SerializableUtmObject& utm);
    static Vector3 MigrateLegacyPoint(Vector3 p, const SerializableUtmObject& utm, double gamma0);
    static bool IsValidLatitude(double v);
    static bool IsValidLongitude(double v);
    // LatLonToUtm in the convention of the frame's origin: for a southern origin (see
    // SerializableUtmObject) southern points get no false northing; otherwise LatLonToUtm itself.
    static UtmCoordinates LatLonToFrameUtm(double latitude, double longitude, const SerializableUtmObject& utm);
};

template <class T>
bool Utils::ItemsEqual(const std::vector<T>* array1, const std::vector<T>* array2) {
    if (array1 == nullptr || array2 == nullptr) return array1 == array2;
    return ItemsEqual(*array1, *array2);
}

template <class T>
bool Utils::ItemsEqual(const std::vector<T>& array1, const std::vector<T>& array2) {
    if (array1.size() != array2.size()) return false;
    auto containedIn = [](const std::vector<T>& items, const std::vector<T>& others) {
        for (const T& item : items) {
            bool found = false;
            for (const T& other : others) {
                if (item == other) {
                    found = true;
                    break;
                }
            }
            if (!found) return false;
        }
        return true;
    };
    return containedIn(array1, array2) && containedIn(array2, array1);
}

}  // namespace tarvisk
