// The run log: a text file of timed lines that the launcher keeps of its start-up, its renderer and
// its graphics probe. It is switched on by the launcher's start-up only; in the game every entry is
// dropped at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Creates the log "<folder>/<name>/<name>.log" (the folder made when missing), empty, with its header,
// then writes the entries "Start logging" and "KV7_System.Initialization". False (and the log stays
// off) when the file could not be created.
bool RunLogStartup(std::string_view folder, std::string_view programName);
// Writes the closing entries ("KV7_System.Finalization", the errors when ErrorLog holds any, "End
// logging") and switches the log off.
void RunLogShutdown();

// Appends one entry: level 0 a timed line with the tag, level 1 a detail line of the message alone.
// Any thread; the log's lock is taken first, the clock lock inside it. An entry that cannot be
// appended is dropped.
void EngineLog(std::string_view tag, std::string_view message, int32_t level = 0);

// True when the log could not be created at start-up.
bool RunLogFailed();
bool RunLogActive();
std::string RunLogPath();

// The difference column of an entry: seconds "." milliseconds right-aligned in 8 characters, or a tab
// and three blanks when less than 1 ms passed.
std::string RunLogDifference(uint32_t milliseconds);
// The time columns of a timed line at elapsed milliseconds since the start.
std::string RunLogTime(uint32_t elapsed);

// Test support: the log off, no file, flags cleared.
void ResetRunLog();
