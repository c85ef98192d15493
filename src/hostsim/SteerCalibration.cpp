#include "hostsim/SteerCalibration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarvisk::hostsim {
namespace {

constexpr double straightLimit = 3.0;
constexpr double sideMin = 10.0;
constexpr double sideMax = 20.0;
// The drives must spread the wheel at least this far apart for a slope to mean anything.
constexpr double minSpread = 5.0;

}  // namespace

SteerCalibration::SteerCalibration(const Scenario::Calibration& config) : config(config) {}

void SteerCalibration::Begin(Stage next, double now) {
    stage = next;
    running = {};
    stageEnd = now + (next == Stage::Finishing ? config.finishDelay : config.stageDuration);
    switch (next) {
        case Stage::Straight: ++straightAttempts; break;
        case Stage::Left: ++leftAttempts; break;
        case Stage::Right: ++rightAttempts; break;
        default: break;
    }
}

bool SteerCalibration::Command(std::string_view cmd, double now) {
    if (cmd == "start_straight") {
        Begin(Stage::Straight, now);
    } else if (cmd == "start_left") {
        Begin(Stage::Left, now);
    } else if (cmd == "start_right") {
        Begin(Stage::Right, now);
    } else if (cmd == "finish") {
        Begin(Stage::Finishing, now);
    } else if (cmd == "cancel" || cmd == "stop") {
        stage = Stage::Idle;
    } else if (cmd == "purge") {
        Purge();
    } else {
        return false;
    }
    return true;
}

void SteerCalibration::Purge() {
    stage = Stage::Idle;
    straightOk = leftOk = rightOk = false;
    running = straight = left = right = {};
}

std::vector<std::int32_t> SteerCalibration::Map() const {
    // Least squares through the three drives: counts against the measured angle.
    const Sums* drives[] = {&straight, &left, &right};
    double meanAngle = 0.0;
    double meanCounts = 0.0;
    for (const Sums* d : drives) {
        meanAngle += d->angle / d->n / 3.0;
        meanCounts += d->counts / d->n / 3.0;
    }
    double sxx = 0.0;
    double sxy = 0.0;
    for (const Sums* d : drives) {
        const double dx = d->angle / d->n - meanAngle;
        sxx += dx * dx;
        sxy += dx * (d->counts / d->n - meanCounts);
    }
    if (left.angle / left.n - right.angle / right.n < minSpread || !(sxx > 0.0)) return {};
    const double scale = std::round(100.0 * sxy / sxx);
    if (!(scale >= 1.0 && scale <= std::numeric_limits<std::int32_t>::max())) return {};
    return {static_cast<std::int32_t>(scale)};
}

std::optional<double> SteerCalibration::DriverAngle() const {
    switch (stage) {
        case Stage::Straight: return 0.0;
        case Stage::Left: return config.turnAngle;
        case Stage::Right: return -config.turnAngle;
        default: return std::nullopt;
    }
}

SteerCalibration::Answer SteerCalibration::Update(double now, const Reading& reading) {
    Answer answer;
    if (stage == Stage::Idle) return answer;
    if (stage != Stage::Finishing && now >= stageEnd - std::min(measuredSpan, config.stageDuration / 2.0) &&
        std::fabs(reading.speed) >= minSpeed && reading.wheelbase > 0.0) {
        const double curvature = reading.yawRate / reading.speed;
        running.angle += std::atan(curvature * reading.wheelbase) * 180.0 / std::numbers::pi;
        running.counts += reading.counts;
        ++running.n;
    }
    if (now < stageEnd) return answer;

    const Stage finished = stage;
    stage = Stage::Idle;
    const double angle = reading.wheelAngle;
    const bool measured = running.n > 0;
    switch (finished) {
        case Stage::Straight:
            straightOk = straightAttempts > config.straightFailures && measured && std::fabs(angle) <= straightLimit;
            if (straightOk) straight = running;
            answer.verdict = straightOk ? "straight_ok" : "straight_nok";
            break;
        case Stage::Left:
            leftOk = leftAttempts > config.leftFailures && measured && angle >= sideMin && angle <= sideMax;
            if (leftOk) left = running;
            answer.verdict = leftOk ? "left_ok" : "left_nok";
            break;
        case Stage::Right:
            rightOk = rightAttempts > config.rightFailures && measured && angle <= -sideMin && angle >= -sideMax;
            if (rightOk) right = running;
            answer.verdict = rightOk ? "right_ok" : "right_nok";
            break;
        case Stage::Finishing:
            if (!(straightOk && leftOk && rightOk))
                answer.steerMap = std::vector<std::int32_t>{};
            else if (config.steerMap)
                answer.steerMap = *config.steerMap;
            else
                answer.steerMap = Map();
            break;
        case Stage::Idle: break;
    }
    return answer;
}

}  // namespace tarvisk::hostsim
