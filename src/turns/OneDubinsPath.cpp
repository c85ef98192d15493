#include "turns/OneDubinsPath.h"

namespace tarvisk::DubinsPaths {

OneDubinsPath::OneDubinsPath(float length1, float length2, float length3, engine::Vector3 tangent1,
                             engine::Vector3 tangent2, PathType pathType)
    : totalLength(length1 + length2 + length3),
      length1(length1),
      length2(length2),
      length3(length3),
      tangent1(tangent1),
      tangent2(tangent2),
      pathType(pathType) {}

void OneDubinsPath::SetIfTurningRight(bool segment1TurningRight, bool segment2TurningRight,
                                      bool segment3TurningRight) {
    this->segment1TurningRight = segment1TurningRight;
    this->segment2TurningRight = segment2TurningRight;
    this->segment3TurningRight = segment3TurningRight;
}

}  // namespace tarvisk::DubinsPaths
