#pragma once

#include <string>

namespace tarvisk {

// The correction-data caster settings. `password` is a secret: never log this record or its line.
struct NtripCasterCredentials {
    std::string ev;
    std::string address;
    std::string port; // as text
    std::string user;
    std::string password;
    std::string mountpoint;

    friend bool operator==(const NtripCasterCredentials&, const NtripCasterCredentials&) = default;
};

} // namespace tarvisk
