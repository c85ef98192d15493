#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "ui/ISimpleListHandler.h"

#include <array>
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
class InputField;
class Panel;
class Text;
class Toggle;
}  // namespace engine

class Actuator;
class ExcludeManager;
class NumberField;
class PathManager;
class RibbonButton;
class Settings;
class SimpleList;

// The exclusion-area panel, opened from the main bar's exclusion button: the list of the work's
// exclusion areas (a padlocked area stays active when the panel closes; the others are active only
// while chosen in the open panel), their removal, and the dialog that makes a new area, either as a
// band of a given width beside a guidance line or from a field area's outline.
//
// Controls, under the parent given (the canvas), all hidden until shown:
//   "ExcludeAreaPanel" (Panel) with "TitleText", "List" (ScrollList; rows of SimpleList, padlocked areas
//     marked), "ListTools" (Panel): "PadlockButton", "RemoveButton" (Button, "Label"),
//     "CreateButtons" (Panel, the creation tab): "FromLineButton", "FromAreaButton" (Button, "Label"),
//     "CloseButton" (Button, "Label").
//   "ExcludeAreaCreateModal" (Panel): "TitleText", "NameLabel", "NameInput" (InputField, "Placeholder"),
//     "SourceLabel" (Text), "SourceList" (ScrollList: guidance lines or field areas), "FromLinePart"
//     (Panel): "WidthLabel", the number field "WidthInput" (ui/NumberField) and "WidthTypes" (Panel):
//     "ButtonA"…"ButtonD" (Toggle, "Label"); "FromAreaPart" (Panel): "AreaHint" (Text); "ReasonError"
//     (Text: why the area cannot be made yet); "Buttons" (Panel): "AcceptButton", "BackButton".
// The removal question is a YesNoWindow.
//
// A name must not be blank nor taken; a width must be a number other than 0 (a negative one counts as
// its size); an outline needs three distinct finite points. A self-crossing outline is taken and filled
// by the even-odd rule. What keeps the dialog from making an area is said in "ReasonError", and nothing
// is stored until the area is whole. Main loop.
class ExcludeAreaPanel : public engine::Behaviour, public ISimpleListHandler {
public:
    using Vector3 = engine::Vector3;

    static constexpr const char* rootName = "ExcludeAreaPanel";
    static constexpr const char* createModalName = "ExcludeAreaCreateModal";
    static constexpr const char* defaultExAreaName = "excluded_#";
    static constexpr const char* removeModalTextId = "exclusion_remove_question";
    static constexpr const char* padlockLocked = "lock";
    static constexpr const char* padlockUnlocked = "lock_open";

    // A field area the dialog can make an exclusion area from.
    struct NamedOutline {
        std::string name;
        std::vector<Vector3> outer;
        std::vector<std::vector<Vector3>> holes;
    };

    // Why the dialog cannot make an area (what "ReasonError" says).
    enum class Problem : std::int32_t {
        none = 0,
        nameEmpty,
        nameTaken,
        noSource,
        widthNotANumber,
        widthZero,
        noWidthType,
        bandNotMade,
        tooFewPoints,
        notFinite,
    };

    // Builds the controls under parent; parent and excludeManager must outlive this behaviour.
    ExcludeAreaPanel(engine::Control& parent, ExcludeManager& excludeManager);
    ~ExcludeAreaPanel() override;

    // Wired when the screen is built; each may be missing.
    Settings* settings = nullptr;
    Actuator* actuator = nullptr;
    PathManager* pathManager = nullptr;
    engine::Control* mainBarButton = nullptr;
    // The field areas' outlines, asked when the dialog opens in area mode.
    std::function<std::vector<NamedOutline>()> areaOutlines;

    bool featureActive = false;
    std::optional<std::string> refObjectName;
    std::int32_t widthType = 0;
    bool lineMode = true;

    void TogglePanel();
    void PanelOpen();
    void PanelClose();
    void ReloadAreaList();
    void ToggleLockArea();
    void ShowRemoveModal();
    void RemoveArea();
    void AreaCreateStart(bool fromLine);
    void SetAreaCreateModalMode(bool fromLine);
    void SetWidthType(std::int32_t type);
    // Whether the dialog can make its area now; shows the reason when not.
    bool UpdateAcceptButton();
    // Makes, activates and selects the area; false (the reason shown, nothing stored) when it cannot.
    bool CreateExcludedArea();
    std::optional<std::vector<Vector3>> CreateExcludedAreaFromLine();
    std::optional<std::vector<Vector3>> CreateExcludedAreaFromOutline();
    void OnItemClicked(SimpleList& list, SimpleListItem& item) override;
    void HideModals();

    Problem CheckDialog() const;
    static const char* Identifier(Problem problem);
    static const char* BuiltInText(Problem problem);

    void OnDestroy() override;

    SimpleList& list() { return *excludeAreaList; }
    SimpleList& sourceList() { return *refObjectList; }

    engine::Panel* excludeAreaPanel = nullptr;
    engine::Panel* areaCreateModal = nullptr;
    engine::Button* padlockButton = nullptr;
    engine::Button* removeButton = nullptr;
    engine::Panel* createTab = nullptr;
    engine::Panel* fromLinePart = nullptr;
    engine::Panel* fromAreaPart = nullptr;
    engine::Button* areaAcceptButton = nullptr;
    engine::InputField* areaNameInput = nullptr;
    std::unique_ptr<NumberField> areaWidthInput;
    std::array<engine::Toggle*, 4> widthButtons{};
    engine::Text* sourceLabel = nullptr;
    engine::Text* reasonText = nullptr;

private:
    void ShowReason(Problem problem);
    std::optional<float> TypedWidth() const;

    ExcludeManager& excludeManager;
    std::unique_ptr<SimpleList> excludeAreaList;
    std::unique_ptr<SimpleList> refObjectList;
    std::unique_ptr<RibbonButton> ribbon;
    // A source that could not be made into an area, until the dialog changes.
    Problem madeProblem = Problem::none;
    bool archiveMode = false;
};

}  // namespace tarvisk
