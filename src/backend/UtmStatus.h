#pragma once

#include <cstdint>
#include <string>

namespace tarvisk {

// The frame origin the backend proposes for a work that has none yet. `Result` has the fields of the
// work's frame origin record, so BackendCom::SendUtmMetadata accepts it as well.
struct UtmStatus {
    struct Result {
        std::int32_t UtmZone = 0;
        double EZero = 0.0;
        double NZero = 0.0;

        friend bool operator==(const Result&, const Result&) = default;
    };

    std::string ev;
    Result result;

    friend bool operator==(const UtmStatus&, const UtmStatus&) = default;
};

} // namespace tarvisk
