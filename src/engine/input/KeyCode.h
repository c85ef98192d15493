#pragma once

#include <cstdint>

namespace tarvisk::engine {

// The keys the application reacts to; the front end maps its own key codes onto these.
enum class KeyCode : std::int32_t {
    None = 0,
    Backspace,
    Tab,
    Return,
    Escape,  // also the device's back button
    Space,
    Delete,
    UpArrow,
    DownArrow,
    RightArrow,
    LeftArrow,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

}  // namespace tarvisk::engine
