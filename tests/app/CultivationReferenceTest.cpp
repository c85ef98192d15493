#include <gtest/gtest.h>

#include <asio.hpp>

#include "app/WorkScreen.h"
#include "coverage/CultivationManager.h"
#include "coverage/CultivationObject.h"
#include "coverage/CultivationReference.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathManager.h"
#include "guidance/panels/DistanceMeter.h"
#include "guidance/panels/RefLinePanel.h"
#include "ui/SimpleList.h"
#include "settings/Settings.h"
#include "support/FrameLoopDriver.h"
#include "vehicle/Vehicle.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Following coverage on the built work screen: the nearest finished pass within 1.5 working widths of
// the front axle becomes the line the guidance (and so the steering) follows.
namespace tarvisk::testing {
namespace {

using engine::Vector3;

std::int32_t ClosedPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    return a.local_endpoint().port();
}

// A pass driven north along x from z = 0 to 100.
std::vector<Vector3> NorthLine(float x) { return {{x, 0, 0}, {x, 0, 50}, {x, 0, 100}}; }

class FollowingCoverage : public ::testing::Test {
protected:
    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        settings.Start();
        WorkScreen::Options options;
        options.tcpPort = ClosedPort();
        options.udpPort = 0;
        screen = std::make_unique<WorkScreen>(eng, settings, data, options);
        screen->Build();
        Settle(1.0);
        reference = Component<CultivationReference>();
        ASSERT_NE(reference, nullptr);
        button = &eng.controls().Get<engine::Button>("Canvas/MainBar/CultivationRefButton");
        meter = Component<DistanceMeter>();
        ASSERT_NE(meter, nullptr);
        // Two finished passes 30 m apart (the 6 m implement reaches 9 m).
        AddPass(NorthLine(0));
        AddPass(NorthLine(30));
        DriveTo(5);
    }
    void TearDown() override {
        screen.reset();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }
    template <class T>
    T* Component() const {
        const auto all = screen->Root()->GetComponentsInChildren<T>(true);
        return all.empty() ? nullptr : all.front();
    }
    void Settle(double seconds) { FrameLoopDriver::RunFor(eng.loop(), clock, seconds, 0.02); }
    void AddPass(std::vector<Vector3> path) {
        CultivationManager& manager = *screen->GetCultivationManager();
        CultivationObject* pass = CultivationObject::Init(manager.node());
        pass->pathPoints = std::move(path);
        pass->totalArea = 100.0f;
        manager.cultivationList.push_back(pass);
    }
    // The vehicle heading north at (x, 50); the next search finds it there.
    void DriveTo(float x) {
        screen->GetVehicle()->SetRealPositionAndHeading({x, 50, 0}, 0.0f, 0.1f);
        Settle(0.5);
    }
    std::optional<std::vector<Vector3>> Followed() const {
        const PathManager::Points points = screen->GetPathManager()->GetRefLinePoints();
        if (!points) return std::nullopt;
        return *points;
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::TempDirectory folder{"tarvisk-coverage-ref-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    std::unique_ptr<WorkScreen> screen;
    CultivationReference* reference = nullptr;
    engine::Button* button = nullptr;
    DistanceMeter* meter = nullptr;
};

TEST_F(FollowingCoverage, TheBarsButtonFollowsTheNearestPassWithinReachAndStopsAgain) {
    EXPECT_TRUE(button->IsInteractable()) << "the feature is on this screen";
    EXPECT_EQ(button->sprite(), CultivationReference::featureOffIcon);
    button->Press();
    EXPECT_TRUE(reference->featureState);
    EXPECT_EQ(button->sprite(), CultivationReference::featureOnIcon);
    EXPECT_EQ(Followed(), NorthLine(0));
    EXPECT_TRUE(meter->IsShown());

    button->Press();
    EXPECT_FALSE(reference->featureState);
    EXPECT_EQ(button->sprite(), CultivationReference::featureOffIcon);
    EXPECT_FALSE(Followed());
    EXPECT_FALSE(meter->IsShown());
    Settle(5.0);
    EXPECT_FALSE(Followed()) << "no search once stopped";
}

struct Place {
    const char* name;
    float x;
    int pass;  // -1: none within reach
};

class FollowingCoverageAt : public FollowingCoverage, public ::testing::WithParamInterface<Place> {};

TEST_P(FollowingCoverageAt, TheSearchEveryTwoSecondsTakesThePassInReach) {
    reference->StartCultivationReference();
    ASSERT_EQ(Followed(), NorthLine(0));
    DriveTo(GetParam().x);
    Settle(CultivationReference::searchPeriod);
    if (GetParam().pass < 0) {
        EXPECT_FALSE(Followed());
        EXPECT_FALSE(reference->closest);
        EXPECT_FALSE(meter->IsShown());
    } else {
        EXPECT_EQ(Followed(), NorthLine(static_cast<float>(GetParam().pass)));
        EXPECT_TRUE(meter->IsShown());
    }
    EXPECT_TRUE(reference->featureState) << "the mode stays on";
}

INSTANTIATE_TEST_SUITE_P(Places, FollowingCoverageAt,
                         ::testing::Values(Place{"BesideTheFirst", 4.0f, 0}, Place{"JustInReachOfTheFirst", 8.5f, 0},
                                           Place{"BetweenOutOfReach", 15.0f, -1},
                                           Place{"JustOutOfReachOfTheSecond", 20.5f, -1},
                                           Place{"BesideTheSecond", 27.0f, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowingCoverage, ThePassBeingRecordedIsNotOffered) {
    CultivationManager& manager = *screen->GetCultivationManager();
    manager.cultivateActive = true;
    AddPass(NorthLine(5));  // the open pass, right under the vehicle
    reference->StartCultivationReference();
    EXPECT_EQ(Followed(), NorthLine(0));
    manager.cultivateActive = false;
    Settle(CultivationReference::searchPeriod);
    EXPECT_EQ(Followed(), NorthLine(5)) << "finished, it is the nearest";
}

TEST_F(FollowingCoverage, ALineOfTheDriversOwnStopsFollowingCoverage) {
    const std::vector<Vector3> edge{{-50, 0, 0}, {-50, 0, 100}};
    ASSERT_EQ(screen->GetPathManager()->CreateReferenceLine(edge, "field edge"), PathManager::LineError::none);
    reference->StartCultivationReference();
    ASSERT_TRUE(reference->featureState);
    RefLinePanel& panel = *Component<RefLinePanel>();
    panel.PanelOpen();
    panel.list().SelectItem("field edge");
    panel.LineFollowClick();
    EXPECT_FALSE(reference->featureState);
    EXPECT_EQ(button->sprite(), CultivationReference::featureOffIcon);
    EXPECT_EQ(screen->GetPathManager()->GetCurrentRefLineName(), std::optional<std::string>("field edge"));
    Settle(5.0);
    EXPECT_EQ(screen->GetPathManager()->GetCurrentRefLineName(), std::optional<std::string>("field edge"));
}

TEST_F(FollowingCoverage, AViewedWorkHasNoButton) {
    screen.reset();
    settings.SetArchiveMode(true);
    WorkScreen::Options options;
    options.tcpPort = ClosedPort();
    screen = std::make_unique<WorkScreen>(eng, settings, data, options);
    screen->Build();
    Settle(0.1);
    EXPECT_FALSE(eng.controls().Get<engine::Button>("Canvas/MainBar/CultivationRefButton").IsVisible());
}

}  // namespace
}  // namespace tarvisk::testing
