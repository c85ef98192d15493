#pragma once

#include <string_view>

namespace tarvisk {

// The values of SteerMapCtrl.cmd.
struct SteerMapCtrlCmd {
    // to the backend
    static constexpr std::string_view START_STRAIGHT = "start_straight";
    static constexpr std::string_view START_LEFT = "start_left";
    static constexpr std::string_view START_RIGHT = "start_right";
    static constexpr std::string_view FINISH = "finish";
    static constexpr std::string_view CANCEL = "cancel";
    static constexpr std::string_view PURGE = "purge";
    static constexpr std::string_view STOP = "stop";
    // from the backend
    static constexpr std::string_view STRAIGHT_OK = "straight_ok";
    static constexpr std::string_view STRAIGHT_NOK = "straight_nok";
    static constexpr std::string_view LEFT_OK = "left_ok";
    static constexpr std::string_view LEFT_NOK = "left_nok";
    static constexpr std::string_view RIGHT_OK = "right_ok";
    static constexpr std::string_view RIGHT_NOK = "right_nok";
};

} // namespace tarvisk
