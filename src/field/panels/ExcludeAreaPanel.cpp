/*
 * Shows a work's exclusion areas in a list and runs the dialog that makes new ones. ExcludeManager
 * holds the areas themselves; the panel reads names and states from it, keeps the padlock as mark
 * 0 on the list rows, and turns those marks back into active states when the panel closes or
 * another row is clicked. The dialog's inputs lead to UpdateAcceptButton, which shows the first
 * problem CheckDialog finds and sets the accept button to match. CreateExcludedArea repeats that
 * check, builds points from a guidance line or a field outline, and hands them to ExcludeManager
 * before activating and selecting the result.
 */
#include "field/panels/ExcludeAreaPanel.h"

#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "field/ExcludeManager.h"
#include "guidance/PathManager.h"
#include "guidance/Utils.h"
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

// An empty text counts as blank too, because all_of is true for an empty range. The cast to
// unsigned char is needed since isspace is undefined for negative char values, which bytes of
// non-ASCII names can have.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// The three arrays run in parallel, and index i stands for width type i + 1. The order carries
// meaning: CreateExcludedAreaFromLine reads types 2 and 4 as the right side, and 3 and 4 as
// measured from the implement's edge, so reordering entries here would change which band a toggle
// makes.
constexpr std::array<const char*, 4> widthButtonNames{"ButtonA", "ButtonB", "ButtonC", "ButtonD"};
constexpr std::array<const char*, 4> widthButtonIds{"exclusion_width_left_line", "exclusion_width_right_line",
                                                     "exclusion_width_left_implement",
                                                     "exclusion_width_right_implement"};
constexpr std::array<const char*, 4> widthButtonTexts{"Left of the line", "Right of the line",
                                                       "Left, from the implement's edge",
                                                       "Right, from the implement's edge"};

}  // namespace

// Builds two separate roots under the parent, the panel and the creation dialog, so each can be
// shown and hidden on its own. Both lists report to this object, and OnItemClicked tells them
// apart.
ExcludeAreaPanel::ExcludeAreaPanel(engine::Control& parent, ExcludeManager& excludeManager)
    : excludeManager(excludeManager) {
    excludeAreaPanel = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*excludeAreaPanel, "TitleText", "exclusion_title", "Exclusion areas");
    auto& areas = excludeAreaPanel->Add<engine::ScrollList>("List");
    excludeAreaList = std::make_unique<SimpleList>(areas.content(), padlockLocked);
    excludeAreaList->SetHandler(this);
    auto& listButtons = excludeAreaPanel->Add<engine::Panel>("ListTools");
    padlockButton = &DialogControls::AddButton(listButtons, "PadlockButton", "exclusion_padlock", "Keep on the map");
    removeButton = &DialogControls::AddButton(listButtons, "RemoveButton", "remove", "Remove");
    createTab = &excludeAreaPanel->Add<engine::Panel>("CreateButtons");
    auto& fromLine = DialogControls::AddButton(*createTab, "FromLineButton", "exclusion_from_line", "Band beside a line");
    auto& fromArea = DialogControls::AddButton(*createTab, "FromAreaButton", "exclusion_from_area", "From a field area");
    auto& close = DialogControls::AddButton(*excludeAreaPanel, "CloseButton", "close", "Close");
    padlockButton->SetSprite(padlockLocked);
    padlockButton->onClick.AddListener([this] { ToggleLockArea(); });
    removeButton->onClick.AddListener([this] { ShowRemoveModal(); });
    fromLine.onClick.AddListener([this] { AreaCreateStart(true); });
    fromArea.onClick.AddListener([this] { AreaCreateStart(false); });
    close.onClick.AddListener([this] { PanelClose(); });

    areaCreateModal = &DialogControls::AddRoot(parent, createModalName);
    LangResolver::AddLabel(*areaCreateModal, "TitleText", "exclusion_new_title", "New exclusion area");
    LangResolver::AddLabel(*areaCreateModal, "NameLabel", "exclusion_name", "Area name");
    areaNameInput = &areaCreateModal->Add<engine::InputField>("NameInput");
    LangResolver::AddLabel(*areaNameInput, "Placeholder", "exclusion_name", "Area name");
    sourceLabel = &LangResolver::AddLabel(*areaCreateModal, "SourceLabel", "exclusion_source_line", "Guidance line");
    auto& sources = areaCreateModal->Add<engine::ScrollList>("SourceList");
    refObjectList = std::make_unique<SimpleList>(sources.content());
    refObjectList->SetHandler(this);
    fromLinePart = &areaCreateModal->Add<engine::Panel>("FromLinePart");
    LangResolver::AddLabel(*fromLinePart, "WidthLabel", "exclusion_width", "Band width (m)");
    areaWidthInput = std::make_unique<NumberField>(*fromLinePart, "WidthInput");
    auto& typeRow = fromLinePart->Add<engine::Panel>("WidthTypes");
    for (std::size_t i = 0; i < widthButtons.size(); ++i) {
        widthButtons[i] = &typeRow.Add<engine::Toggle>(widthButtonNames[i]);
        LangResolver::AddLabel(*widthButtons[i], "Label", widthButtonIds[i], widthButtonTexts[i]);
        // Types start at 1 so that 0 can mean that nothing is chosen yet. The value is captured by
        // copy, one per toggle, and the listener ignores the toggle's new state: clicking the
        // toggle that is already lit simply sets the same type again rather than leaving none
        // chosen.
        const auto type = static_cast<std::int32_t>(i + 1);
        widthButtons[i]->onValueChanged.AddListener([this, type](bool) { SetWidthType(type); });
    }
    fromAreaPart = &areaCreateModal->Add<engine::Panel>("FromAreaPart");
    LangResolver::AddLabel(*fromAreaPart, "AreaHint", "exclusion_area_hint",
                           "The whole field area becomes an exclusion area");
    reasonText = &areaCreateModal->Add<engine::Text>("ReasonError");
    auto& buttons = areaCreateModal->Add<engine::Panel>("Buttons");
    areaAcceptButton = &DialogControls::AddButton(buttons, "AcceptButton", "exclusion_accept", "Save area");
    auto& back = DialogControls::AddButton(buttons, "BackButton", "ref_line_back", "Back");
    areaNameInput->onValueChanged.AddListener([this](const std::string&) { UpdateAcceptButton(); });
    // Editing the width drops the failure kept from an earlier attempt, since another width may
    // succeed. The reset must come before the check, because CheckDialog returns madeProblem when
    // it finds nothing else.
    areaWidthInput->input->onValueChanged.AddListener([this](const std::string&) {
        madeProblem = Problem::none;
        UpdateAcceptButton();
    });
    // Confirming in the width field takes the same path as the accept button, so
    // CreateExcludedArea has to check the dialog itself and cannot count on the button having been
    // enabled.
    areaWidthInput->onConfirm.AddListener([this] { CreateExcludedArea(); });
    areaAcceptButton->onClick.AddListener([this] { CreateExcludedArea(); });
    back.onClick.AddListener([this] { HideModals(); });
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
ExcludeAreaPanel::~ExcludeAreaPanel() = default;

// The lists go first because their rows were built inside the scroll lists of the panels destroyed
// below. The loop works on the addresses of the two members so that it can null them, which makes
// a second call skip the destruction.
void ExcludeAreaPanel::OnDestroy() {
    excludeAreaList.reset();
    refObjectList.reset();
    for (engine::Panel** panel : {&excludeAreaPanel, &areaCreateModal}) {
        if (*panel) (*panel)->Destroy();
        *panel = nullptr;
    }
}

// --- Panel ------------------------------------------------------------------------------------------

void ExcludeAreaPanel::TogglePanel() {
    // The mode is asked anew at each toggle, and missing settings count as not archived. PanelOpen
    // does not apply it; the creation and removal buttons are hidden or shown only here.
    archiveMode = settings && settings->ArchiveMode();
    if (featureActive)
        PanelClose();
    else
        PanelOpen();
    // A viewed work is shown, not changed.
    createTab->SetVisible(!archiveMode);
    removeButton->SetVisible(!archiveMode);
}

// The ribbon is made on first opening rather than in the constructor, because mainBarButton is
// assigned after construction. Without that button the panel works with no ribbon.
void ExcludeAreaPanel::PanelOpen() {
    if (mainBarButton) {
        if (!ribbon) ribbon = std::make_unique<RibbonButton>(*mainBarButton);
        ribbon->SetActive();
    }
    ReloadAreaList();
    excludeAreaPanel->SetVisible(true);
    featureActive = true;
}

void ExcludeAreaPanel::PanelClose() {
    excludeAreaPanel->SetVisible(false);
    areaCreateModal->SetVisible(false);
    if (ribbon) ribbon->SetInactive();
    // Only an open panel settles the states, so closing one that is already closed leaves the
    // areas alone. Padlocked areas stay active and just lose their borderline; the rest are
    // switched off. That is why an active state can be read as a padlock at the next opening.
    if (featureActive) {
        for (const std::string& name : excludeManager.GetAllNames()) {
            if (excludeAreaList->IsItemMarked(name, 0))
                excludeManager.SetAreaBorderline(name, false);
            else
                excludeManager.SetAreaState(name, false);
        }
    }
    featureActive = false;
}

// Padlocks are not stored by the panel: they are rebuilt from the active states in ExcludeManager,
// so a state has to be set before this is called. Both row buttons are disabled here, and only
// OnItemClicked enables them again.
void ExcludeAreaPanel::ReloadAreaList() {
    excludeAreaList->ReloadList(excludeManager.GetAllNames());
    excludeAreaList->UnmarkAll(0);
    for (const std::string& name : excludeManager.GetAllNames())
        if (excludeManager.GetAreaState(name)) excludeAreaList->MarkItem(name, 0);
    padlockButton->SetInteractable(false);
    removeButton->SetInteractable(false);
}

// Serves both lists, told apart by address. A click in the source list sets or clears the dialog's
// source and drops the last failure, since that belonged to the earlier source.
void ExcludeAreaPanel::OnItemClicked(SimpleList& list, SimpleListItem& item) {
    if (&list == refObjectList.get()) {
        refObjectName = item.GetSelectionState() ? std::optional<std::string>(item.GetText()) : std::nullopt;
        madeProblem = Problem::none;
        UpdateAcceptButton();
        return;
    }
    const std::string name = item.GetText();
    // The other areas return to their resting condition: padlocked ones stay active without a
    // borderline, the others are switched off.
    for (const std::string& other : excludeManager.GetAllNames()) {
        if (other == name) continue;
        if (excludeAreaList->IsItemMarked(other, 0))
            excludeManager.SetAreaBorderline(other, false);
        else
            excludeManager.SetAreaState(other, false);
    }
    if (!item.GetSelectionState()) {
        padlockButton->SetInteractable(false);
        removeButton->SetInteractable(false);
        return;
    }
    padlockButton->SetInteractable(true);
    removeButton->SetInteractable(true);
    padlockButton->SetSprite(item.GetIconVisible() ? padlockLocked : padlockUnlocked);
    // An area without a padlock is activated just for being chosen; a padlocked one needs only the
    // borderline.
    if (!item.GetIconVisible()) excludeManager.SetAreaState(name, true);
    excludeManager.SetAreaBorderline(name, true);
}

// Flips the mark and the button's picture together: with the icon hidden, locked becomes true, the
// mark appears and the closed padlock is shown. No area state changes here; the mark takes effect
// when another row is clicked or the panel closes.
void ExcludeAreaPanel::ToggleLockArea() {
    const Guid selected = excludeAreaList->GetSelectedItemGuid();
    SimpleListItem* item = excludeAreaList->FindItem(selected);
    if (!item) return;
    const bool locked = !item->GetIconVisible();
    excludeAreaList->MarkItem(selected, 0, locked);
    padlockButton->SetSprite(locked ? padlockLocked : padlockUnlocked);
}

// Without a chosen row, or in a scene that has no engine to supply the controls, no question is
// opened and nothing is removed.
void ExcludeAreaPanel::ShowRemoveModal() {
    if (!excludeAreaList->GetSelectedItem()) return;
    engine::Scene& scene = node().scene();
    if (!scene.engine()) return;
    YesNoWindow::Open(scene, scene.engine()->controls(), removeModalTextId, [this] { RemoveArea(); }, {});
}

void ExcludeAreaPanel::RemoveArea() {
    // The selection is read here rather than passed along by the question, so the area removed is
    // the one chosen at the time this runs.
    const std::optional<std::string> selected = excludeAreaList->GetSelectedItem();
    if (!selected) return;
    excludeManager.RemoveArea(*selected);
    ReloadAreaList();
}

// --- Creating -----------------------------------------------------------------------------------------

void ExcludeAreaPanel::AreaCreateStart(bool fromLine) {
    // Existing names are passed along so that the suggested name can avoid them. The texts are set
    // without notifying, which keeps the listeners from checking a dialog that is only half reset.
    const std::vector<std::string> names = excludeManager.GetAllNames();
    areaNameInput->SetTextWithoutNotify(Utils::GenerateName(defaultExAreaName, names));
    areaWidthInput->input->SetTextWithoutNotify({});
    areaWidthInput->ClearError();
    SetAreaCreateModalMode(fromLine);
    refObjectName.reset();
    madeProblem = Problem::none;
    // Type 0 lights none of the toggles, so in line mode the user has to pick a side before the
    // area can be saved.
    SetWidthType(0);
    areaCreateModal->SetVisible(true);
    UpdateAcceptButton();
}

void ExcludeAreaPanel::SetAreaCreateModalMode(bool fromLine) {
    lineMode = fromLine;
    fromLinePart->SetVisible(fromLine);
    fromAreaPart->SetVisible(!fromLine);
    if (fromLine)
        DialogControls::ShowTranslated(*sourceLabel, "exclusion_source_line", "Guidance line");
    else
        DialogControls::ShowTranslated(*sourceLabel, "exclusion_source_area", "Field area");
    // If the path manager or the outline callback was not wired, the list stays empty. No source
    // can then be chosen, and CheckDialog keeps answering noSource.
    std::vector<std::string> sources;
    if (fromLine && pathManager) sources = pathManager->GetAllNames();
    if (!fromLine && areaOutlines)
        for (const NamedOutline& outline : areaOutlines()) sources.push_back(outline.name);
    refObjectList->ReloadList(sources);
}

void ExcludeAreaPanel::SetWidthType(std::int32_t type) {
    widthType = type;
    // Makes the four toggles exclusive: type 3 lights only index 2, ButtonC. Setting them without
    // notifying matters because their listeners call this method.
    for (std::size_t i = 0; i < widthButtons.size(); ++i)
        widthButtons[i]->SetIsOnWithoutNotify(static_cast<std::int32_t>(i + 1) == type);
    UpdateAcceptButton();
}

// Gives none when the text is not a number. The sign is kept here and removed only when the band
// is built.
std::optional<float> ExcludeAreaPanel::TypedWidth() const {
    return NumberField::Parse(areaWidthInput->input->text(), areaWidthInput->DecimalComma());
}

// Returns the first problem in the dialog's order, name, source, then width and side, so the user
// is led through one at a time. Width and side count only in line mode. A negative width passes.
// The kept failure comes last, because it says something about the source that the inputs alone
// cannot show.
ExcludeAreaPanel::Problem ExcludeAreaPanel::CheckDialog() const {
    const std::string& name = areaNameInput->text();
    if (Blank(name)) return Problem::nameEmpty;
    if (excludeManager.AreaExists(name)) return Problem::nameTaken;
    if (!refObjectName) return Problem::noSource;
    if (lineMode) {
        const std::optional<float> width = TypedWidth();
        if (!width) return Problem::widthNotANumber;
        if (*width == 0.0f) return Problem::widthZero;
        if (widthType < 1 || widthType > 4) return Problem::noWidthType;
    }
    return madeProblem;
}

// The reason shown and the button's state come from the same Problem, so they cannot disagree.
// CreateExcludedArea also uses the result as its final gate.
bool ExcludeAreaPanel::UpdateAcceptButton() {
    const Problem problem = CheckDialog();
    ShowReason(problem);
    areaAcceptButton->SetInteractable(problem == Problem::none);
    return problem == Problem::none;
}

std::optional<std::vector<ExcludeAreaPanel::Vector3>> ExcludeAreaPanel::CreateExcludedAreaFromLine() {
    const std::optional<float> typed = TypedWidth();
    if (!typed || !refObjectName || !pathManager) return std::nullopt;
    const PathManager::Points line = pathManager->GetReferenceLine(*refObjectName);
    if (!line) return std::nullopt;
    // With a working width of 6 m, a typed -4.5 and type 4, the width is 4.5, the offset 3 and the
    // side 1 (right). Type 1 gives offset 0 and side 0. Without an actuator half the implement is
    // 0, so types 3 and 4 give the same band as 1 and 2.
    const float width = std::fabs(*typed);
    const float halfImplement = actuator ? actuator->GetWorkingWidth() / 2.0f : 0.0f;
    const bool right = widthType == 2 || widthType == 4;
    const float offset = widthType >= 3 ? halfImplement : 0.0f;
    return ExcludeManager::CreateAreaPointsFromLine(*line, offset, width, right ? 1 : 0);
}

// Asks for the outlines again instead of keeping those listed, so an area that has gone since then
// yields none. Only the outer ring is used; holes are dropped, in keeping with the hint that the
// whole field area is excluded.
std::optional<std::vector<ExcludeAreaPanel::Vector3>> ExcludeAreaPanel::CreateExcludedAreaFromOutline() {
    if (!refObjectName || !areaOutlines) return std::nullopt;
    for (const NamedOutline& outline : areaOutlines())
        if (outline.name == *refObjectName) return outline.outer;
    return std::nullopt;
}

bool ExcludeAreaPanel::CreateExcludedArea() {
    // A hidden dialog is refused before any check runs, so a late confirm cannot store anything.
    if (!areaCreateModal->IsVisible() || !UpdateAcceptButton()) {
        if (areaCreateModal->IsVisible() && lineMode) areaWidthInput->Accept();
        return false;
    }
    const std::optional<std::vector<Vector3>> points =
        lineMode ? CreateExcludedAreaFromLine() : CreateExcludedAreaFromOutline();
    const std::string name = areaNameInput->text();
    const ExcludeManager::OutlineError error =
        points ? excludeManager.AddArea(&*points, name) : ExcludeManager::OutlineError::missing;
    // Failing to get points is treated as the error missing, so both kinds of failure end here.
    // Keeping the reason in madeProblem makes the check below show it and disable the button,
    // which stops the same attempt from being repeated unchanged.
    if (error != ExcludeManager::OutlineError::none) {
        // The dialog stays with the reason; nothing was stored.
        madeProblem = error == ExcludeManager::OutlineError::tooFewPoints ? Problem::tooFewPoints
                      : error == ExcludeManager::OutlineError::notFinite  ? Problem::notFinite
                                                                          : Problem::bandNotMade;
        UpdateAcceptButton();
        return false;
    }
    // The order matters: ReloadAreaList derives padlocks from active states, so activating first
    // means the new area starts out padlocked. The row can be selected only after the reload has
    // put it in the list.
    excludeManager.SetAreaState(name, true);
    areaCreateModal->SetVisible(false);
    ReloadAreaList();
    excludeAreaList->SelectItem(name);
    return true;
}

// Only hides the dialog. What was typed stays in the controls until AreaCreateStart resets them.
void ExcludeAreaPanel::HideModals() { areaCreateModal->SetVisible(false); }

// --- Texts --------------------------------------------------------------------------------------------

void ExcludeAreaPanel::ShowReason(Problem problem) {
    if (problem == Problem::none)
        DialogControls::ShowData(*reasonText, {});
    else
        DialogControls::ShowTranslated(*reasonText, Identifier(problem), BuiltInText(problem));
}

// These identifiers pair with the fallback texts in BuiltInText, so a new Problem needs a case in
// both. Leaving out a default lets compilers warn about a missing case; the return after the
// switch covers values outside the enumeration.
const char* ExcludeAreaPanel::Identifier(Problem problem) {
    switch (problem) {
        case Problem::none: return "";
        case Problem::nameEmpty: return "exclusion_name_empty";
        case Problem::nameTaken: return "exclusion_name_taken";
        case Problem::noSource: return "exclusion_no_source";
        case Problem::widthNotANumber: return "exclusion_width_not_a_number";
        case Problem::widthZero: return "exclusion_width_zero";
        case Problem::noWidthType: return "exclusion_no_width_type";
        case Problem::bandNotMade: return "exclusion_band_not_made";
        case Problem::tooFewPoints: return "exclusion_too_few_points";
        case Problem::notFinite: return "exclusion_not_finite";
    }
    return "";
}

const char* ExcludeAreaPanel::BuiltInText(Problem problem) {
    switch (problem) {
        case Problem::none: return "";
        case Problem::nameEmpty: return "Enter a name";
        case Problem::nameTaken: return "An exclusion area with this name already exists";
        case Problem::noSource: return "Choose the line or the field area to start from";
        case Problem::widthNotANumber: return "Enter the band width in metres, e.g. 4.5";
        case Problem::widthZero: return "The band width must not be 0";
        case Problem::noWidthType: return "Choose on which side the band lies";
        case Problem::bandNotMade: return "No band can be made on that side of this line";
        case Problem::tooFewPoints: return "The outline needs at least three different points";
        case Problem::notFinite: return "The outline has a point that is not a number";
    }
    return "";
}

}  // namespace tarvisk
