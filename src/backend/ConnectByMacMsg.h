#pragma once

#include <string>

namespace tarvisk {

struct ConnectByMacMsg {
    std::string ev;
    std::string MAC; // Bluetooth MAC of the device to connect

    friend bool operator==(const ConnectByMacMsg&, const ConnectByMacMsg&) = default;
};

} // namespace tarvisk
