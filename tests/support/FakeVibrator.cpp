#include "support/FakeVibrator.h"

namespace tarvisk::testing {

void FakeVibrator::Vibrate(std::int32_t milliseconds, std::int32_t amplitude) {
    calls.Record("Vibrate");
    vibrations.push_back({milliseconds, amplitude});
}

}  // namespace tarvisk::testing
