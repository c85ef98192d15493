#include "turns/DubinsMath.h"

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"

namespace tarvisk::DubinsPaths {

using engine::Mathf;
using engine::Vector3;

namespace {

// Single precision throughout, like the positions: sampling evaluates a sine and a cosine per
// point, and the float versions take half the time of the double ones.
float Sin(float v) { return std::sin(v); }
float Cos(float v) { return std::cos(v); }
float Acos(float v) { return std::acos(v); }
float PlaneAngle(Vector3 v) { return std::atan2(v.z, v.x); }

constexpr float HalfPi = Mathf::PI * 0.5f;
constexpr float TwoPi = Mathf::PI * 2.0f;

}  // namespace

Vector3 DubinsMath::GetRightCircleCenterPos(Vector3 carPos, float heading) const {
    const float a = heading + HalfPi;
    return {carPos.x + turningRadius * Sin(a), 0.0f, carPos.z + turningRadius * Cos(a)};
}

Vector3 DubinsMath::GetLeftCircleCenterPos(Vector3 carPos, float heading) const {
    const float a = heading - HalfPi;
    return {carPos.x + turningRadius * Sin(a), 0.0f, carPos.z + turningRadius * Cos(a)};
}

void DubinsMath::LSLorRSR(Vector3 startCircle, Vector3 goalCircle, bool isBottom, Vector3& startTangent,
                          Vector3& goalTangent) const {
    float theta = PlaneAngle(goalCircle - startCircle) + HalfPi;
    if (isBottom) theta += Mathf::PI;
    startTangent = startCircle + turningRadius * Vector3(Cos(theta), 0.0f, Sin(theta));
    goalTangent = startTangent + (goalCircle - startCircle);
}

void DubinsMath::RSLorLSR(Vector3 startCircle, Vector3 goalCircle, bool isBottom, Vector3& startTangent,
                          Vector3& goalTangent) const {
    const float distance = (startCircle - goalCircle).magnitude();
    const float ratio = (2.0f * turningRadius) / distance;
    if (!(ratio <= 1.0f)) throw std::out_of_range("DubinsMath: circles too close for an inner tangent");
    float theta = Acos(ratio);
    if (isBottom) theta = -theta;
    theta += PlaneAngle(goalCircle - startCircle);
    const Vector3 dir(Cos(theta), 0.0f, Sin(theta));
    startTangent = startCircle + turningRadius * dir;
    goalTangent = startTangent + (goalCircle - (startCircle + (2.0f * turningRadius) * dir));
}

void DubinsMath::GetRLRorLRLTangents(Vector3 startCircle, Vector3 goalCircle, bool isLRL, Vector3& startTangent,
                                     Vector3& goalTangent, Vector3& middleCircle) const {
    const float distance = (startCircle - goalCircle).magnitude();
    const float ratio = distance / (4.0f * turningRadius);
    if (!(ratio <= 1.0f)) throw std::out_of_range("DubinsMath: circles too far apart for a three-arc path");
    const float psi = Acos(ratio);
    const float alpha = PlaneAngle(goalCircle - startCircle);
    const float theta = isLRL ? alpha + psi : alpha - psi;
    const float twoR = 2.0f * turningRadius;
    middleCircle = Vector3(startCircle.x + twoR * Cos(theta), startCircle.y, startCircle.z + twoR * Sin(theta));
    startTangent = middleCircle + turningRadius * (startCircle - middleCircle).normalized();
    goalTangent = middleCircle + turningRadius * (goalCircle - middleCircle).normalized();
}

float DubinsMath::GetArcLength(Vector3 circleCenterPos, Vector3 startPos, Vector3 goalPos, bool isLeftCircle) const {
    // Ends this close are one point: rounding would otherwise turn an empty arc into a full circle
    // whenever its angle comes out a hair on the wrong side of zero. Such an arc gives no sample
    // either way, so only the reported length changes, by less than this.
    const float dx = goalPos.x - startPos.x;
    const float dz = goalPos.z - startPos.z;
    const float samePointDistance = driveDistance * 0.1f;
    if (dx * dx + dz * dz < samePointDistance * samePointDistance) return 0.0f;

    float theta = PlaneAngle(goalPos - circleCenterPos) - PlaneAngle(startPos - circleCenterPos);
    if (theta < 0.0f && isLeftCircle) {
        theta += TwoPi;
    } else if (theta > 0.0f && !isLeftCircle) {
        theta -= TwoPi;
    }
    return std::fabs(theta * turningRadius);
}

void DubinsMath::AddCoordinatesToPath(Vector3& currentPos, float& theta, std::vector<Vector3>& finalPath,
                                      int segments, bool isTurning, bool isTurningRight) const {
    if (segments <= 0) return;
    if (!isTurning) {
        // The heading is fixed along a straight: one sine and cosine serve every step.
        const float dx = driveDistance * Sin(theta);
        const float dz = driveDistance * Cos(theta);
        for (int i = 0; i < segments; ++i) {
            currentPos.x += dx;
            currentPos.z += dz;
            finalPath.push_back(currentPos);
        }
        return;
    }
    const float turn = isTurningRight ? driveDistance / turningRadius : -(driveDistance / turningRadius);
    for (int i = 0; i < segments; ++i) {
        currentPos.x += driveDistance * Sin(theta);
        currentPos.z += driveDistance * Cos(theta);
        theta += turn;
        finalPath.push_back(currentPos);
    }
}

}  // namespace tarvisk::DubinsPaths
