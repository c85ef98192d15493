#include "settings/panels/SettingsManager.h"

#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Dropdown.h"
#include "engine/controls/Image.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Slider.h"
#include "engine/controls/Text.h"
#include "engine/controls/Toggle.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/ISoundPlayer.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "settings/WorkConfiguration.h"
#include "settings/panels/SettingsPasswordCtrl.h"
#include "ui/AppSound.h"
#include "ui/DialogControls.h"
#include "ui/NumberField.h"
#include "ui/UIScaler.h"

#include <asio/ip/address.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <system_error>

namespace tarvisk {

namespace {

using engine::Button;
using engine::Dropdown;
using engine::Image;
using engine::InputField;
using engine::Panel;
using engine::Slider;
using engine::Text;
using engine::Toggle;

bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// A button with a "Background" that shows whether it is the chosen one, and its caption.
Button& AddChoiceButton(engine::Control& parent, std::string name, const char* identifier, const char* builtInText,
                        std::vector<TabButton>& colours) {
    auto& button = parent.Add<Button>(std::move(name));
    auto& background = button.Add<Image>("Background");
    background.SetRaycastTarget(false);
    LangResolver::AddLabel(button, "Label", identifier, builtInText);
    colours.emplace_back(background);
    return button;
}

Toggle& AddToggle(engine::Control& parent, std::string name, const char* identifier, const char* builtInText) {
    auto& toggle = parent.Add<Toggle>(std::move(name));
    LangResolver::AddLabel(toggle, "Label", identifier, builtInText);
    return toggle;
}

Panel& AddRow(engine::Control& parent, const std::string& name, const char* identifier, const char* builtInText) {
    auto& row = parent.Add<Panel>(name + "Row");
    LangResolver::AddLabel(row, "Label", identifier, builtInText);
    return row;
}

InputField& AddTextField(engine::Control& parent, const std::string& name, const char* identifier,
                         const char* builtInText, InputField::ContentType type = InputField::ContentType::Standard) {
    Panel& row = AddRow(parent, name, identifier, builtInText);
    return row.Add<InputField>(name, type);
}

Slider& AddSlider(engine::Control& parent, const std::string& name, const char* identifier, const char* builtInText,
                  float min, float max, bool whole) {
    Panel& row = AddRow(parent, name, identifier, builtInText);
    return row.Add<Slider>(name + "Slider", min, max, whole);
}

std::optional<float> ParseField(const NumberField& field) {
    return NumberField::Parse(field.input->text(), field.DecimalComma());
}

// The field's value differs from `stored`, or the field holds no number.
bool Differs(const NumberField& field, float stored) {
    const std::optional<float> value = ParseField(field);
    return !value || *value != stored;
}

bool SameMap(const std::shared_ptr<const std::vector<std::int32_t>>& a,
             const std::shared_ptr<const std::vector<std::int32_t>>& b) {
    const bool aEmpty = !a || a->empty();
    const bool bEmpty = !b || b->empty();
    if (aEmpty || bEmpty) return aEmpty == bEmpty;
    return *a == *b;
}

// The kinematic choices, in button order: actuator type, vehicle type.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 4> kinematicTypes{{{0, 0}, {1, 0}, {2, 0}, {2, 1}}};

}  // namespace

const std::vector<std::pair<std::string, std::string>>& SettingsManager::languagesDict() {
    static const std::vector<std::pair<std::string, std::string>> languages{{"pl-PL", "Polski"}, {"en-US", "English"}};
    return languages;
}

SettingsManager::SettingsManager(engine::Control& parent, Settings& settings) : settings(settings) {
    root = &parent.Add<Panel>(rootName);
    LangResolver::AddLabel(*root, "TitleText", "settings_title", "Settings");
    auto& tabBar = root->Add<Panel>("TabBar");
    constexpr std::array<std::pair<const char*, const char*>, tabCount> tabCaptions{{
        {"settings_tab_vehicle", "Vehicle"},
        {"settings_tab_general", "General"},
        {"settings_tab_implement", "Implement"},
        {"settings_tab_calibration", "Calibration"},
        {"settings_tab_peripherals", "Peripherals"},
    }};
    for (int i = 0; i < tabCount; ++i) {
        tabButtons[i] = &AddChoiceButton(tabBar, "Tab" + std::to_string(i + 1) + "Button", tabCaptions[i].first,
                                         tabCaptions[i].second, tabColours);
        tabButtons[i]->onClick.AddListener([this, i] { ClickTabButton(i); });
    }
    for (int i = 0; i < tabCount; ++i) tabs[i] = &root->Add<Panel>("Tab" + std::to_string(i + 1));
    BuildMainTab(*tabs[0]);
    BuildGeneralTab(*tabs[1]);
    BuildImplementTab(*tabs[2]);
    BuildCalibrationTab(*tabs[3]);
    BuildPeripheralsTab(*tabs[4]);

    auto& buttons = root->Add<Panel>("Buttons");
    saveButton = &DialogControls::AddButton(buttons, "SaveButton", "settings_save", "Save");
    backButton = &DialogControls::AddButton(buttons, "BackButton", "settings_back", "Back");
    saveButton->SetInteractable(false);
    saveButton->onClick.AddListener([this] { OnSave(); });
    backButton->onClick.AddListener([this] {
        if (onBack) onBack();
    });

    BuildConfigDialogs(parent);
}

SettingsManager::~SettingsManager() = default;

std::unique_ptr<NumberField> SettingsManager::AddNumber(engine::Control& tab, const std::string& name,
                                                        const char* identifier, const char* builtInText, int range) {
    Panel& row = AddRow(tab, name, identifier, builtInText);
    auto field = std::make_unique<NumberField>(row, name, static_cast<NumberField::Range>(range));
    field->input->onValueChanged.AddListener([this](const std::string&) { Evaluate(); });
    return field;
}

void SettingsManager::BuildMainTab(Panel& tab) {
    Panel& configRow = AddRow(tab, "Config", "settings_config", "Vehicle configuration");
    configDropdown = &configRow.Add<Dropdown>("ConfigDropdown");
    configDropdown->onValueChanged.AddListener([this](int) { OnSelectedConfigChanged(); });
    auto& configButtons = tab.Add<Panel>("ConfigButtons");
    addConfigButton = &DialogControls::AddButton(configButtons, "AddConfigButton", "settings_config_add", "New");
    renameConfigButton =
        &DialogControls::AddButton(configButtons, "RenameConfigButton", "settings_config_rename", "Rename");
    removeConfigButton =
        &DialogControls::AddButton(configButtons, "RemoveConfigButton", "settings_config_remove", "Remove");
    addConfigButton->onClick.AddListener([this] { ShowCreateConfigPanel(); });
    renameConfigButton->onClick.AddListener([this] { ShowRenameConfigPanel(); });
    removeConfigButton->onClick.AddListener([this] { ShowRemoveConfigModal(); });
    LangResolver::AddLabel(tab, "ActiveHintText", "settings_config_hint",
                           "The configuration shown when saving becomes the active one.");

    auto& viewButtons = tab.Add<Panel>("ViewButtons");
    AddChoiceButton(viewButtons, "MainViewButton", "settings_view_main", "Main", viewColours)
        .onClick.AddListener([this] { OpenMain(); });
    AddChoiceButton(viewButtons, "AdvancedViewButton", "settings_view_advanced", "Advanced", viewColours)
        .onClick.AddListener([this] { OpenAdvanced(); });

    mainPanel = &tab.Add<Panel>("MainPanel");
    auto& types = mainPanel->Add<Panel>("TypeButtons");
    constexpr std::array<std::array<const char*, 3>, 4> typeNames{{
        {"TractorSimpleButton", "settings_type_tractor_rigid", "Tractor, rigid implement"},
        {"TractorJointButton", "settings_type_tractor_towed", "Tractor, towed implement"},
        {"TractorFrontButton", "settings_type_tractor_front", "Tractor, front implement"},
        {"HarvesterButton", "settings_type_harvester", "Harvester"},
    }};
    for (std::size_t i = 0; i < typeNames.size(); ++i)
        typeButtons[i] = &AddChoiceButton(types, typeNames[i][0], typeNames[i][1], typeNames[i][2], typeColours);
    typeButtons[0]->onClick.AddListener([this] { SelectTractorSimpleType(); });
    typeButtons[1]->onClick.AddListener([this] { SelectTractorJointType(); });
    typeButtons[2]->onClick.AddListener([this] { SelectTractorFrontType(); });
    typeButtons[3]->onClick.AddListener([this] { SelectHarvesterType(); });
    wheelBase = AddNumber(*mainPanel, "WheelBase", "settings_wheel_base", "Wheelbase (m)",
                          static_cast<int>(NumberField::Range::positive));
    antennaHeight = AddNumber(*mainPanel, "AntennaHeight", "settings_antenna_height", "Antenna height (m)",
                              static_cast<int>(NumberField::Range::nonNegative));
    antennaOffset = AddNumber(*mainPanel, "AntennaOffset", "settings_antenna_offset", "Antenna offset (m)",
                              static_cast<int>(NumberField::Range::any));

    advancedPanel = &tab.Add<Panel>("AdvancedPanel");
    imuRollOffset = AddNumber(*advancedPanel, "ImuRollOffset", "settings_imu_roll_offset", "IMU roll offset (°)",
                              static_cast<int>(NumberField::Range::any));
    overlayWidth = AddNumber(*advancedPanel, "OverlayWidth", "settings_overlay_width", "Overlap of passes (m)",
                             static_cast<int>(NumberField::Range::any));
    sectionSensitivity = AddNumber(*advancedPanel, "Sensitivity", "settings_sensitivity",
                                   "Section sensitivity (%)", static_cast<int>(NumberField::Range::any));
}

void SettingsManager::BuildGeneralTab(Panel& tab) {
    backendIp = &AddTextField(tab, "BackendIp", "settings_backend_ip", "Backend address");
    backendIpError = &LangResolver::AddLabel(*backendIp->parent(), "BackendIpError", "settings_backend_ip_invalid",
                                             "Enter an IP address, e.g. 127.0.0.1");
    backendIpError->SetVisible(false);
    backendIp->onValueChanged.AddListener([this](const std::string&) { Evaluate(); });
    autosaveTime = AddNumber(tab, "AutosaveTime", "settings_autosave", "Autosave every (s)",
                             static_cast<int>(NumberField::Range::any));

    Panel& languageRow = AddRow(tab, "Language", "settings_language", "Language");
    languageDropdown = &languageRow.Add<Dropdown>("LanguageDropdown");
    for (const auto& [key, name] : languagesDict()) languageDropdown->AddOption(name);
    languageDropdown->onValueChanged.AddListener([this](int) { OnLanguageChosen(); });

    uiScaleSlider = &AddSlider(tab, "UiScale", "settings_ui_scale", "Interface size (smaller →)", 0.0f,
                               static_cast<float>(maxUiDownscaleLevel), true);
    uiScaleSlider->onValueChanged.AddListener([this](float level) {
        if (scaler) scaler->ScaleReload(static_cast<std::int32_t>(level));
        previewPending = true;
        Evaluate();
    });
    touchSoundSlider = &AddSlider(tab, "TouchSound", "settings_touch_sound", "Touch sound volume", 0.0f, 1.0f, false);
    touchSoundSlider->onValueChanged.AddListener([this](float) { OnVolumeChanged(true); });
    sectionSoundSlider =
        &AddSlider(tab, "SectionSound", "settings_section_sound", "Section sound volume", 0.0f, 1.0f, false);
    sectionSoundSlider->onValueChanged.AddListener([this](float) { OnVolumeChanged(false); });

    view3DToggle = &AddToggle(tab, "View3DToggle", "settings_view_3d", "3D vehicle view");
    stagingToggle = &AddToggle(tab, "StagingToggle", "settings_staging", "Accept pre-release updates");
    passwordToggle = &AddToggle(tab, "PasswordToggle", "settings_password", "Lock the settings with a password");
    for (Toggle* toggle : {view3DToggle, stagingToggle, passwordToggle})
        toggle->onValueChanged.AddListener([this](bool) { Evaluate(); });

    LangResolver::AddLabel(tab, "CasterTitle", "settings_caster_title", "Correction data (NTRIP)");
    rtkAddress = &AddTextField(tab, "RtkAddress", "settings_rtk_address", "Caster address");
    rtkPort = &AddTextField(tab, "RtkPort", "settings_rtk_port", "Port");
    rtkUserName = &AddTextField(tab, "RtkUserName", "settings_rtk_user", "User");
    rtkPassword = &AddTextField(tab, "RtkPassword", "settings_rtk_password", "Password", InputField::ContentType::Password);
    rtkMountPoint = &AddTextField(tab, "RtkMountPoint", "settings_rtk_mount_point", "Mount point");
    for (InputField* field : {rtkAddress, rtkPort, rtkUserName, rtkPassword, rtkMountPoint})
        field->onValueChanged.AddListener([this](const std::string&) { Evaluate(); });
}

void SettingsManager::BuildImplementTab(Panel& tab) {
    workingWidth = AddNumber(tab, "WorkingWidth", "settings_working_width", "Working width (m)",
                             static_cast<int>(NumberField::Range::positive));
    workingWidthUnit = &workingWidth->input->parent()->Add<Text>("WorkingWidthText");
    coulterNumber = AddNumber(tab, "CoulterNumber", "settings_sections_count", "Number of sections",
                              static_cast<int>(NumberField::Range::any));
    // Registered after Evaluate: the new rows are checked by the Evaluate they run themselves.
    workingWidth->input->onValueChanged.AddListener([this](const std::string&) { RebuildEqualSections(); });
    coulterNumber->input->onValueChanged.AddListener([this](const std::string&) { RebuildEqualSections(); });
    DialogControls::AddButton(tab, "EqualizeButton", "settings_sections_equalize", "Equal widths")
        .onClick.AddListener([this] { EqualizeSectionConfigs(); });
    LangResolver::AddLabel(tab, "SectionsTitle", "settings_sections_title", "Section widths (m), left to right");
    sectionsPanel = &tab.Add<Panel>("Sections");
    sectionWarning = &LangResolver::AddLabel(tab, "SectionWarning", "settings_sections_warning",
                                             "The section widths must be above 0 and add up to the working width");
    sectionWarning->SetVisible(false);
    actuatorOffset = AddNumber(tab, "ActuatorOffset", "settings_actuator_offset", "Implement offset (m)",
                               static_cast<int>(NumberField::Range::any));
    jointOffset = AddNumber(tab, "JointOffset", "settings_joint_offset", "Joint offset (m)",
                            static_cast<int>(NumberField::Range::any));
    actuatorShift = AddNumber(tab, "ActuatorShift", "settings_actuator_shift", "Implement side shift (m)",
                              static_cast<int>(NumberField::Range::any));
}

void SettingsManager::BuildCalibrationTab(Panel& tab) {
    calibCreateView = &tab.Add<Panel>("CalibCreateView");
    LangResolver::AddLabel(*calibCreateView, "Text", "settings_calib_none", "The steering is not calibrated yet.");
    startCalibrationButton = &DialogControls::AddButton(*calibCreateView, "StartCalibrationButton",
                                                        "settings_calib_start", "Calibrate the steering");
    calibOverwriteView = &tab.Add<Panel>("CalibOverwriteView");
    LangResolver::AddLabel(*calibOverwriteView, "Text", "settings_calib_present",
                           "The steering is calibrated. A new calibration replaces the stored one.");
    overwriteCalibrationButton = &DialogControls::AddButton(*calibOverwriteView, "OverwriteCalibrationButton",
                                                            "settings_calib_overwrite", "Calibrate again");
    calibLockedText = &LangResolver::AddLabel(tab, "CalibLockedText", "settings_calib_save_first",
                                              "Save or undo the changes before calibrating.");
    auto& imuView = tab.Add<Panel>("ImuView");
    LangResolver::AddLabel(imuView, "Text", "settings_imu_calib_text",
                           "The IMU calibration measures the roll offset from two opposite runs.");
    imuCalibrationButton =
        &DialogControls::AddButton(imuView, "ImuCalibrationButton", "settings_imu_calib_start", "Calibrate the IMU");
    auto& steerTestView = tab.Add<Panel>("SteerTestView");
    LangResolver::AddLabel(steerTestView, "Text", "settings_steer_test_text",
                           "The steering test turns the wheels to the angle set on a slider.");
    steerTestButton =
        &DialogControls::AddButton(steerTestView, "SteerTestButton", "settings_steer_test_start", "Test the steering");
    startCalibrationButton->onClick.AddListener([this] { OpenCalibrationPanel(); });
    overwriteCalibrationButton->onClick.AddListener([this] { OpenCalibrationPanel(); });
    imuCalibrationButton->onClick.AddListener([this] { OpenImuCalibrationPanel(); });
    steerTestButton->onClick.AddListener([this] {
        if (openSteerTest) openSteerTest();
    });
    for (Button* button : {startCalibrationButton, overwriteCalibrationButton, imuCalibrationButton, steerTestButton})
        button->SetInteractable(false);
}

void SettingsManager::BuildPeripheralsTab(Panel& tab) {
    relayToggle = &AddToggle(tab, "RelayToggle", "settings_relay_open", "Relays open while a section works");
    camHorizontalFlipToggle =
        &AddToggle(tab, "CamHorizontalFlipToggle", "settings_cam_flip_h", "Mirror the camera horizontally");
    camVerticalFlipToggle =
        &AddToggle(tab, "CamVerticalFlipToggle", "settings_cam_flip_v", "Mirror the camera vertically");
    for (Toggle* toggle : {relayToggle, camHorizontalFlipToggle, camVerticalFlipToggle})
        toggle->onValueChanged.AddListener([this](bool) { Evaluate(); });
}

void SettingsManager::BuildConfigDialogs(engine::Control& parent) {
    createConfigModal = &DialogControls::AddRoot(parent, "CreateConfigModal");
    LangResolver::AddLabel(*createConfigModal, "TitleText", "settings_config_new_title", "New vehicle configuration");
    newConfigName = &createConfigModal->Add<InputField>("NameInput");
    newConfigNameError = &createConfigModal->Add<Text>("NameError");
    newConfigNameError->SetVisible(false);
    useTemplateToggle = &AddToggle(*createConfigModal, "UseTemplateToggle", "settings_config_use_template",
                                   "Copy of another configuration");
    templateDropdown = &createConfigModal->Add<Dropdown>("TemplateDropdown");
    auto& createButtons = createConfigModal->Add<Panel>("Buttons");
    createAcceptButton = &DialogControls::AddButton(createButtons, "AcceptButton", "settings_config_create", "Create");
    DialogControls::AddButton(createButtons, "CancelButton", "cancel", "Cancel").onClick.AddListener([this] {
        HideCreateConfigPanel();
    });
    newConfigName->onValueChanged.AddListener([this](const std::string&) { OnNewConfigNameChanged(); });
    useTemplateToggle->onValueChanged.AddListener([this](bool on) { OnUseTemplateToggle(on); });
    createAcceptButton->onClick.AddListener([this] { CreateConfiguration(); });

    renameConfigModal = &DialogControls::AddRoot(parent, "RenameConfigModal");
    LangResolver::AddLabel(*renameConfigModal, "TitleText", "settings_config_rename_title", "Rename the configuration");
    renameConfigName = &renameConfigModal->Add<InputField>("NameInput");
    renameConfigNameError = &renameConfigModal->Add<Text>("NameError");
    renameConfigNameError->SetVisible(false);
    auto& renameButtons = renameConfigModal->Add<Panel>("Buttons");
    renameAcceptButton = &DialogControls::AddButton(renameButtons, "AcceptButton", "settings_config_rename", "Rename");
    DialogControls::AddButton(renameButtons, "CancelButton", "cancel", "Cancel").onClick.AddListener([this] {
        HideRenameConfigPanel();
    });
    renameConfigName->onValueChanged.AddListener([this](const std::string&) { OnRenameConfigNameChanged(); });
    renameAcceptButton->onClick.AddListener([this] { RenameConfiguration(); });

    removeConfigModal = &DialogControls::AddRoot(parent, "RemoveConfigModal");
    LangResolver::AddLabel(*removeConfigModal, "QuestionText", "settings_config_remove_question",
                           "Remove this vehicle configuration?");
    removeConfigNameText = &removeConfigModal->Add<Text>("NameText");
    auto& removeButtons = removeConfigModal->Add<Panel>("Buttons");
    DialogControls::AddButton(removeButtons, "RemoveButton", "settings_config_remove", "Remove")
        .onClick.AddListener([this] { RemoveConfiguration(); });
    DialogControls::AddButton(removeButtons, "CancelButton", "cancel", "Cancel").onClick.AddListener([this] {
        HideRemoveConfigModal();
    });
}

void SettingsManager::OnDestroy() {
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    sectionList.clear();
    for (Panel** panel : {&root, &createConfigModal, &renameConfigModal, &removeConfigModal}) {
        if (*panel) (*panel)->Destroy();
        *panel = nullptr;
    }
}

// Opening and filling.

void SettingsManager::Open() {
    Reload();
    ClickTabButton(static_cast<int>(Tab::main));
    OpenMain();
    createConfigModal->SetVisible(false);
    renameConfigModal->SetVisible(false);
    removeConfigModal->SetVisible(false);
}

void SettingsManager::Reload() {
    workConfigList = settings.AllWorkConfigurations();
    std::shared_ptr<WorkConfiguration> shown = settings.WorkConfiguration();
    const std::string activeName = settings.WorkConfigName();
    for (const auto& config : workConfigList)
        if (config->name == activeName) {
            shown = config;
            break;
        }
    if (!shown && !workConfigList.empty()) shown = workConfigList.front();

    backendIp->SetTextWithoutNotify(settings.BackendIp());
    autosaveTime->SetValue(settings.AutosaveTime());
    const std::string language = settings.CountryCode();
    int languageIndex = -1;
    for (std::size_t i = 0; i < languagesDict().size(); ++i)
        if (languagesDict()[i].first == language) languageIndex = static_cast<int>(i);
    // The resolver's name of its fallback table counts as English.
    if (languageIndex < 0) languageIndex = (language == LangResolver::fallbackLanguage || language.rfind("en", 0) == 0) ? 1 : 0;
    languageDropdown->SetValueWithoutNotify(languageIndex);
    uiScaleSlider->SetValueWithoutNotify(static_cast<float>(settings.UiDownscaleLevel()));
    touchSoundSlider->SetValueWithoutNotify(settings.TouchSound());
    sectionSoundSlider->SetValueWithoutNotify(settings.SectionStateSound());
    view3DToggle->SetIsOnWithoutNotify(settings.VehicleView() == 0);
    stagingToggle->SetIsOnWithoutNotify(settings.AllowStagingVersion());
    rtkAddress->SetTextWithoutNotify(settings.RtkAddress());
    rtkPort->SetTextWithoutNotify(settings.RtkPort());
    rtkUserName->SetTextWithoutNotify(settings.RtkUserName());
    shownRtkPassword = settings.RtkPassword();
    rtkPassword->SetTextWithoutNotify(shownRtkPassword);
    rtkMountPoint->SetTextWithoutNotify(settings.RtkMountPoint());
    settingsPassword = settings.SettingsPassword();
    passwordToggle->SetIsOnWithoutNotify(SettingsPasswordCtrl::HasPassword(settingsPassword));

    currWorkConfig = shown;
    FillConfigDropdowns();
    ShowConfiguration(shown);
}

void SettingsManager::FillConfigDropdowns() {
    std::vector<std::string> names;
    int shownIndex = 0;
    for (std::size_t i = 0; i < workConfigList.size(); ++i) {
        names.push_back(workConfigList[i]->name);
        if (workConfigList[i] == currWorkConfig) shownIndex = static_cast<int>(i);
    }
    configDropdown->ClearOptions();
    configDropdown->AddOptions(names);
    configDropdown->SetValueWithoutNotify(shownIndex);
    templateDropdown->ClearOptions();
    templateDropdown->AddOptions(names);
    templateDropdown->SetValueWithoutNotify(shownIndex);
}

void SettingsManager::ShowConfiguration(const std::shared_ptr<WorkConfiguration>& config) {
    currWorkConfig = config;
    if (!config) {
        Evaluate();
        return;
    }
    wheelBase->SetValue(config->wheelBase);
    antennaHeight->SetValue(config->antennaHeight);
    antennaOffset->SetValue(config->antennaOffset);
    imuRollOffset->SetValue(config->imuRollOffset);
    overlayWidth->SetValue(config->overlayWidth);
    sectionSensitivity->SetValue(static_cast<float>(config->sectionSensitivity));
    workingWidth->SetValue(config->workingWidth);
    coulterNumber->SetValue(static_cast<float>(config->coulterNumber));
    actuatorOffset->SetValue(config->actuatorOffset);
    jointOffset->SetValue(config->jointOffset);
    actuatorShift->SetValue(config->actuatorShift);
    relayToggle->SetIsOnWithoutNotify(config->relayOpenOnActive);
    camHorizontalFlipToggle->SetIsOnWithoutNotify(config->camHorizontalFlip);
    camVerticalFlipToggle->SetIsOnWithoutNotify(config->camVerticalFlip);
    currentSteerMap = config->steerMap;
    SelectKinematicType(config->actuatorType, config->vehicleType);
    for (std::size_t i = 0; i < workConfigList.size(); ++i)
        if (workConfigList[i] == config) configDropdown->SetValueWithoutNotify(static_cast<int>(i));
    FillSections(config->sectionsWidth);
}

void SettingsManager::FillSections(const std::vector<float>& widths) {
    for (SectionRow& row : sectionList)
        if (row.row) row.row->Destroy();
    sectionList.clear();
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        SectionRow row;
        row.row = &sectionsPanel->Add<Panel>("Section" + number + "Row");
        row.row->Add<Text>("Number", number + ": ");
        row.width = std::make_unique<NumberField>(*row.row, "Width", NumberField::Range::positive);
        row.width->SetValue(widths[i]);
        row.width->input->onValueChanged.AddListener([this](const std::string&) { Evaluate(); });
        sectionList.push_back(std::move(row));
    }
    Evaluate();
}

void SettingsManager::RebuildEqualSections() {
    const std::optional<std::int32_t> count = WholeNumber(*coulterNumber, minSections, maxSections, true);
    const std::optional<float> width = ParseField(*workingWidth);
    if (!count || !width || !(*width > 0.0f)) return;
    FillSections(WorkConfiguration::EqualSections(*count, *width));
}

void SettingsManager::EqualizeSectionConfigs() { RebuildEqualSections(); }

void SettingsManager::SelectKinematicType(std::int32_t actuatorType, std::int32_t vehicleType) {
    currentActuatorType = actuatorType;
    currentVehicleType = vehicleType;
    for (std::size_t i = 0; i < kinematicTypes.size(); ++i)
        typeColours[i].SetState(kinematicTypes[i] == std::pair{actuatorType, vehicleType});
    Evaluate();
}

void SettingsManager::SelectTractorSimpleType() { SelectKinematicType(0, 0); }
void SettingsManager::SelectTractorJointType() { SelectKinematicType(1, 0); }
void SettingsManager::SelectTractorFrontType() { SelectKinematicType(2, 0); }
void SettingsManager::SelectHarvesterType() { SelectKinematicType(2, 1); }

void SettingsManager::ClickTabButton(int index) {
    if (index < 0 || index >= tabCount) return;
    for (int i = 0; i < tabCount; ++i) {
        tabs[i]->SetVisible(i == index);
        tabColours[i].SetState(i == index);
    }
}

void SettingsManager::OpenMain() {
    mainPanel->SetVisible(true);
    advancedPanel->SetVisible(false);
    viewColours[0].SetState(true);
    viewColours[1].SetState(false);
}

void SettingsManager::OpenAdvanced() {
    mainPanel->SetVisible(false);
    advancedPanel->SetVisible(true);
    viewColours[0].SetState(false);
    viewColours[1].SetState(true);
}

// Checks.

std::optional<std::int32_t> SettingsManager::WholeNumber(NumberField& field, std::int32_t min, std::int32_t max,
                                                         bool clamp) {
    const std::optional<float> value = ParseField(field);
    if (!value) {
        field.Refuse(NumberField::invalidIdentifier, NumberField::invalidText);
        return std::nullopt;
    }
    if (*value != std::floor(*value)) {
        field.Refuse("settings_whole_number", "Enter a whole number");
        return std::nullopt;
    }
    if (clamp) {
        const float clamped = std::clamp(*value, static_cast<float>(min), static_cast<float>(max));
        if (clamped != *value) field.input->SetTextWithoutNotify(std::to_string(static_cast<std::int32_t>(clamped)));
        field.ClearError();
        return static_cast<std::int32_t>(clamped);
    }
    if (*value < static_cast<float>(min)) {
        field.Refuse("settings_autosave_min", "Enter at least 1 second");
        return std::nullopt;
    }
    if (*value > static_cast<float>(max)) {
        field.Refuse(NumberField::invalidIdentifier, NumberField::invalidText);
        return std::nullopt;
    }
    field.ClearError();
    return static_cast<std::int32_t>(*value);
}

std::vector<float> SettingsManager::SectionWidths() const {
    std::vector<float> widths;
    for (const SectionRow& row : sectionList) widths.push_back(ParseField(*row.width).value_or(-1.0f));
    return widths;
}

bool SettingsManager::SectionsValid() {
    bool valid = !sectionList.empty();
    double sum = 0.0;
    for (SectionRow& row : sectionList) {
        const std::optional<float> width = row.width->Accept();
        if (!width) valid = false;
        else sum += *width;
    }
    const std::optional<float> width = ParseField(*workingWidth);
    const std::optional<float> count = ParseField(*coulterNumber);
    if (!width || !count || static_cast<float>(sectionList.size()) != *count) {
        valid = false;
    } else if (valid) {
        // The rows are single-precision numbers; their sum may miss the width by their rounding only.
        const double tolerance = 4.0 * std::numeric_limits<float>::epsilon() * std::max(1.0, static_cast<double>(*width)) *
                                 static_cast<double>(sectionList.size());
        valid = std::fabs(sum - static_cast<double>(*width)) <= tolerance;
    }
    sectionWarning->SetVisible(!valid);
    return valid;
}

bool SettingsManager::IsDataValid() {
    bool valid = true;
    std::error_code ec;
    asio::ip::make_address(backendIp->text(), ec);
    backendIpError->SetVisible(static_cast<bool>(ec));
    if (ec) valid = false;

    for (NumberField* field : {antennaHeight.get(), antennaOffset.get(), wheelBase.get(), workingWidth.get(),
                               actuatorOffset.get(), actuatorShift.get(), jointOffset.get(), imuRollOffset.get()})
        if (!field->Accept()) valid = false;
    const std::optional<float> overlay = overlayWidth->Accept();
    if (!overlay) {
        valid = false;
    } else if (const std::optional<float> width = ParseField(*workingWidth); width && *overlay >= *width) {
        // Passes closer than the overlap would put the parallel lines on top of each other.
        overlayWidth->Refuse("settings_overlay_too_wide", "Enter an overlap smaller than the working width");
        valid = false;
    }
    if (!WholeNumber(*sectionSensitivity, minSensitivity, maxSensitivity, true)) valid = false;
    if (!WholeNumber(*coulterNumber, minSections, maxSections, true)) valid = false;
    if (!WholeNumber(*autosaveTime, minAutosaveTime, std::numeric_limits<std::int32_t>::max() / 2, false)) valid = false;
    if (languageDropdown->options().empty()) valid = false;
    if (!SectionsValid()) valid = false;
    if (!currWorkConfig || Blank(currWorkConfig->name)) valid = false;
    return valid;
}

std::string SettingsManager::SelectedLanguage() const {
    const int index = languageDropdown->value();
    if (index < 0 || index >= static_cast<int>(languagesDict().size())) return {};
    return languagesDict()[static_cast<std::size_t>(index)].first;
}

bool SettingsManager::IsSomethingChanged() const {
    if (!currWorkConfig) return true;
    const WorkConfiguration& c = *currWorkConfig;
    if (backendIp->text() != settings.BackendIp()) return true;
    if (Differs(*antennaHeight, c.antennaHeight) || Differs(*antennaOffset, c.antennaOffset) ||
        Differs(*wheelBase, c.wheelBase) || Differs(*workingWidth, c.workingWidth) ||
        Differs(*overlayWidth, c.overlayWidth) ||
        Differs(*sectionSensitivity, static_cast<float>(c.sectionSensitivity)) ||
        Differs(*coulterNumber, static_cast<float>(c.coulterNumber)) || Differs(*actuatorOffset, c.actuatorOffset) ||
        Differs(*actuatorShift, c.actuatorShift) || Differs(*jointOffset, c.jointOffset) ||
        Differs(*autosaveTime, settings.AutosaveTime()) || Differs(*imuRollOffset, c.imuRollOffset))
        return true;
    if (SelectedLanguage() != settings.CountryCode()) return true;
    if (currentActuatorType != c.actuatorType || currentVehicleType != c.vehicleType) return true;
    if (!SameMap(currentSteerMap, c.steerMap)) return true;
    if (rtkAddress->text() != settings.RtkAddress() || rtkPort->text() != settings.RtkPort() ||
        rtkUserName->text() != settings.RtkUserName() || rtkPassword->text() != settings.RtkPassword() ||
        rtkMountPoint->text() != settings.RtkMountPoint())
        return true;
    if (touchSoundSlider->value() != settings.TouchSound() ||
        sectionSoundSlider->value() != settings.SectionStateSound())
        return true;
    if (static_cast<std::int32_t>(uiScaleSlider->value()) != settings.UiDownscaleLevel()) return true;
    if (view3DToggle->isOn() != (settings.VehicleView() == 0)) return true;
    if (stagingToggle->isOn() != settings.AllowStagingVersion()) return true;
    if (relayToggle->isOn() != c.relayOpenOnActive || camHorizontalFlipToggle->isOn() != c.camHorizontalFlip ||
        camVerticalFlipToggle->isOn() != c.camVerticalFlip)
        return true;
    const std::optional<std::string> stored = settings.SettingsPassword();
    if (SettingsPasswordCtrl::HasPassword(settingsPassword) != SettingsPasswordCtrl::HasPassword(stored) ||
        (SettingsPasswordCtrl::HasPassword(settingsPassword) && *settingsPassword != *stored))
        return true;
    if (SectionWidths() != c.sectionsWidth) return true;
    if (c.name != settings.WorkConfigName()) return true;
    const auto storedList = settings.AllWorkConfigurations();
    if (storedList.size() != workConfigList.size()) return true;
    for (const auto& config : storedList)
        if (std::find(workConfigList.begin(), workConfigList.end(), config) == workConfigList.end()) return true;
    return false;
}

void SettingsManager::Evaluate() {
    // Rows are made while the screen is built; nothing to check before the fields exist.
    if (!saveButton || !languageDropdown || !autosaveTime || !actuatorShift) return;
    const bool valid = IsDataValid();
    const bool changed = IsSomethingChanged();
    saveButton->SetInteractable(valid && changed);
    removeConfigButton->SetInteractable(workConfigList.size() > 1);
    if (workingWidthUnit) {
        const std::optional<float> width = ParseField(*workingWidth);
        workingWidthUnit->SetText(width ? NumberField::Format(*width, workingWidth->DecimalComma()) + " m" : "");
    }
    ShowCalibrationView();
    calibLockedText->SetVisible(changed);
    Update();
}

void SettingsManager::Update() {
    if (!saveButton) return;
    // A password the store answered late fills the field, unless the driver has typed one meanwhile;
    // otherwise saving would write the empty field over it.
    if (rtkPassword->text() == shownRtkPassword) {
        if (std::string stored = settings.RtkPassword(); stored != shownRtkPassword) {
            shownRtkPassword = stored;
            rtkPassword->SetTextWithoutNotify(std::move(stored));
            Evaluate();
            return;
        }
    }
    // The calibrations run against what is stored: not while there are changes to save.
    const bool unsaved = calibLockedText->IsVisible();
    startCalibrationButton->SetInteractable(static_cast<bool>(openSteerCalibration) && !unsaved);
    overwriteCalibrationButton->SetInteractable(static_cast<bool>(openSteerCalibration) && !unsaved);
    imuCalibrationButton->SetInteractable(static_cast<bool>(openImuCalibration));
    steerTestButton->SetInteractable(static_cast<bool>(openSteerTest));
}

void SettingsManager::ShowCalibrationView() {
    const bool calibrated = currentSteerMap && !currentSteerMap->empty();
    calibOverwriteView->SetVisible(calibrated);
    calibCreateView->SetVisible(!calibrated);
}

std::vector<NumberField*> SettingsManager::AllNumberFields() const {
    std::vector<NumberField*> fields{wheelBase.get(),     antennaHeight.get(), antennaOffset.get(),
                                     imuRollOffset.get(), overlayWidth.get(),  sectionSensitivity.get(),
                                     autosaveTime.get(),  workingWidth.get(),  coulterNumber.get(),
                                     actuatorOffset.get(), jointOffset.get(),  actuatorShift.get()};
    for (const SectionRow& row : sectionList) fields.push_back(row.width.get());
    return fields;
}

// Previews.

void SettingsManager::OnLanguageChosen() {
    const std::string language = SelectedLanguage();
    if (LangResolver::self && root->tree() && !language.empty()) {
        // The numbers keep their values when the decimal separator changes with the language.
        std::vector<std::pair<NumberField*, float>> values;
        for (NumberField* field : AllNumberFields())
            if (const std::optional<float> value = ParseField(*field)) values.emplace_back(field, *value);
        LangResolver::self->ReloadTranslation(language, *root->tree());
        for (auto& [field, value] : values) field->SetValue(value);
    }
    previewPending = true;
    Evaluate();
}

void SettingsManager::OnVolumeChanged(bool touch) {
    const float volume = touch ? touchSoundSlider->value() : sectionSoundSlider->value();
    if (touch) AppSound::SetClickVolume(volume);
    previewPending = true;
    if (engine::Engine* e = node().scene().engine()) {
        if (soundTimer.IsValid()) e->timers().Cancel(soundTimer);
        engine::ISoundPlayer* player = e->services.soundPlayer;
        soundTimer = e->timers().Schedule(this, soundPreviewDelay, [touch, volume, player] {
            if (touch) AppSound::PlayClickSound();
            else if (player) player->Play(sectionSoundClip, volume);
        });
    }
    Evaluate();
}

void SettingsManager::RevertPreview() {
    if (!previewPending) return;
    previewPending = false;
    if (LangResolver::self && root && root->tree()) LangResolver::self->ReloadTranslation(settings.CountryCode(), *root->tree());
    if (scaler) scaler->ScaleReload(settings.UiDownscaleLevel());
    AppSound::SetClickVolume(settings.TouchSound());
}

// Configurations.

bool SettingsManager::IsNameUsable(const std::string& name, const WorkConfiguration* renamed) const {
    if (Blank(name)) return false;
    for (const auto& config : workConfigList)
        if (config.get() != renamed && config->name == name) return false;
    return !renamed || renamed->name != name;
}

void SettingsManager::ShowCreateConfigPanel() {
    newConfigName->SetTextWithoutNotify({});
    useTemplateToggle->SetIsOnWithoutNotify(false);
    FillConfigDropdowns();
    OnUseTemplateToggle(false);
    OnNewConfigNameChanged();
    createConfigModal->SetVisible(true);
}

void SettingsManager::OnNewConfigNameChanged() {
    const std::string& name = newConfigName->text();
    const bool usable = IsNameUsable(name);
    createAcceptButton->SetInteractable(usable);
    if (usable || name.empty()) {
        newConfigNameError->SetVisible(false);
        return;
    }
    if (Blank(name)) DialogControls::ShowTranslated(*newConfigNameError, "settings_config_name_blank", "Enter a name");
    else
        DialogControls::ShowTranslated(*newConfigNameError, "settings_config_name_taken",
                                       "A configuration with this name already exists");
    newConfigNameError->SetVisible(true);
}

void SettingsManager::OnUseTemplateToggle(bool useTemplate) { templateDropdown->SetInteractable(useTemplate); }

void SettingsManager::CreateConfiguration() {
    const std::string name = newConfigName->text();
    if (!createConfigModal->IsVisible() || !IsNameUsable(name)) return;
    std::shared_ptr<WorkConfiguration> config;
    const int templateIndex = templateDropdown->value();
    if (useTemplateToggle->isOn() && templateIndex >= 0 && templateIndex < static_cast<int>(workConfigList.size()))
        config = std::make_shared<WorkConfiguration>(workConfigList[static_cast<std::size_t>(templateIndex)]->Copy());
    else
        config = std::make_shared<WorkConfiguration>(Settings::GetDefaultWorkConfiguration());
    config->name = name;
    workConfigList.push_back(config);
    currWorkConfig = config;
    FillConfigDropdowns();
    HideCreateConfigPanel();
    ShowConfiguration(config);
}

void SettingsManager::HideCreateConfigPanel() {
    newConfigName->SetTextWithoutNotify({});
    createConfigModal->SetVisible(false);
}

void SettingsManager::ShowRenameConfigPanel() {
    if (!currWorkConfig) return;
    renameConfigName->SetTextWithoutNotify(currWorkConfig->name);
    OnRenameConfigNameChanged();
    renameConfigModal->SetVisible(true);
}

void SettingsManager::OnRenameConfigNameChanged() {
    const std::string& name = renameConfigName->text();
    const bool usable = currWorkConfig && IsNameUsable(name, currWorkConfig.get());
    renameAcceptButton->SetInteractable(usable);
    const bool taken = !usable && !Blank(name) && currWorkConfig && name != currWorkConfig->name;
    if (taken)
        DialogControls::ShowTranslated(*renameConfigNameError, "settings_config_name_taken",
                                       "A configuration with this name already exists");
    else if (Blank(name) && !name.empty())
        DialogControls::ShowTranslated(*renameConfigNameError, "settings_config_name_blank", "Enter a name");
    renameConfigNameError->SetVisible(taken || (Blank(name) && !name.empty()));
}

void SettingsManager::RenameConfiguration() {
    const std::string name = renameConfigName->text();
    if (!renameConfigModal->IsVisible() || !currWorkConfig || !IsNameUsable(name, currWorkConfig.get())) return;
    // The stored record keeps its name until the save: the edited list takes a renamed copy.
    auto renamed = std::make_shared<WorkConfiguration>(currWorkConfig->Copy());
    renamed->name = name;
    std::replace(workConfigList.begin(), workConfigList.end(), currWorkConfig, renamed);
    // What the fields show stays as it is, on the renamed record.
    currWorkConfig = renamed;
    FillConfigDropdowns();
    HideRenameConfigPanel();
    Evaluate();
}

void SettingsManager::HideRenameConfigPanel() { renameConfigModal->SetVisible(false); }

void SettingsManager::ShowRemoveConfigModal() {
    if (workConfigList.size() <= 1 || !currWorkConfig) return;
    DialogControls::ShowData(*removeConfigNameText, currWorkConfig->name);
    removeConfigModal->SetVisible(true);
}

void SettingsManager::RemoveConfiguration() {
    if (!removeConfigModal->IsVisible()) return;
    removeConfigModal->SetVisible(false);
    if (workConfigList.size() <= 1 || !currWorkConfig) return;
    workConfigList.erase(std::remove(workConfigList.begin(), workConfigList.end(), currWorkConfig),
                         workConfigList.end());
    currWorkConfig = workConfigList.front();
    FillConfigDropdowns();
    ShowConfiguration(currWorkConfig);
}

void SettingsManager::HideRemoveConfigModal() { removeConfigModal->SetVisible(false); }

void SettingsManager::OnSelectedConfigChanged() {
    const int index = configDropdown->value();
    if (index < 0 || index >= static_cast<int>(workConfigList.size())) return;
    engine::Log::Info("Configuration selected: " + configDropdown->SelectedText());
    ShowConfiguration(workConfigList[static_cast<std::size_t>(index)]);
}

// Calibrations.

void SettingsManager::OpenCalibrationPanel() {
    if (!openSteerCalibration || IsSomethingChanged()) return;
    openSteerCalibration();
}

void SettingsManager::CloseCalibrationPanel() {
    if (closeSteerCalibration) closeSteerCalibration();
}

void SettingsManager::OpenImuCalibrationPanel() {
    if (openImuCalibration) openImuCalibration();
}

void SettingsManager::CloseImuCalibrationPanel() {
    if (closeImuCalibration) closeImuCalibration();
}

void SettingsManager::SetNewSteerMap(std::shared_ptr<const std::vector<std::int32_t>> map) {
    currentSteerMap = std::move(map);
    Evaluate();
}

void SettingsManager::SetNewRollOffset(float value) {
    imuRollOffset->SetValue(value);
    Evaluate();
}

void SettingsManager::SetNewSettingsPassword(std::optional<std::string> hash) {
    settingsPassword = std::move(hash);
    Evaluate();
}

// Saving.

void SettingsManager::OnSave() {
    if (!IsDataValid() || !currWorkConfig) return;
    engine::Log::Info("Save!");
    settings.SetAllWorkConfigurations(workConfigList);
    settings.SetWorkConfigName(currWorkConfig->name);

    settings.SetBackendIp(backendIp->text());
    settings.SetAutosaveTime(*ParseField(*autosaveTime));
    const std::string language = SelectedLanguage();
    settings.SetCountryCode(language);
    settings.SetRtkAddress(rtkAddress->text());
    settings.SetRtkPort(rtkPort->text());
    settings.SetRtkUserName(rtkUserName->text());
    settings.SetRtkPassword(rtkPassword->text());
    settings.SetRtkMountPoint(rtkMountPoint->text());
    settings.SetTouchSound(touchSoundSlider->value());
    settings.SetSectionStateSound(sectionSoundSlider->value());
    settings.SetVehicleView(view3DToggle->isOn() ? 0 : 1);
    settings.SetAllowStagingVersion(stagingToggle->isOn());
    settings.SetUiDownscaleLevel(static_cast<std::int32_t>(uiScaleSlider->value()));
    settings.SetSettingsPassword(SettingsPasswordCtrl::HasPassword(settingsPassword) ? settingsPassword : std::nullopt);

    settings.SetAntennaHeight(*ParseField(*antennaHeight));
    settings.SetAntennaOffset(*ParseField(*antennaOffset));
    settings.SetWheelBase(*ParseField(*wheelBase));
    settings.SetWorkingWidth(*ParseField(*workingWidth));
    settings.SetOverlayWidth(*ParseField(*overlayWidth));
    settings.SetSectionSensitivity(static_cast<std::int32_t>(*ParseField(*sectionSensitivity)));
    settings.SetCoulterNumber(static_cast<std::int32_t>(*ParseField(*coulterNumber)));
    settings.SetActuatorOffset(*ParseField(*actuatorOffset));
    settings.SetActuatorShift(*ParseField(*actuatorShift));
    settings.SetJointOffset(*ParseField(*jointOffset));
    settings.SetActuatorType(currentActuatorType);
    settings.SetVehicleType(currentVehicleType);
    settings.SetSteerMap(currentSteerMap);
    settings.SetImuRollOffset(*ParseField(*imuRollOffset));
    settings.SetRelayOpenOnActive(relayToggle->isOn());
    settings.SetCamHorizontalFlip(camHorizontalFlipToggle->isOn());
    settings.SetCamVerticalFlip(camVerticalFlipToggle->isOn());
    settings.SetSectionsWidth(SectionWidths());

    settings.Save();
    previewPending = false;
    Reload();
    if (LangResolver::self && root->tree()) LangResolver::self->ReloadTranslation(language, *root->tree());
    AppSound::SetClickVolume(settings.TouchSound());
}

}  // namespace tarvisk
