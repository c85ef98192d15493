#pragma once

#include <vector>

#include "engine/math/Vector3.h"
#include "turns/DubinsMath.h"
#include "turns/OneDubinsPath.h"

namespace tarvisk::DubinsPaths {

// Shortest bounded-curvature paths between two oriented points in the ground plane, for the six
// Dubins word types, each sampled as a polyline. One generator serves one caller at a time.
class DubinsGeneratePaths {
public:
    engine::Vector3 startLeftCircle;
    engine::Vector3 startRightCircle;
    engine::Vector3 goalLeftCircle;
    engine::Vector3 goalRightCircle;
    engine::Vector3 startPos;
    engine::Vector3 goalPos;
    float startHeading = 0.0f;
    float goalHeading = 0.0f;
    // Refilled by every call; the returned list is this one.
    std::vector<OneDubinsPath> pathDataList;
    DubinsMath dubinsMath;

    // Headings in radians (0 = +z, π/2 = +x). Returns the applicable paths, shortest first, each with
    // its coordinates; empty when none applies. The reference stays valid until the next call, so a
    // caller that keeps a path copies it first.
    // Throws std::out_of_range for a turning radius that is not positive and finite, or for a
    // non-finite position or heading: those would only yield garbage coordinates.
    const std::vector<OneDubinsPath>& GetAllDubinsPaths(engine::Vector3 startPos, float startHeading,
                                                        engine::Vector3 goalPos, float goalHeading,
                                                        float turningRadius);

private:
    void PositionLeftRightCircles();
    void CalculateDubinsPathsLengths();
    void AddOuterTangentPath(engine::Vector3 startCircle, engine::Vector3 goalCircle, bool isLeft, PathType type);
    void AddInnerTangentPath(engine::Vector3 startCircle, engine::Vector3 goalCircle, bool startIsLeft,
                             PathType type);
    void AddThreeArcPath(engine::Vector3 startCircle, engine::Vector3 goalCircle, bool isLRL, PathType type);
    void GenerateFinalPaths();
    void GetTotalPath(OneDubinsPath& pathData) const;
};

}  // namespace tarvisk::DubinsPaths
