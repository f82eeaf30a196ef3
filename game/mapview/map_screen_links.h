// What the map screen's window and frame reach of the neighbouring map parts and screens that are built
// apart (the scene contents and lighting, the camera, input and HUD, the building, assault, battle
// loading, story and tutorial windows, the save writer and the scenario loader), as replaceable
// procedures. Each is inert while unset: the call does nothing and a query answers "no" (or the value
// named). The game program connects them; tests set recording fakes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TMapScreenLinks {
    // ---- Camera, input and HUD ----
    void (*AnimateMapCamera)() = nullptr;
    void (*ClampMapCamera)() = nullptr;
    void (*ResetMapInput)() = nullptr;
    void (*SetMapPause)(bool paused) = nullptr;
    void (*SetGameSpeed)(float factor) = nullptr;
    // The camera drag is switched off (EnterMapScreen); a drag or a zoom animation runs.
    void (*EndCameraDrag)() = nullptr;
    bool (*CameraDragOrZoomRuns)() = nullptr;
    // Frame step 8: the picking read (only called in MapPickState 0), the cursor of the hovered object and
    // the pending click.
    void (*ReadMapPicking)() = nullptr;
    void (*SetMapHoverCursor)() = nullptr;
    void (*CarryOutMapClick)() = nullptr;
    // The hot keys of the map controls, and the clearing of their stamp when the map opens.
    void (*RunMapHotKeys)() = nullptr;
    void (*ClearMapHotKeyStamp)() = nullptr;
    void (*UpdateMapScene)() = nullptr;
    void (*UpdateMapTimeLabels)() = nullptr;
    void (*UpdateHeroPanel)() = nullptr;
    // The HUD's remembered minute and day set to -1, so the labels are written again.
    void (*ForgetShownMapTime)() = nullptr;
    // The day dial sprite's quad and rotation set again.
    void (*SetDayDialSprite)() = nullptr;
    void (*SetMiniMapRect)(int32_t left, int32_t top, int32_t width, int32_t height) = nullptr;
    void (*UpdateMiniMap)() = nullptr;
    // Returns the phase (1 day, 2 night); 0 unset.
    int32_t (*UpdateMapAmbientSounds)(bool on) = nullptr;
    void (*UpdateMapSoundListener)() = nullptr;
    // The window's HUD controls, the minimap scroll and the full-screen input object, built once by
    // CreateMapWindow in that order, and the minimap scroll shown.
    void (*BuildMapHud)() = nullptr;
    void (*CreateMiniMapScroll)() = nullptr;
    void (*AddMapInputObject)() = nullptr;
    void (*ShowMiniMapScroll)() = nullptr;
    // The building or army info pop-up is open over the map.
    bool (*InfoPopupOpen)() = nullptr;

    // ---- Scene contents, drawing and lighting ----
    void (*SetMapLightTime)(int64_t mapTime) = nullptr;
    void (*AnimateMapObjects)(uint32_t gameTime) = nullptr;
    void (*UpdateShadowCascades)(int32_t cascade) = nullptr;
    void (*SetMapLightConstants)() = nullptr;
    // The army's model is marked for a refresh; refreshes it; is loaded; is shown in the scene.
    bool (*ArmyModelRefreshDue)(int32_t army) = nullptr;
    void (*UpdateArmyModel)(int32_t army) = nullptr;
    bool (*ArmyModelLoaded)(int32_t army) = nullptr;
    bool (*ArmyModelShown)(int32_t army) = nullptr;
    // Places the army's model on the "MAP" scene at the army's position with the army model scale and
    // the facing (radians).
    void (*PlacePersModel)(int32_t army, float facing) = nullptr;
    // The army is added to the armies shown under its building's name plate.
    void (*AddArmyToNamePlate)(int32_t army, int32_t building) = nullptr;
    // The army's animation: which plays (0 none, 1 walk, 2 relax), the switch, and the advance by a time
    // in milliseconds.
    int32_t (*ArmyAnimation)(int32_t army) = nullptr;
    void (*PlayPersAnimation)(int32_t army, int32_t animation) = nullptr;
    void (*UpdatePersAnimation)(int32_t army, int32_t time) = nullptr;
    // The "MAIN" pass of "MAP" rendered once; the scene's attachments; the "PIPE" pass prepared.
    void (*RenderMainPass)() = nullptr;
    void (*UpdateSceneAttachments)() = nullptr;
    void (*InvalidateMapPasses)() = nullptr;
    void (*PreparePipePass)() = nullptr;
    // The shader time of the map (milliseconds of the game timer).
    void (*SetMapShaderTime)(uint32_t time) = nullptr;
    // Renders the "MAP" scene with the picking passes "CP_XYZ" and "CP_INDEX" enabled when picking is
    // set (the worker's render); copies both picking targets into their readable textures.
    void (*RenderMapScene)(bool picking) = nullptr;
    void (*CopyPickingTargets)() = nullptr;

    // ---- Other screens ----
    void (*RunPresentationTasks)() = nullptr;
    void (*DrawDebugOverlay)() = nullptr;
    bool (*IsConsoleVisible)() = nullptr;
    void (*StartStoryEvent)() = nullptr;
    // The story event running now (0 none).
    int32_t (*CurrentEvent)() = nullptr;
    void (*OpenBuildingWindow)(int32_t building) = nullptr;
    // The building window's current building := building; whether a story event closed the building.
    void (*SetCurrentBuilding)(int32_t building) = nullptr;
    bool (*IsBuildingOpen)(int32_t building) = nullptr;
    void (*OpenAssaultWindow)() = nullptr;
    void (*OpenTutorialsWindow)(int32_t page) = nullptr;
    // A capture (kind -1) or defence (kind 0) notice with the two names, anchored at the castles label.
    void (*ShowCaptureNotice)(std::u16string_view building, std::u16string_view army, int32_t kind) = nullptr;
    // A window of that name is asked for a state change (GUI_STATE_CLOSE, GUI_STATE_OPEN ...).
    void (*RequestWindowState)(std::string_view window, int32_t state) = nullptr;

    // ---- Saving and loading ----
    // The save writer is busy; the scenario loader is busy.
    bool (*SaveInProgress)() = nullptr;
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
