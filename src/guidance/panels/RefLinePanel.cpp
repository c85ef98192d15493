/*
 * Runs the guidance line panel and its dialogs, turning clicks into calls on pathManager, which
 * holds the lines, the recording and the offset. A recording goes from LinePointAClick through
 * LinePointBClick to NewLineAccepted; typed coordinates go from CreateLineFromGeoPoints through
 * CheckGeoLine to NewGeoLineAcceptClick. Both routes, like following a line from the list, end in
 * SelectForGuidance, which also shows the distance meter. After a change the list is rebuilt from
 * pathManager by ReloadList rather than patched row by row. The frame, once obtained, ties
 * latitude and longitude to world positions.
 */
#include "guidance/panels/RefLinePanel.h"

#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/ScrollList.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/log/Log.h"
#include "guidance/Utils.h"
#include "guidance/panels/DistanceMeter.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/DialogControls.h"
#include "ui/NumberField.h"
#include "ui/RibbonButton.h"
#include "ui/SimpleList.h"
#include "ui/SimpleListItem.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tarvisk {

namespace {

using Vector3 = engine::Vector3;

// An empty text counts as blank too, since all_of holds for an empty range. The cast matters:
// isspace is undefined for negative values, which the bytes of accented letters can be where char
// is signed.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// The field's number at full precision: a latitude kept as a float would be off by decimetres.
std::optional<double> ParseDegrees(const NumberField& field) {
    return NumberField::ParseDouble(field.input->text(), field.DecimalComma());
}

// Eight decimals of a degree of latitude are about a millimetre on the ground.
std::string Fixed8(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 8);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

}  // namespace

// The panel and the dialogs are all built under the same parent, as siblings, so hiding root does
// not hide an open dialog, and OnDestroy has to destroy each of them separately.
RefLinePanel::RefLinePanel(engine::Control& parent, PathManager& pathManager) : pathManager(pathManager) {
    root = &DialogControls::AddRoot(parent, rootName);
    LangResolver::AddLabel(*root, "TitleText", "ref_line_title", "Guidance lines");

    tabA = &root->Add<engine::Panel>("TabA");
    auto& list = tabA->Add<engine::ScrollList>("List");
    // The rows live inside the scroll list's content, which belongs to root; for that reason
    // OnDestroy releases lines before it destroys root.
    lines = std::make_unique<SimpleList>(list.content(), followedMark);
    lines->SetHandler(this);
    LangResolver::AddLabel(*tabA, "ALabel", "ref_line_point_a", "Point A");
    aCoordinatesText = &tabA->Add<engine::Text>("ACoordinatesText");
    LangResolver::AddLabel(*tabA, "BLabel", "ref_line_point_b", "Point B");
    bCoordinatesText = &tabA->Add<engine::Text>("BCoordinatesText");
    auto& lineButtons = tabA->Add<engine::Panel>("LineButtons");
    followButton = &DialogControls::AddButton(lineButtons, "FollowButton", "ref_line_follow", "Follow");
    centerButton = &DialogControls::AddButton(lineButtons, "CenterButton", "ref_line_center", "Centre");
    removeButton = &DialogControls::AddButton(lineButtons, "RemoveButton", "remove", "Remove");
    auto& newLineButtons = tabA->Add<engine::Panel>("NewLineButtons");
    pointAButton = &DialogControls::AddButton(newLineButtons, "PointAButton", "ref_line_record_a", "Record: mark A");
    geoLineButton = &DialogControls::AddButton(newLineButtons, "GeoLineButton", "ref_line_from_coordinates", "From coordinates");

    tabB = &root->Add<engine::Panel>("TabB");
    recordingText = &LangResolver::AddLabel(*tabB, "RecordingText", "ref_line_recording",
                                            "Recording: drive along the line, then mark B");
    auto& recordButtons = tabB->Add<engine::Panel>("RecordButtons");
    pointBButton = &DialogControls::AddButton(recordButtons, "PointBButton", "ref_line_mark_b", "Mark B");
    discardButton = &DialogControls::AddButton(recordButtons, "DiscardButton", "ref_line_discard", "Discard");
    tabB->SetVisible(false);

    lineError = &root->Add<engine::Text>("LineError");
    auto& closeButton = DialogControls::AddButton(*root, "CloseButton", "close", "Close");

    followButton->SetSprite(glass);
    centerButton->SetSprite(centerLine);
    followButton->onClick.AddListener([this] { LineFollowClick(); });
    centerButton->onClick.AddListener([this] { ShowCenterModal(); });
    removeButton->onClick.AddListener([this] { ShowRemoveModal(); });
    pointAButton->onClick.AddListener([this] { LinePointAClick(); });
    geoLineButton->onClick.AddListener([this] { CreateLineFromGeoPoints(); });
    pointBButton->onClick.AddListener([this] { LinePointBClick(); });
    discardButton->onClick.AddListener([this] { ShowCancelModal(); });
    closeButton.onClick.AddListener([this] { PanelClose(); });

    // The name and type of a recorded line.
    newModal = &DialogControls::AddRoot(parent, newModalName);
    LangResolver::AddLabel(*newModal, "TitleText", "ref_line_new_title", "New guidance line");
    LangResolver::AddLabel(*newModal, "NameLabel", "ref_line_name", "Line name");
    newNameInput = &newModal->Add<engine::InputField>("NameInput");
    LangResolver::AddLabel(*newNameInput, "Placeholder", "ref_line_name", "Line name");
    auto& typeRow = newModal->Add<engine::Panel>("TypeRow");
    straightToggle = &typeRow.Add<engine::Toggle>("StraightToggle");
    LangResolver::AddLabel(*straightToggle, "Label", "ref_line_straight", "Straight");
    curvedToggle = &typeRow.Add<engine::Toggle>("CurvedToggle");
    LangResolver::AddLabel(*curvedToggle, "Label", "ref_line_curved", "Curved");
    newReason = &newModal->Add<engine::Text>("ReasonError");
    auto& newButtons = newModal->Add<engine::Panel>("Buttons");
    newAcceptButton = &DialogControls::AddButton(newButtons, "AcceptButton", "ref_line_accept", "Save line");
    auto& newBack = DialogControls::AddButton(newButtons, "BackButton", "ref_line_back", "Back");
    newNameInput->onValueChanged.AddListener([this](const std::string&) { UpdateAcceptButton(); });
    // Ending the edit tries to save the line just as the button does. NewLineAccepted checks the
    // dialog and its input again, so an edit that ends with the dialog hidden or the form
    // incomplete saves nothing.
    newNameInput->onEndEdit.AddListener([this](const std::string&) { NewLineAccepted(); });
    // The new value is ignored: a change to either toggle, on or off, means that its type was
    // chosen. Code that only resets the toggles must therefore use SetIsOnWithoutNotify.
    straightToggle->onValueChanged.AddListener([this](bool) { LineStraightSelected(); });
    curvedToggle->onValueChanged.AddListener([this](bool) { LineCurvedSelected(); });
    newAcceptButton->onClick.AddListener([this] { NewLineAccepted(); });
    newBack.onClick.AddListener([this] { NewLineBackClick(); });

    // A line from the latitude and longitude of A and B.
    geoModal = &DialogControls::AddRoot(parent, geoModalName);
    LangResolver::AddLabel(*geoModal, "TitleText", "ref_line_geo_title", "Guidance line from coordinates");
    LangResolver::AddLabel(*geoModal, "NameLabel", "ref_line_name", "Line name");
    geoNameInput = &geoModal->Add<engine::InputField>("NameInput");
    LangResolver::AddLabel(*geoNameInput, "Placeholder", "ref_line_name", "Line name");
    // Builds one captioned number field, so that "ALat" gets the caption control "ALatLabel". An
    // edit checks the whole form again, not just this field, because the accept button and the
    // reason depend on all the inputs together.
    const auto field = [this](const char* name, const char* identifier, const char* caption) {
        LangResolver::AddLabel(*geoModal, std::string(name) + "Label", identifier, caption);
        auto number = std::make_unique<NumberField>(*geoModal, name);
        number->input->onValueChanged.AddListener([this](const std::string&) { UpdateGeoLineAcceptButton(); });
        number->onConfirm.AddListener([this] { NewGeoLineAcceptClick(); });
        return number;
    };
    aLat = field("ALat", "ref_line_a_latitude", "A latitude (°)");
    aLon = field("ALon", "ref_line_a_longitude", "A longitude (°)");
    bLat = field("BLat", "ref_line_b_latitude", "B latitude (°)");
    bLon = field("BLon", "ref_line_b_longitude", "B longitude (°)");
    geoReason = &geoModal->Add<engine::Text>("ReasonError");
    auto& geoButtons = geoModal->Add<engine::Panel>("Buttons");
    geoAcceptButton = &DialogControls::AddButton(geoButtons, "AcceptButton", "ref_line_accept", "Save line");
    auto& geoBack = DialogControls::AddButton(geoButtons, "BackButton", "ref_line_back", "Back");
    geoNameInput->onValueChanged.AddListener([this](const std::string&) { UpdateGeoLineAcceptButton(); });
    geoAcceptButton->onClick.AddListener([this] { NewGeoLineAcceptClick(); });
    geoBack.onClick.AddListener([this] { NewGeoLineBackClick(); });

    // The answers that remove or give up are named for what they do, which draws them in the warning colour.
    removeModal.Make(parent, removeModalName, "LineNameText", {"RemoveButton", "remove", "Remove"},
                     {"NoButton", "cancel", "Cancel"});
    discardModal.Make(parent, discardModalName, "LineNameText", {"DiscardButton", "ref_line_discard", "Discard"},
                      {"NoButton", "cancel", "Cancel"});
    centerModal.Make(parent, centerModalName, "LineNameText", {"YesButton", "yes", "Yes"}, {"NoButton", "no", "No"});

    // Listening starts last, when the controls that the callbacks may touch have been made.
    pathManager.AddListener(this);
}

RefLinePanel::~RefLinePanel() = default;

// Listening stops first, so that no callback from pathManager reaches the panel while its controls
// are going away.
void RefLinePanel::OnDestroy() {
    pathManager.RemoveListener(this);
    lines.reset();
    // The loop takes the addresses of the pointers, so that it can null the members themselves,
    // including the roots held by the three question dialogs.
    for (engine::Panel** panel : {&root, &newModal, &geoModal, &removeModal.root, &discardModal.root, &centerModal.root}) {
        if (*panel) (*panel)->Destroy();
        *panel = nullptr;
    }
}

void RefLinePanel::Update() {
    // The source is asked on each update until it yields a frame; after that the value is kept and
    // the source is left alone. Until then the dialog for coordinates cannot be opened from its
    // button.
    if (!frame && utmSource) frame = utmSource();
    geoLineButton->SetInteractable(frame.has_value());
}

// --- Panel ------------------------------------------------------------------------------------------

void RefLinePanel::TogglePanel() {
    // Read before the panel opens, because ShowTab, called from PanelOpen, already depends on it.
    archiveMode = settings && settings->ArchiveMode();
    if (featureActive)
        PanelClose();
    else
        PanelOpen();
    if (archiveMode) {
        // A viewed work has no vehicle and is not saved: its lines are shown, not followed or changed.
        tabB->SetVisible(false);
        tabA->Get("NewLineButtons").SetVisible(false);
        followButton->SetVisible(false);
        centerButton->SetVisible(false);
        removeButton->SetVisible(false);
    }
}

// Brings the panel in line with pathManager: if a recording is under way, the recording tab comes
// up instead of the list. The ribbon wrapper is made on the first opening that finds mainBarButton
// set, and is reused later.
void RefLinePanel::PanelOpen() {
    if (mainBarButton) {
        if (!ribbon) ribbon = std::make_unique<RibbonButton>(*mainBarButton);
        ribbon->SetActive();
    }
    ShowTab(pathManager.IsRecording());
    DialogControls::ShowData(*lineError, {});
    ReloadList();
    root->SetVisible(true);
    newLineType = ParallelType::none;
    featureActive = true;
}

// Closing ends neither a recording nor the following of a line; it only takes down the drawing of
// the selected line. The next PanelOpen finds a running recording through IsRecording and returns
// to its tab.
void RefLinePanel::PanelClose() {
    root->SetVisible(false);
    if (ribbon) ribbon->SetInactive();
    pathManager.ShowOriginalReferenceLine(std::nullopt);
    featureActive = false;
}

// One tab replaces the other, except that in archive mode the recording tab stays hidden whatever
// is asked.
void RefLinePanel::ShowTab(bool recording) {
    tabA->SetVisible(!recording);
    tabB->SetVisible(recording && !archiveMode);
}

std::vector<std::string> RefLinePanel::Names() const { return pathManager.GetAllNames(); }

// Puts the panel into the state of no selection, with the line buttons disabled and the
// coordinates cleared, then fills the rows and goes back to the followed line if there is one. A
// selection of some other line is lost; a caller that wants to keep it must select it again, as
// LineFollowClick does.
void RefLinePanel::ReloadList() {
    const std::optional<std::string> followed = pathManager.GetCurrentRefLineName();
    pathManager.ShowOriginalReferenceLine(std::nullopt);
    followButton->SetInteractable(false);
    removeButton->SetInteractable(false);
    centerButton->SetInteractable(false);
    centerButton->SetSprite(centerLine);
    ClearCoordinates();
    lines->ReloadList(Names());
    lines->UnmarkAll(0);
    if (followed) {
        // The mark comes before the selection, because OnItemClicked recognises the followed line
        // by its icon.
        lines->MarkItem(*followed, 0);
        lines->SelectItem(*followed);
    }
}

// --- List and line buttons --------------------------------------------------------------------------

void RefLinePanel::OnItemClicked(SimpleList&, SimpleListItem& item) {
    // The click took the selection away, so the drawn line, the coordinates and the buttons that
    // act on a selected line go with it.
    if (!item.GetSelectionState()) {
        pathManager.ShowOriginalReferenceLine(std::nullopt);
        removeButton->SetInteractable(false);
        centerButton->SetInteractable(false);
        followButton->SetInteractable(false);
        ClearCoordinates();
        return;
    }
    const std::string name = item.GetText();
    pathManager.ShowOriginalReferenceLine(name);
    ShowCoordinates(name);
    removeButton->SetInteractable(true);
    followButton->SetInteractable(true);
    auto* followCaption = followButton->Find<engine::Text>("Label");
    // The icon marks the followed line. Only for that line does the follow button turn into "Stop
    // following" and the centre button become usable, since the offset belongs to the line being
    // followed.
    if (item.GetIconVisible()) {
        followButton->SetSprite(glassX);
        if (followCaption) DialogControls::ShowTranslated(*followCaption, "ref_line_unfollow", "Stop following");
        centerButton->SetInteractable(true);
        // Any offset other than exactly zero counts as centred, and the button then offers to undo
        // it. ShowCenterModal makes the same test, so the two must change together.
        centerButton->SetSprite(pathManager.GetRefLineOffset() == 0.0f ? centerLine : uncenterLine);
    } else {
        followButton->SetSprite(glass);
        if (followCaption) DialogControls::ShowTranslated(*followCaption, "ref_line_follow", "Follow");
        centerButton->SetInteractable(false);
        centerButton->SetSprite(centerLine);
    }
}

// The common end of following a listed, a recorded or a typed line. ownLineChosen runs before the
// selection, so whatever it changes is already in place when the line is selected. If the meter is
// already shown, Show does nothing and the running average goes on.
void RefLinePanel::SelectForGuidance(const std::string& name) {
    if (ownLineChosen) ownLineChosen();
    pathManager.SelectReferenceLine(name);
    if (distanceMeter) distanceMeter->Show();
}

void RefLinePanel::LineFollowClick() {
    const std::optional<std::string> selected = lines->GetSelectedItem();
    if (!selected) return;
    // The button works as a switch: on the followed line it stops the guidance. With nothing
    // followed the optional is empty and equals no name, so the code goes on to follow the
    // selected line.
    if (*selected == pathManager.GetCurrentRefLineName()) {
        pathManager.SelectReferenceLine(std::nullopt);
        if (distanceMeter) distanceMeter->Hide();
        ReloadList();
        // Nothing is followed any more, so ReloadList restored no selection. The line is selected
        // again by its copied name and can be followed again at once.
        lines->SelectItem(*selected);
        return;
    }
    SelectForGuidance(*selected);
    ReloadList();
}

void RefLinePanel::ShowRemoveModal() {
    const std::optional<std::string> selected = lines->GetSelectedItem();
    if (!selected) return;
    removeModal.Ask(removeModalTextId, "Remove this guidance line?", *selected, [this] { LineRemove(); });
}

void RefLinePanel::LineRemove() {
    const std::optional<std::string> selected = lines->GetSelectedItem();
    if (!selected) return;
    pathManager.ShowOriginalReferenceLine(std::nullopt);
    // Asked before the removal, because afterwards pathManager can no longer be relied on to name
    // this line as the current one.
    const bool followed = *selected == pathManager.GetCurrentRefLineName();
    pathManager.RemoveRefLine(*selected);
    if (followed && distanceMeter) distanceMeter->Hide();
    ReloadList();
}

// Acts on the followed line, not on the selected one. The offset decides which question is asked:
// at zero the answer leads to LineCenter, otherwise to ClearLineCenter.
void RefLinePanel::ShowCenterModal() {
    const std::optional<std::string> name = pathManager.GetCurrentRefLineName();
    if (!name) return;
    if (pathManager.GetRefLineOffset() == 0.0f)
        centerModal.Ask(centerModalTextId, "Move the lines so that one runs under the implement?", *name,
            [this] { LineCenter(); });
    else
        centerModal.Ask(uncenterModalTextId, "Put the lines back where the guidance line defines them?", *name,
            [this] { ClearLineCenter(); });
}

void RefLinePanel::LineCenter() {
    pathManager.TriggerRefLineOffset();
    ReloadList();
}

void RefLinePanel::ClearLineCenter() {
    pathManager.ClearRefLineOffset();
    ReloadList();
}

// --- Recording --------------------------------------------------------------------------------------

void RefLinePanel::LinePointAClick() {
    DialogControls::ShowData(*lineError, {});
    // StartPath reports nothing back, so IsRecording tells whether it took effect. If it did not,
    // the list tab stays and the error appears under it.
    pathManager.StartPath();
    if (!pathManager.IsRecording()) {
        ShowLineError("ref_line_no_position", "Recording needs the vehicle's position");
        return;
    }
    ShowTab(true);
}

// Marks B and asks for the name and type; the line itself is made only by FinalizePath in
// NewLineAccepted. Until then NewLineBackClick can take the mark back with UnmarkPath and return
// to the recording tab.
void RefLinePanel::LinePointBClick() {
    pathManager.MarkPath();
    newLineType = ParallelType::none;
    // With notification, clearing a toggle would run its handler, which ignores the value and
    // would choose that type. No type may be chosen at this point, so that the driver has to pick
    // one.
    straightToggle->SetIsOnWithoutNotify(false);
    curvedToggle->SetIsOnWithoutNotify(false);
    newNameInput->SetTextWithoutNotify(ProposeName());
    UpdateAcceptButton();
    newModal->SetVisible(true);
}

void RefLinePanel::NewLineBackClick() {
    ShowTab(true);
    newModal->SetVisible(false);
    pathManager.UnmarkPath();
}

void RefLinePanel::ShowCancelModal() {
    discardModal.Ask(cancelModalTextId, "Discard the line being recorded?", {}, [this] { LineCancel(); });
}

void RefLinePanel::LineCancel() {
    ShowTab(false);
    pathManager.StopPath();
    pathManager.DiscardPath();
}

// This and LineCurvedSelected make the two toggles exclusive. Clicking the one that is already on
// would switch it off, so it is put back on; doing so without notification keeps the handlers from
// calling themselves and each other.
void RefLinePanel::LineStraightSelected() {
    straightToggle->SetIsOnWithoutNotify(true);
    curvedToggle->SetIsOnWithoutNotify(false);
    newLineType = ParallelType::straight;
    UpdateAcceptButton();
}

void RefLinePanel::LineCurvedSelected() {
    curvedToggle->SetIsOnWithoutNotify(true);
    straightToggle->SetIsOnWithoutNotify(false);
    newLineType = ParallelType::curved;
    UpdateAcceptButton();
}

// A problem with the name is reported before a missing type: NameUsable has already written or
// cleared the reason, and the type's message is written only over a cleared one. The result lets
// NewLineAccepted repeat the check at the moment of saving.
bool RefLinePanel::UpdateAcceptButton() {
    bool usable = NameUsable(newNameInput->text(), *newReason);
    if (usable && newLineType == ParallelType::none) {
        DialogControls::ShowTranslated(*newReason, "ref_line_type_missing", "Choose a straight or a curved line");
        usable = false;
    }
    newAcceptButton->SetInteractable(usable);
    return usable;
}

void RefLinePanel::NewLineAccepted() {
    if (!newModal->IsVisible() || !UpdateAcceptButton()) return;
    const std::string name = newNameInput->text();
    ShowTab(false);
    newModal->SetVisible(false);
    // The dialog is already hidden here, so a failure is reported in the panel's own error text.
    // On success the panel closes, and the new line is followed straight away.
    if (pathManager.FinalizePath(newLineType, name)) {
        SelectForGuidance(name);
        PanelClose();
        return;
    }
    engine::Log::Warning("RefLinePanel: the recorded line " + name + " is too short and was not kept");
    ReloadList();
    ShowLineError("ref_line_too_short", "The line was too short and was not kept: mark B farther from A");
}

// --- Coordinates ------------------------------------------------------------------------------------

void RefLinePanel::CreateLineFromGeoPoints() {
    // The texts are set without notification, so the form is checked once below, when the fields
    // and the name are all in place, instead of after each change with some old values still
    // there.
    for (NumberField* number : {aLat.get(), aLon.get(), bLat.get(), bLon.get()}) {
        number->input->SetTextWithoutNotify({});
        number->ClearError();
    }
    geoNameInput->SetTextWithoutNotify(ProposeName());
    UpdateGeoLineAcceptButton();
    geoModal->SetVisible(true);
}

void RefLinePanel::NewGeoLineBackClick() { geoModal->SetVisible(false); }

// The order is A latitude, A longitude, B latitude, B longitude, so the even indices are latitudes
// and the odd ones longitudes; CheckGeoLine and NewGeoLineAcceptClick index by it. One unreadable
// field gives no result at all.
std::optional<std::array<double, 4>> RefLinePanel::TypedCoordinates() const {
    std::array<double, 4> values{};
    const std::array<const NumberField*, 4> fields{aLat.get(), aLon.get(), bLat.get(), bLon.get()};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<double> value = ParseDegrees(*fields[i]);
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    return values;
}

// Returns the first problem only: with a taken name and a latitude of 95, the name is reported and
// the latitude comes up once the name is changed. The order also guards the code, since the values
// are used only after the number check. A result of none guarantees four numbers and a frame,
// which NewGeoLineAcceptClick relies on.
RefLinePanel::GeoProblem RefLinePanel::CheckGeoLine() const {
    const std::string& name = geoNameInput->text();
    if (Blank(name)) return GeoProblem::nameEmpty;
    const std::vector<std::string> names = Names();
    // Names are compared exactly, so a difference in case or a trailing space makes a different
    // name.
    if (std::find(names.begin(), names.end(), name) != names.end()) return GeoProblem::nameTaken;
    const std::optional<std::array<double, 4>> c = TypedCoordinates();
    if (!c) return GeoProblem::notANumber;
    if (!Utils::IsValidLatitude((*c)[0]) || !Utils::IsValidLatitude((*c)[2])) return GeoProblem::latitudeRange;
    if (!Utils::IsValidLongitude((*c)[1]) || !Utils::IsValidLongitude((*c)[3])) return GeoProblem::longitudeRange;
    if (!frame) return GeoProblem::noFrame;
    // Whether the points make a line (two apart, near enough to the work) is the lines' own rule: they
    // answer it when the line is made.
    return GeoProblem::none;
}

bool RefLinePanel::UpdateGeoLineAcceptButton() {
    const GeoProblem problem = CheckGeoLine();
    ShowReason(*geoReason, problem);
    geoAcceptButton->SetInteractable(problem == GeoProblem::none);
    return problem == GeoProblem::none;
}

// Also reached when a number field is confirmed, hence the test that the dialog is open and the
// fresh check of the form instead of trust in the button's state.
void RefLinePanel::NewGeoLineAcceptClick() {
    if (!geoModal->IsVisible()) return;
    if (!UpdateGeoLineAcceptButton()) {
        // Mark the fields that hold no number beside the reason.
        for (NumberField* number : {aLat.get(), aLon.get(), bLat.get(), bLon.get()}) number->Accept();
        return;
    }
    // Both this dereference and those of frame below are covered by the check above, which passes
    // only when all four fields parse and a frame exists.
    const std::array<double, 4> c = *TypedCoordinates();
    const Vector3 a = LatLonToWorld(*frame, c[0], c[1]);
    const Vector3 b = LatLonToWorld(*frame, c[2], c[3]);
    engine::Log::Info("Point A:" + NumberField::Format(a.x, false) + ", " + NumberField::Format(a.z, false));
    engine::Log::Info("Point B:" + NumberField::Format(b.x, false) + ", " + NumberField::Format(b.z, false));
    const std::string name = geoNameInput->text();
    const std::array<Vector3, 2> points{a, b};
    const PathManager::LineError error = pathManager.CreateReferenceLine(points, name);
    if (error != PathManager::LineError::none) {
        // The dialog stays, with the reason, for the driver to correct the points.
        ShowReason(*geoReason, FromLineError(error));
        // CheckGeoLine cannot see this error and would pass the same input again, so the button is
        // disabled here. The next edit runs the check and can enable it.
        geoAcceptButton->SetInteractable(false);
        return;
    }
    geoModal->SetVisible(false);
    // The line is selected before the panel is opened again, so that the reload in PanelOpen finds
    // it as the followed line and marks it.
    SelectForGuidance(name);
    PanelOpen();
}

// --- Texts ------------------------------------------------------------------------------------------

std::string RefLinePanel::ProposeName() const {
    const std::vector<std::string> names = Names();
    return Utils::GenerateName(defaultRefLineName, names);
}

// The name rules for a recorded line, the same as the first two checks in CheckGeoLine; a change
// to one belongs in the other. The reason is written in either case, so a good name clears an
// earlier message.
bool RefLinePanel::NameUsable(const std::string& name, engine::Text& reason) {
    GeoProblem problem = GeoProblem::none;
    if (Blank(name)) {
        problem = GeoProblem::nameEmpty;
    } else {
        const std::vector<std::string> names = Names();
        if (std::find(names.begin(), names.end(), name) != names.end()) problem = GeoProblem::nameTaken;
    }
    ShowReason(reason, problem);
    return problem == GeoProblem::none;
}

void RefLinePanel::ShowReason(engine::Text& reason, GeoProblem problem) {
    if (problem == GeoProblem::none)
        DialogControls::ShowData(reason, {});
    else
        DialogControls::ShowTranslated(reason, Identifier(problem), BuiltInText(problem));
}

void RefLinePanel::ShowLineError(const char* identifier, const char* builtInText) {
    DialogControls::ShowTranslated(*lineError, identifier, builtInText);
}

// A new GeoProblem needs a case here and in BuiltInText; without them both functions return an
// empty string and the driver sees no reason for the refusal.
const char* RefLinePanel::Identifier(GeoProblem problem) {
    switch (problem) {
        case GeoProblem::none: return "";
        case GeoProblem::nameEmpty: return "ref_line_name_empty";
        case GeoProblem::nameTaken: return "ref_line_name_taken";
        case GeoProblem::notANumber: return "ref_line_not_a_number";
        case GeoProblem::latitudeRange: return "ref_line_latitude_range";
        case GeoProblem::longitudeRange: return "ref_line_longitude_range";
        case GeoProblem::noFrame: return "ref_line_no_frame";
        case GeoProblem::samePoints: return "ref_line_same_points";
        case GeoProblem::tooFar: return "ref_line_too_far";
        case GeoProblem::notFinite: return "ref_line_not_finite";
    }
    return "";
}

// The limits in these texts are only words. The tests are made by Utils and pathManager, so a
// limit changed there has to be changed here as well.
const char* RefLinePanel::BuiltInText(GeoProblem problem) {
    switch (problem) {
        case GeoProblem::none: return "";
        case GeoProblem::nameEmpty: return "Enter a name";
        case GeoProblem::nameTaken: return "A line with this name already exists";
        case GeoProblem::notANumber: return "Enter the latitude and longitude of A and B in degrees, e.g. 52.2297";
        case GeoProblem::latitudeRange: return "A latitude lies between -90 and 90 degrees";
        case GeoProblem::longitudeRange: return "A longitude lies between -180 and 180 degrees";
        case GeoProblem::noFrame: return "Coordinates can be used once the work has a GNSS position";
        case GeoProblem::samePoints: return "A and B must be two different points";
        case GeoProblem::tooFar: return "The points must lie within 100 km of the work";
        case GeoProblem::notFinite: return "The coordinates give no position in the work";
    }
    return "";
}

RefLinePanel::GeoProblem RefLinePanel::FromLineError(PathManager::LineError error) {
    switch (error) {
        case PathManager::LineError::none: return GeoProblem::none;
        case PathManager::LineError::noName: return GeoProblem::nameEmpty;
        // The dialog passes exactly two points, so too few of them is reported as A and B being
        // the same.
        case PathManager::LineError::tooFewPoints: return GeoProblem::samePoints;
        case PathManager::LineError::notFinite: return GeoProblem::notFinite;
        case PathManager::LineError::tooFar: return GeoProblem::tooFar;
    }
    return GeoProblem::notFinite;
}

void RefLinePanel::ShowCoordinates(const std::string& name) {
    if (name.empty()) {
        ClearCoordinates();
        return;
    }
    if (!frame) return;
    const std::optional<std::vector<Vector3>> ab = pathManager.GetReferenceLineABPoints(name);
    // Only the first two points are shown, as A and B; a line with fewer has no coordinates to
    // show.
    if (!ab || ab->size() < 2) return;
    const auto a = WorldToLatLon(*frame, (*ab)[0]);
    const auto b = WorldToLatLon(*frame, (*ab)[1]);
    DialogControls::ShowData(*aCoordinatesText, FormatLatLon(a[0], a[1]));
    DialogControls::ShowData(*bCoordinatesText, FormatLatLon(b[0], b[1]));
}

void RefLinePanel::ClearCoordinates() {
    DialogControls::ShowData(*aCoordinatesText, {});
    DialogControls::ShowData(*bCoordinatesText, {});
}

std::string RefLinePanel::FormatLatLon(double latitude, double longitude) {
    // Fixed8 always writes a decimal point, so the comma can only be the separator between the two
    // values.
    return Fixed8(latitude) + ", " + Fixed8(longitude);
}

// The work frame: UTM of the frame's zone, turned by the meridian convergence at the origin so that
// +z is true north there.
Vector3 RefLinePanel::LatLonToWorld(const SerializableUtmObject& utm, double latitude, double longitude) {
    // The origin is subtracted while the values are still doubles. A northing of about 5,000,000 m
    // stored as a float would move in steps of half a metre, while the difference from the origin
    // is small enough to keep.
    const UtmCoordinates u = Utils::LatLonToFrameUtm(latitude, longitude, utm);
    const double gamma = Utils::OriginConvergence(utm);
    const double c = std::cos(gamma);
    const double s = -std::sin(gamma);
    const double dE = u.easting - utm.EZero;
    const double dN = u.northing - utm.NZero;
    // With a convergence of 0.02 rad, a point 100 m along grid north (dE 0, dN 100) comes out at x
    // about 2.0 and z about 99.98. Height is not known from the coordinates and is set to 0.
    return {static_cast<float>(dE * c - dN * s), 0.0f, static_cast<float>(dN * c + dE * s)};
}

// The inverse of LatLonToWorld: the same angle is turned back and the origin added, so x 2.0 and z
// 99.98 at 0.02 rad give dE about 0 and dN about 100 again. The world position is a float, which
// at 100 km moves in steps of about 8 mm, so the last decimals can differ from those typed.
std::array<double, 2> RefLinePanel::WorldToLatLon(const SerializableUtmObject& utm, Vector3 point) {
    const double gamma = Utils::OriginConvergence(utm);
    const double c = std::cos(gamma);
    const double s = -std::sin(gamma);
    const double x = point.x;
    const double z = point.z;
    const double easting = c * x + s * z + utm.EZero;
    const double northing = c * z - s * x + utm.NZero;
    double latitude = 0.0;
    double longitude = 0.0;
    Utils::UtmToLatLon(easting, northing, utm.UtmZone, true, latitude, longitude);
    return {latitude, longitude};
}

// --- Lines changed elsewhere ------------------------------------------------------------------------

void RefLinePanel::OnRefLinesChanged() {
    // Lines may also come and go without the panel (an import, a load): the open list follows them.
    if (featureActive) ReloadList();
}

void RefLinePanel::OnSelectionChanged() {
    // Following stopped without the panel (the line went with an import, a load, the coverage mode).
    if (!pathManager.GetCurrentRefLine() && distanceMeter) distanceMeter->Hide();
}

// LineCenter and ClearLineCenter reload the list themselves after changing the offset.
void RefLinePanel::OnOffsetChanged() {}

// The tabs follow the recording through the click handlers and through PanelOpen, not through this
// call.
void RefLinePanel::OnRecordingChanged() {}

// DistanceMeter reads the closest path's number itself at each refresh, so nothing is passed on
// from here.
void RefLinePanel::OnFollowedLineChanged() {}

}  // namespace tarvisk
