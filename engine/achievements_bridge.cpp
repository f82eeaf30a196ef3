/*
 * Connects the game to an optional achievements library found at run time. One file-wide bridge
 * record holds the library handle and its three entries, and its Available flag guards every call
 * into them. InitAchievementsBridge has to run first; until it succeeds, and again after shutdown,
 * sending a name returns false.
 */
#include "engine/achievements_bridge.h"

#include "engine/file_utils.h"
#include "platform/win32/library.h"

#include <cstdint>
#include <string>

namespace {

using StartEntry = void (*)();
using ShutdownEntry = void (*)();
using SetAchievementEntry = uint8_t (*)(const char*);

struct Bridge {
    win32::HMODULE Library = nullptr;
    StartEntry Start = nullptr;
    ShutdownEntry Shutdown = nullptr;
    SetAchievementEntry SetAchievement = nullptr;
    bool Available = false;
};

Bridge bridge;

template <typename Entry> Entry FindEntry(win32::HMODULE library, const char* name) {
    return reinterpret_cast<Entry>(win32::GetProcAddress(library, name));
}

} // namespace

void InitAchievementsBridge(std::string_view gamePath) {
    // Starting from an empty record means that each early return below leaves the bridge
    // unavailable.
    bridge = Bridge{};
    std::string library = std::string(gamePath) + std::string(AchievementsBridgeLibrary);
    std::string platform = std::string(gamePath) + std::string(AchievementsPlatformLibrary);
    if (!IsFilePresent(library) || !IsFilePresent(platform))
        return;
    // Loaded by its full path: no other folder is searched for it.
    bridge.Library = win32::LoadLibrary(ResolvePath(library));
    if (bridge.Library == nullptr)
        return;
    bridge.Start = FindEntry<StartEntry>(bridge.Library, "VSAPI_Start");
    bridge.Shutdown = FindEntry<ShutdownEntry>(bridge.Library, "VSAPI_Shutdown");
    bridge.SetAchievement = FindEntry<SetAchievementEntry>(bridge.Library, "VSAPI_SetAchievement");
    // All three or none: a library lacking one entry is never called, so the other functions need
    // not test each pointer.
    bridge.Available =
        bridge.Start != nullptr && bridge.Shutdown != nullptr && bridge.SetAchievement != nullptr;
    if (bridge.Available)
        bridge.Start();
}

void ShutdownAchievementsBridge() {
    if (bridge.Available)
        bridge.Shutdown();
    // Makes a second shutdown do nothing and stops later sends.
    bridge.Available = false;
}

bool SendAchievementToBridge(std::string_view name) {
    if (!bridge.Available)
        return false;
    // A string_view need not end in a zero, so the name is copied to get a terminated text.
    std::string text(name);
    return bridge.SetAchievement(text.c_str()) != 0;
}

bool AchievementsBridgeAvailable() {
    return bridge.Available;
}

void ResetAchievementsBridge() {
    bridge = Bridge{};
}
