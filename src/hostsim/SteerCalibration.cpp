#include "hostsim/SteerCalibration.h"

#include <cmath>

namespace tarvisk::hostsim {
namespace {

constexpr double straightLimit = 3.0;
constexpr double sideMin = 10.0;
constexpr double sideMax = 20.0;

}  // namespace

SteerCalibration::SteerCalibration(const Scenario::Calibration& config) : config(config) {}

void SteerCalibration::Begin(Stage next, double now) {
    stage = next;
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
}

std::optional<double> SteerCalibration::DriverAngle() const {
    switch (stage) {
        case Stage::Straight: return 0.0;
        case Stage::Left: return config.turnAngle;
        case Stage::Right: return -config.turnAngle;
        default: return std::nullopt;
    }
}

SteerCalibration::Answer SteerCalibration::Update(double now, double wheelAngle) {
    Answer answer;
    if (stage == Stage::Idle || now < stageEnd) return answer;

    const Stage finished = stage;
    stage = Stage::Idle;
    switch (finished) {
        case Stage::Straight:
            straightOk = straightAttempts > config.straightFailures && std::fabs(wheelAngle) <= straightLimit;
            answer.verdict = straightOk ? "straight_ok" : "straight_nok";
            break;
        case Stage::Left:
            leftOk = leftAttempts > config.leftFailures && wheelAngle >= sideMin && wheelAngle <= sideMax;
            answer.verdict = leftOk ? "left_ok" : "left_nok";
            break;
        case Stage::Right:
            rightOk = rightAttempts > config.rightFailures && wheelAngle <= -sideMin && wheelAngle >= -sideMax;
            answer.verdict = rightOk ? "right_ok" : "right_nok";
            break;
        case Stage::Finishing:
            answer.steerMap = straightOk && leftOk && rightOk ? config.steerMap : std::vector<std::int32_t>{};
            break;
        case Stage::Idle: break;
    }
    return answer;
}

}  // namespace tarvisk::hostsim
