#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvisk {

// Settings that live only while the application runs.
struct TemporarySettings {
    // The version this build reports in the files it writes.
    static constexpr std::string_view kApplicationVersion = "0.1.0";

    std::optional<std::string> workFileName; // sub-path of the work the work screen opens
    bool archiveMode = false;                // the work is only viewed
    std::string appVersion{kApplicationVersion};
};

} // namespace tarvisk
