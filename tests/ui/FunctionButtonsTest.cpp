#include <gtest/gtest.h>

#include "backend/BackendCom.h"
#include "coverage/Actuator.h"
#include "engine/Engine.h"
#include "engine/controls/Button.h"
#include "engine/io/DataDirectory.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "support/FrameLoopDriver.h"
#include "support/core/RecordingListener.h"
#include "ui/FunctionButtons.h"
#include "ui/MainBar.h"
#include "vehicle/Vehicle.h"

#include <asio.hpp>

#include <chrono>
#include <string>
#include <thread>

namespace tarvisk {
namespace {

using engine::Button;
using testing::FrameLoopDriver;

class FunctionButtonsTest : public ::testing::Test {
protected:
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    Settings settings{engine::DataDirectory("/nonexistent/tarvisk-function-buttons-test")};
    Actuator* actuator = nullptr;
    MainBar* mainBar = nullptr;
    FunctionButtons* buttons = nullptr;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
    }
    void TearDown() override { engine::Log::SetConsoleEnabled(consoleWasEnabled); }

    void Make(BackendCom* backendCom = nullptr) {
        Vehicle* vehicle = Vehicle::Create(engine.scene().root(), settings);
        actuator = Actuator::Create(engine.scene().root(), *vehicle, settings, [](const auto&) {});
        engine::Node& ui = engine.scene().CreateNode("Ui");
        mainBar = &ui.AddComponent<MainBar>(engine.controls().root());
        mainBar->actuator = actuator;
        buttons = &ui.AddComponent<FunctionButtons>(engine.controls().root(), mainBar, backendCom);
        Frame();
    }
    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
    Button& Reverse() { return engine.controls().Get<Button>("Canvas/FunctionButtons/ReverseButton"); }
    Button& Flip() { return engine.controls().Get<Button>("Canvas/FunctionButtons/ToggleShiftButton"); }
};

TEST_F(FunctionButtonsTest, ReverseButtonFollowsTheWorkerThreadsStateOnTheNextFrame) {
    Make();
    EXPECT_FALSE(Reverse().IsVisible());
    std::thread worker([this] { buttons->SetReverseButton(true); });
    worker.join();
    EXPECT_FALSE(Reverse().IsVisible());
    Frame();
    EXPECT_TRUE(Reverse().IsVisible());
    buttons->revButtonState = false;
    Frame();
    EXPECT_FALSE(Reverse().IsVisible());
}

TEST_F(FunctionButtonsTest, ShiftFlipIsShownExactlyWhileTheImplementHasAShift) {
    Make();
    struct Case {
        float shift;
        bool visible;
    };
    const Case cases[] = {{0.0f, false}, {-1.5f, true}, {0.001f, false}, {-0.0011f, true}, {0.3f, true}};
    for (const Case& c : cases) {
        mainBar->SetActuatorShift(c.shift);
        Frame();
        EXPECT_EQ(Flip().IsVisible(), c.visible) << c.shift;
    }
    ASSERT_TRUE(Flip().Press());
    EXPECT_FLOAT_EQ(actuator->GetSideShift(), -0.3f);
}

TEST_F(FunctionButtonsTest, WithoutAMainBarTheFlipStaysHidden) {
    engine::Node& ui = engine.scene().CreateNode("Ui");
    buttons = &ui.AddComponent<FunctionButtons>(engine.controls().root(), nullptr, nullptr);
    Frame();
    EXPECT_FALSE(Flip().IsVisible());
    buttons->ToggleShiftSign();
    buttons->SendReverseToggle();
}

// Pressing the reverse button sends the reverse-toggle record over the link's TCP connection.
TEST_F(FunctionButtonsTest, ReverseButtonSendsTheReverseToggle) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    testing::RecordingListener listener;  // outlives the link
    BackendComConfig config;
    config.tcpPort = acceptor.local_endpoint().port();
    config.udpPort = 0;
    BackendCom backendCom(config);
    backendCom.AddListener(listener);

    asio::ip::tcp::socket socket(io);
    acceptor.async_accept(socket, [](const std::error_code&) {});
    backendCom.Enable(engine.timers());
    io.run_for(std::chrono::seconds(5));
    ASSERT_TRUE(socket.is_open());
    ASSERT_TRUE(listener.WaitForCount("OnConnected", 1));

    Make(&backendCom);
    buttons->SetReverseButton(true);
    Frame();
    ASSERT_TRUE(Reverse().Press());

    std::string received;
    io.restart();
    asio::async_read_until(socket, asio::dynamic_buffer(received), "\n", [](const std::error_code&, std::size_t) {});
    io.run_for(std::chrono::seconds(5));
    EXPECT_EQ(received, "{\"ev\":\"ReverseGearToggle\"}\r\n");
    backendCom.Disable();
}

}  // namespace
}  // namespace tarvisk
