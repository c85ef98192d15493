#pragma once

#include <string>

namespace tarvisk {

// A steer-map calibration command or verdict; `cmd` is one of SteerMapCtrlCmd.
struct SteerMapCtrl {
    std::string ev;
    std::string cmd;

    friend bool operator==(const SteerMapCtrl&, const SteerMapCtrl&) = default;
};

} // namespace tarvisk
