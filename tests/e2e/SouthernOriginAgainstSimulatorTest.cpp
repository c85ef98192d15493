#include <gtest/gtest.h>

#include "backend/BackendCom.h"
#include "backend/BackendComListener.h"
#include "engine/time/ManualClock.h"
#include "engine/time/TimerService.h"
#include "guidance/Utils.h"
#include "hostsim/ScenarioLoader.h"
#include "hostsim/Simulator.h"
#include "hostsim/UtmProjection.h"
#include "support/e2e/TcpLineTap.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace tarvisk {
namespace {

using hostsim::Scenario;
using hostsim::Simulator;
using testing::FreeUdpPort;

// Keeps the last proposed origin and position sample.
class LastRecords final : public BackendComListener {
public:
    void OnConnected() override {
        std::lock_guard lock(mutex);
        connected = true;
        changed.notify_all();
    }
    void OnUtmStatus(const UtmStatus& utmStatus) override {
        std::lock_guard lock(mutex);
        origin = utmStatus.result;
        changed.notify_all();
    }
    void OnDataStream(const DataStream& dataStream) override {
        std::lock_guard lock(mutex);
        sample = dataStream;
        ++samples;
        changed.notify_all();
    }
    bool WaitUntil(const std::function<bool()>& condition) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool connected = false;
    std::optional<UtmStatus::Result> origin;
    DataStream sample;
    std::size_t samples = 0;
};

// A work-frame position in latitude/longitude as the app computes it: the work frame is the UTM grid
// offset from the origin and turned by the origin's convergence.
LatLon AppLatLon(const SerializableUtmObject& utm, double x, double z) {
    const double g = Utils::OriginConvergence(utm);
    const double e = utm.EZero + x * std::cos(g) - z * std::sin(g);
    const double n = utm.NZero + z * std::cos(g) + x * std::sin(g);
    LatLon at;
    Utils::UtmToLatLon(e, n, utm.UtmZone, true, at.latitude, at.longitude);
    return at;
}

// The vehicle's true latitude/longitude, through PROJ's standard southern grid, independent of the
// convention the two sides share.
LatLon TrueLatLon(const Scenario& scenario, double east, double north) {
    hostsim::UtmProjection projection;
    const Scenario::Origin& o = scenario.origin;
    const std::int32_t zone = hostsim::UtmProjection::ZoneOf(o.longitude);
    const auto grid0 = projection.ToUtm({o.latitude, o.longitude}, zone, false);
    const double g = projection.Convergence({o.latitude, o.longitude}, zone, false);
    const hostsim::UtmProjection::Grid grid{grid0.easting + east * std::cos(g) - north * std::sin(g),
                                            grid0.northing + north * std::cos(g) + east * std::sin(g)};
    const auto at = projection.ToGeographic(grid, zone, false);
    return {at.latitude, at.longitude};
}

TEST(SouthernOriginAgainstSimulator, TheProposedOriginAndTheAppsOwnBothGiveTheTruePlace) {
    auto loaded = hostsim::ScenarioLoader::FromFile(std::filesystem::path(TARVISK_RESOURCE_DIR) /
                                                    "hostsim/southern-field.json");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    Scenario scenario = loaded.scenario->WithoutNoise();
    ASSERT_LT(scenario.origin.latitude, 0.0);
    // Standing at a corner of its passes, 120 m east and 80 m south of the scenario's origin.
    scenario.speed = 0.0;
    scenario.route.waypoints = {{120.0, -80.0}, {120.0, 100.0}};
    scenario.devices.connectDelay = 0.1;
    // Level ground: without the IMU the backend cannot take the antenna's lean out of the position.
    scenario.terrain = Scenario::Terrain{};

    engine::ManualClock clock;
    engine::TimerService timers;
    const std::uint16_t appUdp = FreeUdpPort();
    Simulator::Options options;
    options.clock = &clock;
    options.realTime = false;
    options.endpoints.tcpPort = 0;
    options.endpoints.appUdpPort = appUdp;
    Simulator sim(scenario, options);
    ASSERT_TRUE(sim.Start());
    LastRecords last;
    BackendCom com(BackendComConfig{"127.0.0.1", false, sim.TcpPort(), appUdp});
    com.AddListener(last);
    com.Enable(timers);
    ASSERT_TRUE(last.WaitUntil([&] { return last.connected; }));
    com.SendGnssConnect();
    com.SendStartStreaming();
    ASSERT_TRUE(sim.WaitFor([](const Simulator::Snapshot& s) { return s.streaming; }, std::chrono::seconds(10)));
    auto advance = [&](double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05) {
            clock.Advance(0.05);
            sim.Step(clock.Now());
        }
    };
    const Simulator::Snapshot standing = sim.GetSnapshot();
    const LatLon truth = TrueLatLon(scenario, standing.vehicle.x, standing.vehicle.y);
    constexpr double within = 2e-7;  // degrees, about 2 cm: two projection codes, one place

    advance(1.0);
    ASSERT_TRUE(last.WaitUntil([&] { return last.origin && last.samples >= 5; }));
    SerializableUtmObject proposed;
    DataStream sample;
    {
        std::lock_guard lock(last.mutex);
        proposed = {last.origin->UtmZone, last.origin->EZero, last.origin->NZero};
        sample = last.sample;
    }
    EXPECT_LT(proposed.NZero, 0.0) << "counted from the equator, no false northing";
    EXPECT_TRUE(proposed.IsSouthern());
    const LatLon origin = Utils::OriginLatLon(proposed);
    EXPECT_NEAR(origin.latitude, scenario.origin.latitude, within);
    EXPECT_NEAR(origin.longitude, scenario.origin.longitude, within);
    LatLon seen = AppLatLon(proposed, sample.x, sample.y);
    EXPECT_NEAR(seen.latitude, truth.latitude, within);
    EXPECT_NEAR(seen.longitude, truth.longitude, within);

    // A work of its own, 300 m east and 1 km south in the grid: positions come in that frame.
    const SerializableUtmObject own{proposed.UtmZone, proposed.EZero + 300.0, proposed.NZero - 1000.0};
    com.SendUtmMetadata(own);
    ASSERT_TRUE(sim.WaitFor([](const Simulator::Snapshot& s) { return s.appOrigin.has_value(); }, std::chrono::seconds(10)));
    advance(1.0);
    // Samples still on their way in the old frame come first; those in the work's own follow.
    ASSERT_TRUE(last.WaitUntil([&] { return last.sample.y > 500.0f; }));
    {
        std::lock_guard lock(last.mutex);
        sample = last.sample;
    }
    EXPECT_GT(sample.y, 900.0f) << "the vehicle lies about a kilometre north of the work's origin";
    seen = AppLatLon(own, sample.x, sample.y);
    EXPECT_NEAR(seen.latitude, truth.latitude, within);
    EXPECT_NEAR(seen.longitude, truth.longitude, within);

    com.Disable();
    sim.Stop();
}

}  // namespace
}  // namespace tarvisk
