#pragma once

#include "engine/services/IVibrator.h"

#include <cstdint>

namespace tarvisk::frontend {

// Desktops have no vibration motor: a press there is felt through the click sound alone.
class DesktopVibrator final : public engine::IVibrator {
public:
    void Vibrate(std::int32_t milliseconds, std::int32_t amplitude) override;
};

}  // namespace tarvisk::frontend
