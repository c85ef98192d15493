#include "settings/LangResolver.h"

#include "engine/controls/Control.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/Text.h"
#include "engine/io/ResourceStore.h"
#include "engine/log/Log.h"

#include <string_view>

namespace tarvisk {

LangResolver* LangResolver::self = nullptr;

namespace {

std::string Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[i + 1]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case '\'': out += '\''; break;
            default:
                // Kept as written, so a stray backslash in a table shows rather than eating a letter.
                out += c;
                continue;
        }
        ++i;
    }
    return out;
}

}  // namespace

LangResolver::LangResolver(const engine::ResourceStore& resources) : resources(resources) {}

LangResolver::~LangResolver() {
    if (self == this) self = nullptr;
}

void LangResolver::Start(const std::string& countryCode, engine::ControlTree& controls) {
    if (self && self != this) {
        self->ResolveTexts(controls);
        return;
    }
    self = this;
    ReadProperties(countryCode);
    ResolveTexts(controls);
}

void LangResolver::ReadProperties(const std::string& countryCode) {
    _language = countryCode;
    std::optional<std::string> table = resources.LoadText(std::string(textVariant) + "_" + countryCode);
    if (!table) {
        _language = fallbackLanguage;
        table = resources.LoadText(std::string(textVariant) + "_" + fallbackLanguage);
    }
    if (!table) {
        engine::Log::Warning("LangResolver: no translation table for " + countryCode);
        return;
    }

    std::string_view rest = *table;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        const std::size_t first = line.find(Separator);
        if (first == std::string_view::npos) continue;
        std::string_view value = line.substr(first + 1);
        value = value.substr(0, value.find(Separator));
        // A later line with the same key wins; nothing is cleared, so keys this table lacks keep their text.
        _lang.insert_or_assign(std::string(line.substr(0, first)), std::string(value));
    }
}

void LangResolver::ResolveTexts(engine::ControlTree& controls) { ResolveTexts(controls.root()); }

void LangResolver::ResolveTexts(engine::Control& subtree) {
    if (auto* label = dynamic_cast<engine::Text*>(&subtree)) ResolveText(*label);
    for (int i = 0; i < subtree.ChildCount(); ++i) ResolveTexts(subtree.GetChild(i));
}

void LangResolver::ResolveText(engine::Text& label) const {
    if (label.langIdentifier().empty()) return;
    if (std::optional<std::string> text = Translate(label.langIdentifier())) label.SetText(std::move(*text));
}

void LangResolver::ReloadTranslation(const std::string& countryCode, engine::ControlTree& controls) {
    ReadProperties(countryCode);
    ResolveTexts(controls);
}

void LangResolver::ResolveIfAny(engine::Text& label) {
    if (self) self->ResolveText(label);
}

std::string LangResolver::TranslateIfAny(const std::string& identifier, std::string builtInText) {
    if (self) {
        if (std::optional<std::string> text = self->Translate(identifier)) return std::move(*text);
    }
    return builtInText;
}

engine::Text& LangResolver::AddLabel(engine::Control& parent, std::string name, std::string identifier,
                                    std::string builtInText) {
    auto& label = parent.Add<engine::Text>(std::move(name), std::move(builtInText));
    label.SetLangIdentifier(std::move(identifier));
    ResolveIfAny(label);
    return label;
}

std::optional<std::string> LangResolver::Translate(const std::string& identifier) const {
    const auto found = _lang.find(identifier);
    if (found == _lang.end()) return std::nullopt;
    return Unescape(found->second);
}

}  // namespace tarvisk
