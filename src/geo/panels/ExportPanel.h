#pragma once

#include "engine/scene/Component.h"
#include "engine/services/IFilePicker.h"
#include "geo/ExportHelper.h"
#include "storage/SerializableAreaObject.h"
#include "ui/Guid.h"
#include "ui/ISimpleListHandler.h"
#include "vehicle/SerializableUtmObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Dropdown;
class Panel;
class Text;
}  // namespace engine

class PathManager;
class PointsManager;
class RibbonButton;
class SimpleList;

// The export panel, opened from the main bar's export button: the work's field boundaries, guidance
// lines and points with tick marks (all ticked on opening), a format, and the export of the ticked ones
// to a file the driver names.
//
// Controls, under the parent given (the canvas), hidden until shown:
//   "ExportPanel" (Panel) with "TitleText", "List" (ScrollList; rows of SimpleList, the first mark the
//     tick), "FormatLabel" (Text), "FormatList" (Dropdown: "Shapefile (.zip)", "KML (.kml)",
//     "GeoJSON (.geojson)"), "ExportError" (Text: shown when the file could not be written;
//     the panel then stays open), "Buttons" (Panel): "ExportButton", "CloseButton" (Button, "Label").
// Main loop.
class ExportPanel : public engine::Behaviour, public ISimpleListHandler {
public:
    enum class ExportFormat : std::int32_t { Shapefile = 0, KML = 1, GeoJSON = 2 };

    static constexpr const char* rootName = "ExportPanel";
    static constexpr const char* ICON_AREA = "\xEF\x83\x88";   // U+F0C8
    static constexpr const char* ICON_PATH = "\xEF\x80\x98";   // U+F018
    static constexpr const char* ICON_POINT = "\xEF\x8F\x85";  // U+F3C5
    static constexpr const char* tickIcon = "followed_line";

    // parent must outlive this behaviour.
    explicit ExportPanel(engine::Control& parent);
    ~ExportPanel() override;

    // Wired when the screen is built; each may be missing.
    PathManager* pathManager = nullptr;
    PointsManager* pointsManager = nullptr;
    // The field boundaries' records, once the screen has them.
    std::function<std::vector<SerializableAreaObject>()> areaRecords;
    std::function<std::optional<SerializableUtmObject>()> utmSource;
    // The picker; null: the engine's service of the moment.
    engine::IFilePicker* filePicker = nullptr;
    engine::Control* mainBarButton = nullptr;
    // The local time the proposed file name carries; null: the clock's.
    std::function<std::string()> timestamp;

    std::vector<ExportItem> exportItems;
    std::map<std::string, std::size_t> guidToItem;  // row guid (text form) → index in exportItems
    bool featureActive = false;

    void TogglePanel();
    void PanelOpen();
    void PanelClose();
    void BuildList();
    ExportFormat GetSelectedFormat() const;
    static const char* GetItemIcon(ExportItem::ItemType type);
    static std::string FormatItemLabel(const ExportItem& item);
    void OnItemClicked(SimpleList& list, SimpleListItem& item) override;
    void UpdateExportButton();
    void OnExportClick();
    void OnSaveSuccess(const std::vector<std::string>& paths);
    void OnSaveCancel() {}
    // The save dialog's options for a format.
    static engine::FileDialogOptions SaveDialogOptions(ExportFormat format, const std::string& stamp);

    void OnDestroy() override;

    SimpleList& list() { return *exportList; }

    engine::Panel* panel = nullptr;
    engine::Button* exportButton = nullptr;
    engine::Dropdown* formatList = nullptr;
    engine::Text* exportError = nullptr;

private:
    std::unique_ptr<SimpleList> exportList;
    std::unique_ptr<RibbonButton> ribbon;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace tarvisk
