#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "geo/GeoFile.h"
#include "geo/GeoObject.h"
#include "vehicle/SerializableUtmObject.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Node;
}  // namespace engine

class IGeometryClickHandler;
class PathObject;
class PolygonObject;
class SimplePoint;

// Draws imported features in the work view: a point as a disc that keeps its size on screen, a line as
// a 0.3 m ribbon, a polygon as a see-through surface with its holes, each placed in the work frame of
// the moment and pickable by tapping. Main loop.
class GeoObjectFactory {
public:
    static constexpr float lineWidth = 0.3f;

    // The kind of drawing a single-part geometry gets; none for a multi-geometry.
    static std::optional<GeoObjectType> TypeOf(GeoGeometryType type);
    // A feature as single parts: itself when it is one point, line or polygon; one feature per part of a
    // multi-geometry, each with its own copy of the attributes; parts without coordinates left out.
    static std::vector<Feature> SingleParts(const Feature& feature);

    // The feature (single-part, WGS 84) drawn under parent in the frame of `utm`, coloured and handed
    // the click handler, named GeoFileManager::GenerateDefaultName(type, id). None (and a warning) when
    // there is no frame, the feature is not of `type`, or it has too few points to be drawn.
    static std::optional<GeoObject> GenerateObject(const Feature* feature, GeoObjectType type,
                                                   const std::optional<SerializableUtmObject>& utm,
                                                   const std::string& id, engine::Node& parent, engine::Color color,
                                                   IGeometryClickHandler* clickHandler);

    static SimplePoint* CreatePoint(engine::Vector3 pointPos, engine::Node& parent);
    static PathObject* CreateLine(std::vector<engine::Vector3> line, engine::Node& parent);
    static PolygonObject* CreatePolygon(std::vector<std::vector<engine::Vector3>> polygons, engine::Node& parent);

    // The world positions of a drawn object: the point's, the line's, the polygon's rings (outer first).
    static std::vector<std::vector<engine::Vector3>> WorldRings(const GeoObject& object);
};

}  // namespace tarvisk
