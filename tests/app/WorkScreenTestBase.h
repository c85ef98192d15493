#pragma once

#include <gtest/gtest.h>

#include <asio.hpp>

#include "app/WorkScreen.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"

#include <cstdint>
#include <memory>

namespace tarvisk::testing {

// A work screen on a manual clock in a data folder of its own, whose link goes to a loopback port
// nobody listens on (its attempts are refused at once). Each test makes the screen when it is ready.
class WorkScreenTestBase : public ::testing::Test {
protected:
    explicit WorkScreenTestBase(const char* folderPrefix = "tarvisk-workscreen-") : folder(folderPrefix) {}

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        settings.Start();
        options.tcpPort = ClosedPort();
        options.udpPort = 0;
    }
    void TearDown() override {
        screen.reset();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }
    WorkScreen& NewScreen() {
        screen = std::make_unique<WorkScreen>(eng, settings, data, options);
        return *screen;
    }

    static std::int32_t ClosedPort() {
        asio::io_context io;
        asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        return a.local_endpoint().port();
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::TempDirectory folder;
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    WorkScreen::Options options;
    std::unique_ptr<WorkScreen> screen;
};

}  // namespace tarvisk::testing
