#include "hostsim/GnssModel.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace tarvisk::hostsim {
namespace {

constexpr std::uint32_t errorStream = 1;
constexpr std::uint32_t dropStreams = 100;
constexpr const char* states[] = {"fix", "rtk-float", "rtk-fixed"};

}  // namespace

GnssModel::GnssModel(const Scenario::Gnss& configIn) : config(configIn), noise(configIn.seed, errorStream) {
    if (config.sequence.empty()) config.sequence.push_back({"rtk-fixed", -1.0, "excellent"});
    // One wandering error per state, in the order of `states`.
    for (const char* state : states) {
        const Scenario::GnssError& error = *ErrorOf(config.errors, state);
        auto axis = [&](double sigma) { return GaussMarkov(sigma, error.correlationTime, noise); };
        wanders.push_back({{axis(error.horizontal), axis(error.horizontal), axis(error.vertical)}});
    }
    for (std::size_t i = 0; i < config.dropouts.size(); ++i)
        drops.push_back({NoiseSource(config.seed, dropStreams + static_cast<std::uint32_t>(i)), {}});
}

void GnssModel::Restart(double now) {
    connectedAt = now;
    for (auto& drop : drops) drop.randomStarts.clear();
    headed = false;
}

const Scenario::GnssStep& GnssModel::Current(double now) const {
    double elapsed = now - connectedAt;
    for (const auto& step : config.sequence) {
        if (step.duration < 0.0 || elapsed < step.duration) return step;
        elapsed -= step.duration;
    }
    return config.sequence.back();
}

bool GnssModel::Dropped(std::size_t index, double elapsed) {
    const Scenario::GnssDropout& dropout = config.dropouts[index];
    auto within = [&](double start) { return start <= elapsed && elapsed < start + dropout.duration; };
    for (double start : dropout.at)
        if (within(start)) return true;
    if (!(dropout.every > 0.0)) return false;
    // Drops at random come as a Poisson process: exponential gaps between their starts.
    DropSchedule& schedule = drops[index];
    auto& starts = schedule.randomStarts;
    while (starts.empty() || starts.back() <= elapsed) {
        const double previous = starts.empty() ? 0.0 : starts.back();
        starts.push_back(previous - dropout.every * std::log(schedule.noise.Uniform()));
    }
    for (auto it = starts.rbegin(); it != starts.rend() && *it > elapsed - dropout.duration; ++it)
        if (within(*it)) return true;
    return false;
}

GnssModel::Solution GnssModel::At(double now) {
    const Scenario::GnssStep& step = Current(now);
    Solution solution{step.state, step.dop};
    const double elapsed = now - connectedAt;
    for (std::size_t i = 0; i < config.dropouts.size(); ++i) {
        const std::string& fallback = config.dropouts[i].state;
        if (Rank(fallback) < Rank(solution.state) && Dropped(i, elapsed)) {
            solution.state = fallback;
            solution.dop = DefaultDop(fallback);
        }
    }
    return solution;
}

GnssModel::Error GnssModel::Sample(double now, std::string_view state) {
    const double dt = sampled ? now - lastSample : 0.0;
    lastSample = now;
    sampled = true;
    for (auto& wander : wanders)
        for (auto& axis : wander.axes) axis.Advance(dt, noise);
    // Drawn for every sample whatever the state, so that the draws stay in step.
    const double jitter[3] = {noise.Normal(), noise.Normal(), noise.Normal()};
    const double headingDraw = noise.Normal();

    std::size_t index = 0;
    while (index < std::size(states) && state != states[index]) ++index;
    if (index == std::size(states)) return {};
    const Scenario::GnssError* error = ErrorOf(config.errors, state);
    const Wander& wander = wanders[index];
    return {wander.axes[0].Value() + error->jitter * jitter[0], wander.axes[1].Value() + error->jitter * jitter[1],
            wander.axes[2].Value() + error->jitter * jitter[2], error->heading * headingDraw * std::numbers::pi / 180.0};
}

double GnssModel::Heading(double now, double yaw) {
    if (!headed || !(config.headingLag > 0.0)) {
        heading = yaw;
    } else {
        const double follow = 1.0 - std::exp(-(now - lastHeading) / config.headingLag);
        heading = std::remainder(heading + follow * std::remainder(yaw - heading, 2.0 * std::numbers::pi),
                                 2.0 * std::numbers::pi);
    }
    headed = true;
    lastHeading = now;
    return heading;
}

const Scenario::GnssError* GnssModel::ErrorOf(const Scenario::GnssErrors& errors, std::string_view state) {
    if (state == "fix") return &errors.fix;
    if (state == "rtk-float") return &errors.rtkFloat;
    if (state == "rtk-fixed") return &errors.rtkFixed;
    return nullptr;
}

int GnssModel::Rank(std::string_view state) {
    if (state == "invalid-data") return 0;
    if (state == "fix") return 1;
    if (state == "rtk-float") return 2;
    if (state == "rtk-fixed") return 3;
    return -1;
}

std::string GnssModel::DefaultDop(std::string_view state) {
    if (state == "rtk-fixed") return "excellent";
    if (state == "fix" || state == "rtk-float") return "moderate";
    return "poor";
}

}  // namespace tarvisk::hostsim
