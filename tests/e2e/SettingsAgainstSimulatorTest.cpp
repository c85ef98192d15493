// A vehicle described on the settings screen reaches the backend and the implement of the next work.
#include "WorkScreenRig.h"

#include "app/SettingsScreen.h"
#include "coverage/Actuator.h"
#include "engine/controls/Button.h"
#include "engine/controls/ControlTree.h"
#include "engine/controls/InputField.h"
#include "engine/io/ResourceStore.h"
#include "settings/LangResolver.h"
#include "settings/panels/SettingsManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvisk::testing {
namespace {

class SettingsAgainstSimulator : public WorkScreenRig {
protected:
    // What a driver does on the screen: presses and types reach only what is shown and enabled.
    void Press(const std::string& path) {
        ASSERT_TRUE(eng.controls().root().Get<engine::Button>(path).Press()) << path;
    }
    void Type(const std::string& path, const std::string& text) {
        ASSERT_TRUE(eng.controls().root().Get<engine::InputField>(path).Type(text)) << path;
    }

    engine::ResourceStore tables{std::filesystem::path(TARVISK_RESOURCE_DIR) / "lang"};
};

TEST_F(SettingsAgainstSimulator, ANewVehicleConfigurationReachesTheBackendAndTheImplement) {
    LangResolver resolver(tables);
    resolver.Start(settings.CountryCode(), eng.controls());
    {
        SettingsScreen screenOfSettings(eng, settings);
        screenOfSettings.Build();
        eng.RunFrame();
        Press("Settings/Tab1/ConfigButtons/AddConfigButton");
        Type("CreateConfigModal/NameInput", "six sections");
        Press("CreateConfigModal/Buttons/AcceptButton");
        // Polish: the decimal comma.
        Type("Settings/Tab1/MainPanel/WheelBaseRow/WheelBase", "3,1");
        Press("Settings/TabBar/Tab3Button");
        Type("Settings/Tab3/WorkingWidthRow/WorkingWidth", "6");
        Type("Settings/Tab3/CoulterNumberRow/CoulterNumber", "6");
        ASSERT_EQ(screenOfSettings.GetSettingsManager()->sectionList.size(), 6u);
        Press("Settings/Buttons/SaveButton");
        screenOfSettings.Stop();
    }
    ASSERT_EQ(settings.WorkConfigName(), "six sections");
    ASSERT_EQ(settings.AllWorkConfigurations().size(), 2u);

    ASSERT_TRUE(Launch());
    // The record on the wire, as the app sent it.
    const auto lines = tap->Lines();
    const auto sent = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("\"VehicleSetDimensions\"") != std::string::npos;
    });
    ASSERT_NE(sent, lines.end());
    const nlohmann::json record = nlohmann::json::parse(*sent);
    EXPECT_EQ(record.at("Wheelbase").get<double>(), static_cast<double>(3.1f));
    EXPECT_EQ(record.at("AntennaHeight").get<double>(), 5.0);
    EXPECT_EQ(record.at("AntennaOffset").get<double>(), 1.0);
    // And what the backend made of it.
    EXPECT_DOUBLE_EQ(Sim().wheelbase, static_cast<double>(3.1f));

    Actuator& implement = *screen->GetActuator();
    ASSERT_EQ(implement.sectionObjList.size(), 6u);
    EXPECT_EQ(implement.sectionList, std::vector<float>(6, 1.0f));
    EXPECT_EQ(implement.GetWorkingWidth(), 6.0f);
    // Once the switch box is there, the relays go out for six sections.
    ASSERT_TRUE(RunUntil([&] { return !Sim().relays.empty(); }, 10.0));
    EXPECT_EQ(Sim().relays.front().size(), 6u);
}

}  // namespace
}  // namespace tarvisk::testing
