#include "frontend/services/DesktopVibrator.h"

namespace tarvisk::frontend {

void DesktopVibrator::Vibrate(std::int32_t, std::int32_t) {}

}  // namespace tarvisk::frontend
