#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarvisk::engine {
class Control;
class ControlTree;
class ResourceStore;
class Text;
}  // namespace tarvisk::engine

namespace tarvisk {

// Writes the translation of the chosen language into every label that carries a language identifier
// (engine::Text::langIdentifier). Tables are text resources "tarvisk_<language>" (the store's root is the
// folder of the tables, resources/lang in the app), one "key=value" per line: the key is everything before
// the first "=", the value everything up to a second "=". A CR at the end of a line is dropped (tables may
// be edited with CR LF line ends). Values keep their escapes until shown; shown, "\n", "\t", "\r", "\\",
// "\"" and "\'" become their characters and any other backslash stays as written.
// The first resolver of the run becomes `self` and lives for the whole run; a screen built later calls
// Start on its own resolver, which makes `self` translate that screen's labels and leaves `self` as it is.
// Main thread only.
class LangResolver {
public:
    static constexpr const char* textVariant = "tarvisk";
    static constexpr char Separator = '=';
    static constexpr const char* fallbackLanguage = "English";

    explicit LangResolver(const engine::ResourceStore& resources);
    ~LangResolver();
    LangResolver(const LangResolver&) = delete;
    LangResolver& operator=(const LangResolver&) = delete;

    // The resolver of the run, or null before the first screen started one.
    static LangResolver* self;

    // When the first screen is built: becomes `self`, loads `countryCode`'s table and translates `controls`.
    // A later resolver only makes `self` translate `controls`.
    void Start(const std::string& countryCode, engine::ControlTree& controls);

    // Loads a table into the dictionary (keys the new table lacks keep their earlier texts).
    void ReadProperties(const std::string& countryCode);
    // Translates every label under the root of `controls` that carries an identifier, hidden ones too.
    void ResolveTexts(engine::ControlTree& controls);
    void ResolveTexts(engine::Control& subtree);
    // Translates one label; a label whose identifier has no entry keeps its text.
    void ResolveText(engine::Text& label) const;
    void ReloadTranslation(const std::string& countryCode, engine::ControlTree& controls);

    // For widgets that create labels after their screen was translated: `self` translates the label,
    // nothing happens without a resolver.
    static void ResolveIfAny(engine::Text& label);
    // `self`'s translation of `identifier`, else `builtInText`: for texts that are not labels (placeholders,
    // captions the front end draws itself).
    static std::string TranslateIfAny(const std::string& identifier, std::string builtInText);
    // Adds a translatable label under `parent`: `builtInText` (shown while no table has `identifier`),
    // translated at once when `self` exists.
    static engine::Text& AddLabel(engine::Control& parent, std::string name, std::string identifier,
                                  std::string builtInText);

    // The translated text of an identifier with its escape sequences resolved; nothing when not in the table.
    std::optional<std::string> Translate(const std::string& identifier) const;
    const std::string& language() const { return _language; }

private:
    const engine::ResourceStore& resources;
    std::map<std::string, std::string> _lang;
    std::string _language;
};

}  // namespace tarvisk
