// What the map screen's window and frame reach of the other screens (the building, info pop-up and
// tutorial windows, the console, the presentation queue, the save writer and the scenario loader), as
// replaceable procedures. Each is inert while unset: the call does nothing and a query answers "no" (or the
// value named). The game program connects them; tests set recording fakes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TMapScreenLinks {
    // The building or army info pop-up is open over the map.
    bool (*InfoPopupOpen)() = nullptr;
    // Renders the "MAP" scene with the picking passes "CP_XYZ" and "CP_INDEX" enabled when picking is
    // set (the worker's render).
    void (*RenderMapScene)(bool picking) = nullptr;

    // ---- Other screens ----
    void (*RunPresentationTasks)() = nullptr;
    void (*DrawDebugOverlay)() = nullptr;
    bool (*IsConsoleVisible)() = nullptr;
    void (*OpenBuildingWindow)(int32_t building) = nullptr;
    // The building window's current building := building; whether a story event closed the building.
    void (*SetCurrentBuilding)(int32_t building) = nullptr;
    bool (*IsBuildingOpen)(int32_t building) = nullptr;
    void (*OpenTutorialsWindow)(int32_t page) = nullptr;
    // A capture (kind -1) or defence (kind 0) notice with the two names, anchored at the castles label.
    void (*ShowCaptureNotice)(std::u16string_view building, std::u16string_view army, int32_t kind) = nullptr;
    // A window of that name is asked for a state change (GUI_STATE_CLOSE, GUI_STATE_OPEN ...).
    void (*RequestWindowState)(std::string_view window, int32_t state) = nullptr;

    // ---- Saving and loading ----
    // The scenario loader is busy.
    bool (*ScenarioLoaderBusy)() = nullptr;
    bool (*AddNewSave)(std::u16string_view title, bool isPrivate, int32_t index) = nullptr;
    bool (*WriteAutoSave)() = nullptr;
    void (*LogSaveGame)(std::u16string_view title, uint8_t flag) = nullptr;
    void (*BeginLoadSavedGame)(std::string_view fileName) = nullptr;
};

extern TMapScreenLinks MapScreenLinks;

// Every link back to unset.
void ResetMapScreenLinks();
// Points the links whose routines have landed beside the map screen (the presentation queue, the console,
// the save lists and the tutorials) at them; the game program calls it.
void InstallLandedMapScreenLinks();
