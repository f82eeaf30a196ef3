// The optional achievements bridge: a shared library beside the program, loaded by its full path only
// when the platform library it needs lies beside it too. Without it every call does nothing.
#pragma once

#include <string_view>

// The bridge library and the platform library it needs, both looked for in the game folder.
constexpr std::string_view AchievementsBridgeLibrary = "libVelmoraSteamAPI.so";
constexpr std::string_view AchievementsPlatformLibrary = "libsteam_api.so";

// Loads the bridge from the game folder when both files are there and calls its start entry when all
// three entries ("VSAPI_Start", "VSAPI_Shutdown", "VSAPI_SetAchievement") were found.
void InitAchievementsBridge(std::string_view gamePath);
// Calls the shutdown entry once when the bridge is available. The library stays loaded.
void ShutdownAchievementsBridge();
// Passes the name as a zero-terminated text to the set-achievement entry and gives its result; false
// when the bridge is not available.
bool SendAchievementToBridge(std::string_view name);
bool AchievementsBridgeAvailable();
// Test support: forgets the bridge (without calling it).
void ResetAchievementsBridge();
