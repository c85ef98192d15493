#include <gtest/gtest.h>

#include "backend/panels/ConnectivityPanel.h"
#include "backend/panels/TelemetryActivationCtrl.h"
#include "engine/Engine.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/Files.h"
#include "engine/io/ResourceStore.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"
#include "ui/FunctionButtons.h"
#include "ui/MainBar.h"
#include "ui/TopBar.h"

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {
namespace {

const std::filesystem::path tablesFolder = std::filesystem::path(TARVISK_RESOURCE_DIR) / "lang";
const char* const shippedLanguages[] = {"English", "pl-PL"};

// The table's entries; a key given twice or a text holding a second separator (both silently lose text
// when read) fails the test.
std::map<std::string, std::string> Entries(const std::string& language) {
    std::map<std::string, std::string> entries;
    const auto text = engine::Files::ReadAllText(tablesFolder / ("tarvisk_" + language + ".txt"));
    EXPECT_TRUE(text) << language;
    if (!text) return entries;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t separator = line.find('=');
        if (separator == std::string_view::npos) continue;
        EXPECT_EQ(line.find('=', separator + 1), std::string_view::npos) << language << ": " << line;
        EXPECT_EQ(line.find('\r'), std::string_view::npos) << language << ": " << line;
        const std::string key(line.substr(0, separator));
        EXPECT_TRUE(entries.emplace(key, line.substr(separator + 1)).second) << language << ": twice " << key;
    }
    return entries;
}

std::set<std::string> Keys(const std::map<std::string, std::string>& entries) {
    std::set<std::string> keys;
    for (const auto& entry : entries) keys.insert(entry.first);
    return keys;
}

void CollectLabels(engine::Control& control, std::vector<engine::Text*>& labels) {
    if (auto* text = dynamic_cast<engine::Text*>(&control); text && !text->langIdentifier().empty())
        labels.push_back(text);
    for (int i = 0; i < control.ChildCount(); ++i) CollectLabels(control.GetChild(i), labels);
}

TEST(LangTables, BothTablesHaveTheSameKeysAndNoEmptyText) {
    const auto english = Entries("English");
    const auto polish = Entries("pl-PL");
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(Keys(english), Keys(polish));
    for (const auto* table : {&english, &polish})
        for (const auto& [key, value] : *table) {
            EXPECT_FALSE(value.empty()) << key;
            EXPECT_FALSE(key.empty());
        }
}

class LangTablesOnScreen : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-lang-tables-test")};
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    // The work screen's bars and panels as the screen builds them.
    std::vector<engine::Text*> BuildBars() {
        engine::Control& canvas = engine.controls().root();
        engine::Node& ui = engine.scene().CreateNode("Ui");
        ui.AddComponent<TopBar>(canvas);
        auto& mainBar = ui.AddComponent<MainBar>(canvas);
        ui.AddComponent<FunctionButtons>(canvas, &mainBar, nullptr);
        ui.AddComponent<ConnectivityPanel>(canvas, nullptr);
        ui.AddComponent<TelemetryActivationCtrl>(canvas, settings, nullptr);
        std::vector<engine::Text*> labels;
        CollectLabels(canvas, labels);
        return labels;
    }
};

TEST_F(LangTablesOnScreen, EveryLabelOfTheBarsIsInBothTablesAndShowsItsEnglishText) {
    const std::vector<engine::Text*> labels = BuildBars();
    ASSERT_FALSE(labels.empty());
    engine::ResourceStore resources(tablesFolder);
    for (const char* language : shippedLanguages) {
        LangResolver resolver(resources);
        resolver.ReadProperties(language);
        ASSERT_EQ(resolver.language(), language);
        for (engine::Text* label : labels) {
            const auto shown = resolver.Translate(label->langIdentifier());
            EXPECT_TRUE(shown) << language << ": " << label->Path() << " " << label->langIdentifier();
            // The built-in text is what an English screen shows, so a label never changes when translated.
            if (shown && std::string_view(language) == "English") {
                EXPECT_EQ(*shown, label->text()) << label->Path();
            }
        }
    }
}

// Captions the front end draws itself name their keys in its QML: bridge.lang("key", ...) and langId: "key".
TEST(LangTables, EveryKeyTheFrontEndAsksForIsInBothTables) {
    const std::filesystem::path qml = std::filesystem::path(TARVISK_SOURCE_DIR) / "src/frontend/qml";
    const std::regex use(R"re((?:\blang\(\s*"|\blangId\s*:\s*")([a-z0-9_]+)")re");
    std::set<std::string> asked;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(qml)) {
        if (entry.path().extension() != ".qml") continue;
        const auto text = engine::Files::ReadAllText(entry.path());
        ASSERT_TRUE(text) << entry.path();
        for (std::sregex_iterator m(text->begin(), text->end(), use), end; m != end; ++m) asked.insert((*m)[1]);
    }
    for (const char* language : shippedLanguages) {
        const std::set<std::string> keys = Keys(Entries(language));
        for (const std::string& key : asked) EXPECT_TRUE(keys.contains(key)) << language << ": " << key;
    }
}

}  // namespace
}  // namespace tarvisk
