/*
 * Ties the list of points and the placing dialog to a PointsManager, which holds the points and
 * their state on the map. Button callbacks and OnItemClicked drive the manager, and the manager
 * answers through OnPointSelected once Start has registered the panel. While the panel is open,
 * mark 0 of a row says whether its point is pinned; ReloadPointsList sets the marks from the
 * manager and PanelClose hides the points without one. Placing runs from PointCreateStart to
 * PointCreateAccept or PointCreateCancel, and featureActive tells HideModals whether the list
 * comes back afterwards.
 */
#include "field/panels/PointsPanel.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"
#include "mapview/CameraFollow.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/DialogControls.h"
#include "ui/NumberField.h"
#include "ui/RibbonButton.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"
#include "ui/YesNoWindow.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tarvisk {

namespace {

// An empty text counts as blank too, because all_of is true for an empty range. The cast matters:
// isspace is undefined for negative values, which the bytes of a non-ASCII name can be where char
// is signed.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// Rounds to whole centimetres before formatting: 12.346 becomes 1234.6, then 1235, then 12.35.
// Halves go away from zero, so -0.125 gives -0.13.
std::string Metres(float value) {
    return NumberField::Format(std::round(value * 100.0f) / 100.0f, false);
}

}  // namespace

PointsPanel::PointsPanel(engine::Control& parent, PointsManager& pointsManager) : pointsManager(pointsManager) {
    pointsPanel = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*pointsPanel, "TitleText", "points_title", "Points");
    auto& points = pointsPanel->Add<engine::ScrollList>("List");
    pointList = std::make_unique<SimpleList>(points.content(), padlockLocked);
    pointList->SetHandler(this);
    auto& listButtons = pointsPanel->Add<engine::Panel>("ListTools");
    padlockButton = &DialogControls::AddButton(listButtons, "PadlockButton", "points_pin", "Pin on the map");
    searchButton = &DialogControls::AddButton(listButtons, "SearchButton", "points_search", "Find on the map");
    removeButton = &DialogControls::AddButton(listButtons, "RemoveButton", "remove", "Remove");
    newButton = &DialogControls::AddButton(*pointsPanel, "NewButton", "points_new", "New point");
    auto& close = DialogControls::AddButton(*pointsPanel, "CloseButton", "close", "Close");
    padlockButton->SetSprite(padlockLocked);
    searchButton->SetSprite("search");
    padlockButton->onClick.AddListener([this] { ToggleLockPoint(); });
    searchButton->onClick.AddListener([this] { SearchPoint(); });
    removeButton->onClick.AddListener([this] { ShowRemoveModal(); });
    newButton->onClick.AddListener([this] { PointCreateStart(); });
    close.onClick.AddListener([this] { PanelClose(); });

    // A second root beside the panel, not inside it, so that the list can be hidden while this
    // dialog stays on screen.
    pointCreateModal = &DialogControls::AddRoot(parent, createModalName);
    LangResolver::AddLabel(*pointCreateModal, "TitleText", "points_new_title", "New point");
    LangResolver::AddLabel(*pointCreateModal, "HintText", "points_new_hint",
                           "Tap the map where the point lies, or take the vehicle's place");
    LangResolver::AddLabel(*pointCreateModal, "NameLabel", "points_name", "Point name");
    pointNameInput = &pointCreateModal->Add<engine::InputField>("NameInput");
    LangResolver::AddLabel(*pointNameInput, "Placeholder", "points_name", "Point name");
    positionText = &pointCreateModal->Add<engine::Text>("PositionText");
    reasonText = &pointCreateModal->Add<engine::Text>("ReasonError");
    auto& buttons = pointCreateModal->Add<engine::Panel>("Buttons");
    vehicleButton = &DialogControls::AddButton(buttons, "VehicleButton", "points_at_vehicle", "At the vehicle");
    pointAcceptButton = &DialogControls::AddButton(buttons, "AcceptButton", "points_accept", "Save point");
    auto& back = DialogControls::AddButton(buttons, "BackButton", "ref_line_back", "Back");
    pointNameInput->onValueChanged.AddListener([this](const std::string&) { UpdateAcceptButton(); });
    // Ending the edit saves just as the button does. When both fire for one save, the second call
    // finds the dialog hidden and does nothing.
    pointNameInput->onEndEdit.AddListener([this](const std::string&) { PointCreateAccept(); });
    vehicleButton->onClick.AddListener([this] { PointAtVehicle(); });
    pointAcceptButton->onClick.AddListener([this] { PointCreateAccept(); });
    back.onClick.AddListener([this] { PointCreateCancel(); });
}

PointsPanel::~PointsPanel() = default;

void PointsPanel::Start() { pointsManager.SetHandler(this); }

void PointsPanel::OnDestroy() {
    // The manager lets go of this handler first, so that no callback reaches controls that are
    // being destroyed. The list goes before the panel, whose scroll content it was built on.
    pointsManager.SetHandler(nullptr);
    pointList.reset();
    for (engine::Panel** panel : {&pointsPanel, &pointCreateModal}) {
        if (*panel) (*panel)->Destroy();
        *panel = nullptr;
    }
}

// --- Panel ------------------------------------------------------------------------------------------

void PointsPanel::TogglePanel() {
    // Read anew at each toggle; without settings the panel is not in archive mode. In archive mode
    // points can still be found and pinned, but the buttons to add and remove are hidden.
    archiveMode = settings && settings->ArchiveMode();
    if (featureActive)
        PanelClose();
    else
        PanelOpen();
    newButton->SetVisible(!archiveMode);
    removeButton->SetVisible(!archiveMode);
}

void PointsPanel::PanelOpen() {
    if (mainBarButton) {
        // Made at the first opening and then kept, since mainBarButton is wired after the
        // constructor has run.
        if (!ribbon) ribbon = std::make_unique<RibbonButton>(*mainBarButton);
        ribbon->SetActive();
    }
    ReloadPointsList();
    pointsPanel->SetVisible(true);
    featureActive = true;
}

void PointsPanel::PanelClose() {
    // Must come before the panel is hidden: cancelling goes through HideModals, which shows the
    // list again while featureActive is still true.
    if (pointCreateModal->IsVisible()) PointCreateCancel();
    pointsPanel->SetVisible(false);
    if (ribbon) ribbon->SetInactive();
    // Applies the pins when an open panel closes: points without a mark leave the map, and each
    // point loses its highlight. A close while the panel is not open skips this, as the marks may
    // not have been loaded then.
    if (featureActive) {
        for (const std::string& name : pointsManager.GetAllNames()) {
            if (!pointList->IsItemMarked(name, 0)) pointsManager.SetPointState(name, false);
            pointsManager.UpdatePointColor(name, false);
        }
    }
    featureActive = false;
}

void PointsPanel::ReloadPointsList() {
    pointList->ReloadList(pointsManager.GetAllNames());
    // Old marks are cleared first, so that the marks afterwards follow the manager's states alone.
    pointList->UnmarkAll(0);
    for (const std::string& name : pointsManager.GetAllNames())
        if (pointsManager.GetPointState(name)) pointList->MarkItem(name, 0);
    // The list tools act on a selected row, so they start disabled after a reload; a caller that
    // wants a selection makes it afterwards, as PointCreateAccept does.
    SetMainButtonsState(false);
    padlockButton->SetSprite(padlockLocked);
}

void PointsPanel::SetMainButtonsState(bool state) {
    padlockButton->SetInteractable(state);
    searchButton->SetInteractable(state);
    removeButton->SetInteractable(state);
}

// Leaves the pinned points and the selected one on the map, with the highlight on the selected
// one. With A pinned, B unpinned and a click on unpinned C, A stays but loses its highlight, B is
// hidden, and C is shown and highlighted.
void PointsPanel::OnItemClicked(SimpleList&, SimpleListItem& item) {
    const std::string name = item.GetText();
    for (const std::string& other : pointsManager.GetAllNames()) {
        if (other == name) continue;
        if (pointList->IsItemMarked(other, 0))
            pointsManager.UpdatePointColor(other, false);
        else
            pointsManager.SetPointState(other, false);
    }
    // A click can also take the selection away; then no row is left for the tools to act on.
    if (!item.GetSelectionState()) {
        padlockButton->SetSprite(padlockLocked);
        SetMainButtonsState(false);
        pointsManager.UpdatePointColor(name, false);
        return;
    }
    SetMainButtonsState(true);
    padlockButton->SetSprite(item.GetIconVisible() ? padlockLocked : padlockUnlocked);
    // A pinned point is on the map already, so just an unpinned one has to be shown for the time
    // it is selected.
    if (!item.GetIconVisible()) pointsManager.SetPointState(name, true);
    pointsManager.UpdatePointColor(name, true);
}

// Changes the mark in the list and not the manager's state. A point unpinned here therefore stays
// on the map while it is selected, and goes when another row is clicked or the panel closes.
void PointsPanel::ToggleLockPoint() {
    const Guid selected = pointList->GetSelectedItemGuid();
    SimpleListItem* item = pointList->FindItem(selected);
    if (!item) return;
    const bool pinned = !item->GetIconVisible();
    pointList->MarkItem(selected, 0, pinned);
    padlockButton->SetSprite(pinned ? padlockLocked : padlockUnlocked);
}

void PointsPanel::SearchPoint() {
    const std::optional<std::string> selected = pointList->GetSelectedItem();
    if (!selected || !cameraFollow) return;
    cameraFollow->MoveToPoint(pointsManager.GetPointPosition(*selected));
}

// Asks for a selection before opening the question. RemovePoint reads the selection again at the
// answer, so the point removed is the one selected at that moment.
void PointsPanel::ShowRemoveModal() {
    if (!pointList->GetSelectedItem()) return;
    engine::Scene& scene = node().scene();
    if (!scene.engine()) return;
    YesNoWindow::Open(scene, scene.engine()->controls(), removeModalTextId, [this] { RemovePoint(); }, {});
}

void PointsPanel::RemovePoint() {
    const std::optional<std::string> selected = pointList->GetSelectedItem();
    if (!selected) return;
    pointsManager.RemovePoint(*selected);
    ReloadPointsList();
}

// --- Placing ------------------------------------------------------------------------------------------

void PointsPanel::PointCreateStart() {
    // Set without notifying, because the change callback would run UpdateAcceptButton before
    // catching has started. It is called below instead, once the manager is ready for the name.
    pointNameInput->SetTextWithoutNotify(Utils::GenerateName(defaultPointName, pointsManager.GetAllNames()));
    DialogControls::ShowData(*positionText, {});
    pointsManager.StartCatching();
    // Tells just whether a source for the position is wired. Whether the vehicle has a position is
    // asked at the click, in PointAtVehicle.
    vehicleButton->SetInteractable(static_cast<bool>(vehiclePosition));
    UpdateAcceptButton();
    // The map stays free for the tap: the bar and the list step aside.
    if (mainBar) mainBar->SetVisible(false);
    // featureActive is left as it is, so that HideModals knows to bring the list back.
    pointsPanel->SetVisible(false);
    pointCreateModal->SetVisible(true);
}

void PointsPanel::PointCreateCancel() {
    pointsManager.CancelCatching();
    HideModals();
}

// Shared end of saving and cancelling. The list returns if the panel counts as open; when placing
// began with it closed, it stays closed.
void PointsPanel::HideModals() {
    if (mainBar) mainBar->SetVisible(true);
    pointsPanel->SetVisible(featureActive);
    pointCreateModal->SetVisible(false);
}

// Takes the vehicle's x and z and puts the point at height 0: (12.5, 0.8, -3) becomes (12.5, 0,
// -3). Without a position the reason is written directly, not as a Problem, and stands until the
// next UpdateAcceptButton overwrites it.
void PointsPanel::PointAtVehicle() {
    const std::optional<Vector3> at = vehiclePosition ? vehiclePosition() : std::nullopt;
    if (!at) {
        DialogControls::ShowTranslated(*reasonText, "points_no_vehicle_position", "The vehicle has no position yet");
        return;
    }
    pointsManager.ShowCoughtPoint({at->x, 0.0f, at->z});
    UpdateAcceptButton();
}

// Reports the first problem found, the name before the place: with a blank name and no point
// placed, the user is asked for the name first.
PointsPanel::Problem PointsPanel::CheckDialog() const {
    const std::string& name = pointNameInput->text();
    if (Blank(name)) return Problem::nameEmpty;
    if (pointsManager.PointExists(name)) return Problem::nameTaken;
    if (!pointsManager.IsPointCought()) return Problem::notPlaced;
    return Problem::none;
}

bool PointsPanel::UpdateAcceptButton() {
    // Handed over at each check, even when the name turns out blank or taken, because
    // AcceptCoughtPoint takes no name and relies on the one given here.
    pointsManager.CoughtPointName(pointNameInput->text());
    const Problem problem = CheckDialog();
    ShowReason(problem);
    pointAcceptButton->SetInteractable(problem == Problem::none);
    return problem == Problem::none;
}

bool PointsPanel::PointCreateAccept() {
    // Checks again instead of relying on the button's state, since ending the edit gets here
    // without the button.
    if (!pointCreateModal->IsVisible() || !UpdateAcceptButton()) return false;
    const std::string name = pointNameInput->text();
    const PointsManager::PointError error = pointsManager.AcceptCoughtPoint();
    HideModals();
    if (error != PointsManager::PointError::none) return false;
    // Placing can start while the panel is closed; it is opened so that the new point can be
    // selected in the list.
    if (!featureActive) PanelOpen();
    // The state is set before the reload, which marks the points that are shown; the new point
    // thus starts out pinned. Selecting comes last, because the reload rebuilds the rows.
    pointsManager.SetPointState(name, true);
    ReloadPointsList();
    pointList->SelectItem(name);
    return true;
}

// The manager's report of where the provisional point stands: x is shown as east, z as north, and
// the height is left out. The check runs again because a placed point can clear notPlaced.
void PointsPanel::OnPointSelected(Vector3 pos) {
    DialogControls::ShowData(*positionText, "E " + Metres(pos.x) + " m, N " + Metres(pos.z) + " m");
    UpdateAcceptButton();
}

// --- Texts --------------------------------------------------------------------------------------------

void PointsPanel::ShowReason(Problem problem) {
    // The empty text also wipes an earlier message, such as the one about a vehicle without a
    // position.
    if (problem == Problem::none)
        DialogControls::ShowData(*reasonText, {});
    else
        DialogControls::ShowTranslated(*reasonText, Identifier(problem), BuiltInText(problem));
}

// The translation key for a problem. ShowReason pairs it with BuiltInText, so a new Problem needs
// a case in both.
const char* PointsPanel::Identifier(Problem problem) {
    switch (problem) {
        case Problem::none: return "";
        case Problem::nameEmpty: return "points_name_empty";
        case Problem::nameTaken: return "points_name_taken";
        case Problem::notPlaced: return "points_not_placed";
        case Problem::notFinite: return "points_not_finite";
    }
    // Reached just for a value outside the enumerators. Without a default case, compilers can warn
    // when a new Problem is not handled.
    return "";
}

const char* PointsPanel::BuiltInText(Problem problem) {
    switch (problem) {
        case Problem::none: return "";
        case Problem::nameEmpty: return "Enter a name";
        case Problem::nameTaken: return "A point with this name already exists";
        case Problem::notPlaced: return "Tap the map where the point lies";
        case Problem::notFinite: return "The point's position is not a number";
    }
    return "";
}

}  // namespace tarvisk
