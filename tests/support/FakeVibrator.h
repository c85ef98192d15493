#pragma once

#include <cstdint>
#include <vector>

#include "engine/services/IVibrator.h"
#include "support/FakeCallLog.h"

namespace tarvisk::testing {

class FakeVibrator : public engine::IVibrator {
public:
    struct Vibration {
        std::int32_t milliseconds = 0;
        std::int32_t amplitude = 0;
        friend bool operator==(const Vibration&, const Vibration&) = default;
    };

    FakeCallLog calls;  // "Vibrate"
    std::vector<Vibration> vibrations;

    void Vibrate(std::int32_t milliseconds, std::int32_t amplitude) override;
};

}  // namespace tarvisk::testing
