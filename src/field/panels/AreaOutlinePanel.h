#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "field/AreaOutline.h"
#include "field/EditableOutline.h"
#include "ui/ISimpleListHandler.h"
#include "ui/NamedQuestion.h"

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

// The field-area panel, opened from the main bar's area button: the list of the work's areas (mark 0:
// pinned, stays on the map when the panel closes; mark 1: the field boundary), the selected area's area
// and perimeter, and the buttons to make it the field boundary, pin it, look at it, edit its corners
// and remove it; recording a boundary by driving (start, pause, resume, side, finish with a name,
// cancel); and a new area tapped out on the map.
//
// Controls, under the parent given (the canvas), all hidden until shown:
//   "AreaOutlinePanel" (Panel) with "TitleText",
//     "TabA" (Panel): "List" (ScrollList of SimpleList rows), "DataPanel" (Panel): "AreaLabel",
//       "AreaValueText", "PerimeterLabel", "PerimeterValueText" (Text); "AreaButtons" (Panel):
//       "BoundaryButton", "PadlockButton", "SearchButton"; "EditButtons" (Panel): "EditButton",
//       "RemoveButton"; "NewAreaButtons"
//       (Panel): "StartButton", "CatchButton" (Button, each with the caption "Label"),
//     "TabB" (Panel, recording) and "TabC" (Panel, paused): "StateText", "DataPanelCurr" (Panel):
//       "AreaLabel", "AreaValueTextCurr", "PerimeterLabel", "PerimeterValueTextCurr", "SideText";
//       "Buttons" (Panel): TabB "PauseButton", "SideButton", "CancelButton"; TabC "ResumeButton",
//       "FinishButton", "SideButton", "CancelButton",
//     "AreaError" (Text: why the last action stored nothing), "CloseButton".
//   "AreaOutlineCreateModal" (the name of a recorded area), "AreaOutlineCatchModal" (a new area tapped
//   out on the map) and "AreaOutlineEditModal" (an area's corners edited on the map): "TitleText",
//   "HintText", the values ("AreaValue1", "PerimeterValue1", "AreaValue2", "PerimeterValue2" or
//   "AreaValue", "PerimeterValue"), the name ("NameLabel", "NameInput" with "Placeholder"), "ReasonError"
//   and "Buttons": "AcceptButton", "BackButton". The catch and edit dialogs leave the map free for taps.
//   "RemoveAreaModal", "CancelAreaModal", "EditAreaConfirmModal" (confirmations): "QuestionText",
//   "AreaNameText", the answer "RemoveButton", "DiscardButton" or "YesButton", and "NoButton".
//
// Nothing half-made is stored: a name must be free and not blank, an outline needs three distinct
// finite points; an edited outline replaces the stored one only when the edit is accepted. Main loop.
class AreaOutlinePanel : public engine::Behaviour, public ISimpleListHandler, public IEditableOutlineHandler {
public:
    static constexpr const char* rootName = "AreaOutlinePanel";
    static constexpr const char* createModalName = "AreaOutlineCreateModal";
    static constexpr const char* catchModalName = "AreaOutlineCatchModal";
    static constexpr const char* editModalName = "AreaOutlineEditModal";
    static constexpr const char* removeModalName = "RemoveAreaModal";
    static constexpr const char* cancelModalName = "CancelAreaModal";
    static constexpr const char* editConfirmModalName = "EditAreaConfirmModal";
    static constexpr const char* defaultAreaName = "area_#";
    static constexpr const char* removeModalTextId = "area_remove_question";
    static constexpr const char* cancelModalTextId = "area_cancel_question";
    static constexpr const char* editConfirmQuestionTextId = "area_edit_question";
    static constexpr const char* pinnedMark = "padlock_locked";
    static constexpr const char* unpinnedMark = "padlock_unlocked";
    static constexpr const char* boundaryMark = "field_boundary";
    static constexpr float minCatchArea = 1.0f;

    // What keeps a name or an outline from being stored.
    enum class Problem : std::int32_t {
        none = 0, nameEmpty, nameTaken, tooFewPoints, notFinite, noArea, selfCrossing, noSurface, selfCrossingKept,
    };

    // `parent` and `areaOutline` must outlive the panel.
    AreaOutlinePanel(engine::Control& parent, AreaOutline& areaOutline);
    ~AreaOutlinePanel() override;

    Settings* settings = nullptr;
    CameraFollow* cameraFollow = nullptr;
    engine::Control* mainBarButton = nullptr;
    // Hidden while an outline is edited on the map (the main bar, the other panels).
    std::function<void(bool)> setMainButtonsState;

    bool featureActive = false;
    EditableOutline* editableOutline = nullptr;
    bool catchingPoint = false;
    std::optional<std::string> editedArea;

    void TogglePanel();
    void PanelOpen();
    void PanelClose();
    void ShowTabA();
    void ShowTabB();
    void ShowTabC();
    void ReloadAreaList();
    void AreaOutlineStart();
    void AreaOutlinePause();
    void AreaOutlineResume();
    void AreaOutlineToggleSide();
    void AreaOutlineFinish();
    void OutlineCreateAccept();
    void OutlineCreateBack();
    void AreaOutlineCancel();
    void ShowCancelModal();
    bool UpdateAcceptButton();
    void ToggleLockArea();
    void SetBoundary();
    void ShowRemoveModal();
    void RemoveArea();
    void SearchArea();
    void EnterEditArea();
    void ShowEditConfirmQuestion();
    void ConfirmEditArea();
    void QuitEditArea();
    void StartPointCatching();
    // A tap on the ground: a new corner (appended when tapping out, inserted in the nearest edge when
    // editing). `at` none: the pointer's point on the ground y = 0.
    void PlaneHit(std::optional<engine::Vector3> at = std::nullopt);
    void ConfirmPointCatching();
    void StopPointCatching();
    bool UpdateCatchAcceptButton();
    void OnItemClicked(SimpleList& list, SimpleListItem& item) override;
    void OnOutlineChanged(float areaValue, float perimeterValue) override;
    void UpdateDataPanel();
    static std::string FormatAreaValue(float val);
    static std::string FormatPerimeter(float val);
    void SetMainButtonsState(bool state);
    void HideModals();

    static const char* Identifier(Problem problem);
    static const char* BuiltInText(Problem problem);
    static Problem FromAreaError(AreaOutline::AreaError error);
    // Why a name cannot be given to a new area; none when it can.
    Problem CheckName(const std::string& name) const;
    // Why tapped or edited corners cannot be stored; none when they can.
    static Problem CheckPoints(const std::vector<engine::Vector3>& points);

    void Update() override;
    void OnDestroy() override;

    SimpleList& list() { return *outlineList; }

    engine::Panel* areaOutlinePanel = nullptr;
    engine::Panel* tabA = nullptr;
    engine::Panel* tabB = nullptr;
    engine::Panel* tabC = nullptr;
    engine::Button* boundaryButton = nullptr;
    engine::Button* padlockButton = nullptr;
    engine::Button* searchButton = nullptr;
    engine::Button* editButton = nullptr;
    engine::Button* removeButton = nullptr;
    engine::Button* startButton = nullptr;
    engine::Button* catchButton = nullptr;
    engine::Text* areaValueText = nullptr;
    engine::Text* perimeterValueText = nullptr;
    engine::Text* areaValueTextCurr[2] = {};
    engine::Text* perimeterValueTextCurr[2] = {};
    engine::Text* sideText[2] = {};
    engine::Text* areaError = nullptr;

    engine::Panel* outlineCreateModal = nullptr;
    engine::InputField* areaNameInput = nullptr;
    engine::Text* createReason = nullptr;
    engine::Button* areaAcceptButton = nullptr;

    engine::Panel* outlineCatchModal = nullptr;
    engine::InputField* areaCatchNameInput = nullptr;
    engine::Text* catchModalAreaValue = nullptr;
    engine::Text* catchModalPerimeterValue = nullptr;
    engine::Text* catchReason = nullptr;
    engine::Button* areaCatchAcceptButton = nullptr;

    engine::Panel* outlineEditModal = nullptr;
    engine::Text* editModalAreaValue1 = nullptr;
    engine::Text* editModalAreaValue2 = nullptr;
    engine::Text* editModalPerimeterValue1 = nullptr;
    engine::Text* editModalPerimeterValue2 = nullptr;
    engine::Text* editReason = nullptr;
    engine::Button* editAcceptButton = nullptr;

    NamedQuestion removeModal;
    NamedQuestion cancelModal;
    NamedQuestion editConfirmModal;

private:
    void ShowRecordingValues();
    void ShowSide();
    void ShowPadlock(bool pinned);
    void ShowProblem(engine::Text& text, Problem problem);
    void SetAreaButtons(bool enabled);
    void SelectArea(const std::string& name);
    void OpenEditable(bool editMode, const std::vector<engine::Vector3>& points);
    std::optional<std::string> Selected() const;

    AreaOutline& areaOutline;
    std::unique_ptr<SimpleList> outlineList;
    std::unique_ptr<RibbonButton> ribbon;
    bool archiveMode = false;
    float valuesClock = 0.0f;
};

}  // namespace tarvisk
