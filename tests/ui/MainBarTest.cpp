#include <gtest/gtest.h>

#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/controls/InputField.h"
#include "engine/controls/Panel.h"
#include "engine/controls/Text.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "support/FrameLoopDriver.h"
#include "ui/MainBar.h"
#include "ui/NumberField.h"
#include "vehicle/Vehicle.h"

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace tarvisk {
namespace {

using engine::Button;
using engine::Text;
using testing::FrameLoopDriver;

class FakeCultivation : public MainBar::ICultivationRecord {
public:
    bool recording = false;
    double area = 0.0;
    float efficacy = 0.0f;
    std::vector<std::string> calls;

    bool GetCultivationStatus() const override { return recording; }
    double GetCultivatedArea() const override { return area; }
    float GetWorkEfficacy() const override { return efficacy; }
    void StartCultivation() override { calls.push_back("Start"); }
    void StopCultivation() override { calls.push_back("Stop"); }
    void RemoveTotalCultivation() override { calls.push_back("RemoveTotal"); }
};

class MainBarTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-main-bar-test")};
    FakeCultivation cultivation;
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    MainBar* bar = nullptr;
    int geometryChanges = 0;
    float east = 0.0f;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    // The bar with the vehicle and the implement of the settings (none in archive mode).
    void Make() {
        east = 0.0f;
        engine::Node& ui = engine.scene().CreateNode("Ui");
        vehicle = Vehicle::Create(engine.scene().root(), settings);
        if (vehicle) actuator = Actuator::Create(engine.scene().root(), *vehicle, settings, [](const auto&) {});
        bar = &ui.AddComponent<MainBar>(engine.controls().root());
        bar->settings = &settings;
        bar->vehicle = vehicle;
        bar->actuator = actuator;
        bar->cultivationManager = &cultivation;
        bar->pathGeometryChanged.AddListener([this] { ++geometryChanges; });
        Frames(1);
    }
    void Frames(int count) { FrameLoopDriver::RunFrames(engine.loop(), clock, count, 0.1); }
    // Drives east at a steady speed, one position sample before each 0.1 s frame.
    void Drive(float kmh, int frames) {
        for (int i = 0; i < frames; ++i) {
            east += kmh / 3.6f * 0.1f;
            vehicle->SetRealPositionAndHeading({east, 0.0f, 0.0f}, 90.0f, 0.1f);
            Frames(1);
        }
    }
    template <class T = Text>
    T& Get(const std::string& path) {
        return engine.controls().Get<T>("Canvas/MainBar/" + path);
    }
    std::string TextOf(const std::string& path) { return Get<Text>(path).text(); }
};

TEST_F(MainBarTest, ControlsHaveStablePaths) {
    Make();
    for (const char* path : {"StartButton", "StopButton", "InfoButton", "InfoWindow/EditWidthButton",
                             "InfoWindow/EditShiftButton", "InfoWindow/RemoveButton", "InfoWindow/CloseButton",
                             "EditWidthPanel/OkButton", "EditWidthPanel/CancelButton", "EditShiftPanel/OkButton",
                             "EditShiftPanel/CancelButton", "InfoRemoveWindow/YesButton", "InfoRemoveWindow/NoButton"})
        EXPECT_NE(engine.controls().Find<Button>(std::string("Canvas/MainBar/") + path), nullptr) << path;
    for (const char* path : {"SpeedText", "AreaText", "EfficiencyText", "InfoWindow/AreaText", "InfoWindow/DistanceText",
                             "InfoWindow/CultivationTimeText", "InfoWindow/EfficientWorkTimeText",
                             "InfoWindow/TotalWorkTimeText", "InfoWindow/TravelSpeedText",
                             "InfoWindow/CultivationTempoText", "InfoWindow/WorkingWidthText", "InfoWindow/SideShiftText"})
        EXPECT_NE(engine.controls().Find<Text>(std::string("Canvas/MainBar/") + path), nullptr) << path;
    for (const char* path : {"EditWidthPanel/Input", "EditShiftPanel/Input"})
        EXPECT_NE(engine.controls().Find<engine::InputField>(std::string("Canvas/MainBar/") + path), nullptr) << path;
}

// The side panels close one another; the others only toggle; a button with nothing behind it is greyed.
TEST_F(MainBarTest, FeatureButtonsOpenTheirPanelAndTheSidePanelsCloseOneAnother) {
    Make();
    struct FakePanel {
        bool open = false;
        int toggles = 0;
    };
    FakePanel lines, outlines, camera;
    const auto handler = [](FakePanel& panel) {
        return MainBar::FeatureHandler{[&panel] { panel.open = !panel.open, ++panel.toggles; },
                                       [&panel] { return panel.open; }, [&panel] { panel.open = false; }};
    };
    bar->RegisterFeature(MainBar::Feature::RefLine, handler(lines));
    bar->RegisterFeature(MainBar::Feature::AreaOutline, handler(outlines));
    bar->RegisterFeature(MainBar::Feature::Camera, handler(camera));
    EXPECT_TRUE(Get<Button>("AreaOutlineButton").IsInteractable());
    EXPECT_FALSE(Get<Button>("PointsButton").IsInteractable());
    EXPECT_FALSE(Get<Button>("PointsButton").Press());

    ASSERT_TRUE(Get<Button>("RefLineButton").Press());
    EXPECT_TRUE(lines.open);
    bar->ToggleAreaOutlinePanel();
    EXPECT_FALSE(lines.open);
    EXPECT_TRUE(outlines.open);
    bar->ToggleCameraView();
    EXPECT_TRUE(outlines.open) << "the camera view is not a side panel";
    EXPECT_TRUE(camera.open);
    bar->ToggleAreaOutlinePanel();
    EXPECT_FALSE(outlines.open);
    EXPECT_EQ(lines.toggles, 1);
    EXPECT_EQ(outlines.toggles, 2);
}

TEST_F(MainBarTest, StartsWithTheStartButtonAndEmptyTexts) {
    Make();
    EXPECT_TRUE(Get<Button>("StartButton").IsVisible());
    EXPECT_FALSE(Get<Button>("StopButton").IsVisible());
    EXPECT_FALSE(Get<engine::Panel>("InfoWindow").IsVisible());
    for (const char* text : {"SpeedText", "AreaText", "EfficiencyText"}) EXPECT_EQ(TextOf(text), "") << text;
}

TEST_F(MainBarTest, TheStartButtonIsPressableOnlyWhileTheReceiverGivesPositions) {
    Make();
    EXPECT_FALSE(Get<Button>("StartButton").Press());

    std::thread worker([this] { bar->SetCultivationButton(true); });
    worker.join();
    EXPECT_FALSE(Get<Button>("StartButton").IsInteractable()) << "applied on the next frame";
    Frames(1);
    ASSERT_TRUE(Get<Button>("StartButton").Press());
    EXPECT_FALSE(Get<Button>("StartButton").IsVisible());
    EXPECT_TRUE(Get<Button>("StopButton").IsVisible());

    // Recording can always be stopped.
    bar->cultivationButtonState = false;
    Frames(1);
    ASSERT_TRUE(Get<Button>("StopButton").Press());
    EXPECT_TRUE(Get<Button>("StartButton").IsVisible());
    EXPECT_FALSE(Get<Button>("StartButton").IsInteractable());
    EXPECT_EQ(cultivation.calls, (std::vector<std::string>{"Start", "Stop"}));
}

TEST_F(MainBarTest, CountersGrowByHalfSecondsWithTheSpeedAndTheRecording) {
    struct Case {
        const char* name;
        float kmh;
        bool recording;
        float efficient, cultivation;  // per 5 s of total working time
    };
    const Case cases[] = {
        {"crawling, recording off", 0.4f, false, 0, 0},
        {"crawling, recording on", 0.4f, true, 0, 0},
        {"moving, recording off", 0.6f, false, 5, 0},
        {"moving, recording on", 0.6f, true, 5, 5},
    };
    for (const Case& c : cases) {
        Make();
        cultivation.recording = c.recording;
        // A second of driving first, so that the averaged speed is steady before the counters are read.
        Drive(c.kmh, 10);
        const SerializableMiscDetails before = bar->GetMiscDetails();
        Drive(c.kmh, 50);
        const SerializableMiscDetails after = bar->GetMiscDetails();
        EXPECT_FLOAT_EQ(after.totalWorkTime - before.totalWorkTime, 5.0f) << c.name;
        EXPECT_FLOAT_EQ(after.efficientWorkTime - before.efficientWorkTime, c.efficient) << c.name;
        EXPECT_FLOAT_EQ(after.efficientCultivationTime - before.efficientCultivationTime, c.cultivation) << c.name;
        EXPECT_NEAR(bar->speed, c.kmh, 1e-3f) << c.name;
        bar->node().DestroyImmediate();
        actuator->node().DestroyImmediate();
        vehicle->node().DestroyImmediate();
    }
}

TEST_F(MainBarTest, FirstCountAfterHalfASecond) {
    Make();  // started at 0 s, now at 0.1 s
    Frames(3);
    EXPECT_EQ(bar->miscDetails.totalWorkTime, 0.0f);
    EXPECT_EQ(TextOf("SpeedText"), "");
    Frames(1);
    EXPECT_EQ(bar->miscDetails.totalWorkTime, 0.5f);
    EXPECT_EQ(TextOf("SpeedText"), "0.0 km/h");
}

TEST_F(MainBarTest, DisplaysFormatTheTotalsAndTheCoverage) {
    Make();
    cultivation.area = 12345.678;
    cultivation.efficacy = 0.125f;
    actuator->ModifyShift(-1.5f);
    bar->SetMiscDetails({3600.0f, 3600.0f, 1800.0f, 90000.0f});
    EXPECT_EQ(vehicle->distanceTraveled, 3600.0f);

    EXPECT_EQ(TextOf("SpeedText"), "0.0 km/h");
    EXPECT_EQ(TextOf("AreaText"), "1.23 ha");
    EXPECT_EQ(TextOf("EfficiencyText"), "12%");
    EXPECT_EQ(TextOf("InfoWindow/AreaText"), "1.235 ha");
    EXPECT_EQ(TextOf("InfoWindow/DistanceText"), "3.600 km");
    EXPECT_EQ(TextOf("InfoWindow/CultivationTimeText"), "00h 30m 00s");
    EXPECT_EQ(TextOf("InfoWindow/EfficientWorkTimeText"), "01h 00m 00s");
    EXPECT_EQ(TextOf("InfoWindow/TotalWorkTimeText"), "01h 00m 00s") << "25 hours: whole days are not shown";
    EXPECT_EQ(TextOf("InfoWindow/TravelSpeedText"), "3.6 km/h");
    EXPECT_EQ(TextOf("InfoWindow/CultivationTempoText"), "2.469 ha/h");
    EXPECT_EQ(TextOf("InfoWindow/WorkingWidthText"), "6 m");
    EXPECT_EQ(TextOf("InfoWindow/SideShiftText"), "-1.5 m");
}

TEST_F(MainBarTest, EfficiencyRoundsHalvesToEven) {
    Make();
    struct Case {
        float efficacy;
        const char* text;
    };
    const Case cases[] = {{0.125f, "12%"}, {0.375f, "38%"}, {0.0f, "0%"}, {1.0f, "100%"}, {0.994f, "99%"}};
    for (const Case& c : cases) {
        cultivation.efficacy = c.efficacy;
        bar->UpdateInfoPanel();
        EXPECT_EQ(TextOf("EfficiencyText"), c.text) << c.efficacy;
    }
}

TEST_F(MainBarTest, NoEfficientTimeShowsZeroRatesRatherThanADivisionByZero) {
    Make();
    cultivation.area = 5000.0;
    bar->SetMiscDetails({1200.0f, 0.0f, 0.0f, 100.0f});
    EXPECT_EQ(TextOf("InfoWindow/TravelSpeedText"), "0.0 km/h");
    EXPECT_EQ(TextOf("InfoWindow/CultivationTempoText"), "0.000 ha/h");
}

TEST(MainBarFormatTest, TimeSpansShowHoursOfTheDayMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "00h 00m 00s"},
        {59.5f, "00h 00m 59s"},
        {3661.0f, "01h 01m 01s"},
        {86399.0f, "23h 59m 59s"},
        {90000.0f, "01h 00m 00s"},
        {-61.0f, "00h -01m -01s"},
        {std::numeric_limits<float>::quiet_NaN(), "00h 00m 00s"},
        {std::numeric_limits<float>::infinity(), "00h 00m 00s"},
    };
    for (const Case& c : cases) EXPECT_EQ(MainBar::FormatTimeSpan(c.seconds), c.text) << c.seconds;
}

TEST_F(MainBarTest, WorkingWidthTakesOnlyNumbersAboveZeroAndKeepsThePanelOpenOnARefusal) {
    Make();
    struct Case {
        const char* input;
        float width;
        bool taken;
    };
    const Case cases[] = {
        {"0", 6.0f, false}, {"-2", 6.0f, false}, {"abc", 6.0f, false}, {"", 6.0f, false},
        {"4.5", 4.5f, true}, {"12", 12.0f, true},
    };
    for (const Case& c : cases) {
        actuator->ModifyWorkingWidth(6.0f);
        geometryChanges = 0;
        ASSERT_TRUE(Get<Button>("InfoButton").Press());
        ASSERT_TRUE(Get<Button>("InfoWindow/EditWidthButton").Press());
        EXPECT_TRUE(Get<engine::Panel>("EditWidthPanel").IsVisible());
        EXPECT_EQ(Get<engine::InputField>("EditWidthPanel/Input").text(), "6");
        EXPECT_FALSE(Get("EditWidthPanel/InputError").IsVisible());
        Get<engine::InputField>("EditWidthPanel/Input").Type(c.input);
        ASSERT_TRUE(Get<Button>("EditWidthPanel/OkButton").Press());
        EXPECT_EQ(Get<engine::Panel>("EditWidthPanel").IsVisible(), !c.taken) << c.input;
        EXPECT_EQ(Get("EditWidthPanel/InputError").IsVisible(), !c.taken) << c.input;
        EXPECT_EQ(actuator->GetWorkingWidth(), c.width) << c.input;
        EXPECT_EQ(geometryChanges, c.taken ? 1 : 0) << c.input;
        if (!c.taken) {
            ASSERT_TRUE(Get<Button>("EditWidthPanel/CancelButton").Press());
            EXPECT_FALSE(Get<engine::Panel>("EditWidthPanel").IsVisible());
        }
    }
    EXPECT_EQ(TextOf("InfoWindow/WorkingWidthText"), "12 m");
}

TEST_F(MainBarTest, SideShiftAcceptsAnyNumberAndFlipsItsSign) {
    Make();
    struct Case {
        const char* input;
        float shift;
        bool hasShift;
        bool taken;
    };
    const Case cases[] = {
        {"-1.5", -1.5f, true, true}, {"0", 0.0f, false, true},   {"0.0005", 0.0005f, false, true},
        {"x", 0.0005f, false, false}, {"2", 2.0f, true, true},
    };
    for (const Case& c : cases) {
        bar->ShowEditShiftPanel();
        Get<engine::InputField>("EditShiftPanel/Input").Type(c.input);
        ASSERT_TRUE(Get<Button>("EditShiftPanel/OkButton").Press());
        EXPECT_EQ(Get<engine::Panel>("EditShiftPanel").IsVisible(), !c.taken) << c.input;
        EXPECT_FLOAT_EQ(actuator->GetSideShift(), c.shift) << c.input;
        EXPECT_EQ(bar->ActuatorHasShift(), c.hasShift) << c.input;
        if (!c.taken) {
            ASSERT_TRUE(Get<Button>("EditShiftPanel/CancelButton").Press());
        }
    }
    bar->InvertActuatorShift();
    EXPECT_FLOAT_EQ(actuator->GetSideShift(), -2.0f);
    EXPECT_EQ(TextOf("InfoWindow/SideShiftText"), "-2 m");
}

TEST_F(MainBarTest, EnterInAFieldConfirmsItWithTheDecimalCommaOfTheLanguage) {
    Make();
    auto& width = Get<engine::InputField>("EditWidthPanel/Input");
    bar->widthField->language = "pl-PL";
    bar->ShowEditWidthPanel();
    width.Type("4,5");
    ASSERT_TRUE(width.EndEdit());
    EXPECT_FALSE(Get<engine::Panel>("EditWidthPanel").IsVisible());
    EXPECT_FLOAT_EQ(actuator->GetWorkingWidth(), 4.5f);

    // In English the comma is no decimal separator: refused, never read as 45.
    bar->widthField->language = "en-US";
    bar->ShowEditWidthPanel();
    width.Type("4,5");
    ASSERT_TRUE(width.EndEdit());
    EXPECT_TRUE(Get<engine::Panel>("EditWidthPanel").IsVisible());
    EXPECT_EQ(TextOf("EditWidthPanel/InputError"), NumberField::invalidText);
    EXPECT_FLOAT_EQ(actuator->GetWorkingWidth(), 4.5f);
    // Typing again takes the refusal away until the next confirm.
    width.Type("4.");
    EXPECT_FALSE(Get("EditWidthPanel/InputError").IsVisible());
}

TEST(MainBarRestartTest, AConfirmedWidthAndShiftComeBackAfterARestart) {
    const bool consoleWasEnabled = engine::Log::IsConsoleEnabled();
    engine::Log::SetConsoleEnabled(false);
    engine::TempDirectory folder{"tarvisk-main-bar-restart-"};
    engine::DataDirectory data{folder.Path()};
    {
        engine::ManualClock clock;
        engine::Engine engine{clock, 1};
        Settings settings{data};
        settings.Start();
        Vehicle* vehicle = Vehicle::Create(engine.scene().root(), settings);
        Actuator* actuator = Actuator::Create(engine.scene().root(), *vehicle, settings, [](const auto&) {});
        auto& bar = engine.scene().CreateNode("Ui").AddComponent<MainBar>(engine.controls().root());
        bar.settings = &settings;
        bar.actuator = actuator;
        FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.1);
        bar.widthField->language = "pl-PL";
        bar.ShowEditWidthPanel();
        bar.widthInput->Type("4,5");
        bar.ModifyWorkingWidth();
        bar.ShowEditShiftPanel();
        bar.shiftInput->Type("-0.25");
        bar.ModifyShift();
        bar.InvertActuatorShift();
        // The process ends here without any further save.
    }
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{data};
    settings.Start();
    EXPECT_FLOAT_EQ(settings.WorkingWidth(), 4.5f);
    EXPECT_FLOAT_EQ(settings.ActuatorShift(), 0.25f);
    EXPECT_EQ(settings.SectionsWidth(), std::vector<float>(8, 0.5625f));
    Vehicle* vehicle = Vehicle::Create(engine.scene().root(), settings);
    Actuator* actuator = Actuator::Create(engine.scene().root(), *vehicle, settings, [](const auto&) {});
    FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.1);
    EXPECT_FLOAT_EQ(actuator->GetWorkingWidth(), 4.5f);
    EXPECT_FLOAT_EQ(actuator->GetSideShift(), 0.25f);
    engine::Log::SetConsoleEnabled(consoleWasEnabled);
}

TEST_F(MainBarTest, ClosingTheInfoWindowClosesItsEditPanels) {
    Make();
    bar->OpenInfoModal();
    bar->ShowEditWidthPanel();
    bar->ShowEditShiftPanel();
    ASSERT_TRUE(Get<Button>("InfoWindow/CloseButton").Press());
    EXPECT_FALSE(Get<engine::Panel>("InfoWindow").IsVisible());
    EXPECT_FALSE(Get<engine::Panel>("EditWidthPanel").IsVisible());
    EXPECT_FALSE(Get<engine::Panel>("EditShiftPanel").IsVisible());
}

TEST_F(MainBarTest, RemovingAllInfoAfterConfirmationZeroesTheTotalsAndTheCoverage) {
    Make();
    bar->SetMiscDetails({100.0f, 20.0f, 10.0f, 30.0f});
    bar->OpenInfoModal();
    ASSERT_TRUE(Get<Button>("InfoWindow/RemoveButton").Press());
    ASSERT_TRUE(Get<Button>("InfoRemoveWindow/NoButton").Press());
    EXPECT_EQ(bar->GetMiscDetails(), (SerializableMiscDetails{100.0f, 20.0f, 10.0f, 30.0f}));

    ASSERT_TRUE(Get<Button>("InfoWindow/RemoveButton").Press());
    ASSERT_TRUE(Get<Button>("InfoRemoveWindow/YesButton").Press());
    EXPECT_FALSE(Get<engine::Panel>("InfoRemoveWindow").IsVisible());
    EXPECT_EQ(bar->GetMiscDetails(), SerializableMiscDetails::init());
    EXPECT_EQ(vehicle->distanceTraveled, 0.0f);
    EXPECT_EQ(cultivation.calls, (std::vector<std::string>{"RemoveTotal"}));
    EXPECT_EQ(TextOf("InfoWindow/TotalWorkTimeText"), "00h 00m 00s");
}

TEST_F(MainBarTest, TotalsGoOutWithTheVehiclesDistance) {
    Make();
    bar->SetMiscDetails({10.0f, 1.0f, 2.0f, 3.0f});
    vehicle->distanceTraveled = 42.5f;
    EXPECT_EQ(bar->GetMiscDetails(), (SerializableMiscDetails{42.5f, 1.0f, 2.0f, 3.0f}));
}

TEST_F(MainBarTest, AViewedWorkHidesTheRecordingButtonsAndCountsNothing) {
    settings.SetArchiveMode(true);
    Make();
    ASSERT_EQ(vehicle, nullptr);
    EXPECT_FALSE(Get<Button>("StartButton").IsVisible());
    EXPECT_FALSE(Get<Button>("StopButton").IsVisible());
    EXPECT_FALSE(Get<Button>("InfoWindow/RemoveButton").IsVisible());
    bar->SetMiscDetails({2500.0f, 100.0f, 50.0f, 200.0f});
    Frames(30);
    EXPECT_EQ(bar->GetMiscDetails(), (SerializableMiscDetails{2500.0f, 100.0f, 50.0f, 200.0f}));
    EXPECT_EQ(TextOf("InfoWindow/DistanceText"), "2.500 km");
    EXPECT_EQ(TextOf("InfoWindow/WorkingWidthText"), "0 m");
}

}  // namespace
}  // namespace tarvisk
