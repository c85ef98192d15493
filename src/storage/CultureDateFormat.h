#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

namespace tarvisk {

// The general date-and-time form of the user-interface cultures, written out by hand so that the
// text never depends on the process locale: "pl-PL" gives "dd.MM.yyyy HH:mm:ss" (24 h), "en-US" and
// any other code "M/d/yyyy h:mm:ss tt" (12 h with AM/PM).
class CultureDateFormat {
public:
    static std::string Format(std::string_view countryCode, const std::tm& local);
    // `time` in the local time zone.
    static std::string FormatLocal(std::string_view countryCode, std::chrono::system_clock::time_point time);
};

} // namespace tarvisk
