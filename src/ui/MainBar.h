#pragma once

#include "engine/controls/ListenerList.h"
#include "engine/scene/Component.h"
#include "storage/SerializableMiscDetails.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class InputField;
class Panel;
class Text;
}  // namespace engine

class Actuator;
class NumberField;
class Settings;
class Vehicle;

// The work screen's main bar: the start and stop buttons of the worked-area recording, the live
// speed, worked area and efficiency, the work-information window with the work's running totals, and
// the edit panels of the implement's working width and side shift.
//
// Controls, under the parent given (the canvas), all under "MainBar":
//   "StartButton", "StopButton", "InfoButton", the feature buttons (featureButtonNames: "RefLineButton",
//     "AreaOutlineButton", "PointsButton", "ExcludedAreaButton", "CultivationRefButton", "CameraButton",
//     "ImportButton", "ExportButton", "MapLayersButton", "SectionInfoButton"), the texts "SpeedText",
//     "AreaText", "EfficiencyText";
//   "InfoWindow" with the texts "AreaText", "DistanceText", "CultivationTimeText",
//     "EfficientWorkTimeText", "TotalWorkTimeText", "TravelSpeedText", "CultivationTempoText",
//     "WorkingWidthText", "SideShiftText" and the buttons "EditWidthButton", "EditShiftButton",
//     "RemoveButton", "CloseButton";
//   "EditWidthPanel" and "EditShiftPanel", each with the number field "Input" (ui/NumberField: the
//     input, its "ErrorOutline" and the message "InputError") and the buttons "OkButton" and
//     "CancelButton";
//   "InfoRemoveWindow" with the buttons "YesButton" and "NoButton".
// Translated labels (texts): "Caption" under each button of the windows and panels; "Title" first in
//   InfoWindow, EditWidthPanel and EditShiftPanel; "Question" first in InfoRemoveWindow; and in InfoWindow
//   a caption just before each value text, named like it with "Label" for "Text" ("AreaLabel",
//   "DistanceLabel", ... "SideShiftLabel"). The bar's own buttons have no caption control.
//
// A width or shift the driver confirms is also written to the active vehicle configuration and the
// settings are saved, so the implement comes back as it was left after a restart.
//
// Threads: the work controller writes cultivationButtonState (SetCultivationButton) from the backend
// link's worker thread; Update applies it. Everything else is the main loop's.
class MainBar : public engine::Behaviour {
public:
    // What the bar needs of the coverage record: whether recording is on, the area worked (m²), the
    // share of the working width that works, and the recording's start, stop and reset.
    class ICultivationRecord {
    public:
        virtual ~ICultivationRecord() = default;
        virtual bool GetCultivationStatus() const = 0;
        virtual double GetCultivatedArea() const = 0;
        virtual float GetWorkEfficacy() const = 0;
        virtual void StartCultivation() = 0;
        virtual void StopCultivation() = 0;
        virtual void RemoveTotalCultivation() = 0;
    };

    static constexpr const char* rootName = "MainBar";

    // The feature panels behind the bar's buttons. The first four (guidance lines, field areas, points,
    // exclusion areas) share the screen's side: opening one closes the other three.
    enum class Feature : std::int32_t {
        RefLine,
        AreaOutline,
        Points,
        ExcludedArea,
        CultivationRef,
        Camera,
        Import,
        Export,
        MapLayers,
        // The section tiles, beside the efficiency they break down.
        SectionInfo,
    };
    static constexpr int featureCount = 10;
    static constexpr std::array<const char*, featureCount> featureButtonNames = {
        "RefLineButton", "AreaOutlineButton", "PointsButton", "ExcludedAreaButton", "CultivationRefButton",
        "CameraButton", "ImportButton", "ExportButton", "MapLayersButton", "SectionInfoButton"};
    // What the bar needs of a feature: its toggle, and (for the four side panels) whether it is open and
    // how to close it. A button with no handler stays greyed: that feature is not on this screen.
    struct FeatureHandler {
        std::function<void()> toggle;
        std::function<bool()> isOpen;
        std::function<void()> close;
    };

    static constexpr const char* TIME_FORMAT = "{0:D2}h {1:D2}m {2:D2}s";
    static constexpr const char* SPEED_FORMAT = "{0:0.0} km/h";
    static constexpr const char* WORK_TEMPO_FORMAT = "{0:0.000} ha/h";
    static constexpr const char* AREA_SHORT_FORMAT = "{0:0.00} ha";
    static constexpr const char* AREA_LONG_FORMAT = "{0:0.000} ha";
    static constexpr const char* DIST_FORMAT = "{0:0.000} km";
    static constexpr const char* PERCENT_FOMAT = "{0}%";
    static constexpr const char* WIDTH_FOMAT = "{0} m";
    static constexpr double refreshPeriod = 0.5;  // seconds between counter updates
    static constexpr float effSpeedLimit = 0.5f;  // km/h above which the vehicle counts as moving
    static constexpr float shiftEpsilon = 0.001f; // m

    // Builds the controls under `parent`, which must outlive this behaviour's node.
    explicit MainBar(engine::Control& parent);
    ~MainBar() override;

    // Collaborators, wired when the screen is built; each may be missing (a viewed work has no vehicle
    // and no implement). Those given must outlive the bar.
    Settings* settings = nullptr;
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    ICultivationRecord* cultivationManager = nullptr;
    // Run after the implement's width or shift changed, for whoever keeps geometry derived from them
    // (the followed line's closest-point cache, the headland turn).
    engine::ListenerList<> pathGeometryChanged;

    // The work's running totals; main loop.
    SerializableMiscDetails miscDetails = SerializableMiscDetails::init();
    // The start button may be pressed; any thread.
    std::atomic<bool> cultivationButtonState{false};
    // The speed of the last counter update, km/h.
    float speed = 0.0f;

    // Any thread.
    void SetCultivationButton(bool state) { cultivationButtonState.store(state); }

    void StartCultivation();
    void StopCultivation();

    // The totals with the vehicle's distance travelled copied in.
    SerializableMiscDetails GetMiscDetails();
    // Adopts loaded totals, gives the vehicle its distance travelled and refreshes the displays.
    void SetMiscDetails(const SerializableMiscDetails& obj);

    void ShowEditWidthPanel();
    // The typed width when it is a number above 0; otherwise the panel stays open with the refusal.
    void ModifyWorkingWidth();
    void ShowEditShiftPanel();
    // The typed shift, any number; otherwise the panel stays open with the refusal.
    void ModifyShift();
    void SetActuatorShift(float newShift);
    void InvertActuatorShift();
    bool ActuatorHasShift() const;

    void OpenInfoModal();
    void CloseInfoModal();
    void ShowInfoRemoveModal();
    void HideInfoRemoveModal();
    // Zeroes the totals, the vehicle's distance and the recorded coverage.
    void RemoveAllInfo();

    void UpdateInfoPanel();
    // One counter step: every refreshPeriod from refreshPeriod after Start, unless the work is only viewed.
    void IncrementTimers();
    void RefreshPathGeometry();

    // A feature puts itself behind its button, which then becomes pressable; registering again replaces it.
    void RegisterFeature(Feature feature, FeatureHandler handler);
    engine::Button& FeatureButton(Feature feature) const;
    // Closes the other side panels when `feature` is one of them, then runs its toggle.
    void ToggleFeature(Feature feature);
    void ToggleRefLinePanel() { ToggleFeature(Feature::RefLine); }
    void ToggleAreaOutlinePanel() { ToggleFeature(Feature::AreaOutline); }
    void TogglePointsPanel() { ToggleFeature(Feature::Points); }
    void ToggleExcludedAreaPanel() { ToggleFeature(Feature::ExcludedArea); }
    void ToggleCultivationRefFeature() { ToggleFeature(Feature::CultivationRef); }
    void ToggleCameraView() { ToggleFeature(Feature::Camera); }
    void ToggleSectionInfoPanel() { ToggleFeature(Feature::SectionInfo); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Number texts as the bar shows them ("en-US": a decimal point, no grouping).
    static std::string FormatTimeSpan(float seconds);

    engine::Panel* root = nullptr;
    engine::Button* startButton = nullptr;
    engine::Button* stopButton = nullptr;
    engine::Button* infoButton = nullptr;
    engine::Button* refLineButton = nullptr;  // FeatureButton(Feature::RefLine)
    std::array<engine::Button*, featureCount> featureButtons{};
    std::array<FeatureHandler, featureCount> featureHandlers{};
    engine::Text* speedText = nullptr;
    engine::Text* areaText = nullptr;
    engine::Text* efficiencyText = nullptr;

    engine::Panel* infoWindow = nullptr;
    engine::Text* infoAreaText = nullptr;
    engine::Text* infoDistanceText = nullptr;
    engine::Text* infoCultivationTimeText = nullptr;
    engine::Text* infoEfficientWorkTimeText = nullptr;
    engine::Text* infoTotalWorkTimeText = nullptr;
    engine::Text* infoTravelSpeedText = nullptr;
    engine::Text* infoCultivationTempoText = nullptr;
    engine::Text* infoWorkingWidthText = nullptr;
    engine::Text* infoSideShiftText = nullptr;
    engine::Button* removeButton = nullptr;

    engine::Panel* editWidthPanel = nullptr;
    std::unique_ptr<NumberField> widthField;
    engine::InputField* widthInput = nullptr;
    engine::Panel* editShiftPanel = nullptr;
    std::unique_ptr<NumberField> shiftField;
    engine::InputField* shiftInput = nullptr;
    engine::Panel* infoRemoveWindow = nullptr;

private:
    float DistanceTraveled() const;
    // The implement's width, sections and shift into the active configuration, then Save.
    void StoreImplement();
    bool archiveMode = false;
};

}  // namespace tarvisk
