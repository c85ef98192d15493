#pragma once

#include "steering/IWheelMotor.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tarvisk::testing {

// Records the steering controller's commands, from any thread.
class RecordingWheelMotor final : public IWheelMotor {
public:
    struct Angle {
        float angle = 0.0f;
        std::int32_t aggressiveness = 0;
    };

    void SendWheelAngle(float angle, std::int32_t aggressiveness) override {
        std::lock_guard lock(mutex);
        angles.push_back({angle, aggressiveness});
    }
    void SendWheelMotorStatus(std::uint32_t status) override {
        std::lock_guard lock(mutex);
        statuses.push_back(status);
    }

    std::vector<Angle> Angles() const {
        std::lock_guard lock(mutex);
        return angles;
    }
    std::vector<std::uint32_t> Statuses() const {
        std::lock_guard lock(mutex);
        return statuses;
    }
    std::size_t AngleCount() const {
        std::lock_guard lock(mutex);
        return angles.size();
    }
    void Clear() {
        std::lock_guard lock(mutex);
        angles.clear();
        statuses.clear();
    }

private:
    mutable std::mutex mutex;
    std::vector<Angle> angles;
    std::vector<std::uint32_t> statuses;
};

}  // namespace tarvisk::testing
