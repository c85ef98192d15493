#include "storage/CultureDateFormat.h"

#include <gtest/gtest.h>

namespace tarvisk::testing {
namespace {

std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(CultureDateFormat, WritesTheGeneralDateAndTimeOfEachCulture) {
    const struct {
        const char* countryCode;
        std::tm time;
        const char* text;
    } cases[] = {
        {"pl-PL", At(2024, 3, 7, 9, 5, 2), "07.03.2024 09:05:02"},
        {"pl-PL", At(2024, 12, 31, 23, 59, 59), "31.12.2024 23:59:59"},
        {"en-US", At(2024, 3, 7, 9, 5, 2), "3/7/2024 9:05:02 AM"},
        {"en-US", At(2024, 3, 7, 0, 0, 0), "3/7/2024 12:00:00 AM"},
        {"en-US", At(2024, 3, 7, 12, 30, 0), "3/7/2024 12:30:00 PM"},
        {"en-US", At(2024, 11, 17, 13, 0, 9), "11/17/2024 1:00:09 PM"},
        {"xx-XX", At(2024, 3, 7, 18, 0, 0), "3/7/2024 6:00:00 PM"},
    };
    for (const auto& c : cases) EXPECT_EQ(CultureDateFormat::Format(c.countryCode, c.time), c.text) << c.text;
}

} // namespace
} // namespace tarvisk::testing
