#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "field/PointsManager.h"
#include "ui/ISimpleListHandler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class InputField;
class Panel;
class Text;
}  // namespace engine

class CameraFollow;
class RibbonButton;
class Settings;
class SimpleList;

// The points panel, opened from the main bar's points button: the list of the work's named points (a
// pinned point stays on the map when the panel closes), finding one on the map, removing one, and
// placing a new one with a name: by tapping the ground, or at the vehicle.
//
// Controls, under the parent given (the canvas), all hidden until shown:
//   "PointsPanel" (Panel): "TitleText", "List" (ScrollList; rows of SimpleList, pinned points marked),
//     "ListTools" (Panel): "PadlockButton", "SearchButton", "RemoveButton" (Button, "Label"),
//     "NewButton", "CloseButton" (Button, "Label").
//   "PointCreateModal" (Panel, beside the map while a point is placed): "TitleText", "HintText",
//     "NameLabel", "NameInput" (InputField, "Placeholder"), "PositionText" (Text: where the point
//     stands), "ReasonError" (Text: why it cannot be saved yet), "Buttons" (Panel): "VehicleButton",
//     "AcceptButton", "BackButton" (Button, "Label").
// The removal question is a YesNoWindow.
//
// A name must not be blank nor taken, and the point must have been placed; what is missing is said in
// "ReasonError". Main loop.
class PointsPanel : public engine::Behaviour, public ISimpleListHandler, public IPointsManagerHandler {
public:
    using Vector3 = engine::Vector3;

    static constexpr const char* rootName = "PointsPanel";
    static constexpr const char* createModalName = "PointCreateModal";
    static constexpr const char* defaultPointName = "point_#";
    static constexpr const char* removeModalTextId = "points_remove_question";
    static constexpr const char* padlockLocked = "push_pin";
    static constexpr const char* padlockUnlocked = "push_pin_off";

    enum class Problem : std::int32_t { none = 0, nameEmpty, nameTaken, notPlaced, notFinite };

    // Builds the controls under parent; parent and pointsManager must outlive this behaviour.
    PointsPanel(engine::Control& parent, PointsManager& pointsManager);
    ~PointsPanel() override;

    // Wired when the screen is built; each may be missing.
    Settings* settings = nullptr;
    CameraFollow* cameraFollow = nullptr;
    engine::Control* mainBarButton = nullptr;
    // The main bar, hidden while a point is placed.
    engine::Control* mainBar = nullptr;
    // The vehicle's place on the ground, none while it has none.
    std::function<std::optional<Vector3>()> vehiclePosition;

    bool featureActive = false;

    void TogglePanel();
    void PanelOpen();
    void PanelClose();
    void ReloadPointsList();
    void PointCreateStart();
    void PointCreateCancel();
    // Saves, shows and selects the point; false (the reason shown) when it cannot be saved yet.
    bool PointCreateAccept();
    // Places the provisional point at the vehicle.
    void PointAtVehicle();
    bool UpdateAcceptButton();
    void HideModals();
    void ShowRemoveModal();
    void RemovePoint();
    void ToggleLockPoint();
    void SearchPoint();
    void SetMainButtonsState(bool state);
    void OnItemClicked(SimpleList& list, SimpleListItem& item) override;
    void OnPointSelected(Vector3 pos) override;

    Problem CheckDialog() const;
    static const char* Identifier(Problem problem);
    static const char* BuiltInText(Problem problem);

    void Start() override;
    void OnDestroy() override;

    SimpleList& list() { return *pointList; }

    engine::Panel* pointsPanel = nullptr;
    engine::Panel* pointCreateModal = nullptr;
    engine::Button* newButton = nullptr;
    engine::Button* padlockButton = nullptr;
    engine::Button* searchButton = nullptr;
    engine::Button* removeButton = nullptr;
    engine::Button* pointAcceptButton = nullptr;
    engine::Button* vehicleButton = nullptr;
    engine::InputField* pointNameInput = nullptr;
    engine::Text* positionText = nullptr;
    engine::Text* reasonText = nullptr;

private:
    void ShowReason(Problem problem);

    PointsManager& pointsManager;
    std::unique_ptr<SimpleList> pointList;
    std::unique_ptr<RibbonButton> ribbon;
    bool archiveMode = false;
};

}  // namespace tarvisk
