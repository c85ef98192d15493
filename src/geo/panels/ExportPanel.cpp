/*
 * Lists areas, paths and points with a tick each and exports them to a file of the chosen format.
 * Opening the panel fills exportItems from whichever sources are set, and guidToItem leads from a
 * row back to its item. Clicks flip an item's Selected flag, which also decides whether the export
 * button works. Exporting is asynchronous: the click opens a save dialog, and its callback hands
 * the items to the exporter and closes the panel. Closing empties the list, so it has to come
 * after the export.
 */
#include "geo/panels/ExportPanel.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/Dropdown.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "field/PointsManager.h"
#include "geo/GeoFrame.h"
#include "geo/GeoJsonExporter.h"
#include "geo/KmlExporter.h"
#include "geo/ShapefileExporter.h"
#include "guidance/PathManager.h"
#include "settings/LangResolver.h"
#include "ui/DialogControls.h"
#include "ui/RibbonButton.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"

#include <chrono>
#include <ctime>

namespace tarvisk {

namespace {

std::string LocalStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // Fills the local struct instead of the static storage std::localtime shares between callers.
    localtime_r(&now, &local);
    char text[32];
    // Gives 15 characters (8 for the date, an underscore, 6 for the time), well within the buffer.
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return text;
}

}  // namespace

ExportPanel::ExportPanel(engine::Control& parent) {
    panel = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*panel, "TitleText", "geo_export_title", "Export");
    auto& rows = panel->Add<engine::ScrollList>("List");
    exportList = std::make_unique<SimpleList>(rows.content(), tickIcon);
    exportList->SetHandler(this);
    LangResolver::AddLabel(*panel, "FormatLabel", "geo_export_format", "File format");
    formatList = &panel->Add<engine::Dropdown>("FormatList");
    // GetSelectedFormat casts the option's index straight to ExportFormat, so this order and the
    // enum's must stay in step.
    formatList->AddOptions({"Shapefile (.zip)", "KML (.kml)", "GeoJSON (.geojson)"});
    formatList->SetValueWithoutNotify(0);
    exportError = &panel->Add<engine::Text>("ExportError");
    auto& buttons = panel->Add<engine::Panel>("Buttons");
    exportButton = &DialogControls::AddButton(buttons, "ExportButton", "geo_export_button", "Export");
    auto& close = DialogControls::AddButton(buttons, "CloseButton", "close", "Close");
    exportButton->onClick.AddListener([this] { OnExportClick(); });
    close.onClick.AddListener([this] { PanelClose(); });
    // Nothing is listed yet; UpdateExportButton enables the button once a selected item exists.
    exportButton->SetInteractable(false);
}

ExportPanel::~ExportPanel() = default;

void ExportPanel::OnDestroy() {
    // Expires the tokens held by the save dialog's callbacks, so a dialog answered after this
    // point no longer reaches the panel.
    alive.reset();
    // The list works on controls inside the panel, so it is let go while they still exist.
    exportList.reset();
    if (panel) panel->Destroy();
    panel = nullptr;
}

void ExportPanel::TogglePanel() {
    if (featureActive)
        PanelClose();
    else
        PanelOpen();
}

void ExportPanel::PanelOpen() {
    if (mainBarButton) {
        // Made at the first opening that has a button, then reused for later ones.
        if (!ribbon) ribbon = std::make_unique<RibbonButton>(*mainBarButton);
        ribbon->SetActive();
    }
    BuildList();
    // Removes the message a failed export may have left from the last time the panel was open.
    DialogControls::ShowData(*exportError, {});
    exportError->SetVisible(false);
    panel->SetVisible(true);
    featureActive = true;
}

void ExportPanel::PanelClose() {
    // After OnDestroy both the panel and exportList are gone, so a later close must stop here.
    if (!panel) return;
    panel->SetVisible(false);
    if (ribbon) ribbon->SetInactive();
    exportList->ClearList();
    exportItems.clear();
    guidToItem.clear();
    featureActive = false;
}

void ExportPanel::BuildList() {
    exportList->ClearList();
    guidToItem.clear();
    // A source that is not set stays nullopt and is passed on as a null pointer, distinct from a
    // source that is set but has no records. The three locals must live until BuildExportList
    // returns, since it gets pointers to them.
    std::optional<std::vector<SerializableAreaObject>> areas;
    if (areaRecords) areas = areaRecords();
    std::optional<std::vector<SerializableReferencePath>> paths;
    if (pathManager) paths = pathManager->SerializeRefPaths();
    std::optional<std::vector<SerializablePointObject>> points;
    if (pointsManager) points = pointsManager->SerializePointObjects();
    exportItems = ExportHelper::BuildExportList(areas ? &*areas : nullptr, paths ? &*paths : nullptr,
                                                points ? &*points : nullptr);
    for (std::size_t i = 0; i < exportItems.size(); ++i) {
        const Guid guid = exportList->AddToList(SimpleList::ListEntry{FormatItemLabel(exportItems[i]), 0});
        exportList->SetItemFrontIcon(guid, std::string(GetItemIcon(exportItems[i].Type)));
        // The tick is set without looking at Selected, so row and item agree only if
        // BuildExportList hands out its items already selected.
        exportList->MarkItem(guid, 0, true);
        // The map holds positions, so exportItems must not be reordered or shortened while these
        // rows are in use.
        guidToItem[guid.ToString()] = i;
    }
    UpdateExportButton();
}

ExportPanel::ExportFormat ExportPanel::GetSelectedFormat() const {
    return static_cast<ExportFormat>(formatList->value());
}

const char* ExportPanel::GetItemIcon(ExportItem::ItemType type) {
    switch (type) {
    case ExportItem::ItemType::Area: return ICON_AREA;
    case ExportItem::ItemType::Path: return ICON_PATH;
    case ExportItem::ItemType::Point: return ICON_POINT;
    }
    // A value the switch does not name gets the point icon.
    return ICON_POINT;
}

std::string ExportPanel::FormatItemLabel(const ExportItem& item) {
    const char* prefix = item.Type == ExportItem::ItemType::Area   ? "[Area] "
                         : item.Type == ExportItem::ItemType::Path ? "[Path] "
                                                                   : "[Point] ";
    // A missing name and an empty one are treated alike: such a path is listed as "[Path]
    // unnamed".
    return prefix + (item.Name && !item.Name->empty() ? *item.Name : std::string("unnamed"));
}

void ExportPanel::OnItemClicked(SimpleList&, SimpleListItem& row) {
    const auto found = guidToItem.find(row.GetGuid().ToString());
    // A row that is not in the current map is ignored.
    if (found == guidToItem.end()) return;
    row.SetSelectionState(true);
    ExportItem& item = exportItems[found->second];
    // The item is the state that counts; the row's mark and the button are then brought into line
    // with it.
    item.Selected = !item.Selected;
    exportList->MarkItem(row.GetGuid(), 0, item.Selected);
    UpdateExportButton();
}

void ExportPanel::UpdateExportButton() {
    // An empty list leaves this false, so the button is disabled then too.
    bool any = false;
    for (const ExportItem& item : exportItems) any = any || item.Selected;
    exportButton->SetInteractable(any);
}

engine::FileDialogOptions ExportPanel::SaveDialogOptions(ExportFormat format, const std::string& stamp) {
    engine::FileDialogOptions options;
    std::string extension;
    switch (format) {
    case ExportFormat::KML:
        extension = ".kml";
        options.filters = {{"KML Files", {extension}}};
        options.title = "Export KML";
        break;
    case ExportFormat::GeoJSON:
        extension = ".geojson";
        options.filters = {{"GeoJSON Files", {extension}}};
        options.title = "Export GeoJSON";
        break;
    case ExportFormat::Shapefile:
        extension = ".zip";
        options.filters = {{"ZIP Files", {extension}}};
        options.title = "Export Shapefile";
        break;
    }
    options.showAllFilesFilter = true;
    options.defaultFilter = extension;
    options.allowMultiple = false;
    // The one extension feeds the filter, the default filter and the name: stamp "S1" with KML
    // gives "tarvisk_export_S1.kml".
    options.initialFileName = "tarvisk_export_" + stamp + extension;
    options.confirmButton = "Export";
    return options;
}

void ExportPanel::OnExportClick() {
    // Tested before the dialog opens, so nobody is asked for a file name when the coordinates
    // could not be converted anyway.
    if (!utmSource || !utmSource()) {
        engine::Log::Warning("ExportPanel: no UTM reference available");
        return;
    }
    engine::IFilePicker* picker = filePicker;
    // A picker set on the panel itself takes precedence over the engine's service.
    if (!picker && node().scene().engine()) picker = node().scene().engine()->services.filePicker;
    if (!picker) {
        engine::Log::Warning("ExportPanel: no file picker");
        return;
    }
    // The callbacks hold a bare this and may run after the panel is gone. They test this weak
    // token first, which expires when alive is reset or destroyed.
    const std::weak_ptr<int> token = alive;
    picker->ShowSaveDialog(
        SaveDialogOptions(GetSelectedFormat(), timestamp ? timestamp() : LocalStamp()),
        [this, token](const std::vector<std::string>& paths) {
            if (!token.expired()) OnSaveSuccess(paths);
        },
        [this, token] {
            if (!token.expired()) OnSaveCancel();
        });
}

void ExportPanel::OnSaveSuccess(const std::vector<std::string>& paths) {
    if (paths.empty() || !utmSource) return;
    // Asked again because the reference may have changed or gone while the dialog was open;
    // without one nothing is written and the panel stays open.
    const std::optional<SerializableUtmObject> utm = utmSource();
    if (!utm) return;
    const GeoFrame frame(*utm);
    std::optional<std::string> written;
    switch (GetSelectedFormat()) {
    case ExportFormat::GeoJSON: written = GeoJsonExporter::Export(paths.front(), &exportItems, &frame); break;
    case ExportFormat::KML: written = KmlExporter::Export(paths.front(), &exportItems, &frame); break;
    case ExportFormat::Shapefile: written = ShapefileExporter::ExportToZip(paths.front(), &exportItems, &frame); break;
    }
    if (!written) {
        // The exporter has logged why; the driver sees that nothing was written and may try again.
        DialogControls::ShowTranslated(*exportError, "geo_export_failed", "The file could not be written");
        exportError->SetVisible(true);
        // Returning before PanelClose keeps the rows and their ticks, so another try needs no new
        // selection.
        return;
    }
    engine::Log::Info("ExportPanel: export complete \xE2\x80\x94 " + *written);
    PanelClose();
}

}  // namespace tarvisk
