// Process and machine facts: program file, environment, processors, folders, timer period, local time.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

namespace win32 {

// Full path of the running program file (Linux path), at most 512 characters as the game asks.
std::string GetModuleFileName();
// The environment variable's value, empty when it is not set.
std::string GetEnvironmentVariable(const std::string& name);
uint32_t GetProcessorCount();

constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
// The folder of a shell special folder without a trailing separator; empty when unknown.
// Local application data is $XDG_DATA_HOME, by default ~/.local/share; without $HOME the home
// folder comes from the password database.
std::string GetSpecialFolderPath(int csidl);

// Where the home folder comes from when $HOME is not set (tests replace it); empty when unknown.
using HomeLookup = std::string (*)();
// The effective user's home folder from the password database.
std::string PasswordDatabaseHome();
// Replaces the lookup (nullptr restores PasswordDatabaseHome); returns the previous one.
HomeLookup SetHomeLookup(HomeLookup lookup);

// Timer resolution requests: accepted at once, nothing to change on Linux.
constexpr uint32_t TIMERR_NOERROR = 0;
constexpr uint32_t TIMERR_NOCANDO = 97;
uint32_t timeBeginPeriod(uint32_t periodMs);
uint32_t timeEndPeriod(uint32_t periodMs);

// Milliseconds from a monotonic clock, 32 bits, wrapping.
uint32_t timeGetTime();

// A calendar date and time of day: month 1..12, day of the week 0..6 from Sunday, day of the month
// 1..31.
struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};
// The local date and time now, in the machine's time zone; the fixed time while a test has set one.
void GetLocalTime(SYSTEMTIME* time);
// Test support: GetLocalTime answers this time, as given, until another is set or ResetLocalTime.
void SetFixedLocalTime(const SYSTEMTIME& time);
// Test support: GetLocalTime reads the machine's clock again, and the home folder comes from the password
// database again.
void ResetLocalTime();

} // namespace win32
