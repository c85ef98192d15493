/*
 * Draws imported features as scene objects and reads their positions back. GenerateObject accepts
 * single-part features, the form SingleParts produces, projects the geometry into the given frame
 * and turns it into world vectors. Each kind is tested for enough points and for finite numbers
 * before its Create method puts anything under the parent node, so a refused feature leaves no
 * half-made drawing behind. Colour, click handler and name are set in one place once the drawing
 * exists. WorldRings goes the other way, from a drawn object to lists of positions.
 */
#include "geo/GeoObjectFactory.h"

#include "coverage/PolygonObject.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/ObjectTemplates.h"
#include "engine/scene/Scene.h"
#include "field/SimplePoint.h"
#include "geo/GeoFileManager.h"
#include "geo/GeoFrame.h"
#include "geo/ProjectionHelper.h"
#include "guidance/PathObject.h"

#include <cmath>
#include <memory>

namespace tarvisk {

namespace {

// False for infinity as well as for not-a-number. Just the ground coordinates x and z are tested,
// not the height y.
bool Finite(const engine::Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.z); }

}  // namespace

// An empty result marks a geometry that is not single-part. SingleParts uses it to decide whether
// to split, and GenerateObject to refuse.
std::optional<GeoObjectType> GeoObjectFactory::TypeOf(GeoGeometryType type) {
    switch (type) {
    case GeoGeometryType::Point: return GeoObjectType::Point;
    case GeoGeometryType::LineString: return GeoObjectType::LineString;
    case GeoGeometryType::Polygon: return GeoObjectType::Polygon;
    default: return std::nullopt;
    }
}

std::vector<Feature> GeoObjectFactory::SingleParts(const Feature& feature) {
    const GeoGeometry& g = feature.Geometry;
    if (TypeOf(g.type)) return g.Empty() ? std::vector<Feature>{} : std::vector<Feature>{feature};
    // The single kinds have returned above, so this maps a multi kind to the kind of its parts;
    // whatever is neither MultiPoint nor MultiLineString is split into polygons.
    const GeoGeometryType part = g.type == GeoGeometryType::MultiPoint        ? GeoGeometryType::Point
                                 : g.type == GeoGeometryType::MultiLineString ? GeoGeometryType::LineString
                                                                              : GeoGeometryType::Polygon;
    std::vector<Feature> parts;
    // Each member becomes the sole member of a new geometry. A MultiPoint of three members, one of
    // them without coordinates, gives two features.
    for (const auto& member : g.members) {
        Feature one;
        one.Geometry = {part, {member}};
        one.Attributes = feature.Attributes;
        if (!one.Geometry.Empty()) parts.push_back(std::move(one));
    }
    return parts;
}

std::optional<GeoObject> GeoObjectFactory::GenerateObject(const Feature* feature, GeoObjectType type,
                                                          const std::optional<SerializableUtmObject>& utm,
                                                          const std::string& id, engine::Node& parent,
                                                          engine::Color color, IGeometryClickHandler* clickHandler) {
    if (!feature || !utm) return std::nullopt;
    // Logs the reason and returns nullopt, so each refusal below is a single return statement.
    const auto cannot = [&](const char* why) {
        engine::Log::Warning("GeoObjectFactory: cannot place '" + id + "' - " + why);
        return std::nullopt;
    };
    // A multi-geometry has no type here, and an empty optional never equals a value, so it is
    // refused too. Passing this test also means type is one of the three cases of the switch.
    if (TypeOf(feature->Geometry.type) != type) return cannot("its geometry is not of its layer's kind");
    const GeoGeometry placed = ProjectionHelper::TransformGeometry(feature->Geometry, GeoFrame(*utm));

    GeoObject object;
    object.Type = type;
    switch (type) {
    case GeoObjectType::Point: {
        const engine::Vector3 p = ProjectionHelper::GeometryPointToVector3(placed);
        if (placed.Empty() || !Finite(p)) return cannot("the point has no usable position");
        SimplePoint* point = CreatePoint(p, parent);
        if (!point) return std::nullopt;
        object.Object = point;
        break;
    }
    case GeoObjectType::LineString: {
        // The tests run on the projected points, since projection can turn readable coordinates
        // into values that are not finite.
        std::vector<engine::Vector3> line = ProjectionHelper::GeometryLineStringToVector3(placed);
        if (line.size() < 2) return cannot("the line has fewer than two points");
        for (const auto& p : line)
            if (!Finite(p)) return cannot("the line has a point that is not a number");
        // The line is moved away here, so the size and number tests have to come first.
        PathObject* path = CreateLine(std::move(line), parent);
        if (!path) return std::nullopt;
        object.Object = path;
        break;
    }
    case GeoObjectType::Polygon: {
        std::vector<std::vector<engine::Vector3>> rings = ProjectionHelper::GeometryPolygonsToVector3(placed);
        // The outline needs three corners to enclose a surface. Holes have no such minimum here,
        // but their points must be finite like those of the outline.
        if (rings.empty() || rings.front().size() < 3) return cannot("the polygon has no outline");
        for (const auto& ring : rings)
            for (const auto& p : ring)
                if (!Finite(p)) return cannot("the polygon has a point that is not a number");
        PolygonObject* polygon = CreatePolygon(std::move(rings), parent);
        if (!polygon) return std::nullopt;
        object.Object = polygon;
        break;
    }
    }
    // Each case has either set Object or returned, so the pointer is not null here.
    object.Object->SetColor(color);
    object.Object->SetClickHandler(clickHandler);
    object.Name = GeoFileManager::GenerateDefaultName(type, id);
    return object;
}

// Init may give null; that is passed on, and GenerateObject then returns none without a warning of
// its own.
SimplePoint* GeoObjectFactory::CreatePoint(engine::Vector3 pointPos, engine::Node& parent) {
    SimplePoint* point = SimplePoint::Init(pointPos, parent);
    if (point) point->SetAutoScale(true);
    return point;
}

// Points and width are set before FinishPath, which closes the building of the path. The path
// receives the points through a shared pointer, and WorldRings later reads them by way of
// GetPoints.
PathObject* GeoObjectFactory::CreateLine(std::vector<engine::Vector3> line, engine::Node& parent) {
    PathObject* path = PathObject::Init(parent);
    if (!path) return nullptr;
    path->SetPoints(std::make_shared<std::vector<engine::Vector3>>(std::move(line)));
    path->SetPathWidth(lineWidth);
    path->FinishPath();
    return path;
}

PolygonObject* GeoObjectFactory::CreatePolygon(std::vector<std::vector<engine::Vector3>> polygons,
                                               engine::Node& parent) {
    // A run whose front end brought no template of its own still draws imported parcels.
    engine::ObjectTemplates& templates = parent.scene().templates();
    // Registering has to come before Init. A template already present under this name is kept and
    // not replaced.
    if (!templates.Has(PolygonObject::templateName)) PolygonObject::RegisterTemplate(templates);
    PolygonObject* polygon = PolygonObject::Init(parent);
    if (polygon) polygon->SetPolygon(std::move(polygons));
    return polygon;
}

// The casts check that the drawing really is of the kind Type names; a mismatch, like a missing
// drawing, gives an empty list. Points and lines come back with y set to 0, while polygon rings
// are returned just as GetPolygon gives them.
std::vector<std::vector<engine::Vector3>> GeoObjectFactory::WorldRings(const GeoObject& object) {
    if (!object.Object) return {};
    switch (object.Type) {
    case GeoObjectType::Point:
        if (auto* point = dynamic_cast<SimplePoint*>(object.Object)) {
            engine::Vector3 p = point->GetPosition();
            p.y = 0.0f;
            return {{p}};
        }
        break;
    case GeoObjectType::LineString:
        if (auto* path = dynamic_cast<PathObject*>(object.Object)) {
            // A copy, so that flattening the heights leaves the drawn path as it is. A path
            // without points gives one empty list, not an empty result.
            std::vector<engine::Vector3> points;
            if (path->GetPoints()) points = *path->GetPoints();
            for (auto& p : points) p.y = 0.0f;
            return {points};
        }
        break;
    case GeoObjectType::Polygon:
        if (auto* polygon = dynamic_cast<PolygonObject*>(object.Object)) return polygon->GetPolygon();
        break;
    }
    return {};
}

}  // namespace tarvisk
