#pragma once

#include "engine/scene/Component.h"
#include "engine/time/TimerService.h"
#include "ui/TabButton.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvisk {

namespace engine {
class Button;
class Control;
class Dropdown;
class Image;
class InputField;
class Panel;
class Slider;
class Text;
class Toggle;
}  // namespace engine

class NumberField;
class Settings;
class UIScaler;
struct WorkConfiguration;

// The settings screen: the persistent settings and the named vehicle configurations in fields, every
// change checked at once, the save button enabled only while the input is valid and differs from what
// is stored, and everything written back in one step on save. Configurations are made (from the
// defaults or as a copy of another), renamed and removed in an edited list that replaces the settings'
// list on save; the one shown when saving becomes the active one.
//
// Number fields take the decimal point and, in a language that writes one, the decimal comma; a text
// that is no number, or a number the vehicle cannot work with, is refused beside its field and keeps
// the save button off. The language and the interface scale show at once; leaving without saving puts
// the stored ones back (RevertPreview).
//
// The steering and IMU calibration dialogs and the steering test are not part of this panel: the
// screen that puts it together sets the open/close hooks, and until it does their buttons stay greyed.
//
// Controls, all under "Settings" below the parent given (the canvas):
//   "TitleText"; "TabBar" with "Tab1Button" … "Tab5Button" (each "Background", "Label");
//   "Tab1" (vehicle): "ConfigRow" ("Label", "ConfigDropdown"), "ConfigButtons" ("AddConfigButton",
//     "RenameConfigButton", "RemoveConfigButton"), "ViewButtons" ("MainViewButton",
//     "AdvancedViewButton", each "Background", "Label"), "MainPanel" ("TypeButtons" with
//     "TractorSimpleButton", "TractorJointButton", "TractorFrontButton", "HarvesterButton"; the rows
//     of "WheelBase", "AntennaHeight", "AntennaOffset"), "AdvancedPanel" (rows "ImuRollOffset",
//     "OverlayWidth", "Sensitivity");
//   "Tab2" (general): rows "BackendIp" (with "BackendIpError"), "AutosaveTime", "Language"
//     ("LanguageDropdown"), "UiScale" ("UiScaleSlider"), "TouchSound", "SectionSound" (sliders), the
//     toggles "View3DToggle", "StagingToggle", "PasswordToggle", "CasterTitle" and the caster rows
//     "RtkAddress", "RtkPort", "RtkUserName", "RtkPassword" (masked), "RtkMountPoint";
//   "Tab3" (implement): rows "WorkingWidth" (with "WorkingWidthUnit"), "CoulterNumber",
//     "EqualizeButton", "Sections" (one "Section<i>Row" per section: "Number", the field "Width"),
//     "SectionWarning", rows "ActuatorOffset", "JointOffset", "ActuatorShift";
//   "Tab4" (calibration): "CalibCreateView" ("Text", "StartCalibrationButton"), "CalibOverwriteView"
//     ("Text", "OverwriteCalibrationButton"), "CalibLockedText", "ImuView" ("Text",
//     "ImuCalibrationButton"), "SteerTestView" ("Text", "SteerTestButton");
//   "Tab5" (peripherals): "RelayToggle", "CamHorizontalFlipToggle", "CamVerticalFlipToggle";
//   "Buttons" with "SaveButton" and "BackButton".
// A row "<Name>Row" holds "Label" and the field "<Name>"; a number field adds "<Name>Error" after it.
// Beside it under the parent: "CreateConfigModal" ("TitleText", "NameInput", "NameError",
// "UseTemplateToggle", "TemplateDropdown", "Buttons": "AcceptButton", "CancelButton"),
// "RenameConfigModal" ("TitleText", "NameInput", "NameError", "Buttons": "AcceptButton",
// "CancelButton") and "RemoveConfigModal" ("QuestionText", "NameText", "Buttons": "RemoveButton",
// "CancelButton").
// Main loop.
class SettingsManager : public engine::Behaviour {
public:
    static constexpr const char* rootName = "Settings";
    static constexpr int tabCount = 5;
    static constexpr std::int32_t minSections = 1;
    static constexpr std::int32_t maxSections = 100;
    static constexpr std::int32_t minSensitivity = 0;
    static constexpr std::int32_t maxSensitivity = 100;
    static constexpr std::int32_t minAutosaveTime = 1; // s
    static constexpr std::int32_t maxUiDownscaleLevel = 10;
    static constexpr double soundPreviewDelay = 0.25; // s after the last change of a volume
    static constexpr const char* sectionSoundClip = "SectionOn";

    enum class Tab : int { main = 0, general = 1, implement = 2, calibration = 3, peripherals = 4 };

    // `parent` (in a control tree) and `settings` must outlive this behaviour's node.
    SettingsManager(engine::Control& parent, Settings& settings);
    ~SettingsManager() override;

    // The language keys offered, with their names.
    static const std::vector<std::pair<std::string, std::string>>& languagesDict();

    // Wired by the screen that puts the panel together; each may stay empty.
    UIScaler* scaler = nullptr;
    std::function<void()> openSteerCalibration;
    std::function<void()> closeSteerCalibration;
    std::function<void()> openImuCalibration;
    std::function<void()> closeImuCalibration;
    std::function<void()> openSteerTest;
    // Whether a lock covers the screen (the password control).
    std::function<bool()> isLocked;

    // Opening the screen: every field from the settings, tab 1 with the main panel.
    void Open();

    void ClickTabButton(int index);
    void OpenMain();
    void OpenAdvanced();
    void SelectTractorSimpleType();
    void SelectTractorJointType();
    void SelectTractorFrontType();
    void SelectHarvesterType();
    void EqualizeSectionConfigs();
    void ShowCreateConfigPanel();
    void OnNewConfigNameChanged();
    void OnUseTemplateToggle(bool useTemplate);
    void CreateConfiguration();
    void HideCreateConfigPanel();
    void ShowRenameConfigPanel();
    void OnRenameConfigNameChanged();
    void RenameConfiguration();
    void HideRenameConfigPanel();
    void ShowRemoveConfigModal();
    void RemoveConfiguration();
    void HideRemoveConfigModal();
    void OnSelectedConfigChanged();
    void OpenCalibrationPanel();
    void CloseCalibrationPanel();
    void OpenImuCalibrationPanel();
    void CloseImuCalibrationPanel();
    void OnSave();

    // From the calibration dialogs: shown at once, stored on save.
    void SetNewSteerMap(std::shared_ptr<const std::vector<std::int32_t>> map);
    void SetNewRollOffset(float value);
    // From the password control: the pending hash (none: no password).
    void SetNewSettingsPassword(std::optional<std::string> hash);
    bool IsSomethingChanged() const;
    bool IsDataValid();
    bool IsLocked() const { return isLocked && isLocked(); }
    // The language, scale and click volume the screen previewed go back to the stored ones.
    void RevertPreview();

    // Whether a configuration may be made or renamed to `name`: not blank and used by no other one.
    bool IsNameUsable(const std::string& name, const WorkConfiguration* renamed = nullptr) const;

    void Update() override;
    void OnDestroy() override;

    // The edited state.
    std::vector<std::shared_ptr<WorkConfiguration>> workConfigList;
    std::shared_ptr<WorkConfiguration> currWorkConfig;
    std::int32_t currentActuatorType = 0;
    std::int32_t currentVehicleType = 0;
    std::shared_ptr<const std::vector<std::int32_t>> currentSteerMap;
    std::optional<std::string> settingsPassword;

    struct SectionRow {
        engine::Panel* row = nullptr;
        std::unique_ptr<NumberField> width;
    };
    std::vector<SectionRow> sectionList;

    engine::Panel* root = nullptr;
    std::array<engine::Panel*, tabCount> tabs{};
    std::array<engine::Button*, tabCount> tabButtons{};
    std::vector<TabButton> tabColours;
    engine::Dropdown* configDropdown = nullptr;
    engine::Button* addConfigButton = nullptr;
    engine::Button* renameConfigButton = nullptr;
    engine::Button* removeConfigButton = nullptr;
    engine::Panel* mainPanel = nullptr;
    engine::Panel* advancedPanel = nullptr;
    std::vector<TabButton> viewColours;
    std::array<engine::Button*, 4> typeButtons{};
    std::vector<TabButton> typeColours;

    std::unique_ptr<NumberField> wheelBase;
    std::unique_ptr<NumberField> antennaHeight;
    std::unique_ptr<NumberField> antennaOffset;
    std::unique_ptr<NumberField> imuRollOffset;
    std::unique_ptr<NumberField> overlayWidth;
    std::unique_ptr<NumberField> sectionSensitivity;
    std::unique_ptr<NumberField> autosaveTime;
    std::unique_ptr<NumberField> workingWidth;
    std::unique_ptr<NumberField> coulterNumber;
    std::unique_ptr<NumberField> actuatorOffset;
    std::unique_ptr<NumberField> jointOffset;
    std::unique_ptr<NumberField> actuatorShift;

    engine::InputField* backendIp = nullptr;
    engine::Text* backendIpError = nullptr;
    engine::Dropdown* languageDropdown = nullptr;
    engine::Slider* uiScaleSlider = nullptr;
    engine::Slider* touchSoundSlider = nullptr;
    engine::Slider* sectionSoundSlider = nullptr;
    engine::Toggle* view3DToggle = nullptr;
    engine::Toggle* stagingToggle = nullptr;
    engine::Toggle* passwordToggle = nullptr;
    engine::InputField* rtkAddress = nullptr;
    engine::InputField* rtkPort = nullptr;
    engine::InputField* rtkUserName = nullptr;
    engine::InputField* rtkPassword = nullptr;
    engine::InputField* rtkMountPoint = nullptr;

    engine::Text* workingWidthUnit = nullptr;
    engine::Panel* sectionsPanel = nullptr;
    engine::Text* sectionWarning = nullptr;

    engine::Panel* calibCreateView = nullptr;
    engine::Panel* calibOverwriteView = nullptr;
    engine::Button* startCalibrationButton = nullptr;
    engine::Button* overwriteCalibrationButton = nullptr;
    engine::Text* calibLockedText = nullptr;
    engine::Button* imuCalibrationButton = nullptr;
    engine::Button* steerTestButton = nullptr;

    engine::Toggle* relayToggle = nullptr;
    engine::Toggle* camHorizontalFlipToggle = nullptr;
    engine::Toggle* camVerticalFlipToggle = nullptr;

    engine::Button* saveButton = nullptr;
    engine::Button* backButton = nullptr;

    engine::Panel* createConfigModal = nullptr;
    engine::InputField* newConfigName = nullptr;
    engine::Text* newConfigNameError = nullptr;
    engine::Toggle* useTemplateToggle = nullptr;
    engine::Dropdown* templateDropdown = nullptr;
    engine::Button* createAcceptButton = nullptr;
    engine::Panel* renameConfigModal = nullptr;
    engine::InputField* renameConfigName = nullptr;
    engine::Text* renameConfigNameError = nullptr;
    engine::Button* renameAcceptButton = nullptr;
    engine::Panel* removeConfigModal = nullptr;
    engine::Text* removeConfigNameText = nullptr;

    // Run by the back button; the screen sets it to its quit dialog.
    std::function<void()> onBack;

private:
    void BuildMainTab(engine::Panel& tab);
    void BuildGeneralTab(engine::Panel& tab);
    void BuildImplementTab(engine::Panel& tab);
    void BuildCalibrationTab(engine::Panel& tab);
    void BuildPeripheralsTab(engine::Panel& tab);
    void BuildConfigDialogs(engine::Control& parent);
    std::unique_ptr<NumberField> AddNumber(engine::Control& tab, const std::string& name, const char* identifier,
                                           const char* builtInText, int range);

    // Every field from the stored settings and the shown configuration.
    void Reload();
    void ShowConfiguration(const std::shared_ptr<WorkConfiguration>& config);
    void FillConfigDropdowns();
    void FillSections(const std::vector<float>& widths);
    void RebuildEqualSections();
    void SelectKinematicType(std::int32_t actuatorType, std::int32_t vehicleType);
    void ShowCalibrationView();
    // Checks and shows the save button, the section warning and the calibration buttons.
    void Evaluate();
    void OnLanguageChosen();
    void OnVolumeChanged(bool touch);
    std::vector<NumberField*> AllNumberFields() const;
    std::string SelectedLanguage() const;
    std::vector<float> SectionWidths() const;
    bool SectionsValid();
    std::optional<std::int32_t> WholeNumber(NumberField& field, std::int32_t min, std::int32_t max, bool clamp);

    Settings& settings;
    // The caster password as last read: the credential store may hand it over after the screen opened.
    std::string shownRtkPassword;
    engine::TimerId soundTimer;
    bool previewPending = false;
};

}  // namespace tarvisk
