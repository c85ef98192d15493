#include "coverage/panels/SectionInfoPanel.h"

#include <algorithm>
#include <cmath>

#include "coverage/Actuator.h"
#include "engine/controls/Button.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Toggle.h"
#include "engine/scene/Node.h"
#include "settings/LangResolver.h"

namespace tarvisk {

SectionInfoPanel::SectionInfoPanel(engine::Control& parent) {
    root = &parent.Add<engine::Panel>(rootName);
    LangResolver::AddLabel(*root, "Title", "section_info_title", "Sections");
    autoToggle = &root->Add<engine::Toggle>("AutoToggle", true);
    LangResolver::AddLabel(*autoToggle, "Caption", "section_info_auto", "Automatic");
    content = &root->Add<engine::Panel>("Content");
    closeButton = &root->Add<engine::Button>("CloseButton");
    LangResolver::AddLabel(*closeButton, "Caption", "close", "Close");
    root->SetVisible(false);

    autoToggle->onValueChanged.AddListener([this](bool) { OnAutoToggle(); });
    closeButton->onClick.AddListener([this] { SetActive(false); });
}

SectionInfoPanel::~SectionInfoPanel() = default;

void SectionInfoPanel::SetActuator(Actuator* value) {
    actuator = value;
    actuatorNode = value ? value->node().weak() : std::weak_ptr<engine::Node>();
}

Actuator* SectionInfoPanel::GetActuator() const {
    const std::shared_ptr<engine::Node> alive = actuatorNode.lock();
    return alive && !alive->destroyed() ? actuator : nullptr;
}

void SectionInfoPanel::SetToggleButton(engine::Button* button) {
    ribbonButton = button ? std::make_unique<RibbonButton>(*button) : nullptr;
}

bool SectionInfoPanel::IsActive() const { return root && root->IsVisible(); }

void SectionInfoPanel::SetActive(bool state) {
    if (!root) return;
    if (state) {
        BuildSectionInfoItems();
        Refresh();
        root->SetVisible(true);
        if (ribbonButton) ribbonButton->SetActive();
    } else {
        DestroySectionInfoItems();
        root->SetVisible(false);
        if (ribbonButton) ribbonButton->SetInactive();
    }
}

void SectionInfoPanel::BuildSectionInfoItems() {
    DestroySectionInfoItems();
    const Actuator* a = GetActuator();
    if (!a) return;
    const std::size_t count = a->GetSectionsEfficiency().size();
    for (std::size_t i = 0; i < count; ++i)
        sectionInfoList.push_back(SectionInfoItem::Init(*content, static_cast<std::int32_t>(i + 1), this));
}

void SectionInfoPanel::DestroySectionInfoItems() {
    for (auto& item : sectionInfoList) item->Destroy();
    sectionInfoList.clear();
}

void SectionInfoPanel::OnAutoToggle() {
    Actuator* a = GetActuator();
    if (!a) return;
    const ControlMode mode = autoToggle->isOn() ? ControlMode::automatic : ControlMode::manual;
    const std::vector<bool> states = a->GetSectionsState();
    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto id = static_cast<std::int32_t>(i + 1);
        a->SetSectionManualState(id, states[i] ? ManualState::active : ManualState::inactive);
        a->SetSectionControlMode(id, mode);
    }
}

void SectionInfoPanel::OnSectionActivationChange(std::int32_t sectionId, bool state) {
    Actuator* a = GetActuator();
    if (!a) return;
    a->SetSectionControlMode(sectionId, ControlMode::manual);
    a->SetSectionManualState(sectionId, state ? ManualState::active : ManualState::inactive);
    // Off whatever it was, and the freeze runs once either way.
    autoToggle->SetIsOnWithoutNotify(false);
    OnAutoToggle();
}

void SectionInfoPanel::Refresh() {
    const Actuator* a = GetActuator();
    if (!a) return;
    const std::vector<float> efficiency = a->GetSectionsEfficiency();
    const std::vector<bool> states = a->GetSectionsState();
    const std::size_t n = std::min({sectionInfoList.size(), efficiency.size(), states.size()});
    // The switch shows what the sections are: a rebuilt implement starts them all automatic again.
    const auto automatic = [](const SectionObject* s) { return s->controlMode == ControlMode::automatic; };
    autoToggle->SetIsOnWithoutNotify(std::all_of(a->sectionObjList.begin(), a->sectionObjList.end(), automatic));
    for (std::size_t i = 0; i < n; ++i) {
        // Halves to even, the main loop's rounding mode.
        const float rounded = std::nearbyint(efficiency[i]);
        sectionInfoList[i]->SetValue(std::isfinite(rounded) ? static_cast<std::int32_t>(rounded) : 0);
        sectionInfoList[i]->SetState(states[i]);
    }
}

void SectionInfoPanel::Update() {
    if (IsActive()) Refresh();
}

void SectionInfoPanel::OnDestroy() {
    DestroySectionInfoItems();
    ribbonButton.reset();
    if (root) root->Destroy();
    root = nullptr;
}

}  // namespace tarvisk
