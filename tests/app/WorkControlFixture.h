#pragma once

#include <gtest/gtest.h>

#include "app/IBackendLink.h"
#include "app/IWorkFileStore.h"
#include "app/WorkControl.h"
#include "app/WorkScreenStatus.h"
#include "app/WorkStorageFiles.h"
#include "backend/IBackendCom.h"
#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "coverage/CultivationObject.h"
#include "coverage/MeshHolder.h"
#include "engine/Engine.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/Files.h"
#include "engine/io/TempDirectory.h"
#include "engine/log/Log.h"
#include "engine/log/LogCapture.h"
#include "engine/scene/Node.h"
#include "engine/time/ManualClock.h"
#include "guidance/PathManager.h"
#include "settings/Settings.h"
#include "steering/IWheelMotor.h"
#include "steering/Steering.h"
#include "vehicle/Compensator.h"
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tarvisk::testing {

// The backend link as the work controller sees it: every record sent, as one text ("GnssConnect 00:11"
// or "GnssConnect" for a search by signal strength), and a connection state the test sets.
class RecordingLink final : public IBackendLink {
public:
    std::atomic<bool> connected{false};

    std::vector<std::string> Sent() const {
        std::lock_guard lock(mutex);
        return sent;
    }
    std::size_t Count(const std::string& record) const {
        const auto all = Sent();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), record));
    }
    void Clear() {
        std::lock_guard lock(mutex);
        sent.clear();
    }
    std::vector<IBackendCom*> Listeners() const {
        std::lock_guard lock(mutex);
        return listeners;
    }

    void AddListener(IBackendCom& listener) override {
        std::lock_guard lock(mutex);
        listeners.push_back(&listener);
    }
    void RemoveListener(IBackendCom& listener) override {
        std::lock_guard lock(mutex);
        listeners.erase(std::remove(listeners.begin(), listeners.end(), &listener), listeners.end());
    }
    bool IsConnected() const override { return connected.load(); }

    void SendUtmMetadata(const SerializableUtmObject& utm) override {
        std::ostringstream text;
        text.precision(17);
        text << "UtmSetMetadata " << utm.UtmZone << " " << utm.EZero << " " << utm.NZero;
        Add(text.str());
    }
    void SendNtripCasterCredentials(std::string_view address, std::string_view port, std::string_view user,
                                    std::string_view password, std::string_view mountpoint) override {
        Add("NtripCasterCredentials " + std::string(address) + " " + std::string(port) + " " + std::string(user) + " " +
            std::string(password) + " " + std::string(mountpoint));
    }
    void SendVehicleDimensions(float wheelBase, float antennaHeight, float antennaOffset, float imuRollOffset) override {
        std::ostringstream text;
        text << "VehicleSetDimensions " << wheelBase << " " << antennaHeight << " " << antennaOffset << " "
             << imuRollOffset;
        Add(text.str());
    }
    void SendSteerMap(const std::vector<std::int32_t>& steerMap) override {
        std::string text = "SteerMap";
        for (std::int32_t v : steerMap) text += " " + std::to_string(v);
        Add(text);
    }
    void SendGnssConnect(std::string_view mac) override { AddConnect("GnssConnect", mac); }
    void SendImuConnect(std::string_view mac) override { AddConnect("ImuConnect", mac); }
    void SendSteerConnect(std::string_view mac) override { AddConnect("SteerConnect", mac); }
    void SendSwitchConnect(std::string_view mac) override { AddConnect("SwitchConnect", mac); }
    void SendStartStreaming() override { Add("StartStreaming"); }
    void SendGetTelemetry() override { Add("GetTelemetry"); }

private:
    void Add(std::string record) {
        std::lock_guard lock(mutex);
        sent.push_back(std::move(record));
    }
    void AddConnect(const char* name, std::string_view mac) {
        Add(mac.empty() ? std::string(name) : std::string(name) + " " + std::string(mac));
    }

    mutable std::mutex mutex;
    std::vector<std::string> sent;
    std::vector<IBackendCom*> listeners;
};

class CountingWheelMotor final : public IWheelMotor {
public:
    void SendWheelAngle(float, std::int32_t) override { ++angles; }
    void SendWheelMotorStatus(std::uint32_t) override {}
    std::atomic<int> angles{0};
};

// A store that hands everything to the real one, except where a test takes a step over: a save may
// fail, throw or wait until the test lets it go.
class ScriptedStore final : public IWorkFileStore {
public:
    explicit ScriptedStore(IWorkFileStore& real) : real(real) {}

    // Called before each save with its number (1, 2, ...); may throw. Returning false fails the save.
    std::function<bool(int)> beforeSave;
    // While set, a save waits (after beforeSave) until Release.
    void Hold() {
        std::lock_guard lock(mutex);
        held = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        changed.notify_all();
    }
    // Waits until `count` saves have begun.
    bool WaitForSaves(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return begun >= count; });
    }
    int Saves() const {
        std::lock_guard lock(mutex);
        return begun;
    }
    bool Overlapped() const { return overlapped.load(); }
    std::vector<WorkData> Saved() const {
        std::lock_guard lock(mutex);
        return saved;
    }

    std::optional<WorkData> Load(const std::string& workName) override { return real.Load(workName); }
    bool Save(const std::string& workName, const WorkData& workData) override {
        if (running.exchange(true)) overlapped = true;
        struct Done {
            std::atomic<bool>& running;
            ~Done() { running = false; }
        } done{running};
        int number = 0;
        {
            std::unique_lock lock(mutex);
            number = ++begun;
            changed.notify_all();
        }
        if (beforeSave && !beforeSave(number)) return false;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !held; });
            saved.push_back(workData);
        }
        return real.Save(workName, workData);
    }
    std::optional<std::string> BackupBeforeMigration(const std::string& workName) override {
        return real.BackupBeforeMigration(workName);
    }
    std::optional<std::uintmax_t> FileSize(const std::string& workName) const override {
        return real.FileSize(workName);
    }
    std::optional<std::filesystem::path> KeepDamagedCopy(const std::string& workName) override {
        return real.KeepDamagedCopy(workName);
    }

private:
    IWorkFileStore& real;
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int begun = 0;
    std::vector<WorkData> saved;
    std::atomic<bool> running{false};
    std::atomic<bool> overlapped{false};
};

// A work controller on a test clock with the screen's real vehicle, implement, pose input and
// steering controller, settings and a work store in a folder of their own, and recorders in place of
// the backend link and the steering motor.
class WorkControlFixture : public ::testing::Test {
protected:
    static constexpr double frameStep = 1.0 / 30.0;
    static constexpr const char* workFile = "fields/north";

    void SetUp() override {
        consoleWasEnabled = engine::Log::IsConsoleEnabled();
        engine::Log::SetConsoleEnabled(false);
        settings.Start();
    }
    void TearDown() override {
        if (control) control->Stop();
        // The screen's objects go while the settings and recorders they point to still exist.
        if (engine::Node* root = eng.scene().Find("WorkScreen")) root->DestroyImmediate();
        engine::Log::SetConsoleEnabled(consoleWasEnabled);
    }

    // Builds the screen's parts from the settings as they are now (archive mode: no vehicle or
    // implement, as the work screen has none then) and the controller, without starting it.
    void Build(IWorkFileStore* storeOverride = nullptr) {
        engine::Node& root = eng.scene().CreateNode("WorkScreen");
        vehicle = Vehicle::Create(root, settings);
        if (vehicle)
            actuator = Actuator::Create(root, *vehicle, settings, [this](const std::vector<std::int32_t>& relays) {
                std::lock_guard lock(relaysMutex);
                relaysSent.push_back(relays);
            });
        if (vehicle) compensator = std::make_unique<Compensator>(vehicle, actuator);
        ui.vehicle = vehicle;
        steering = &eng.scene().CreateNode("Steering", &root).AddComponent<Steering>();
        steering->backend = &motor;
        steering->vehicle = vehicle;
        steering->settings = &settings;
        pathManager = &eng.scene().CreateNode("PathManager", &root).AddComponent<PathManager>();
        pathManager->vehicle = vehicle;
        pathManager->actuator = actuator;
        pathManager->steering = steering;
        MeshHolder::RegisterTemplate(eng.templates());
        CultivationObject::RegisterTemplate(eng.templates());
        cultivationManager = &eng.scene().CreateNode("CultivationManager", &root).AddComponent<CultivationManager>();
        cultivationManager->actuator = actuator;
        cultivationManager->vehicle = vehicle;
        control = &eng.scene().CreateNode("WorkControl", &root).AddComponent<WorkControl>();
        control->settings = &settings;
        control->backendCom = &link;
        control->store = storeOverride ? storeOverride : &store;
        control->ui = &ui;
        control->compensator = compensator.get();
        control->steering = steering;
        control->actuator = actuator;
        control->pathManager = pathManager;
        control->cultivationManager = cultivationManager;
    }
    void Open(std::optional<std::string> workName = workFile, IWorkFileStore* storeOverride = nullptr) {
        settings.SetWorkFileName(std::move(workName));
        Build(storeOverride);
        control->Start();
    }

    void Frame() {
        clock.Advance(frameStep);
        eng.RunFrame();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Runs frames for `seconds` of clock time.
    void RunFor(double seconds) {
        const double end = clock.Now() + seconds;
        while (clock.Now() < end - 1e-9) Frame();
    }
    // Frames until no save runs (the save thread is real; the clock does not wait for it).
    void FinishSaves() {
        for (int i = 0; i < 3 && control->isSavingOngoing(); ++i) {
            control->WaitForSave();
            Frame();
        }
        control->WaitForSave();
    }

    std::filesystem::path WorkPath(const std::string& name = workFile) const { return store.Storage().WorkFilePath(name); }
    std::optional<WorkData> ReadWork(const std::string& name = workFile) const { return store.Storage().Load(name); }
    void WriteWork(const WorkData& data, const std::string& name = workFile) {
        ASSERT_TRUE(store.Storage().Save(name, data));
    }
    void WriteBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = workFile) {
        std::filesystem::create_directories(WorkPath(name).parent_path());
        ASSERT_TRUE(engine::Files::WriteDurably(WorkPath(name), bytes));
    }

    static BTDeviceStatus Status(const char* ev, std::string mac, std::string state) {
        return BTDeviceStatus{ev, {std::move(mac), std::move(state)}};
    }
    static DataStream Sample(float east, float north, float yaw = 90.0f, std::string gnss = "rtk-fixed") {
        DataStream d;
        d.ev = "DataStream";
        d.x = east;
        d.y = north;
        d.z = 100.0f;
        d.yaw = yaw;
        d.gnss = std::move(gnss);
        d.imu = "connected";
        d.steer = "connected";
        d.veltSwitch = "connected";
        d.dop = "excellent";
        d.distanceLag = 0.25f;
        d.deltaTime = 0.1f;
        return d;
    }
    static UtmStatus Origin(std::int32_t zone, double e, double n) { return UtmStatus{"UtmStatus", {zone, e, n}}; }

    std::vector<std::vector<std::int32_t>> Relays() const {
        std::lock_guard lock(relaysMutex);
        return relaysSent;
    }

    bool consoleWasEnabled = true;
    engine::ManualClock clock;
    engine::Engine eng{clock, 1};
    engine::TempDirectory folder{"tarvisk-workcontrol-"};
    engine::DataDirectory data{folder.Path()};
    Settings settings{data};
    WorkStorageFiles store{data};
    RecordingLink link;
    CountingWheelMotor motor;
    WorkScreenStatus ui;
    Vehicle* vehicle = nullptr;
    Actuator* actuator = nullptr;
    std::unique_ptr<Compensator> compensator;
    Steering* steering = nullptr;
    PathManager* pathManager = nullptr;
    CultivationManager* cultivationManager = nullptr;
    WorkControl* control = nullptr;
    mutable std::mutex relaysMutex;
    std::vector<std::vector<std::int32_t>> relaysSent;
};

}  // namespace tarvisk::testing
