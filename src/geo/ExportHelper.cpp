#include "geo/ExportHelper.h"

namespace tarvisk {

std::vector<ExportItem> ExportHelper::BuildExportList(const std::vector<SerializableAreaObject>* areas,
                                                      const std::vector<SerializableReferencePath>* paths,
                                                      const std::vector<SerializablePointObject>* points) {
    std::vector<ExportItem> items;
    if (areas)
        for (const auto& area : *areas) {
            ExportItem item(ExportItem::ItemType::Area, area.name);
            item.AreaData = area;
            items.push_back(std::move(item));
        }
    if (paths)
        for (const auto& path : *paths) {
            ExportItem item(ExportItem::ItemType::Path, path.pathName);
            item.PathData = path;
            items.push_back(std::move(item));
        }
    if (points)
        for (const auto& point : *points) {
            ExportItem item(ExportItem::ItemType::Point, point.name);
            item.PointData = point;
            items.push_back(std::move(item));
        }
    return items;
}

std::vector<ExportItem> ExportHelper::GetSelectedItems(const std::vector<ExportItem>& items) {
    std::vector<ExportItem> selected;
    for (const auto& item : items)
        if (item.Selected) selected.push_back(item);
    return selected;
}

void ExportHelper::Vector3ToWgs84(engine::Vector3 localPoint, const GeoFrame& frame, double& lat, double& lon) {
    const LatLon ll = frame.WorldToLatLon(localPoint);
    lat = ll.latitude;
    lon = ll.longitude;
}

}  // namespace tarvisk
