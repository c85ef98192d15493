// Every label the two screens build has its text in the Polish and the English table.
#include <gtest/gtest.h>

#include "app/EntryScreen.h"
#include "app/WorkScreen.h"
#include "engine/Engine.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/ResourceStore.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/time/ManualClock.h"
#include "settings/LangResolver.h"
#include "settings/Settings.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace tarvisk::testing {
namespace {

// Identifier → the path of one label that carries it.
std::map<std::string, std::string> Identifiers(engine::ControlTree& controls) {
    std::map<std::string, std::string> found;
    std::function<void(engine::Control&)> walk = [&](engine::Control& control) {
        if (auto* label = dynamic_cast<engine::Text*>(&control); label && !label->langIdentifier().empty())
            found.emplace(label->langIdentifier(), label->Path());
        for (int i = 0; i < control.ChildCount(); ++i) walk(control.GetChild(i));
    };
    walk(controls.root());
    return found;
}

class ScreenLabels : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        settings.Start();
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void ExpectAllTranslated(engine::ControlTree& controls, const std::string& screen) {
        const engine::ResourceStore tables(std::filesystem::path(TARVISK_RESOURCE_DIR) / "lang");
        LangResolver resolver(tables);
        resolver.ReadProperties(GetParam());
        ASSERT_EQ(resolver.language(), GetParam());
        const auto identifiers = Identifiers(controls);
        EXPECT_FALSE(identifiers.empty());
        for (const auto& [identifier, path] : identifiers)
            EXPECT_TRUE(resolver.Translate(identifier)) << screen << ": no " << GetParam() << " text for "
                                                        << identifier << " (" << path << ")";
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::TempDirectory folder{"tarvisk-labels-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
};

TEST_P(ScreenLabels, EntryScreen) {
    EntryScreen screen(eng, settings, data);
    screen.Build();
    ExpectAllTranslated(eng.controls(), "entry screen");
}

TEST_P(ScreenLabels, WorkScreen) {
    WorkScreen::Options options;
    options.tcpPort = 0;
    options.udpPort = 0;
    WorkScreen screen(eng, settings, data, options);
    screen.Build();
    ExpectAllTranslated(eng.controls(), "work screen");
    screen.Stop();
}

INSTANTIATE_TEST_SUITE_P(Tables, ScreenLabels, ::testing::Values("pl-PL", "English"));

}  // namespace
}  // namespace tarvisk::testing
