#pragma once

#include "mapview/IGeometryObject.h"

#include <cstdint>
#include <string>

namespace tarvisk {

enum class GeoObjectType : std::int32_t { Point = 0, LineString = 1, Polygon = 2 };

// One imported feature drawn in the work view.
struct GeoObject {
    GeoObjectType Type = GeoObjectType::Point;
    IGeometryObject* Object = nullptr;  // the drawing, owned by its node in the scene
    std::string Name;
};

}  // namespace tarvisk
