#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "geo/GeoFile.h"
#include "geo/GeoObject.h"
#include "mapview/IGeometryClickHandler.h"
#include "ui/Guid.h"
#include "ui/ISimpleListHandler.h"
#include "vehicle/SerializableUtmObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class IFilePicker;
class InputField;
class Node;
class Panel;
class Text;
class Toggle;
}  // namespace engine

class AttributeList;
class ExcludeManager;
class GeoFileManager;
class PathManager;
class PointsManager;
class RibbonButton;
class SimpleList;

// The import panel, opened from the main bar's import button: geo files picked by the driver are read,
// drawn over the field in one colour per layer and listed as a tree (file → layer → object) that folds,
// hides and shows, with the chosen object's attributes beside it; a drawn object becomes a point, a
// guidance line, a field boundary or an exclusion area of the work under a name the driver gives.
//
// Controls, under the parent given (the canvas), all hidden until shown:
//   "ImportPanel" (Panel) with "TitleText", "List" (ScrollList; rows of SimpleList: the first mark shows
//     the item drawn, the second is a swatch of its colour), "ListTools" (Panel): "AddFileButton",
//     "PadlockButton", "ImportButton", "RemoveButton" (Button, "Label"); "FileError" (Text: the files
//     that were not imported and why), "CloseButton".
//   "ImportWindow" (Panel): "TitleText", "PointPart", "LinePart" (Panel, each a "Hint" Text), "AreaPart"
//     (Panel: "Hint", "AreaTypeButtons" (Panel): "OutlineButton", "ExcludedButton" (Toggle, "Label")),
//     "NameLabel", "NameInput" (InputField, "Placeholder"), "ReasonError" (Text: what keeps the import
//     back), "Buttons" (Panel): "AcceptButton", "CancelButton".
//   the AttributeList ("AttributeList").
//
// A file that cannot be read whole adds nothing (its reason is shown); the other picked files still
// load. Field boundaries come through the `boundaries` seam; while it is empty the boundary choice is
// offered greyed. Imported files live as long as the screen and are not part of the work. Main loop.
class ImportPanel : public engine::Behaviour, public ISimpleListHandler, public IGeometryClickHandler {
public:
    using Vector3 = engine::Vector3;
    using Color = engine::Color;

    static constexpr const char* rootName = "ImportPanel";
    static constexpr const char* windowName = "ImportWindow";
    static constexpr const char* ICON_FOLDER_CLOSED = "\xEE\x86\x85";  // U+E185
    static constexpr const char* ICON_FOLDER_OPEN = "\xEF\x81\xBC";    // U+F07C
    static constexpr const char* visibleIcon = "glass";
    static constexpr const char* colorIcon = "color_mark";
    static constexpr float dimmedAlpha = 0.4f;

    enum class ImportAreaType : std::int32_t { none = 0, outline = 1, excluded = 2 };

    // What keeps the import window from taking the object over (what "ReasonError" says).
    enum class Problem : std::int32_t {
        none = 0,
        noAreaType,      // an area's kind is not chosen
        noBoundaries,    // field boundaries cannot be made on this screen
        nameEmpty,
        nameTaken,
        tooFewPoints,    // the target refused the object: too few distinct points
        notFinite,       // … a coordinate that is not a number
        tooFar,          // … a point too far from the work's origin
        notMade,         // … for another reason
    };

    // One row of the tree.
    struct GeoItem {
        std::string text;
        Guid listGuid;
        bool expand = true;
        bool visible = true;
        Color color;
        std::optional<Feature> feature;    // object rows
        GeoObjectType type = GeoObjectType::Point;
        std::optional<GeoObject> geoObject;  // while drawn
        std::vector<GeoItem> children;
        std::int32_t level = 0;  // 0 file, 1 layer, 2 object
    };

    // The field boundaries, once the screen has them: the names in use and the making of one (the
    // outer ring closed, its last point repeating the first; holes as they are). Both or neither.
    struct Boundaries {
        std::function<std::vector<std::string>()> names;
        std::function<bool(const std::string& name, const std::vector<Vector3>& outer,
                           const std::vector<std::vector<Vector3>>& holes)>
            add;
        bool Available() const { return names && add; }
    };

    // parent must outlive this behaviour.
    explicit ImportPanel(engine::Control& parent);
    ~ImportPanel() override;

    // Wired when the screen is built; each may be missing.
    PointsManager* pointsManager = nullptr;
    PathManager* pathManager = nullptr;
    ExcludeManager* excludeManager = nullptr;
    Boundaries boundaries;
    // The work's frame origin now (none until the work has one).
    std::function<std::optional<SerializableUtmObject>()> utmSource;
    // Where imported objects are drawn; null: under this behaviour's node.
    engine::Node* displayParent = nullptr;
    // The picker; null: the engine's service of the moment.
    engine::IFilePicker* filePicker = nullptr;
    engine::Control* mainBarButton = nullptr;
    // A work only viewed is shown, not changed: nothing is taken over.
    bool archiveMode = false;

    bool featureActive = false;
    std::vector<GeoItem> geoItems;
    GeoItem* prevSelectedItem = nullptr;
    std::int32_t colorId = 0;
    GeoItem* importedItem = nullptr;
    ImportAreaType importAreaType = ImportAreaType::none;
    // The private copies the last pick was read from (gone once the import is over), for the record.
    std::vector<std::string> lastCopies;

    void TogglePanel();
    void PanelOpen();
    void PanelClose();

    void OnAddFile();
    void OnFileBrowseSuccess(const std::vector<std::string>& paths);
    void OnRemove();
    void OnPadlockClick();
    void OnAttributePanelClose();
    void OnImportClick();
    void OnImportCancel();
    void OnImportNameEnter(const std::string& text);
    void OnImportPolygonTypeOutline();
    void OnImportPolygonTypeExcluded();
    // Takes the object over; false (the reason shown, the window open, nothing stored) when it cannot.
    bool OnImportAccept();

    void OnItemClicked(SimpleList& list, SimpleListItem& item) override;
    void HandleGeometryObjectClick(IGeometryObject& obj) override;

    void BuildObjects(const GeoFile& geoFile);
    void RegenerateList(std::vector<GeoItem>& items);
    void AddToListRecursively(GeoItem& item, std::int32_t indent);
    void RefreshListElementsRecursively(std::vector<GeoItem>& items, bool showOnList);
    void SetObjectVisabilityRecursively(GeoItem& item, bool visability);
    static GeoItem* FindGeoItemByGuid(std::vector<GeoItem>& items, const Guid& guid);
    static GeoItem* FindeGeoItemByGeometryObject(std::vector<GeoItem>& items, const IGeometryObject* obj);
    bool IsItemAFile(const GeoItem& item) const { return item.level == 0; }
    static bool IsItemAnObject(const GeoItem& item) { return item.level == 2; }
    void ManageItemOpacity(GeoItem* nowSelectedItem);
    void PrintAttributes(const GeoItem& item);

    // What the import window would say now.
    Problem CheckImport() const;
    static const char* Identifier(Problem problem);
    static const char* BuiltInText(Problem problem);

    void OnDestroy() override;

    SimpleList& list() { return *geoList; }
    AttributeList& attributes() { return *attributeList; }
    // The texts of the shown tree rows, indented by two spaces per level, in order.
    std::vector<std::string> ShownRows() const;

    engine::Panel* panel = nullptr;
    engine::Button* addFileButton = nullptr;
    engine::Button* removeButton = nullptr;
    engine::Button* importButton = nullptr;
    engine::Button* padlockButton = nullptr;
    engine::Text* fileError = nullptr;
    engine::Panel* importWindow = nullptr;
    engine::Panel* pointPart = nullptr;
    engine::Panel* linePart = nullptr;
    engine::Panel* areaPart = nullptr;
    engine::Toggle* outlineButton = nullptr;
    engine::Toggle* excludedButton = nullptr;
    engine::InputField* nameInput = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Text* reasonText = nullptr;

private:
    engine::Node& DisplayParent();
    std::optional<SerializableUtmObject> Utm() const;
    void UpdateAcceptButton();
    void ShowReason(Problem problem);
    void DisableItemButtons();
    bool Draw(GeoItem& item);
    std::vector<std::string> TargetNames(bool& known) const;

    std::unique_ptr<SimpleList> geoList;
    std::unique_ptr<AttributeList> attributeList;
    std::unique_ptr<RibbonButton> ribbon;
    std::shared_ptr<GeoFileManager> fileManager;
    // A refusal of the target, until the window changes.
    Problem madeProblem = Problem::none;
};

}  // namespace tarvisk
