#pragma once

#include <cstdint>

namespace tarvisk::hostsim {

// Which of the two links a record travels on.
enum class Transport : std::int32_t { Tcp = 0, Udp = 1 };

}  // namespace tarvisk::hostsim
