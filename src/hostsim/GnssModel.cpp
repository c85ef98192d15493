#include "hostsim/GnssModel.h"

#include <cmath>
#include <numbers>

namespace tarvisk::hostsim {

GnssModel::GnssModel(const Scenario::Gnss& config) : config(config), generator(config.seed) {
    if (this->config.sequence.empty()) this->config.sequence.push_back({"rtk-fixed", -1.0, "excellent", 0.0});
}

void GnssModel::Restart(double now) {
    connectedAt = now;
}

const Scenario::GnssStep& GnssModel::Current(double now) const {
    double elapsed = now - connectedAt;
    for (const auto& step : config.sequence) {
        if (step.duration < 0.0 || elapsed < step.duration) return step;
        elapsed -= step.duration;
    }
    return config.sequence.back();
}

double GnssModel::Uniform() {
    // From the raw 32-bit output, which the standard fixes, rather than a distribution, which it does not.
    return (static_cast<double>(generator()) + 0.5) / 4294967296.0;
}

GnssModel::Offset GnssModel::Noise(double sigma) {
    if (!(sigma > 0.0)) return {};
    // Box-Muller.
    const double r = sigma * std::sqrt(-2.0 * std::log(Uniform()));
    const double phi = 2.0 * std::numbers::pi * Uniform();
    return {r * std::cos(phi), r * std::sin(phi)};
}

}  // namespace tarvisk::hostsim
