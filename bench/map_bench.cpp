#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/services/IMapTileListener.h"
#include "engine/time/ManualClock.h"
#include "frontend/AppHost.h"
#include "frontend/services/QtMapTileRenderer.h"
#include "guidance/Utils.h"
#include "mapview/MapPlaneOverlay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <memory>

// Panning the work view over tiles that are all on the tablet (the generated demo map as the offline
// file, with no network): the camera's ground point moves 0.5 m a frame along a 500 m diagonal, so the
// overlay recentres every fourth frame and lays out new tiles as it crosses their edges.
// Counters: the engine's work per frame (the frame loop: the overlay's camera follow, recentring,
// layout and warps) as mean and max in ms, against the goal of at most 8 ms; the main loop's handling of
// the renderer's reports between frames (tiles read and decoded on its workers, then warped) as max in
// ms; recentrings and warps. ram_bound_MiB: the decoded pictures one renderer may hold, from its
// configuration (laid out plus recently used, each a 256-pixel RGBA picture kept twice: for the scene
// and for Render).

namespace {

using namespace tarvisk;

int argcStub = 1;
char arg0[] = "map_bench";
char* argvStub[] = {arg0, nullptr};

void Events(int ms) {
    QDeadlineTimer deadline(ms);
    do QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (!deadline.hasExpired());
}

void BM_OverlayPanningOverCachedTiles(benchmark::State& state) {
    static QCoreApplication app(argcStub, argvStub);
    engine::Log::SetConsoleEnabled(false);
    frontend::MapTileSourceConfig config;
    config.offlineFile = frontend::AppHost::DemoMapFile();
    auto map = std::make_shared<frontend::QtMapTileRenderer>(config);

    engine::ManualClock clock;
    engine::Engine eng(clock, 1);
    engine::Node& cameraNode = eng.scene().CreateNode("MainCamera");
    auto& camera = cameraNode.AddComponent<engine::Camera>();
    // The default scenario's origin (zone 34, a degree east of the central meridian).
    const UtmCoordinates grid = Utils::LatLonToUtm(52.4215, 21.9532, 34);
    auto& overlay = eng.scene().CreateNode("Overlay").AddComponent<MapPlaneOverlay>(map, &camera);
    Events(50);  // the renderer reports itself ready
    overlay.SetUtm(SerializableUtmObject{34, grid.easting, grid.northing});
    overlay.SetActive(true);
    const auto look = [&](float along) {
        cameraNode.SetPositionAndRotation({along, 80.0f, along}, engine::Quaternion::Euler(60, 45, 0));
    };
    look(-250.0f);
    eng.RunFrame();
    Events(1500);  // the first tiles read and shown before timing
    eng.RunFrame();

    double frameSum = 0.0, frameMax = 0.0, eventsMax = 0.0;
    std::int64_t frames = 0;
    const std::int64_t warpsBefore = static_cast<std::int64_t>(overlay.TotalWarps());
    float along = -250.0f;
    for (auto _ : state) {
        along += 0.5f / 1.41421356f;
        if (along > 250.0f) along = -250.0f;
        look(along);
        clock.Advance(1.0 / 60.0);
        const auto start = std::chrono::steady_clock::now();
        eng.RunFrame();
        const auto framed = std::chrono::steady_clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const auto handled = std::chrono::steady_clock::now();
        const double frameMs = std::chrono::duration<double, std::milli>(framed - start).count();
        const double eventsMs = std::chrono::duration<double, std::milli>(handled - framed).count();
        frameSum += frameMs;
        frameMax = std::max(frameMax, frameMs);
        eventsMax = std::max(eventsMax, eventsMs);
        ++frames;
    }
    const double ramBound = (config.tilesAcross * config.tilesAcross + config.recentImages) * 2 * 256.0 * 256.0 * 4 /
                            (1024.0 * 1024.0);
    state.counters["frame_ms_mean"] = frames ? frameSum / static_cast<double>(frames) : 0.0;
    state.counters["frame_ms_max"] = frameMax;
    state.counters["reports_ms_max"] = eventsMax;
    state.counters["goal_frame_ms_max"] = 8.0;
    state.counters["goal_met"] = frameMax <= 8.0 ? 1.0 : 0.0;
    state.counters["warps"] = static_cast<double>(overlay.TotalWarps() - warpsBefore);
    state.counters["tiles_finished"] = static_cast<double>(map->TilesFinished());
    state.counters["ram_bound_MiB"] = ramBound;
    overlay.node().DestroyImmediate();
}

}  // namespace

BENCHMARK(BM_OverlayPanningOverCachedTiles)->Iterations(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
