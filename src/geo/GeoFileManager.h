#pragma once

#include "engine/math/Color.h"
#include "engine/services/IFilePicker.h"
#include "geo/GeoFile.h"
#include "geo/GeoObject.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

// Picks geo files, loads them with the importer their extension names, and names imported objects.
class GeoFileManager {
public:
    using PathsCallback = std::function<void(const std::vector<std::string>& paths)>;

    explicit GeoFileManager(engine::IFilePicker* picker = nullptr) : picker(picker) {}

    // Shows the picker; onSuccess gets the paths of private copies of the picked files, which are
    // removed once it returns (or throws).
    void OpenFileBrowser(PathsCallback onSuccess);
    static engine::FileDialogOptions LoadDialogOptions();
    // Copies each picked file into a fresh scratch folder under its own last name component only
    // ("", "." and ".." refused, never over a file already copied), hands the copies to the callback
    // and then removes the folder with everything in it, whatever the callback does.
    void OnSuccess(const std::vector<std::string>& paths);
    void OnCancel() {}

    // None when no file is there; failures of the importers (GeoImportError) reach the caller.
    static std::optional<GeoFile> LoadFile(const std::string& filePath);

    static GeoObjectType ConvertGeometryType(const std::optional<std::string>& geometryType);
    static std::string GenerateDefaultName(GeoObjectType type, const std::string& id);
    static void DestroyGeoObject(GeoObject* sfObject);
    static void SetGeoObjectColor(GeoObject* sfObject, engine::Color color);

    PathsCallback externalOnSuccess;

private:
    engine::IFilePicker* picker;
};

}  // namespace tarvisk
