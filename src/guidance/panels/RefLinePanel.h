#pragma once

#include "engine/scene/Component.h"
#include "guidance/PathManager.h"
#include "ui/ISimpleListHandler.h"
#include "ui/NamedQuestion.h"
#include "vehicle/SerializableUtmObject.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Panel;
class Text;
class Toggle;
class InputField;
}  // namespace engine

class DistanceMeter;
class NumberField;
class RibbonButton;
class Settings;
class SimpleList;

// The guidance-line panel, opened from the main bar's line button: the list of the work's reference
// lines, from which the driver shows, follows, centres and removes a line; recording a new line by
// driving (A, drive, B, then a name and a type); and a line typed from the latitude and longitude of
// A and B. Following a line switches the distance display on.
//
// Controls, under the parent given (the canvas), all hidden until shown:
//   "RefLinePanel" (Panel) with
//     "TitleText" (Text, ref_line_title),
//     "TabA" (Panel): "List" (ScrollList; rows of SimpleList, the followed line marked), "ALabel",
//       "ACoordinatesText", "BLabel", "BCoordinatesText" (Text: "lat, lon" of the selected line's A and B),
//       "LineButtons" (Panel): "FollowButton", "CenterButton", "RemoveButton" (Button, each with the
//         caption "Label"),
//       "NewLineButtons" (Panel): "PointAButton", "GeoLineButton" (Button, "Label"),
//     "TabB" (Panel, while recording): "RecordingText" (Text), "RecordButtons" (Panel):
//       "PointBButton", "DiscardButton" (Button, "Label"),
//     "LineError" (Text: why the last action made no line; empty otherwise),
//     "CloseButton" (Button, "Label").
//   "RefLineNewModal" (Panel, the name and type of a recorded line): "TitleText", "NameLabel", "NameInput"
//     (InputField with "Placeholder"), "TypeRow" (Panel): "StraightToggle", "CurvedToggle" (Toggle,
//     "Label"), "ReasonError" (Text), "Buttons" (Panel): "AcceptButton", "BackButton" (Button, "Label").
//   "RefLineGeoModal" (Panel, a line from coordinates): "TitleText", "NameLabel", "NameInput" (with
//     "Placeholder"),
//     for each of "ALat", "ALon", "BLat", "BLon" a caption "<name>Label" and a number field
//     (ui/NumberField: the input "<name>" and its message "<name>Error"), "ReasonError" (Text),
//     "Buttons" (Panel): "AcceptButton", "BackButton".
//   "RemoveRefLineModal", "DiscardRefLineModal", "CenterRefLineModal" (Panel, the confirmations):
//     "QuestionText", "LineNameText" (Text), the answer "RemoveButton", "DiscardButton" or "YesButton"
//     and "NoButton" (Button, "Label").
//
// Names are the driver's: the dialogs propose the first free "ref_line_#<n>" and refuse a blank name
// or one a stored line has. A recorded line too short to keep, and a line from points the lines
// refuse, are told in "LineError" or the dialog's "ReasonError" rather than dropped without a word.
// Main loop.
class RefLinePanel : public engine::Behaviour, public ISimpleListHandler, public IPathManagerListener {
public:
    using ParallelType = PathManager::ParallelType;

    static constexpr const char* rootName = "RefLinePanel";
    static constexpr const char* newModalName = "RefLineNewModal";
    static constexpr const char* geoModalName = "RefLineGeoModal";
    static constexpr const char* removeModalName = "RemoveRefLineModal";
    static constexpr const char* discardModalName = "DiscardRefLineModal";
    static constexpr const char* centerModalName = "CenterRefLineModal";
    static constexpr const char* defaultRefLineName = "ref_line_#";

    // Localised confirmation texts.
    static constexpr const char* removeModalTextId = "ref_line_remove_question";
    static constexpr const char* cancelModalTextId = "ref_line_cancel_question";
    static constexpr const char* centerModalTextId = "ref_line_center_question";
    static constexpr const char* uncenterModalTextId = "ref_line_uncenter_question";
    // Icons.
    static constexpr const char* glass = "glass";
    static constexpr const char* glassX = "glass_x";
    static constexpr const char* centerLine = "center_line";
    static constexpr const char* uncenterLine = "uncenter_line";
    static constexpr const char* followedMark = "followed_line";

    // Why a typed line cannot be made (what "ReasonError" says).
    enum class GeoProblem : std::int32_t {
        none = 0,
        nameEmpty,
        nameTaken,
        notANumber,
        latitudeRange,
        longitudeRange,
        noFrame,
        samePoints,
        tooFar,
        notFinite,
    };

    // Builds the controls under `parent`; `parent` and `pathManager` must outlive this behaviour (a node
    // under the lines' node goes first).
    RefLinePanel(engine::Control& parent, PathManager& pathManager);
    ~RefLinePanel() override;

    // Wired when the screen is built; each may be missing.
    Settings* settings = nullptr;
    DistanceMeter* distanceMeter = nullptr;
    // The main bar's line button, shown active while the panel is open.
    engine::Control* mainBarButton = nullptr;
    // The work's frame origin, asked each frame until there is one.
    std::function<std::optional<SerializableUtmObject>()> utmSource;
    // Run when the driver takes a line of his own for guidance (following coverage then stops).
    std::function<void()> ownLineChosen;

    bool featureActive = false;
    ParallelType newLineType = ParallelType::none;
    // The open work's frame origin, once known (coordinates need it).
    std::optional<SerializableUtmObject> frame;

    // Panel.
    void TogglePanel();
    void PanelOpen();
    void PanelClose();
    void ReloadList();
    // List and line buttons.
    void OnItemClicked(SimpleList& list, SimpleListItem& item) override;
    void LineFollowClick();
    void ShowRemoveModal();
    void LineRemove();
    void ShowCenterModal();
    void LineCenter();
    void ClearLineCenter();
    // Recording.
    void LinePointAClick();
    void LinePointBClick();
    void ShowCancelModal();
    void LineCancel();
    // The create dialog.
    void LineStraightSelected();
    void LineCurvedSelected();
    void NewLineBackClick();
    void NewLineAccepted();
    bool UpdateAcceptButton();
    // The coordinates dialog.
    void CreateLineFromGeoPoints();
    void NewGeoLineBackClick();
    void NewGeoLineAcceptClick();
    bool UpdateGeoLineAcceptButton();

    // The first free default name.
    std::string ProposeName() const;
    // What keeps the typed name and coordinates from being offered to the lines; none when they can be.
    GeoProblem CheckGeoLine() const;
    // The language identifier and built-in text of a problem; empty for none.
    static const char* Identifier(GeoProblem problem);
    static const char* BuiltInText(GeoProblem problem);
    static GeoProblem FromLineError(PathManager::LineError error);

    // World position of a latitude/longitude in the work's frame, and back.
    static engine::Vector3 LatLonToWorld(const SerializableUtmObject& utm, double latitude, double longitude);
    static std::array<double, 2> WorldToLatLon(const SerializableUtmObject& utm, engine::Vector3 point);
    // "52.12345678, 21.12345678".
    static std::string FormatLatLon(double latitude, double longitude);

    void Update() override;
    void OnDestroy() override;

    // IPathManagerListener.
    void OnRefLinesChanged() override;
    void OnSelectionChanged() override;
    void OnOffsetChanged() override;
    void OnRecordingChanged() override;
    void OnFollowedLineChanged() override;

    SimpleList& list() { return *lines; }

    engine::Panel* root = nullptr;
    engine::Panel* tabA = nullptr;
    engine::Panel* tabB = nullptr;
    engine::Text* aCoordinatesText = nullptr;
    engine::Text* bCoordinatesText = nullptr;
    engine::Button* followButton = nullptr;
    engine::Button* centerButton = nullptr;
    engine::Button* removeButton = nullptr;
    engine::Button* pointAButton = nullptr;
    engine::Button* geoLineButton = nullptr;
    engine::Text* recordingText = nullptr;
    engine::Button* pointBButton = nullptr;
    engine::Button* discardButton = nullptr;
    engine::Text* lineError = nullptr;

    engine::Panel* newModal = nullptr;
    engine::InputField* newNameInput = nullptr;
    engine::Toggle* straightToggle = nullptr;
    engine::Toggle* curvedToggle = nullptr;
    engine::Text* newReason = nullptr;
    engine::Button* newAcceptButton = nullptr;

    engine::Panel* geoModal = nullptr;
    engine::InputField* geoNameInput = nullptr;
    std::unique_ptr<NumberField> aLat, aLon, bLat, bLon;
    engine::Text* geoReason = nullptr;
    engine::Button* geoAcceptButton = nullptr;

    NamedQuestion removeModal;
    NamedQuestion discardModal;
    NamedQuestion centerModal;

private:
    void ShowTab(bool recording);
    void SelectForGuidance(const std::string& name);
    void ShowCoordinates(const std::string& name);
    void ClearCoordinates();
    void ShowLineError(const char* identifier, const char* builtInText);
    void ShowReason(engine::Text& reason, GeoProblem problem);
    bool NameUsable(const std::string& name, engine::Text& reason);
    // The typed coordinates at full precision; none when a field does not hold a number.
    std::optional<std::array<double, 4>> TypedCoordinates() const;
    std::vector<std::string> Names() const;

    PathManager& pathManager;
    std::unique_ptr<SimpleList> lines;
    std::unique_ptr<RibbonButton> ribbon;
    bool archiveMode = false;
};

}  // namespace tarvisk
