#include "coverage/panels/SectionConfig.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "coverage/SectionTemplates.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"

namespace tarvisk {

SectionConfig SectionConfig::Init(engine::Control& parent) {
    SectionConfig config;
    config.row = &SectionTemplates::BuildSectionConfig(parent);
    config.text = &config.row->Get<engine::Text>("Text");
    config.input = &config.row->Get<engine::InputField>("InputField");
    return config;
}

const std::string& SectionConfig::Title() const { return text->text(); }

void SectionConfig::SetTitle(std::string title) { text->SetText(std::move(title)); }

float SectionConfig::Value() const { return Parse(input->text()); }

void SectionConfig::SetValue(float value) { input->SetText(Format(value)); }

void SectionConfig::AddListener(std::function<void(const std::string&)> call) {
    input->onValueChanged.AddListener([call = std::move(call)](const std::string& t) { call(t); });
}

void SectionConfig::Destroy() {
    if (row) row->Destroy();
    row = nullptr;
    text = nullptr;
    input = nullptr;
}

std::string SectionConfig::Format(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc{}) return {};
    return std::string(buf, end);
}

float SectionConfig::Parse(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    float value = 0.0f;
    auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // Half-typed or foreign text ("", "1.5x", "inf") is not a width.
    if (ec != std::errc{} || stop != end || !std::isfinite(value)) return -1.0f;
    return value;
}

}  // namespace tarvisk
