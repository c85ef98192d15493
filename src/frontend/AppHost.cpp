#include "frontend/AppHost.h"

#include "app/WorkScreen.h"
#include "engine/log/Log.h"
#include "engine/scene/Camera.h"
#include "vehicle/Vehicle.h"

#include <cmath>

namespace tarvisk::frontend {
namespace {

hostsim::Simulator::Options SimulatorOptions(const engine::Clock& clock) {
    hostsim::Simulator::Options options;
    options.clock = &clock;
    options.realTime = true;
    return options;
}

constexpr int kFrameIntervalMs = 16;
constexpr const char* kDemoWork = "Demo";

}  // namespace

AppHost::AppHost(std::filesystem::path dataFolder, QObject* parent)
    : QObject(parent),
      eng(clock),
      dataDirectory(std::move(dataFolder)),
      settings(dataDirectory),
      hostBridge(hostsim::Scenario::Default(), SimulatorOptions(clock)) {
    dataDirectory.EnsureFolder();
    eng.services.hostBridge = &hostBridge;
    settings.Start();
    frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer, &QTimer::timeout, this, &AppHost::RunFrame);
    frameTimer.start(kFrameIntervalMs);
}

AppHost::~AppHost() {
    frameTimer.stop();
    leaveWork();
}

void AppHost::enterWork() {
    if (workScreen) return;
    const std::string error = hostBridge.StartBackendService();
    if (!error.empty()) engine::Log::Error("AppHost: backend service did not start: " + error);
    if (!settings.WorkFileName()) settings.SetWorkFileName(std::string(kDemoWork));
    workScreen = std::make_unique<WorkScreen>(eng, settings, dataDirectory);
    workScreen->Start();
    currentScreen = QStringLiteral("MainScene");
    emit screenChanged();
}

void AppHost::leaveWork() {
    if (!workScreen) return;
    workScreen->Stop();
    workScreen.reset();
    hostBridge.StopBackendService();
    currentScreen = QStringLiteral("EntryScene");
    emit screenChanged();
}

void AppHost::RunFrame() {
    eng.RunFrame();
    FollowVehicle();
    emit frameDone();
}

// A plain chase view until the work view's own camera control takes over.
void AppHost::FollowVehicle() {
    if (!workScreen || !workScreen->Camera() || !workScreen->GetVehicle()) return;
    const Vehicle& vehicle = *workScreen->GetVehicle();
    const engine::Vector3 pivot = vehicle.GetModelPivotPointPosition();
    const float heading = vehicle.GetRealHeading() * 3.14159265f / 180.0f;
    const engine::Vector3 back{-std::sin(heading), 0.0f, -std::cos(heading)};
    engine::Node& cameraNode = workScreen->Camera()->node();
    cameraNode.SetPosition(pivot + back * 22.0f + engine::Vector3{0.0f, 16.0f, 0.0f});
    cameraNode.LookAt(pivot + engine::Vector3{0.0f, 1.0f, 0.0f});
}

}  // namespace tarvisk::frontend
