// The worked area against the simulated backend, the whole work screen on the end-to-end tests' rig,
// with the simulator's sensor errors and lags on. Positions that are measured come from the simulator's
// true pose, never from what the app believes.
//
// BM_TenHectares: a 10 ha rectangle (250 m × 400 m, a "FieldBoundary" surface laid by the bench) worked
// in 44 passes 5.7 m apart by the default 6 m, 8-section implement, recording on throughout, turns
// outside the field. The analytic area is that of the union of the implement's true swaths inside the
// field (row by row every 5 cm: each pass's true track, 3 m either side, clipped to the field). Goals:
// net worked area within 0.1 % of it (the overlaps of neighbouring passes counted once), and the area
// after save and reopen equal to the bit, the mesh bytes equal too.
//
// BM_BoundaryEdges: at 25 km/h over a 100 m "FieldBoundary" band, the true place of each section when
// the app switched it on or off, against the band's edge. Goal: within 0.15 m, mean and worst.
// `mean_late_m` is the signed mean (positive: past the edge), `spread_m` the range of the signed errors.
#include <benchmark/benchmark.h>

#include "app/WorkControl.h"
#include "coverage/Actuator.h"
#include "coverage/CultivationManager.h"
#include "coverage/CultivationObject.h"
#include "coverage/SectionObject.h"
#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshFilter.h"
#include "engine/scene/Node.h"
#include "field/StandbyBoundary.h"
#include "guidance/Utils.h"
#include "hostsim/RouteBuilder.h"
#include "hostsim/Scenario.h"
#include "storage/WorkStorage.h"
#include "support/e2e/WorkScreenHarness.h"
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using tarvisk::CultivationManager;
using tarvisk::SerializableCultivationObject;
using tarvisk::engine::Vector3;
using tarvisk::hostsim::Scenario;
using tarvisk::testing::WorkScreenHarness;

void Boundary(tarvisk::engine::Scene& scene, float x0, float x1, float z0, float z1) {
    auto mesh = std::make_shared<tarvisk::engine::Mesh>();
    const float y = tarvisk::StandbyBoundary::height;
    mesh->SetVertices({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    tarvisk::engine::Node& node = scene.CreateNode("FieldPatch");
    node.SetTag(std::string(tarvisk::Utils::tagFieldBoundary));
    node.AddComponent<tarvisk::engine::MeshFilter>(mesh);
    node.AddComponent<tarvisk::engine::MeshCollider>(mesh);
}

// The app's implement is the simulator's vehicle's: the antenna as the scenario has it, the IMU calibrated.
bool Launch(WorkScreenHarness& rig) {
    rig.settings.SetAntennaHeight(static_cast<float>(rig.scenario.antenna.height));
    rig.settings.SetAntennaOffset(static_cast<float>(rig.scenario.antenna.offset));
    rig.settings.SetImuRollOffset(static_cast<float>(rig.scenario.imu.rollOffset));
    if (!rig.Launch()) return false;
    return rig.RunUntil([&] { return rig.screen->Status().Get().cultivationButtonState; }, 15.0);
}

std::vector<SerializableCultivationObject> Records(CultivationManager& m) {
    m.FlushData();
    return m.SerializeCultivationObjects();
}

constexpr float kFieldX = 250.0f, kFieldZ = 400.0f, kHalfWidth = 3.0f;

void BM_TenHectares(benchmark::State& state) {
    for (auto _ : state) {
        WorkScreenHarness rig;
        rig.scenario = Scenario::Default();
        Scenario::Passes passes = Scenario::DefaultPasses();
        passes.start = {3.0, -25.0};
        passes.length = kFieldZ + 50.0;
        passes.spacing = 5.7;
        passes.count = 44;
        rig.scenario.route.waypoints = tarvisk::hostsim::RouteBuilder::Passes(passes);
        rig.scenario.route.loop = false;
        if (!Launch(rig)) {
            state.SkipWithError(rig.Failure().c_str());
            return;
        }
        tarvisk::StandbyBoundary::SetShown(*rig.screen->MainBoundary(), false);
        Boundary(rig.eng.scene(), 0, kFieldX, 0, kFieldZ);
        CultivationManager& m = *rig.screen->GetCultivationManager();
        m.StartCultivation();

        // The true track of each pass inside the field: x by z, every tick.
        std::map<int, std::vector<std::pair<double, double>>> tracks;
        const double end = passes.count * (passes.length + std::numbers::pi * passes.spacing / 2) / rig.scenario.speed;
        const double t0 = rig.clock.Now();
        while (rig.clock.Now() - t0 < end + 60.0 && !rig.Failed()) {
            rig.Tick();
            const auto s = rig.Sim();
            const bool north = s.truePose.heading < 20 || s.truePose.heading > 340;
            const bool south = std::fabs(s.truePose.heading - 180) < 20;
            if (!(north || south) || s.truePose.z < -1 || s.truePose.z > kFieldZ + 1) continue;
            const int pass = static_cast<int>(std::lround((s.truePose.x - passes.start.x) / passes.spacing));
            tracks[pass].emplace_back(s.truePose.z, s.truePose.x);
            if (pass == passes.count - 1 && s.truePose.z > kFieldZ + 0.5 && north) break;
        }
        rig.RunFor(5.0);
        m.StopCultivation();
        const double net = m.GetCultivatedArea();

        // The union of the true swaths, row by row.
        double analytic = 0;
        constexpr double dz = 0.05;
        for (auto& [pass, samples] : tracks) std::sort(samples.begin(), samples.end());
        for (double z = dz / 2; z < kFieldZ; z += dz) {
            std::vector<std::pair<double, double>> spans;
            for (auto& [pass, samples] : tracks) {
                auto it = std::lower_bound(samples.begin(), samples.end(), std::pair<double, double>(z, -1e300));
                if (it != samples.begin() && (it == samples.end() || z - std::prev(it)->first < it->first - z)) --it;
                if (it == samples.end() || std::fabs(it->first - z) > 1.0) continue;
                spans.emplace_back(std::max(0.0, it->second - kHalfWidth), std::min<double>(kFieldX, it->second + kHalfWidth));
            }
            std::sort(spans.begin(), spans.end());
            double covered = 0, reach = -1e9;
            for (auto [a, b] : spans) {
                a = std::max(a, reach);
                if (b > a) covered += b - a;
                reach = std::max(reach, b);
            }
            analytic += covered * dz;
        }

        // Saved, and the work opened again.
        const auto before = Records(m);
        rig.screen->GetWorkControl()->SaveProcedure();
        rig.screen->GetWorkControl()->WaitForSave();
        rig.Shutdown();
        rig.shutDown = false;
        tarvisk::engine::Log::SetConsoleEnabled(false);
        if (!rig.Launch()) {
            state.SkipWithError(rig.Failure().c_str());
            return;
        }
        CultivationManager& reopened = *rig.screen->GetCultivationManager();
        const double after = reopened.GetCultivatedArea();
        const auto again = Records(reopened);
        bool bytesEqual = again.size() == before.size();
        for (std::size_t i = 0; bytesEqual && i < again.size(); ++i)
            bytesEqual = again[i].meshData == before[i].meshData && again[i].totalArea == before[i].totalArea;

        const double errorPct = (net - analytic) / analytic * 100.0;
        state.counters["net_m2"] = net;
        state.counters["analytic_m2"] = analytic;
        state.counters["error_pct"] = errorPct;
        state.counters["passes_tracked"] = static_cast<double>(tracks.size());
        state.counters["record_passes"] = static_cast<double>(before.size());
        state.counters["area_after_reopen_equal"] = after == net;
        state.counters["mesh_bytes_equal"] = bytesEqual;
        state.counters["goal_pct"] = 0.1;
        state.counters["goal_met"] = std::fabs(errorPct) <= 0.1 && after == net && bytesEqual;
    }
}

void BM_BoundaryEdges(benchmark::State& state) {
    for (auto _ : state) {
        WorkScreenHarness rig;
        rig.scenario = Scenario::Default();
        rig.scenario.speed = 25.0 / 3.6;
        Scenario::Passes passes = Scenario::DefaultPasses();
        passes.start = {0.0, 0.0};
        passes.length = 300.0;
        passes.spacing = 30.0;
        passes.count = 4;
        rig.scenario.route.waypoints = tarvisk::hostsim::RouteBuilder::Passes(passes);
        if (!Launch(rig)) {
            state.SkipWithError(rig.Failure().c_str());
            return;
        }
        constexpr float z0 = 100.0f, z1 = 200.0f;
        tarvisk::StandbyBoundary::SetShown(*rig.screen->MainBoundary(), false);
        Boundary(rig.eng.scene(), -40.0f, 130.0f, z0, z1);
        tarvisk::Actuator& implement = *rig.screen->GetActuator();
        tarvisk::Vehicle& vehicle = *rig.screen->GetVehicle();
        std::vector<bool> last = implement.GetSectionsState();
        std::vector<double> errors, late;
        const double t0 = rig.clock.Now();
        while (rig.clock.Now() - t0 < 4 * 320.0 / rig.scenario.speed && !rig.Failed()) {
            rig.Tick();
            const std::vector<bool> now = implement.GetSectionsState();
            const auto s = rig.Sim();
            const bool north = s.truePose.heading < 10 || s.truePose.heading > 350;
            const bool south = std::fabs(s.truePose.heading - 180) < 10;
            for (std::size_t i = 0; i < now.size() && i < last.size(); ++i) {
                // Only the switches at the band's edges (not the implement's first state at start).
                const bool nearEdge = std::fabs(s.truePose.z - z0) < 10 || std::fabs(s.truePose.z - z1) < 10;
                if (now[i] == last[i] || !(north || south) || !nearEdge) continue;
                // How far the section lies behind the pivot along the heading, on the drawn vehicle that
                // carries it (the implement's geometry alone); its true place is that far behind the
                // true pivot.
                const Vector3 section = implement.sectionObjList[i]->node().position();
                const Vector3 pivot = vehicle.GetModelPivotPointPosition();
                const double h = vehicle.GetRealHeading() * std::numbers::pi / 180.0;
                const double behind = (pivot.x - section.x) * std::sin(h) + (pivot.z - section.z) * std::cos(h);
                const double dir = north ? 1.0 : -1.0;
                const double trueZ = s.truePose.z - dir * behind;
                // On entering, the edge is the band's near edge; on leaving, its far one.
                const double edge = now[i] == north ? z0 : z1;
                errors.push_back(std::fabs(trueZ - edge));
                late.push_back((trueZ - edge) * dir);
            }
            last = now;
        }
        double sum = 0, worst = 0;
        for (double e : errors) {
            sum += e;
            worst = std::max(worst, e);
        }
        const double mean = errors.empty() ? 0 : sum / static_cast<double>(errors.size());
        double lateSum = 0, earliest = 1e9, latest = -1e9;
        for (double e : late) {
            lateSum += e;
            earliest = std::min(earliest, e);
            latest = std::max(latest, e);
        }
        state.counters["edges"] = static_cast<double>(errors.size());
        // Signed, positive where the section switched past the edge: the bias and the spread.
        state.counters["mean_late_m"] = late.empty() ? 0 : lateSum / static_cast<double>(late.size());
        state.counters["spread_m"] = late.empty() ? 0 : latest - earliest;
        state.counters["mean_m"] = mean;
        state.counters["worst_m"] = worst;
        state.counters["speed_kmh"] = 25.0;
        state.counters["ahead_m"] = implement.sectionObjList.empty() ? 0.0f : implement.sectionObjList[0]->aheadDistance.load();
        state.counters["goal_m"] = 0.15;
        state.counters["goal_met"] = !errors.empty() && mean <= 0.15 && worst <= 0.15;
    }
}

}  // namespace

BENCHMARK(BM_TenHectares)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BoundaryEdges)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
