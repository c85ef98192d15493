#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "coverage/Actuator.h"
#include "coverage/CurtainObject.h"
#include "coverage/PinMarker.h"
#include "coverage/SectionObject.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "settings/WorkConfiguration.h"
#include "support/FakeSoundPlayer.h"
#include "support/FrameLoopDriver.h"
#include "vehicle/Vehicle.h"

namespace tarvisk {
namespace {

using engine::Color;
using engine::Vector3;
using testing::FrameLoopDriver;
using Relays = std::vector<std::int32_t>;

class ActuatorTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-actuator-test")};
    testing::FakeSoundPlayer sound;
    std::vector<Relays> sent;
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        engine.services.soundPlayer = &sound;
        engine.RunFrame();
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    WorkConfiguration& Config() { return *settings.WorkConfiguration(); }
    Actuator& Make() {
        vehicle = Vehicle::Create(engine.scene().root(), settings);
        actuator = Actuator::Create(engine.scene().root(), *vehicle, settings,
                                    [this](const Relays& relays) { sent.push_back(relays); });
        return *actuator;
    }
    void Frames(int count) { FrameLoopDriver::RunFrames(engine.loop(), clock, count, 0.02); }

    std::vector<float> Centres() const {
        std::vector<float> out;
        for (const SectionObject* s : actuator->sectionObjList) out.push_back(s->node().localPosition().x);
        return out;
    }
    std::vector<float> Widths() const {
        std::vector<float> out;
        for (const SectionObject* s : actuator->sectionObjList) out.push_back(s->sectionWidth);
        return out;
    }
    void ExpectMarkers(float left, float right, const std::string& what = {}) const {
        ASSERT_NE(actuator->markerLeft, nullptr) << what;
        ASSERT_NE(actuator->markerRight, nullptr) << what;
        EXPECT_NEAR(actuator->markerLeft->node().localPosition().x, left, 1e-5f) << what;
        EXPECT_NEAR(actuator->markerRight->node().localPosition().x, right, 1e-5f) << what;
    }
    static void ExpectFloats(const std::vector<float>& actual, const std::vector<float>& expected,
                             const std::string& what = {}) {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " [" << i << "]";
    }
};

std::vector<float> Steps(float first, float step, int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(first + step * static_cast<float>(i));
    return out;
}

TEST_F(ActuatorTest, LaysSectionsFromTheLeftEdgeAndMarkersAtTheWorkingWidth) {
    struct Case {
        const char* name;
        float width;
        float shift;
        std::vector<float> sections;
        std::vector<float> centres;
        float left, right;
    };
    const Case cases[] = {
        {"default", 6, 0, std::vector<float>(8, 0.75f), Steps(-2.625f, 0.75f, 8), -3, 3},
        {"shift 0.5", 6, 0.5f, std::vector<float>(8, 0.75f), Steps(-2.125f, 0.75f, 8), -2.5f, 3.5f},
        {"widths short of the width", 6, 0, {1, 2}, {-2.5f, -1.0f}, -3, 3},
        {"shift -1, two sections", 4, -1, {2, 2}, {-2, 0}, -3, 1},
        {"no sections", 3, 0, {}, {}, -1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        Config().workingWidth = c.width;
        Config().actuatorShift = c.shift;
        Config().sectionsWidth = c.sections;
        Config().sectionSensitivity = 42;
        Make();
        ExpectFloats(Centres(), c.centres, c.name);
        ExpectFloats(Widths(), c.sections, c.name);
        ExpectMarkers(c.left, c.right, c.name);
        for (std::size_t i = 0; i < actuator->sectionObjList.size(); ++i) {
            const SectionObject& s = *actuator->sectionObjList[i];
            EXPECT_EQ(s.sectionId, static_cast<std::int32_t>(i + 1)) << c.name;
            EXPECT_EQ(s.sensitivity, 42) << c.name;
            EXPECT_EQ(s.listener, actuator) << c.name;
            EXPECT_EQ(s.node().parent(), actuator->core) << c.name;
        }
        EXPECT_FALSE(actuator->markerLeft->IsVisible()) << c.name;
        EXPECT_FALSE(actuator->markerRight->IsVisible()) << c.name;
        ASSERT_NE(actuator->curtain, nullptr);
        EXPECT_NEAR(actuator->curtain->node().localScale().x, c.width + CurtainObject::extraWidth, 1e-5f) << c.name;
        EXPECT_NEAR(actuator->curtain->node().localPosition().x, c.shift, 1e-6f) << c.name;
        actuator->node().DestroyImmediate();
        vehicle->node().DestroyImmediate();
    }
}

TEST_F(ActuatorTest, ModifyShiftMirrorsTheLayout) {
    Config().actuatorShift = 0.5f;
    Make();
    actuator->SetSectionControlMode(2, ControlMode::manual);
    actuator->ModifyShift(-actuator->GetSideShift());
    EXPECT_EQ(actuator->GetSideShift(), -0.5f);
    ExpectFloats(Centres(), Steps(-3.125f, 0.75f, 8));
    ExpectMarkers(-3.5f, 2.5f);
    // A rebuild starts the sections afresh and leaves only the new parts under the core.
    EXPECT_EQ(actuator->sectionObjList[1]->controlMode, ControlMode::automatic);
    EXPECT_EQ(actuator->core->childCount(), 8 + 2);
    EXPECT_EQ(Config().actuatorShift, 0.5f);
}

TEST_F(ActuatorTest, ModifyWorkingWidthRescalesSectionsAndKeepsTheMarkersLook) {
    struct Case {
        bool left, right;
    };
    const Case cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        Make();
        actuator->SetPinMarkers(c.left, c.right);
        actuator->SetMarkersColor(Color::green());
        actuator->ModifyWorkingWidth(3);
        EXPECT_EQ(actuator->GetWorkingWidth(), 3.0f);
        ExpectFloats(Widths(), std::vector<float>(8, 0.375f));
        ExpectFloats(Centres(), Steps(-1.3125f, 0.375f, 8));
        ExpectMarkers(-1.5f, 1.5f);
        EXPECT_EQ(actuator->markerLeft->IsVisible(), c.left);
        EXPECT_EQ(actuator->markerRight->IsVisible(), c.right);
        EXPECT_EQ(actuator->markerLeft->GetColor(), Color::green());
        EXPECT_EQ(actuator->markerRight->GetColor(), Color::green());
        EXPECT_EQ(actuator->core->childCount(), 8 + 2);
        // The stored configuration keeps its width.
        EXPECT_EQ(Config().workingWidth, 6.0f);
        actuator->node().DestroyImmediate();
        vehicle->node().DestroyImmediate();
    }
}

TEST_F(ActuatorTest, IgnoresAWorkingWidthThatIsNotPositive) {
    Make();
    for (float width : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        actuator->ModifyWorkingWidth(width);
        EXPECT_EQ(actuator->GetWorkingWidth(), 6.0f) << width;
        ExpectFloats(Widths(), std::vector<float>(8, 0.75f));
    }
}

TEST_F(ActuatorTest, OverlayedWidthIsAtLeastTenCentimetres) {
    struct Case {
        float width, overlay, expected;
    };
    const Case cases[] = {{6, 5.95f, 0.1f}, {6, 0, 6}, {6, 1, 5}, {6, 7, 0.1f}, {6, -0.5f, 6.5f}, {0.05f, 0, 0.1f}};
    Make();
    for (const Case& c : cases) {
        actuator->workingWidth = c.width;
        settings.SetOverlayWidth(c.overlay);
        EXPECT_FLOAT_EQ(actuator->GetOverlayedWorkingWidth(), c.expected) << c.width << " - " << c.overlay;
    }
}

TEST_F(ActuatorTest, RelaysCarryTheSectionStatesOrTheirInverse) {
    struct Case {
        bool inversed;
        Relays relays;
    };
    const Case cases[] = {{false, {1, 0}}, {true, {0, 1}}};
    for (const Case& c : cases) {
        Config().sectionsWidth = {3, 3};
        Config().relayOpenOnActive = c.inversed;
        Make();
        sent.clear();
        actuator->SetSectionControlMode(1, ControlMode::manual);
        actuator->SetSectionManualState(1, ManualState::active);
        actuator->SetSectionControlMode(2, ControlMode::manual);
        actuator->SetSectionManualState(2, ManualState::inactive);
        EXPECT_EQ(actuator->GetSectionsState(), (std::vector<bool>{true, false}));
        // The switch box reports from the link's worker thread; the relays go out on the next frame.
        std::thread link([this] { actuator->SetRelayDeviceAvailability(true); });
        link.join();
        EXPECT_TRUE(sent.empty());
        Frames(1);
        EXPECT_EQ(sent, (std::vector<Relays>{c.relays}));
        // Section 1 reports its manual state after its next evaluation: the same relays again.
        Frames(3);
        EXPECT_EQ(sent, (std::vector<Relays>{c.relays, c.relays}));
        actuator->node().DestroyImmediate();
        vehicle->node().DestroyImmediate();
    }
}

TEST_F(ActuatorTest, SectionChangesPlayTheirSoundAndSendRelaysWhileTheBoxIsThere) {
    settings.SetSectionStateSound(0.3f);
    Config().sectionsWidth = {3, 3};
    Make();
    EXPECT_EQ(sound.loaded, (std::set<std::string>{Actuator::sectionOnClip, Actuator::sectionOffClip}));
    actuator->OnSectionStateChanged(1, true);
    actuator->OnSectionStateChanged(2, false);
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(sound.plays.size(), 2u);
    EXPECT_EQ(sound.plays[0].clip, Actuator::sectionOnClip);
    EXPECT_EQ(sound.plays[1].clip, Actuator::sectionOffClip);
    EXPECT_FLOAT_EQ(sound.plays[1].volume, 0.3f);

    actuator->SetRelayDeviceAvailability(true);
    Frames(1);
    sent.clear();
    actuator->OnSectionStateChanged(1, true);
    EXPECT_EQ(sent.size(), 1u);

    actuator->SetRelayDeviceAvailability(false);
    Frames(1);
    actuator->OnSectionStateChanged(1, false);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(sound.plays.size(), 4u);
}

TEST_F(ActuatorTest, AvailabilityLostBeforeTheFrameSendsNothing) {
    Make();
    actuator->SetRelayDeviceAvailability(true);
    actuator->SetRelayDeviceAvailability(false);
    Frames(2);
    EXPECT_TRUE(sent.empty());
}

// Sections with sensitivity 0 switch on over any ground; their reports reach the switch box.
TEST_F(ActuatorTest, SectionsSwitchingThemselvesDriveTheRelays) {
    Config().sectionsWidth = {2, 2, 2};
    Config().sectionSensitivity = 0;
    Make();
    actuator->SetRelayDeviceAvailability(true);
    Frames(10);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (Relays{1, 1, 1}));
    EXPECT_EQ(actuator->GetSectionsState(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(actuator->GetSectionsEfficiency(), (std::vector<float>{0, 0, 0}));
}

TEST_F(ActuatorTest, SectionIdsOutsideTheListAreIgnored) {
    Config().sectionsWidth = {3, 3};
    Make();
    for (std::int32_t id : {0, -1, 3, 100}) {
        actuator->SetSectionControlMode(id, ControlMode::manual);
        actuator->SetSectionManualState(id, ManualState::inactive);
    }
    for (const SectionObject* s : actuator->sectionObjList) {
        EXPECT_EQ(s->controlMode, ControlMode::automatic);
        EXPECT_EQ(s->manualState, ManualState::active);
    }
}

TEST_F(ActuatorTest, ArchiveModeLeavesNoImplement) {
    settings.SetArchiveMode(true);
    vehicle = &engine.scene().CreateNode("Vehicle").AddComponent<Vehicle>(Config(), 0);
    EXPECT_EQ(Actuator::Create(engine.scene().root(), *vehicle, settings, nullptr), nullptr);
    EXPECT_EQ(engine.scene().Find("Actuator"), nullptr);
    // Made directly, it removes itself at once, before building anything.
    engine::Node& node = engine.scene().CreateNode("Implement");
    Actuator& direct = node.AddComponent<Actuator>(*vehicle, settings, nullptr);
    EXPECT_TRUE(direct.sectionObjList.empty());
    EXPECT_EQ(node.childCount(), 0);
    Frames(1);
    EXPECT_EQ(engine.scene().Find("Implement"), nullptr);
}

}  // namespace
}  // namespace tarvisk
