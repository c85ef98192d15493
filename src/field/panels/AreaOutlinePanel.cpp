#include "field/panels/AreaOutlinePanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "guidance/Utils.h"
#include "mapview/CameraFollow.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/DialogControls.h"
#include "ui/RibbonButton.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"

namespace tarvisk {

namespace {

using Vector3 = engine::Vector3;

bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// A dialog the map stays free under: its controls take taps, the rest of the screen does not belong to it.
engine::Panel& AddFreeRoot(engine::Control& parent, const std::string& name) {
    auto& root = parent.Add<engine::Panel>(name);
    root.SetVisible(false);
    return root;
}

}  // namespace

AreaOutlinePanel::AreaOutlinePanel(engine::Control& parent, AreaOutline& areaOutline) : areaOutline(areaOutline) {
    areaOutlinePanel = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*areaOutlinePanel, "TitleText", "area_title", "Field areas");

    tabA = &areaOutlinePanel->Add<engine::Panel>("TabA");
    auto& scroll = tabA->Add<engine::ScrollList>("List");
    outlineList = std::make_unique<SimpleList>(scroll.content(), pinnedMark, boundaryMark);
    outlineList->SetHandler(this);
    auto& data = tabA->Add<engine::Panel>("DataPanel");
    LangResolver::AddLabel(data, "AreaLabel", "area_area", "Area");
    areaValueText = &data.Add<engine::Text>("AreaValueText");
    LangResolver::AddLabel(data, "PerimeterLabel", "area_perimeter", "Perimeter");
    perimeterValueText = &data.Add<engine::Text>("PerimeterValueText");
    auto& areaButtons = tabA->Add<engine::Panel>("AreaButtons");
    boundaryButton = &DialogControls::AddButton(areaButtons, "BoundaryButton", "area_set_boundary", "Field boundary");
    padlockButton = &DialogControls::AddButton(areaButtons, "PadlockButton", "area_pin", "Pin");
    searchButton = &DialogControls::AddButton(areaButtons, "SearchButton", "area_search", "Show on map");
    auto& editButtons = tabA->Add<engine::Panel>("EditButtons");
    editButton = &DialogControls::AddButton(editButtons, "EditButton", "area_edit", "Edit corners");
    removeButton = &DialogControls::AddButton(editButtons, "RemoveButton", "remove", "Remove");
    searchButton->SetSprite("search");
    auto& newButtons = tabA->Add<engine::Panel>("NewAreaButtons");
    startButton = &DialogControls::AddButton(newButtons, "StartButton", "area_record", "Record by driving");
    catchButton = &DialogControls::AddButton(newButtons, "CatchButton", "area_tap_out", "Tap out on the map");

    const auto recordingTab = [this](const char* name, int i, const char* stateId, const char* stateText) {
        auto& tab = areaOutlinePanel->Add<engine::Panel>(name);
        LangResolver::AddLabel(tab, "StateText", stateId, stateText);
        auto& values = tab.Add<engine::Panel>("DataPanelCurr");
        LangResolver::AddLabel(values, "AreaLabel", "area_area", "Area");
        areaValueTextCurr[i] = &values.Add<engine::Text>("AreaValueTextCurr");
        LangResolver::AddLabel(values, "PerimeterLabel", "area_perimeter", "Perimeter");
        perimeterValueTextCurr[i] = &values.Add<engine::Text>("PerimeterValueTextCurr");
        sideText[i] = &values.Add<engine::Text>("SideText");
        tab.SetVisible(false);
        return &tab;
    };
    tabB = recordingTab("TabB", 0, "area_recording", "Recording: drive with the implement's edge on the field's edge");
    tabC = recordingTab("TabC", 1, "area_paused", "Recording paused");
    auto& bButtons = tabB->Add<engine::Panel>("Buttons");
    auto& pause = DialogControls::AddButton(bButtons, "PauseButton", "area_pause", "Pause");
    auto& sideB = DialogControls::AddButton(bButtons, "SideButton", "area_side", "Other edge");
    auto& cancelB = DialogControls::AddButton(bButtons, "CancelButton", "area_discard", "Discard");
    auto& cButtons = tabC->Add<engine::Panel>("Buttons");
    auto& resume = DialogControls::AddButton(cButtons, "ResumeButton", "area_resume", "Resume");
    auto& finish = DialogControls::AddButton(cButtons, "FinishButton", "area_finish", "Finish");
    auto& sideC = DialogControls::AddButton(cButtons, "SideButton", "area_side", "Other edge");
    auto& cancelC = DialogControls::AddButton(cButtons, "CancelButton", "area_discard", "Discard");

    areaError = &areaOutlinePanel->Add<engine::Text>("AreaError");
    auto& close = DialogControls::AddButton(*areaOutlinePanel, "CloseButton", "close", "Close");

    boundaryButton->onClick.AddListener([this] { SetBoundary(); });
    padlockButton->onClick.AddListener([this] { ToggleLockArea(); });
    searchButton->onClick.AddListener([this] { SearchArea(); });
    editButton->onClick.AddListener([this] { EnterEditArea(); });
    removeButton->onClick.AddListener([this] { ShowRemoveModal(); });
    startButton->onClick.AddListener([this] { AreaOutlineStart(); });
    catchButton->onClick.AddListener([this] { StartPointCatching(); });
    pause.onClick.AddListener([this] { AreaOutlinePause(); });
    resume.onClick.AddListener([this] { AreaOutlineResume(); });
    finish.onClick.AddListener([this] { AreaOutlineFinish(); });
    for (engine::Button* b : {&sideB, &sideC}) b->onClick.AddListener([this] { AreaOutlineToggleSide(); });
    for (engine::Button* b : {&cancelB, &cancelC}) b->onClick.AddListener([this] { ShowCancelModal(); });
    close.onClick.AddListener([this] { PanelClose(); });

    // The name of a recorded area.
    outlineCreateModal = &DialogControls::AddRoot(parent, createModalName);
    LangResolver::AddLabel(*outlineCreateModal, "TitleText", "area_new_title", "New field area");
    LangResolver::AddLabel(*outlineCreateModal, "NameLabel", "area_name", "Area name");
    areaNameInput = &outlineCreateModal->Add<engine::InputField>("NameInput");
    LangResolver::AddLabel(*areaNameInput, "Placeholder", "area_name", "Area name");
    createReason = &outlineCreateModal->Add<engine::Text>("ReasonError");
    auto& createButtons = outlineCreateModal->Add<engine::Panel>("Buttons");
    areaAcceptButton = &DialogControls::AddButton(createButtons, "AcceptButton", "area_accept", "Save area");
    auto& createBack = DialogControls::AddButton(createButtons, "BackButton", "area_back", "Back");
    areaNameInput->onValueChanged.AddListener([this](const std::string&) { UpdateAcceptButton(); });
    areaNameInput->onEndEdit.AddListener([this](const std::string&) { OutlineCreateAccept(); });
    areaAcceptButton->onClick.AddListener([this] { OutlineCreateAccept(); });
    createBack.onClick.AddListener([this] { OutlineCreateBack(); });

    // A new area tapped out on the map.
    outlineCatchModal = &AddFreeRoot(parent, catchModalName);
    LangResolver::AddLabel(*outlineCatchModal, "TitleText", "area_catch_title", "New area from the map");
    LangResolver::AddLabel(*outlineCatchModal, "HintText", "area_catch_hint",
                           "Tap the corners on the map; drag a corner to move it, hold it still to remove it");
    catchModalAreaValue = &outlineCatchModal->Add<engine::Text>("AreaValue");
    catchModalPerimeterValue = &outlineCatchModal->Add<engine::Text>("PerimeterValue");
    LangResolver::AddLabel(*outlineCatchModal, "NameLabel", "area_name", "Area name");
    areaCatchNameInput = &outlineCatchModal->Add<engine::InputField>("NameInput");
    LangResolver::AddLabel(*areaCatchNameInput, "Placeholder", "area_name", "Area name");
    catchReason = &outlineCatchModal->Add<engine::Text>("ReasonError");
    auto& catchButtons = outlineCatchModal->Add<engine::Panel>("Buttons");
    areaCatchAcceptButton = &DialogControls::AddButton(catchButtons, "AcceptButton", "area_accept", "Save area");
    auto& catchBack = DialogControls::AddButton(catchButtons, "BackButton", "area_back", "Back");
    areaCatchNameInput->onValueChanged.AddListener([this](const std::string&) { UpdateCatchAcceptButton(); });
    areaCatchAcceptButton->onClick.AddListener([this] { ConfirmPointCatching(); });
    catchBack.onClick.AddListener([this] { StopPointCatching(); });

    // An area's corners edited on the map.
    outlineEditModal = &AddFreeRoot(parent, editModalName);
    LangResolver::AddLabel(*outlineEditModal, "TitleText", "area_edit_title", "Edit the area's corners");
    LangResolver::AddLabel(*outlineEditModal, "HintText", "area_edit_hint",
                           "Drag a corner to move it, hold it still to remove it, tap the map to add one");
    editModalAreaValue1 = &outlineEditModal->Add<engine::Text>("AreaValue1");
    editModalPerimeterValue1 = &outlineEditModal->Add<engine::Text>("PerimeterValue1");
    editModalAreaValue2 = &outlineEditModal->Add<engine::Text>("AreaValue2");
    editModalPerimeterValue2 = &outlineEditModal->Add<engine::Text>("PerimeterValue2");
    editReason = &outlineEditModal->Add<engine::Text>("ReasonError");
    auto& editModalButtons = outlineEditModal->Add<engine::Panel>("Buttons");
    editAcceptButton = &DialogControls::AddButton(editModalButtons, "AcceptButton", "area_accept_edit", "Save corners");
    auto& editBack = DialogControls::AddButton(editModalButtons, "BackButton", "area_back", "Back");
    editAcceptButton->onClick.AddListener([this] { ShowEditConfirmQuestion(); });
    editBack.onClick.AddListener([this] { QuitEditArea(); });

    const NamedQuestion::Caption cancel{"NoButton", "cancel", "Cancel"};
    removeModal.Make(parent, removeModalName, "AreaNameText", {"RemoveButton", "remove", "Remove"}, cancel);
    cancelModal.Make(parent, cancelModalName, "AreaNameText", {"DiscardButton", "area_discard", "Discard"}, cancel);
    editConfirmModal.Make(parent, editConfirmModalName, "AreaNameText", {"YesButton", "yes", "Yes"}, cancel);
}

AreaOutlinePanel::~AreaOutlinePanel() = default;

void AreaOutlinePanel::OnDestroy() {
    // The editable outline is under the areas' node and goes with the screen.
    editableOutline = nullptr;
    outlineList.reset();
    for (engine::Panel** panel : {&areaOutlinePanel, &outlineCreateModal, &outlineCatchModal, &outlineEditModal,
                                  &removeModal.root, &cancelModal.root, &editConfirmModal.root}) {
        if (*panel) (*panel)->Destroy();
        *panel = nullptr;
    }
}

void AreaOutlinePanel::Update() {
    engine::Engine* e = node().scene().engine();
    valuesClock += e ? static_cast<float>(e->time().deltaTime) : 0.0f;
    if (valuesClock >= 0.5f) {
        valuesClock = 0.0f;
        ShowRecordingValues();
    }
}

// --- Panel ------------------------------------------------------------------------------------------

void AreaOutlinePanel::TogglePanel() {
    archiveMode = settings && settings->ArchiveMode();
    if (featureActive)
        PanelClose();
    else
        PanelOpen();
    if (archiveMode) {
        // A viewed work is not saved: its areas are shown, not recorded, changed or removed.
        tabA->Get("NewAreaButtons").SetVisible(false);
        tabB->SetVisible(false);
        tabC->SetVisible(false);
        editButton->SetVisible(false);
        removeButton->SetVisible(false);
    }
}

void AreaOutlinePanel::PanelOpen() {
    if (mainBarButton) {
        if (!ribbon) ribbon = std::make_unique<RibbonButton>(*mainBarButton);
        ribbon->SetActive();
    }
    switch (areaOutline.CreationState()) {
        case AreaOutline::CreationStateType::stopped: ShowTabA(); break;
        case AreaOutline::CreationStateType::ongoing: ShowTabB(); break;
        case AreaOutline::CreationStateType::paused: ShowTabC(); break;
    }
    DialogControls::ShowData(*areaError, {});
    ShowRecordingValues();
    ReloadAreaList();
    areaOutlinePanel->SetVisible(true);
    featureActive = true;
    if (areaOutline.GetComputationSide() == AreaOutline::SideType::noSide)
        areaOutline.SetComputationSide(AreaOutline::SideType::leftSide);
    ShowSide();
}

void AreaOutlinePanel::PanelClose() {
    areaOutlinePanel->SetVisible(false);
    if (ribbon) ribbon->SetInactive();
    for (const std::string& name : areaOutline.GetAllNames()) {
        if (!outlineList->IsItemMarked(name, 0)) areaOutline.SetAreaState(name, false);
        areaOutline.UpdateAreaColor(name, false);
    }
    if (areaOutline.CreationState() == AreaOutline::CreationStateType::stopped)
        areaOutline.SetComputationSide(AreaOutline::SideType::noSide);
    featureActive = false;
}

void AreaOutlinePanel::ShowTabA() {
    tabA->SetVisible(true);
    tabB->SetVisible(false);
    tabC->SetVisible(false);
}

void AreaOutlinePanel::ShowTabB() {
    tabA->SetVisible(false);
    tabB->SetVisible(!archiveMode);
    tabC->SetVisible(false);
}

void AreaOutlinePanel::ShowTabC() {
    tabA->SetVisible(false);
    tabB->SetVisible(false);
    tabC->SetVisible(!archiveMode);
}

void AreaOutlinePanel::SetAreaButtons(bool enabled) {
    for (engine::Button* b : {boundaryButton, padlockButton, removeButton, searchButton, editButton})
        b->SetInteractable(enabled);
}

void AreaOutlinePanel::ReloadAreaList() {
    // What was pinned stays pinned across a reload.
    const std::vector<std::string> names = areaOutline.GetAllNames();
    SetAreaButtons(false);
    ShowPadlock(true);
    outlineList->ReloadList(names);
    outlineList->UnmarkAll(0);
    outlineList->UnmarkAll(1);
    const std::optional<std::string> boundaryName = areaOutline.GetBoundaryAreaName();
    for (const std::string& name : names) {
        if (areaOutline.GetAreaState(name)) outlineList->MarkItem(name, 0);
        if (boundaryName && *boundaryName == name) outlineList->MarkItem(name, 1);
    }
    UpdateDataPanel();
}

std::optional<std::string> AreaOutlinePanel::Selected() const { return outlineList->GetSelectedItem(); }

void AreaOutlinePanel::OnItemClicked(SimpleList&, SimpleListItem& item) {
    const std::string clicked = item.GetText();
    for (const std::string& name : areaOutline.GetAllNames()) {
        if (name == clicked) continue;
        if (outlineList->IsItemMarked(name, 0))
            areaOutline.UpdateAreaColor(name, false);
        else
            areaOutline.SetAreaState(name, false);
    }
    if (item.GetSelectionState()) {
        SetAreaButtons(true);
        ShowPadlock(item.GetIconVisible());
        if (!item.GetIconVisible()) areaOutline.SetAreaState(clicked, true);
        areaOutline.UpdateAreaColor(clicked, true);
    } else {
        SetAreaButtons(false);
        if (!item.GetIconVisible()) areaOutline.SetAreaState(clicked, false);
    }
    UpdateDataPanel();
}

void AreaOutlinePanel::UpdateDataPanel() {
    const std::optional<std::string> selected = Selected();
    const float area = selected ? areaOutline.GetComputedArea2DValue(*selected) : 0.0f;
    const float perimeter = selected ? areaOutline.GetComputedPerimeter(*selected) : 0.0f;
    DialogControls::ShowData(*areaValueText, FormatAreaValue(area));
    DialogControls::ShowData(*perimeterValueText, FormatPerimeter(perimeter));
}

void AreaOutlinePanel::ShowRecordingValues() {
    for (int i = 0; i < 2; ++i) {
        DialogControls::ShowData(*areaValueTextCurr[i], FormatAreaValue(areaOutline.GetOngoing2DArea()));
        DialogControls::ShowData(*perimeterValueTextCurr[i], FormatPerimeter(areaOutline.GetOngoingPerimeter()));
    }
}

void AreaOutlinePanel::ShowSide() {
    const bool right = areaOutline.GetComputationSide() == AreaOutline::SideType::rightSide;
    for (engine::Text* text : sideText) {
        if (right)
            DialogControls::ShowTranslated(*text, "area_side_right", "Recorded edge: right");
        else
            DialogControls::ShowTranslated(*text, "area_side_left", "Recorded edge: left");
    }
}

// --- Recording --------------------------------------------------------------------------------------

void AreaOutlinePanel::AreaOutlineStart() {
    DialogControls::ShowData(*areaError, {});
    if (!areaOutline.actuator) {
        DialogControls::ShowTranslated(*areaError, "area_no_implement", "Recording needs the implement");
        return;
    }
    areaOutline.StartComputation();
    ShowRecordingValues();
    ReloadAreaList();
    ShowTabB();
    ShowSide();
}

void AreaOutlinePanel::AreaOutlinePause() {
    areaOutline.PauseComputation();
    ShowRecordingValues();
    ShowTabC();
}

void AreaOutlinePanel::AreaOutlineResume() {
    areaOutline.ResumeComputation();
    ShowTabB();
}

void AreaOutlinePanel::AreaOutlineToggleSide() {
    areaOutline.SetComputationSide(areaOutline.GetComputationSide() == AreaOutline::SideType::leftSide
                                       ? AreaOutline::SideType::rightSide
                                       : AreaOutline::SideType::leftSide);
    ShowSide();
}

void AreaOutlinePanel::AreaOutlineFinish() {
    // The outline is stored as last computed: pausing computes it from the whole track.
    if (areaOutline.CreationState() == AreaOutline::CreationStateType::ongoing) AreaOutlinePause();
    areaNameInput->SetTextWithoutNotify(Utils::GenerateName(defaultAreaName, areaOutline.GetAllNames()));
    UpdateAcceptButton();
    outlineCreateModal->SetVisible(true);
}

bool AreaOutlinePanel::UpdateAcceptButton() {
    Problem problem = CheckName(areaNameInput->text());
    if (problem == Problem::none && areaOutline.GetOngoing2DArea() <= 0.0f) problem = Problem::noArea;
    ShowProblem(*createReason, problem);
    areaAcceptButton->SetInteractable(problem == Problem::none);
    return problem == Problem::none;
}

void AreaOutlinePanel::OutlineCreateAccept() {
    if (!outlineCreateModal->IsVisible() || !UpdateAcceptButton()) return;
    const std::string name = areaNameInput->text();
    outlineCreateModal->SetVisible(false);
    ShowTabA();
    if (!areaOutline.StopComputation(name)) {
        ShowProblem(*areaError, Problem::noArea);
        ReloadAreaList();
        return;
    }
    areaOutline.SetAreaState(name, true);
    ReloadAreaList();
    SelectArea(name);
}

void AreaOutlinePanel::OutlineCreateBack() { outlineCreateModal->SetVisible(false); }

void AreaOutlinePanel::ShowCancelModal() {
    cancelModal.Ask(cancelModalTextId, "Discard the boundary being recorded?", {}, [this] { AreaOutlineCancel(); });
}

void AreaOutlinePanel::AreaOutlineCancel() {
    areaOutline.StopComputation(std::nullopt);
    ShowTabA();
    ShowRecordingValues();
}

// --- Area buttons -----------------------------------------------------------------------------------

void AreaOutlinePanel::SelectArea(const std::string& name) { outlineList->SelectItem(name); }

void AreaOutlinePanel::ToggleLockArea() {
    const std::optional<std::string> selected = Selected();
    if (!selected) return;
    const bool pinned = !outlineList->IsItemMarked(*selected, 0);
    if (pinned)
        outlineList->MarkItem(*selected, 0);
    else
        outlineList->UnmarkItem(*selected, 0);
    ShowPadlock(pinned);
}

void AreaOutlinePanel::ShowPadlock(bool pinned) {
    padlockButton->SetSprite(pinned ? pinnedMark : unpinnedMark);
    // The caption says what a press does.
    if (auto* caption = padlockButton->Find<engine::Text>("Label")) {
        if (pinned)
            DialogControls::ShowTranslated(*caption, "area_unpin", "Unpin");
        else
            DialogControls::ShowTranslated(*caption, "area_pin", "Pin");
    }
}

void AreaOutlinePanel::SetBoundary() {
    const std::optional<std::string> selected = Selected();
    if (!selected) return;
    outlineList->UnmarkAll(1);
    DialogControls::ShowData(*areaError, {});
    if (areaOutline.GetBoundaryAreaName() == selected) {
        areaOutline.RemoveFieldBoundary();
        return;
    }
    if (!areaOutline.SetAreaAsFieldBoundary(*selected)) ShowProblem(*areaError, Problem::noSurface);
    outlineList->MarkItem(*selected, 1);
}

void AreaOutlinePanel::ShowRemoveModal() {
    const std::optional<std::string> selected = Selected();
    if (!selected) return;
    removeModal.Ask(removeModalTextId, "Remove this field area?", *selected, [this] { RemoveArea(); });
}

void AreaOutlinePanel::RemoveArea() {
    const std::optional<std::string> selected = Selected();
    if (!selected) return;
    if (areaOutline.GetBoundaryAreaName() == selected) areaOutline.RemoveFieldBoundary();
    areaOutline.RemoveArea(*selected);
    ShowRecordingValues();
    ReloadAreaList();
}

void AreaOutlinePanel::SearchArea() {
    const std::optional<std::string> selected = Selected();
    if (selected && cameraFollow) cameraFollow->MoveToPoint(areaOutline.GetAreaCenter(*selected));
}

// --- Editing ----------------------------------------------------------------------------------------

void AreaOutlinePanel::OpenEditable(bool editMode, const std::vector<Vector3>& points) {
    if (editableOutline) editableOutline->Destroy();
    editableOutline = EditableOutline::Init(areaOutline.node(), this);
    if (!editableOutline) return;
    editableOutline->cameraFollow = cameraFollow;
    editableOutline->SetEditMode(editMode);
    if (!points.empty()) editableOutline->AddPoints(points);
}

void AreaOutlinePanel::EnterEditArea() {
    const std::optional<std::string> selected = Selected();
    if (!selected) return;
    const AreaObject::Points points = areaOutline.GetAreaPoints(*selected);
    if (!points) return;
    editedArea = selected;
    DialogControls::ShowData(*editModalAreaValue1, FormatAreaValue(areaOutline.GetComputedArea2DValue(*selected)));
    DialogControls::ShowData(*editModalPerimeterValue1, FormatPerimeter(areaOutline.GetComputedPerimeter(*selected)));
    DialogControls::ShowData(*editReason, {});
    outlineEditModal->SetVisible(true);
    SetMainButtonsState(false);
    // Its own copy: the stored outline changes only when the edit is accepted.
    OpenEditable(false, *points);
    if (cameraFollow) cameraFollow->MoveToPoint(areaOutline.GetAreaCenter(*selected));
}

void AreaOutlinePanel::ShowEditConfirmQuestion() {
    if (!editableOutline || !editedArea) return;
    const Problem problem = CheckPoints(editableOutline->GetPoints());
    if (problem != Problem::none && problem != Problem::selfCrossing) {
        ShowProblem(*editReason, problem);
        return;
    }
    editConfirmModal.Ask(editConfirmQuestionTextId, "Save the area's new corners?", *editedArea,
        [this] { ConfirmEditArea(); });
}

void AreaOutlinePanel::ConfirmEditArea() {
    if (editableOutline && editedArea) {
        const std::string name = *editedArea;
        const AreaOutline::AreaError error = areaOutline.SetAreaPoints(name, editableOutline->GetPoints());
        if (error != AreaOutline::AreaError::none) {
            // The dialog stays, with the reason; the stored outline is as it was.
            ShowProblem(*editReason, FromAreaError(error));
            return;
        }
        areaOutline.SetAreaState(name, false);
        areaOutline.SetAreaState(name, true);
        outlineList->SelectItem(Guid{});
        QuitEditArea();
        ReloadAreaList();
        SelectArea(name);
        return;
    }
    QuitEditArea();
}

void AreaOutlinePanel::QuitEditArea() {
    if (editableOutline) editableOutline->Destroy();
    editableOutline = nullptr;
    editedArea.reset();
    SetMainButtonsState(true);
    HideModals();
}

void AreaOutlinePanel::StartPointCatching() {
    catchingPoint = true;
    OpenEditable(true, {});
    OnOutlineChanged(0.0f, 0.0f);
    areaCatchNameInput->SetTextWithoutNotify(Utils::GenerateName(defaultAreaName, areaOutline.GetAllNames()));
    UpdateCatchAcceptButton();
    outlineCatchModal->SetVisible(true);
    SetMainButtonsState(false);
}

void AreaOutlinePanel::PlaneHit(std::optional<Vector3> at) {
    if (!editableOutline) return;
    // A press on a corner handle moves or removes it; it adds none.
    if (editableOutline->TakeHandleGesture()) return;
    Vector3 point;
    if (at) {
        point = *at;
    } else {
        engine::Engine* e = node().scene().engine();
        if (!cameraFollow || !e) return;
        point = cameraFollow->TouchToWorldPos(e->input().mousePosition());
    }
    point.y = 0.0f;
    if (!std::isfinite(point.x) || !std::isfinite(point.z)) return;
    if (catchingPoint)
        editableOutline->AddPoint(point);
    else if (editedArea)
        editableOutline->InsertPoint(point);
}

bool AreaOutlinePanel::UpdateCatchAcceptButton() {
    Problem problem = CheckName(areaCatchNameInput->text());
    if (problem == Problem::none && editableOutline) problem = CheckPoints(editableOutline->GetPoints());
    if (problem == Problem::none && editableOutline && editableOutline->GetAreaValue() < minCatchArea)
        problem = Problem::noArea;
    ShowProblem(*catchReason, problem);
    // A crossing outline is told but kept as the outline tool makes it: one outline around all its parts.
    const bool usable = problem == Problem::none || problem == Problem::selfCrossing;
    areaCatchAcceptButton->SetInteractable(usable);
    return usable;
}

void AreaOutlinePanel::ConfirmPointCatching() {
    if (!editableOutline || !UpdateCatchAcceptButton()) return;
    const std::string name = areaCatchNameInput->text();
    const std::vector<Vector3> outline = Utils::GetAreaOutlinePath(editableOutline->GetPoints());
    const AreaOutline::AreaError error = areaOutline.AddArea(name, outline);
    if (error != AreaOutline::AreaError::none) {
        ShowProblem(*catchReason, FromAreaError(error));
        areaCatchAcceptButton->SetInteractable(false);
        return;
    }
    areaOutline.SetAreaState(name, true);
    QuitEditArea();
    catchingPoint = false;
    ReloadAreaList();
    SelectArea(name);
}

void AreaOutlinePanel::StopPointCatching() {
    QuitEditArea();
    catchingPoint = false;
}

void AreaOutlinePanel::OnOutlineChanged(float areaValue, float perimeterValue) {
    DialogControls::ShowData(*editModalAreaValue2, FormatAreaValue(areaValue));
    DialogControls::ShowData(*editModalPerimeterValue2, FormatPerimeter(perimeterValue));
    DialogControls::ShowData(*catchModalAreaValue, FormatAreaValue(areaValue));
    DialogControls::ShowData(*catchModalPerimeterValue, FormatPerimeter(perimeterValue));
    if (catchingPoint) UpdateCatchAcceptButton();
    if (editedArea && editableOutline) {
        Problem problem = CheckPoints(editableOutline->GetPoints());
        if (problem == Problem::selfCrossing) problem = Problem::selfCrossingKept;
        ShowProblem(*editReason, problem);
        editAcceptButton->SetInteractable(problem == Problem::none || problem == Problem::selfCrossingKept);
    }
}

void AreaOutlinePanel::SetMainButtonsState(bool state) {
    if (setMainButtonsState) setMainButtonsState(state);
    areaOutlinePanel->SetVisible(state && featureActive);
}

void AreaOutlinePanel::HideModals() {
    outlineCreateModal->SetVisible(false);
    outlineCatchModal->SetVisible(false);
    outlineEditModal->SetVisible(false);
}

// --- Texts ------------------------------------------------------------------------------------------

std::string AreaOutlinePanel::FormatAreaValue(float val) {
    const double h = static_cast<double>(val) / 10000.0;
    char text[64];
    std::snprintf(text, sizeof text, h < 100.0 ? "%.3f ha" : h < 1000.0 ? "%.2f ha" : "%.1f ha", h);
    return text;
}

std::string AreaOutlinePanel::FormatPerimeter(float val) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f m", static_cast<double>(val));
    return text;
}

AreaOutlinePanel::Problem AreaOutlinePanel::CheckName(const std::string& name) const {
    if (Blank(name)) return Problem::nameEmpty;
    if (areaOutline.AreaExists(name)) return Problem::nameTaken;
    return Problem::none;
}

AreaOutlinePanel::Problem AreaOutlinePanel::CheckPoints(const std::vector<Vector3>& points) {
    const Problem problem = FromAreaError(AreaOutline::CheckOutline(points));
    if (problem != Problem::none) return problem;
    return AreaOutline::SelfCrossing(points) ? Problem::selfCrossing : Problem::none;
}

AreaOutlinePanel::Problem AreaOutlinePanel::FromAreaError(AreaOutline::AreaError error) {
    switch (error) {
        case AreaOutline::AreaError::none: return Problem::none;
        case AreaOutline::AreaError::noName: return Problem::nameEmpty;
        case AreaOutline::AreaError::nameTaken: return Problem::nameTaken;
        case AreaOutline::AreaError::tooFewPoints: return Problem::tooFewPoints;
        case AreaOutline::AreaError::notFinite: return Problem::notFinite;
        case AreaOutline::AreaError::noArea: return Problem::noArea;
    }
    return Problem::notFinite;
}

void AreaOutlinePanel::ShowProblem(engine::Text& text, Problem problem) {
    if (problem == Problem::none)
        DialogControls::ShowData(text, {});
    else
        DialogControls::ShowTranslated(text, Identifier(problem), BuiltInText(problem));
}

const char* AreaOutlinePanel::Identifier(Problem problem) {
    switch (problem) {
        case Problem::none: return "";
        case Problem::nameEmpty: return "area_name_empty";
        case Problem::nameTaken: return "area_name_taken";
        case Problem::tooFewPoints: return "area_too_few_points";
        case Problem::notFinite: return "area_not_finite";
        case Problem::noArea: return "area_no_area";
        case Problem::selfCrossing: return "area_self_crossing";
        case Problem::noSurface: return "area_no_surface";
        case Problem::selfCrossingKept: return "area_self_crossing_kept";
    }
    return "";
}

const char* AreaOutlinePanel::BuiltInText(Problem problem) {
    switch (problem) {
        case Problem::none: return "";
        case Problem::nameEmpty: return "Enter a name";
        case Problem::nameTaken: return "An area with this name already exists";
        case Problem::tooFewPoints: return "An outline needs at least three different corners";
        case Problem::notFinite: return "The outline has a corner with no position";
        case Problem::noArea: return "The outline encloses no area";
        case Problem::selfCrossing: return "The outline crosses itself: it is kept as one outline around all its parts";
        case Problem::noSurface: return "This outline gives no boundary surface: the sections stay off";
        case Problem::selfCrossingKept:
            return "The outline crosses itself: it is kept as drawn, and its parts' areas count against each other";
    }
    return "";
}

}  // namespace tarvisk
