#pragma once

#include "engine/math/Vector3.h"
#include "geo/GeoFrame.h"
#include "storage/SerializableAreaObject.h"
#include "storage/SerializablePointObject.h"
#include "storage/SerializableReferencePath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// One object of the work offered for export.
struct ExportItem {
    enum class ItemType : std::int32_t { Area = 0, Path = 1, Point = 2 };

    ExportItem(ItemType type, std::optional<std::string> name) : Type(type), Name(std::move(name)) {}

    ItemType Type;
    std::optional<std::string> Name;
    bool Selected = true;
    std::optional<SerializableAreaObject> AreaData;
    std::optional<SerializableReferencePath> PathData;
    std::optional<SerializablePointObject> PointData;
};

class ExportHelper {
public:
    // Areas, then paths, then points, each in its record order; a missing list adds nothing.
    static std::vector<ExportItem> BuildExportList(const std::vector<SerializableAreaObject>* areas,
                                                   const std::vector<SerializableReferencePath>* paths,
                                                   const std::vector<SerializablePointObject>* points);
    static std::vector<ExportItem> GetSelectedItems(const std::vector<ExportItem>& items);
    static void Vector3ToWgs84(engine::Vector3 localPoint, const GeoFrame& frame, double& lat, double& lon);
};

}  // namespace tarvisk
