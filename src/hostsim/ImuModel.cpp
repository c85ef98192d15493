#include "hostsim/ImuModel.h"

namespace tarvisk::hostsim {
namespace {

constexpr std::uint32_t imuStream = 2;

}  // namespace

ImuModel::ImuModel(const Scenario::Imu& config, std::uint32_t seed) : config(config), noise(seed, imuStream) {}

ImuModel::Reading ImuModel::Measure(double trueRoll, double truePitch) {
    const double rollDraw = noise.Normal();
    const double pitchDraw = noise.Normal();
    return {trueRoll + config.rollOffset + config.noise * rollDraw, truePitch + config.noise * pitchDraw};
}

}  // namespace tarvisk::hostsim
