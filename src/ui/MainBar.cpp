#include "ui/MainBar.h"

#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/NumberField.h"
#include "vehicle/Vehicle.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace tarvisk {

namespace {

// One value for Format: a 32-bit float keeps its own shortest text form.
struct Arg {
    enum class Kind { real, real32, integer } kind;
    double real = 0.0;
    std::int64_t integer = 0;

    static Arg Real(double v) { return {Kind::real, v, 0}; }
    static Arg Real32(float v) { return {Kind::real32, v, 0}; }
    static Arg Integer(std::int64_t v) { return {Kind::integer, 0.0, v}; }
};

std::string Fixed(double value, int decimals) {
    char text[400];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

std::string Shortest(const Arg& arg) {
    char text[64];
    std::to_chars_result r{};
    switch (arg.kind) {
        case Arg::Kind::integer: r = std::to_chars(text, text + sizeof text, arg.integer); break;
        case Arg::Kind::real32: r = std::to_chars(text, text + sizeof text, static_cast<float>(arg.real)); break;
        case Arg::Kind::real: r = std::to_chars(text, text + sizeof text, arg.real); break;
    }
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string();
}

// Zero-padded to `width` digits, the sign in front of the padding.
std::string Padded(std::int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// The bar's patterns: "{i}" (the number's default text form), "{i:0.00}" (fixed, as many decimals as
// zeros after the point) and "{i:D2}" (an integer with at least two digits).
std::string Format(std::string_view pattern, std::initializer_list<Arg> args) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) break;
        const std::string_view item = pattern.substr(i + 1, close - i - 1);
        const std::size_t colon = item.find(':');
        const std::size_t index = static_cast<std::size_t>(std::stoi(std::string(item.substr(0, colon))));
        const Arg& arg = *(args.begin() + index);
        const double value = arg.kind == Arg::Kind::integer ? static_cast<double>(arg.integer) : arg.real;
        if (colon == std::string_view::npos) {
            out += Shortest(arg);
        } else {
            const std::string_view style = item.substr(colon + 1);
            if (!style.empty() && style[0] == 'D') {
                out += Padded(arg.integer, std::stoi(std::string(style.substr(1))));
            } else {
                const std::size_t point = style.find('.');
                out += Fixed(value, point == std::string_view::npos ? 0 : static_cast<int>(style.size() - point - 1));
            }
        }
        i = close + 1;
    }
    return out;
}

}  // namespace

MainBar::MainBar(engine::Control& parent) {
    root = &parent.Add<engine::Panel>(rootName);
    startButton = &root->Add<engine::Button>("StartButton");
    stopButton = &root->Add<engine::Button>("StopButton");
    infoButton = &root->Add<engine::Button>("InfoButton");
    for (int i = 0; i < featureCount; ++i) {
        featureButtons[i] = &root->Add<engine::Button>(featureButtonNames[i]);
        featureButtons[i]->SetInteractable(false);
        featureButtons[i]->onClick.AddListener([this, i] { ToggleFeature(static_cast<Feature>(i)); });
    }
    refLineButton = featureButtons[static_cast<int>(Feature::RefLine)];
    speedText = &root->Add<engine::Text>("SpeedText");
    areaText = &root->Add<engine::Text>("AreaText");
    efficiencyText = &root->Add<engine::Text>("EfficiencyText");

    infoWindow = &root->Add<engine::Panel>("InfoWindow");
    LangResolver::AddLabel(*infoWindow, "Title", "work_info_title", "Work information");
    // Each caption just before its value: a window drawn as a column reads caption, value, caption, ...
    const auto value = [this](const char* captionName, const char* identifier, const char* caption, const char* name) {
        LangResolver::AddLabel(*infoWindow, captionName, identifier, caption);
        return &infoWindow->Add<engine::Text>(name);
    };
    infoAreaText = value("AreaLabel", "work_info_area", "Worked area", "AreaText");
    infoDistanceText = value("DistanceLabel", "work_info_distance", "Distance travelled", "DistanceText");
    infoCultivationTimeText =
        value("CultivationTimeLabel", "work_info_cultivation_time", "Working time", "CultivationTimeText");
    infoEfficientWorkTimeText =
        value("EfficientWorkTimeLabel", "work_info_efficient_work_time", "Driving time", "EfficientWorkTimeText");
    infoTotalWorkTimeText = value("TotalWorkTimeLabel", "work_info_total_work_time", "Total time", "TotalWorkTimeText");
    infoTravelSpeedText = value("TravelSpeedLabel", "work_info_travel_speed", "Average speed", "TravelSpeedText");
    infoCultivationTempoText =
        value("CultivationTempoLabel", "work_info_cultivation_tempo", "Work rate", "CultivationTempoText");
    infoWorkingWidthText = value("WorkingWidthLabel", "work_info_working_width", "Working width", "WorkingWidthText");
    infoSideShiftText = value("SideShiftLabel", "work_info_side_shift", "Side shift", "SideShiftText");
    auto& editWidthButton = infoWindow->Add<engine::Button>("EditWidthButton");
    auto& editShiftButton = infoWindow->Add<engine::Button>("EditShiftButton");
    removeButton = &infoWindow->Add<engine::Button>("RemoveButton");
    auto& closeButton = infoWindow->Add<engine::Button>("CloseButton");
    LangResolver::AddLabel(editWidthButton, "Caption", "work_info_edit_width", "Change width");
    LangResolver::AddLabel(editShiftButton, "Caption", "work_info_edit_shift", "Change shift");
    LangResolver::AddLabel(*removeButton, "Caption", "work_info_remove", "Clear");
    LangResolver::AddLabel(closeButton, "Caption", "close", "Close");

    editWidthPanel = &root->Add<engine::Panel>("EditWidthPanel");
    LangResolver::AddLabel(*editWidthPanel, "Title", "edit_width_title", "Working width (m)");
    widthField = std::make_unique<NumberField>(*editWidthPanel, "Input", NumberField::Range::positive);
    widthInput = widthField->input;
    auto& widthOk = editWidthPanel->Add<engine::Button>("OkButton");
    auto& widthCancel = editWidthPanel->Add<engine::Button>("CancelButton");
    LangResolver::AddLabel(widthOk, "Caption", "ok", "OK");
    LangResolver::AddLabel(widthCancel, "Caption", "cancel", "Cancel");

    editShiftPanel = &root->Add<engine::Panel>("EditShiftPanel");
    LangResolver::AddLabel(*editShiftPanel, "Title", "edit_shift_title", "Side shift (m)");
    shiftField = std::make_unique<NumberField>(*editShiftPanel, "Input");
    shiftInput = shiftField->input;
    auto& shiftOk = editShiftPanel->Add<engine::Button>("OkButton");
    auto& shiftCancel = editShiftPanel->Add<engine::Button>("CancelButton");
    LangResolver::AddLabel(shiftOk, "Caption", "ok", "OK");
    LangResolver::AddLabel(shiftCancel, "Caption", "cancel", "Cancel");

    infoRemoveWindow = &root->Add<engine::Panel>("InfoRemoveWindow");
    LangResolver::AddLabel(*infoRemoveWindow, "Question", "work_info_remove_question",
                           "Clear all work information and the worked area?");
    auto& yesButton = infoRemoveWindow->Add<engine::Button>("YesButton");
    auto& noButton = infoRemoveWindow->Add<engine::Button>("NoButton");
    LangResolver::AddLabel(yesButton, "Caption", "yes", "Yes");
    LangResolver::AddLabel(noButton, "Caption", "no", "No");

    stopButton->SetVisible(false);
    infoWindow->SetVisible(false);
    editWidthPanel->SetVisible(false);
    editShiftPanel->SetVisible(false);
    infoRemoveWindow->SetVisible(false);
    startButton->SetInteractable(false);

    startButton->onClick.AddListener([this] { StartCultivation(); });
    stopButton->onClick.AddListener([this] { StopCultivation(); });
    infoButton->onClick.AddListener([this] { OpenInfoModal(); });
    editWidthButton.onClick.AddListener([this] { ShowEditWidthPanel(); });
    editShiftButton.onClick.AddListener([this] { ShowEditShiftPanel(); });
    removeButton->onClick.AddListener([this] { ShowInfoRemoveModal(); });
    closeButton.onClick.AddListener([this] { CloseInfoModal(); });
    widthOk.onClick.AddListener([this] { ModifyWorkingWidth(); });
    widthField->onConfirm.AddListener([this] { ModifyWorkingWidth(); });
    widthCancel.onClick.AddListener([this] { editWidthPanel->SetVisible(false); });
    shiftOk.onClick.AddListener([this] { ModifyShift(); });
    shiftField->onConfirm.AddListener([this] { ModifyShift(); });
    shiftCancel.onClick.AddListener([this] { editShiftPanel->SetVisible(false); });
    yesButton.onClick.AddListener([this] {
        RemoveAllInfo();
        HideInfoRemoveModal();
    });
    noButton.onClick.AddListener([this] { HideInfoRemoveModal(); });
}

MainBar::~MainBar() = default;

void MainBar::Start() {
    archiveMode = settings && settings->ArchiveMode();
    if (archiveMode) {
        startButton->SetVisible(false);
        stopButton->SetVisible(false);
        removeButton->SetVisible(false);
        return;
    }
    if (engine::Engine* e = node().scene().engine())
        e->timers().ScheduleRepeating(this, refreshPeriod, refreshPeriod, [this] { IncrementTimers(); });
}

void MainBar::Update() { startButton->SetInteractable(cultivationButtonState.load()); }

void MainBar::OnDestroy() {
    if (engine::Engine* e = node().scene().engine()) e->timers().CancelAll(this);
    if (root) root->Destroy();
    root = nullptr;
}

void MainBar::StartCultivation() {
    stopButton->SetVisible(true);
    startButton->SetVisible(false);
    if (cultivationManager) cultivationManager->StartCultivation();
}

void MainBar::StopCultivation() {
    startButton->SetVisible(true);
    stopButton->SetVisible(false);
    if (cultivationManager) cultivationManager->StopCultivation();
}

float MainBar::DistanceTraveled() const { return vehicle ? vehicle->distanceTraveled : miscDetails.distanceTraveled; }

SerializableMiscDetails MainBar::GetMiscDetails() {
    miscDetails.distanceTraveled = DistanceTraveled();
    return miscDetails;
}

void MainBar::SetMiscDetails(const SerializableMiscDetails& obj) {
    miscDetails = obj;
    if (vehicle) vehicle->InitDistanceTraveled(obj.distanceTraveled);
    UpdateInfoPanel();
}

void MainBar::IncrementTimers() {
    speed = vehicle ? vehicle->GetVelocity().magnitude() * 3.6f : 0.0f;
    const float step = static_cast<float>(refreshPeriod);
    miscDetails.totalWorkTime += step;
    if (speed > effSpeedLimit) {
        miscDetails.efficientWorkTime += step;
        if (cultivationManager && cultivationManager->GetCultivationStatus()) miscDetails.efficientCultivationTime += step;
    }
    UpdateInfoPanel();
}

void MainBar::UpdateInfoPanel() {
    const double area = cultivationManager ? cultivationManager->GetCultivatedArea() : 0.0;
    const double ha = area / 10000.0;
    const double efficacy = cultivationManager ? cultivationManager->GetWorkEfficacy() : 0.0;
    // Halves to even, as the rounding mode of the main loop leaves it.
    const double percent = std::nearbyint(efficacy * 100.0);
    const float distance = DistanceTraveled();

    speedText->SetText(Format(SPEED_FORMAT, {Arg::Real(speed)}));
    areaText->SetText(Format(AREA_SHORT_FORMAT, {Arg::Real(ha)}));
    efficiencyText->SetText(
        Format(PERCENT_FOMAT, {Arg::Integer(std::isfinite(percent) ? static_cast<std::int64_t>(percent) : 0)}));

    infoAreaText->SetText(Format(AREA_LONG_FORMAT, {Arg::Real(ha)}));
    infoDistanceText->SetText(Format(DIST_FORMAT, {Arg::Real(distance / 1000.0)}));
    infoCultivationTimeText->SetText(FormatTimeSpan(miscDetails.efficientCultivationTime));
    infoEfficientWorkTimeText->SetText(FormatTimeSpan(miscDetails.efficientWorkTime));
    infoTotalWorkTimeText->SetText(FormatTimeSpan(miscDetails.totalWorkTime));

    const double travelSpeed =
        miscDetails.efficientWorkTime > 0.0f ? distance / static_cast<double>(miscDetails.efficientWorkTime) * 3.6 : 0.0;
    infoTravelSpeedText->SetText(Format(SPEED_FORMAT, {Arg::Real(travelSpeed)}));
    const double tempo = miscDetails.efficientCultivationTime > 0.0f
                             ? ha / static_cast<double>(miscDetails.efficientCultivationTime) * 3600.0
                             : 0.0;
    infoCultivationTempoText->SetText(Format(WORK_TEMPO_FORMAT, {Arg::Real(tempo)}));

    const float width = actuator ? actuator->GetWorkingWidth() : 0.0f;
    const float shift = actuator ? actuator->GetSideShift() : 0.0f;
    infoWorkingWidthText->SetText(Format(WIDTH_FOMAT, {Arg::Real32(width)}));
    infoSideShiftText->SetText(Format(WIDTH_FOMAT, {Arg::Real32(shift)}));
}

std::string MainBar::FormatTimeSpan(float seconds) {
    // A span too long for a day count of 64-bit milliseconds, or no number at all, shows as zero.
    const double s = seconds;
    const std::int64_t ms = std::isfinite(s) && std::fabs(s) < 9.0e14 ? std::llround(s * 1000.0) : 0;
    const std::int64_t hours = ms / 3'600'000 % 24;
    const std::int64_t minutes = ms / 60'000 % 60;
    const std::int64_t secs = ms / 1000 % 60;
    return Format(TIME_FORMAT, {Arg::Integer(hours), Arg::Integer(minutes), Arg::Integer(secs)});
}

void MainBar::ShowEditWidthPanel() {
    if (!actuator) return;
    widthField->SetValue(actuator->GetWorkingWidth());
    editWidthPanel->SetVisible(true);
}

void MainBar::ModifyWorkingWidth() {
    const std::optional<float> accepted = widthField->Accept();
    if (!accepted) return;
    const float width = *accepted;
    if (actuator) {
        actuator->ModifyWorkingWidth(width);
        StoreImplement();
        RefreshPathGeometry();
        UpdateInfoPanel();
    }
    editWidthPanel->SetVisible(false);
}

void MainBar::ShowEditShiftPanel() {
    if (!actuator) return;
    shiftField->SetValue(actuator->GetSideShift());
    editShiftPanel->SetVisible(true);
}

void MainBar::ModifyShift() {
    const std::optional<float> shift = shiftField->Accept();
    if (!shift) return;
    SetActuatorShift(*shift);
    editShiftPanel->SetVisible(false);
}

void MainBar::SetActuatorShift(float newShift) {
    if (!actuator) return;
    actuator->ModifyShift(newShift);
    StoreImplement();
    RefreshPathGeometry();
    UpdateInfoPanel();
}

void MainBar::StoreImplement() {
    if (!settings || !actuator || !settings->WorkConfiguration()) return;
    settings->SetWorkingWidth(actuator->GetWorkingWidth());
    settings->SetSectionsWidth(actuator->sectionList);
    settings->SetActuatorShift(actuator->GetSideShift());
    settings->Save();
}

void MainBar::InvertActuatorShift() {
    if (actuator) SetActuatorShift(-actuator->GetSideShift());
}

bool MainBar::ActuatorHasShift() const { return actuator && std::fabs(actuator->GetSideShift()) > shiftEpsilon; }

void MainBar::RefreshPathGeometry() { pathGeometryChanged.Invoke(); }

void MainBar::RegisterFeature(Feature feature, FeatureHandler handler) {
    const int i = static_cast<int>(feature);
    featureButtons[i]->SetInteractable(static_cast<bool>(handler.toggle));
    featureHandlers[i] = std::move(handler);
}

engine::Button& MainBar::FeatureButton(Feature feature) const { return *featureButtons[static_cast<int>(feature)]; }

void MainBar::ToggleFeature(Feature feature) {
    const int i = static_cast<int>(feature);
    if (!featureHandlers[i].toggle) return;
    constexpr int sidePanels = static_cast<int>(Feature::ExcludedArea) + 1;
    if (i < sidePanels)
        for (int other = 0; other < sidePanels; ++other) {
            const FeatureHandler& handler = featureHandlers[other];
            if (other != i && handler.isOpen && handler.close && handler.isOpen()) handler.close();
        }
    featureHandlers[i].toggle();
}

void MainBar::OpenInfoModal() {
    UpdateInfoPanel();
    infoWindow->SetVisible(true);
}

void MainBar::CloseInfoModal() {
    infoWindow->SetVisible(false);
    // Both edit panels belong to the window: neither may stay open without it.
    editWidthPanel->SetVisible(false);
    editShiftPanel->SetVisible(false);
}

void MainBar::ShowInfoRemoveModal() { infoRemoveWindow->SetVisible(true); }

void MainBar::HideInfoRemoveModal() { infoRemoveWindow->SetVisible(false); }

void MainBar::RemoveAllInfo() {
    miscDetails = SerializableMiscDetails::init();
    if (vehicle) vehicle->InitDistanceTraveled(0.0f);
    if (cultivationManager) cultivationManager->RemoveTotalCultivation();
    UpdateInfoPanel();
}

}  // namespace tarvisk
