// The local date and time: the machine's clock in its time zone, or the fixed time a test sets.
#include "platform/win32/system_info.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Turns the broken-down local time into seconds for comparing. The tm structure counts years from
// 1900 and months from 0, so February 2024 becomes 124 and 1. Milliseconds are dropped.
std::time_t SecondsOf(const win32::SYSTEMTIME& t) {
    std::tm local{};
    local.tm_year = t.wYear - 1900;
    local.tm_mon = t.wMonth - 1;
    local.tm_mday = t.wDay;
    local.tm_hour = t.wHour;
    local.tm_min = t.wMinute;
    local.tm_sec = t.wSecond;
    // A negative value lets mktime find out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace

TEST(LocalTime, ReadsTheMachinesClockInItsTimeZone) {
    // Both bounds are whole seconds, as is the converted time, so a read within the same second
    // still compares as equal.
    const std::time_t before = std::time(nullptr);
    win32::SYSTEMTIME now;
    win32::GetLocalTime(&now);
    const std::time_t after = std::time(nullptr);
    const std::time_t read = SecondsOf(now);
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
    std::tm local{};
    localtime_r(&read, &local);
    EXPECT_EQ(now.wDayOfWeek, local.tm_wday);
    EXPECT_LT(now.wMilliseconds, 1000);
}

TEST(LocalTime, AFixedTimeHoldsUntilTheReset) {
    win32::SYSTEMTIME fixed;
    fixed.wYear = 2024;
    fixed.wMonth = 2;
    fixed.wDayOfWeek = 4;
    fixed.wDay = 29;
    fixed.wHour = 23;
    fixed.wMinute = 59;
    fixed.wSecond = 58;
    fixed.wMilliseconds = 999;
    win32::SetFixedLocalTime(fixed);
    for (int read = 0; read < 2; ++read) {
        win32::SYSTEMTIME t;
        win32::GetLocalTime(&t);
        EXPECT_EQ(t.wYear, 2024);
        EXPECT_EQ(t.wMonth, 2);
        EXPECT_EQ(t.wDayOfWeek, 4);
        EXPECT_EQ(t.wDay, 29);
        EXPECT_EQ(t.wHour, 23);
        EXPECT_EQ(t.wMinute, 59);
        EXPECT_EQ(t.wSecond, 58);
        EXPECT_EQ(t.wMilliseconds, 999);
    }
    win32::ResetLocalTime();
    const std::time_t before = std::time(nullptr);
    win32::SYSTEMTIME now;
    win32::GetLocalTime(&now);
    // The lower bound is enough: the fixed time of 2024 would fall below a present-day clock.
    EXPECT_GE(SecondsOf(now), before);
}
