#include "storage/CultureDateFormat.h"

namespace tarvisk {

namespace {

std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

std::string CultureDateFormat::Format(std::string_view countryCode, const std::tm& local) {
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    if (countryCode == "pl-PL")
        return TwoDigits(local.tm_mday) + "." + TwoDigits(month) + "." + std::to_string(year) + " " +
               TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec);
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return std::to_string(month) + "/" + std::to_string(local.tm_mday) + "/" + std::to_string(year) + " " +
           std::to_string(hour12) + ":" + TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec) +
           (local.tm_hour < 12 ? " AM" : " PM");
}

std::string CultureDateFormat::FormatLocal(std::string_view countryCode, std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    return Format(countryCode, local);
}

} // namespace tarvisk
