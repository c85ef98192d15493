#pragma once

#include <gtest/gtest.h>

#include "app/AppControl.h"
#include "app/IScreenLoader.h"
#include "engine/Engine.h"
#include "engine/controls/Control.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/time/ManualClock.h"
#include "settings/Settings.h"
#include "support/FakeServices.h"
#include "support/FrameLoopDriver.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvisk::testing {

class FakeScreenLoading final : public IScreenLoading {
public:
    float progress = 0.0f;
    bool done = false;

    float Progress() const override { return progress; }
    bool IsDone() const override { return done; }
};

// Loads nothing: the test moves each load on and finishes it.
class FakeScreenLoader final : public IScreenLoader {
public:
    std::string current;
    std::vector<std::string> loads;
    std::shared_ptr<FakeScreenLoading> last;

    std::shared_ptr<IScreenLoading> StartLoading(const std::string& name) override {
        loads.push_back(name);
        last = std::make_shared<FakeScreenLoading>();
        return last;
    }
    std::string CurrentScreen() const override { return current; }

    // The last load completes and its screen is the one shown.
    void Finish() {
        last->done = true;
        current = loads.back();
    }
};

class AppControlFixture : public ::testing::Test {
protected:
    engine::TempDirectory folder{"tarvisk-appcontrol-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    // The services outlive the engine: the screen's objects leave them as the scene goes.
    FakeServices fakes;
    engine::ManualClock clock;
    engine::Engine engine{clock, 1};
    FakeScreenLoader loader;
    engine::LogCapture log;
    int quits = 0;
    int awakeRequests = 0;
    std::unique_ptr<AppControl> app;
    bool consoleWasEnabled = true;

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        settings.Start();
        engine.services = fakes.Get();
    }
    void TearDown() override {
        app.reset();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }

    // The run's controller; without a bridge when the engine's services have none.
    AppControl& MakeApp() {
        AppControl::Options options;
        options.quit = [this] { ++quits; };
        options.keepScreenAwake = [this] { ++awakeRequests; };
        app = std::make_unique<AppControl>(engine, settings, loader, std::move(options));
        return *app;
    }

    FakeHostBridge& bridge() { return fakes.hostBridge; }
    engine::Control& canvas() { return engine.controls().root(); }
    template <class T = engine::Control>
    T& Get(const std::string& path) {
        return engine.controls().Get<T>("Canvas/" + path);
    }
    bool Shown(const std::string& path) { return Get(path).IsVisibleInHierarchy(); }

    void Frame() { FrameLoopDriver::RunFrames(engine.loop(), clock, 1, 0.02); }
    void RunFor(double seconds) { FrameLoopDriver::RunFor(engine.loop(), clock, seconds, 0.02); }
};

}  // namespace tarvisk::testing
