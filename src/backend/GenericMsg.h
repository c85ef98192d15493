#pragma once

#include <string>

namespace tarvisk {

// A record that carries nothing but its event name ("StartStreaming", "Ping", "Pong", ...).
struct GenericMsg {
    std::string ev;

    friend bool operator==(const GenericMsg&, const GenericMsg&) = default;
};

} // namespace tarvisk
