#include "geo/GeoFileManager.h"

#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "geo/GeoIo.h"
#include "geo/GeoJsonImporter.h"
#include "geo/KmlImporter.h"
#include "geo/ShapefilePackageLoader.h"

#include <filesystem>
#include <set>

namespace tarvisk {

namespace fs = std::filesystem;

engine::FileDialogOptions GeoFileManager::LoadDialogOptions() {
    engine::FileDialogOptions options;
    options.filters = {{"All Supported", {".zip", ".kml", ".kmz", ".geojson", ".json"}},
                       {"Shapefile", {".zip"}},
                       {"KML", {".kml", ".kmz"}},
                       {"GeoJSON", {".geojson", ".json"}}};
    options.showAllFilesFilter = true;
    options.defaultFilter = ".zip";
    options.hiddenExtensions = {".lnk", ".tmp", ".rar", ".exe"};
    options.allowMultiple = true;
    options.title = "Select File(s)";
    options.confirmButton = "Select";
    return options;
}

void GeoFileManager::OpenFileBrowser(PathsCallback onSuccess) {
    externalOnSuccess = std::move(onSuccess);
    if (!picker) return;
    picker->ShowLoadDialog(
        LoadDialogOptions(), [this](const std::vector<std::string>& paths) { OnSuccess(paths); }, [this] { OnCancel(); });
}

void GeoFileManager::OnSuccess(const std::vector<std::string>& paths) {
    std::optional<engine::TempDirectory> scratch;
    try {
        scratch.emplace("TarviskGeo_");
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GeoFileManager: cannot make a folder for the picked files: ") + e.what());
        return;
    }
    std::vector<std::string> copies;
    for (const std::string& path : paths) {
        const fs::path source(path);
        const std::string name = source.filename().string();
        if (name.empty() || name == "." || name == "..") {
            engine::Log::Warning("GeoFileManager: refused a picked path without a file name: " + path);
            continue;
        }
        const fs::path target = scratch->Path() / name;
        std::error_code error;
        // copy_file without overwrite refuses an existing target: two picked files of one name.
        if (!fs::is_regular_file(source, error) || !fs::copy_file(source, target, fs::copy_options::none, error)) {
            engine::Log::Warning("GeoFileManager: cannot copy " + path + (error ? ": " + error.message() : std::string()));
            continue;
        }
        copies.push_back(target.string());
    }
    // The scratch folder goes when this returns, also when the callback throws.
    if (externalOnSuccess) externalOnSuccess(copies);
}

std::optional<GeoFile> GeoFileManager::LoadFile(const std::string& filePath) {
    std::error_code error;
    if (!fs::exists(filePath, error)) {
        engine::Log::Warning("There is no file: " + filePath);
        return std::nullopt;
    }
    const std::string extension = geoio::ToLower(fs::path(filePath).extension().string());
    GeoFile file;
    file.FilePath = filePath;
    if (extension == ".kml" || extension == ".kmz") file.Layers = KmlImporter::LoadFromFile(filePath);
    else if (extension == ".geojson" || extension == ".json") file.Layers = GeoJsonImporter::LoadFromFile(filePath);
    else file.Layers = ShapefilePackageLoader::LoadFromZip(filePath);
    engine::Log::Info("Loading file: " + filePath + ". Layers: " + std::to_string(file.Layers.size()));
    return file;
}

GeoObjectType GeoFileManager::ConvertGeometryType(const std::optional<std::string>& geometryType) {
    if (geometryType == "LineString") return GeoObjectType::LineString;
    if (geometryType == "Polygon") return GeoObjectType::Polygon;
    return GeoObjectType::Point;
}

std::string GeoFileManager::GenerateDefaultName(GeoObjectType type, const std::string& id) {
    switch (type) {
    case GeoObjectType::Point: return "point_#" + id;
    case GeoObjectType::LineString: return "line_#" + id;
    case GeoObjectType::Polygon: return "polygon_#" + id;
    }
    return {};
}

void GeoFileManager::DestroyGeoObject(GeoObject* sfObject) {
    if (sfObject && sfObject->Object) sfObject->Object->Destroy();
}

void GeoFileManager::SetGeoObjectColor(GeoObject* sfObject, engine::Color color) {
    if (sfObject && sfObject->Object) sfObject->Object->SetColor(color);
}

}  // namespace tarvisk
