#pragma once

#include <cstdint>

namespace tarvisk::engine {

class IVibrator {
public:
    virtual ~IVibrator() = default;

    // amplitude 1 to 255; a device without amplitude control vibrates at its only strength.
    virtual void Vibrate(std::int32_t milliseconds, std::int32_t amplitude) = 0;
};

}  // namespace tarvisk::engine
