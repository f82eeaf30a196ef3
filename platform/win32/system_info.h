// Process and machine facts: program file, environment, processors, folders, timer period.
#pragma once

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

} // namespace win32
