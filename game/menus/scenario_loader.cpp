// The scenario loader thread and its loading window.
#include "game/menus/scenario_loader.h"

#include "engine/data_container.h"
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/math_vector.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/hero_transfer.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/head_picture.h"
#include "game/core/unit_types.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/journal_quests.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/mini_map_icons.h"
#include "game/mapview/quest_list.h"
#include "game/mapview/story_list_limits.h"
#include "game/mapview/terrain_meshes.h"
#include "game/menus/hero_selection.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/party/army_panel.h"
#include "game/party/tent_window.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/sound_tables.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/sprite.h"

#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

std::atomic<TScenarioLoadState> ScenarioLoadState{TScenarioLoadState::NotStarted};
std::atomic<int32_t> LoadProgressTotal{0};
std::atomic<int32_t> LoadProgressCount{0};
std::atomic<bool> ScenarioLoadSucceeded{false};
std::atomic<bool> ScenarioLoadKeptGame{false};
std::vector<TMapAmbientSource> MapAmbientSources;

namespace {

std::thread loaderThread;
std::mutex loaderErrorLock;
std::string loaderError;
// The start file's name, the file and the count of saves since are written under this lock; once the
// program ends without its display, the loader writes none of them.
std::mutex startFileLock;
std::atomic<bool> startFileBarred{false};
// The portrait sprites made for the loaded scenario's NPCs. The next load reads new NPC records over the
// old ones, so the sprites are kept here to be deleted then; what a record read from a file holds in its
// portrait fields is never taken for a sprite.
std::vector<int32_t> npcPortraitSprites;

constexpr std::array<int32_t, 5> ProgressBase = {388, 584, 820, 1412, 2200};

// The scenario name a saved game names, without folder and extension, followed by ".ToV".
std::string ScenarioFileOfSave(const std::string& stored) {
    std::string name = stored;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name + ".ToV";
}

// A refused save: the reason, with the file's name, joins the load's error (a reason the screens' check of
// another scenario gave stays before it), which the loading screen writes to the log when it tells the
// player. False, for the caller to return.
bool RefuseSave(const std::string& saveFile, const std::string& reason) {
    const std::string text = "The saved game \"" + saveFile + "\" is refused: " + reason + ".";
    std::lock_guard lock(loaderErrorLock);
    loaderError = loaderError.empty() ? text : loaderError + "\n" + text;
    return false;
}

// A save that is refused leaves the running game as it was: nothing of it changes before LoadSavedGame
// has loaded the save whole.
bool LoadSaveStep(const std::string& saveFile, float& speed) {
    TDatFile file;
    if (!file.Open(SaveFolderPath + saveFile))
        return RefuseSave(saveFile, "the file cannot be read as a saved game");
    TGameHead head;
    const bool hasHead = file.ReadRecords("GameHead", &head, 0, 1, sizeof(TGameHead)) == 1;
    std::string folder = file.ReadLine("GameScenarioFolder");
    file.Init();
    if (folder.size() > 64)
        folder.erase(64);
    // A save naming another folder or a path as its scenario is refused before any of it is read.
    const std::string scenario = head.ScenarioName.Str();
    const std::string scenarioFile = ScenarioFileOfSave(scenario);
    if (!hasHead || !ValidPackFolder(folder) || !PlainFileName(scenarioFile))
        return RefuseSave(saveFile, "its head names no valid scenario or scenario folder");
    if (scenario != LastScenarioName && ReadScenarioHeader(ScenarioFolderOf(folder) + scenarioFile))
        LoadProgressTotal.store(ScenarioProgressTotal(ScenarioListHeader.MapSizeClass, ScenarioArmyCount,
                                                      LoadProgressTotal.load()));
    std::u16string heroName = HeroName;
    if (const TSaveLoad load = LoadSavedGame(SaveFolderPath + saveFile, speed, heroName); !load)
        return RefuseSave(saveFile, load.Refusal);
    HeroName = std::move(heroName);
    // The journal's quest list emptied without freeing its rows.
    QuestList.Count = 0;
    return true;
}

bool NewScenarioStep() {
    const bool transfer = ScenarioEnded && !NextScenarioName.empty();
    std::string path;
    if (transfer) {
        if (!PlainFileName(NextScenarioName))
            return false;
        path = ScenarioFolderOf(ScenarioPackFolder) + NextScenarioName;
        SaveHeroForTransfer();
    } else {
        path = ScenarioEntryPath(ShownScenarioList(), SelectedScenarioIndex);
    }
    if (path.empty() || !ReadScenarioHeader(path))
        return false;
    LoadProgressTotal.store(
        ScenarioProgressTotal(ScenarioListHeader.MapSizeClass, ScenarioArmyCount, LoadProgressTotal.load()));
    // The old map's models, meshes and buffers are the device's: released on the main thread. Every scene
    // mesh of "MAP" goes, the interface's composite quad and the route's arrows with the map's own, so a
    // new game starts from an empty scene whatever the games before it left there.
    RunOnMainThread([] {
        ClearMapArmies(true);
        if (MainRender != nullptr)
            if (T3D_Scene* scene = MainRender->Scene_Find("MAP"))
                scene->DeleteMeshes(0);
        MapGuiQuad = -1;
        ClearMapScene();
    });
    LastScenarioName.clear();
    if (!LoadScenarioMap(path))
        return false;
    BuildMapGrid();
    BuildTerrainMeshes();
    BuildPlantMeshes();
    CreateMapObjects();
    InitPathGrid();
    if (const int32_t heroClass = HeroClassOfChoice(HeroChoice); heroClass > 0)
        HeroClass = heroClass;
    InitCampaignMap(false, 0);
    if (transfer)
        RestoreHeroAfterTransfer();
    CreateArmyObjects();
    MapCamera = TMapCamera();
    MapCamera.Distance = 100;
    MapCamera.Yaw = 0;
    MapCamera.Pitch = 0.5235988f;
    MapCamera.FieldOfView = 0.5235988f;
    if (!MapArmies.empty()) {
        const TMapArmy& hero = MapArmies[PlayerArmyIndex];
        MapCamera.TargetX = -hero.X;
        MapCamera.TargetY = -hero.Y;
        MapCamera.TargetZ = -hero.Z;
    }
    HeroTargetBuilding = 0;
    std::lock_guard lock(startFileLock);
    // The program is ending: no start file is left behind.
    if (startFileBarred)
        return false;
    StartScenarioName = MakeStartFileName(ProfileName).substr(0, 64);
    SaveGame(std::u16string(StartScenarioName.begin(), StartScenarioName.end()),
             SaveFolderPath + StartScenarioName + ".startscenario", HeroName, MapSpeedFactor, nullptr,
             nullptr);
    SaveCount = 0;
    return true;
}

bool PortraitFileExists(const std::string& file) {
    return IsFilePresent(ResolveModFile(InterfacePath + file));
}

void LoadPortraits() {
    if (MainRender == nullptr)
        return;
    for (const int32_t sprite : npcPortraitSprites)
        MainRender->Sprite_Delete(sprite);
    npcPortraitSprites.clear();
    MainRender->SetTextureDefaults(2, 2);
    for (int32_t i = 1; i <= MapNpcUnitCount; ++i) {
        if (!decltype(UnitTypes)::InRange(-i))
            break;
        TPersonage& p = UnitTypes[-i];
        std::string model;
        if (decltype(UnitTypes)::InRange(p.Index))
            model = UnitTypes[p.Index].FileName.Str();
        const std::string icon = PortraitIconName(model, p.ReplaceHead, PortraitFileExists);
        const int32_t large = NewImageSprite(ResolveModFile(InterfacePath + icon), 0);
        const int32_t medium = CloneSprite(large);
        const int32_t small = CloneSprite(large);
        const std::array<std::pair<int32_t, std::array<float, 2>>, 3> sizes = {
            {{large, {190, 230}}, {medium, {146, 174}}, {small, {88, 104}}}};
        for (const auto& [sprite, size] : sizes)
            if (T3D_Sprite* s = MainRender->Sprite_Get(sprite))
                s->SetSize(0, size[0], size[1]);
        for (int32_t sprite : {medium, small})
            if (T3D_Sprite* s = MainRender->Sprite_Get(sprite))
                s->SetState(StateMask{RenderStateField::Filter(0)},
                            StateValue{FieldValue(TTextureFilter::Anisotropic)});
        p.Portrait[0] = small;
        p.Portrait[1] = medium;
        p.Portrait[2] = large;
        for (const int32_t sprite : {small, medium, large})
            if (sprite >= 0)
                npcPortraitSprites.push_back(sprite);
    }
    MainRender->SetTextureDefaults(0, 0);
}

void AfterLoadSteps(float speed) {
    // A scenario holding a story event its windows cannot show fails to load.
    CheckStoryListLimits();
    ShowCompanions(AdditionalPersonage);
    ResetEventStructures();
    const TMapCamera camera = MapCamera;
    ApplyMapLighting(18, 18, false, false, 0.0f);
    RenderScenarioPreview(0);
    BuildMiniMapIcons();
    MapCamera = camera;
    if (MainRender != nullptr)
        CreateMapGuiQuad(static_cast<int32_t>(MapGroup::GuiQuad));
    BuildNamePlates();
    EnterMapScreen();
    BuildSkillTree();
    if (speed > 0)
        SetGameSpeed(speed);
    LoadPortraits();
}

} // namespace

int32_t ScenarioProgressTotal(int32_t sizeClass, int32_t armyCount, int32_t previous) {
    if (sizeClass >= 0 && sizeClass < static_cast<int32_t>(ProgressBase.size()))
        return ProgressBase[static_cast<size_t>(sizeClass)] + 3 * armyCount;
    return previous + 3 * armyCount;
}

int32_t ScenarioBarWidthOf(int32_t count, int32_t total) {
    if (total <= 0 || count <= 0)
        return 0;
    return static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(count) * ScenarioBarWidth / total, ScenarioBarWidth));
}

std::string MakeStartFileName(std::string_view profileName) {
    // Only a plain name may go into a file name: separators and dots of a profile are replaced.
    std::string name(profileName);
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ':' || c == '.' || static_cast<unsigned char>(c) < 32)
            c = '_';
    if (name.size() > 53)
        name.erase(53);
    name += std::to_string(GameClockProc != nullptr ? GameClockProc(true) : 0);
    return IsSafeFileName(name) ? name : "Profile" + name;
}

std::string PortraitIconName(std::string_view model, int32_t replaceHead,
                             bool (*exists)(const std::string& file)) {
    const std::string folder = "Common\\Icons\\Personages\\";
    if (model.empty())
        return folder + "NotModel.DDS";
    const std::string name = HeadPictureName(model, replaceHead);
    const std::string file = folder + name + ".DDS";
    if (exists != nullptr && exists(file))
        return file;
    return folder + "Empty.DDS";
}

bool SavedScenarioPlayable() {
    std::string refusal;
    try {
        RunOnMainThread([&refusal] { refusal = StoryListRefusal(); });
    } catch (const std::exception& error) {
        refusal = error.what();
    }
    if (refusal.empty())
        return true;
    std::lock_guard lock(loaderErrorLock);
    loaderError = refusal;
    return false;
}

int ScenarioLoaderThread(const std::string& saveFile) {
    NameThisThread("scenario load");
    ScenarioLoadState.store(TScenarioLoadState::Running);
    {
        std::lock_guard lock(loaderErrorLock);
        loaderError.clear();
    }
    while (SaveWriteState.load() == TSaveWriteState::Writing)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ReapSaveWriter();
    if (MainRender != nullptr)
        MainRender->BeginDeferredLoading();
    bool success = false;
    const bool saveLoad = !saveFile.empty();
    bool kept = false;
    try {
        float speed = 0;
        success = saveLoad ? LoadSaveStep(saveFile, speed) : NewScenarioStep();
        kept = saveLoad && !success;
        // The map's set-up draws (the preview, the minimap, the first frame of the map): that is the
        // main thread's work, which it does between two frames of the loading screen.
        if (success)
            RunOnMainThread([speed] { AfterLoadSteps(speed); });
    } catch (const std::exception& error) {
        // A fatal halt that throws (tests) or a reader's failure ends the load as failed.
        std::lock_guard lock(loaderErrorLock);
        loaderError = error.what();
        success = false;
        kept = false;
    }
    if (MainRender != nullptr)
        MainRender->EndDeferredLoading();
    if (success) {
        ScenarioEnded = false;
        NextScenarioName.clear();
    }
    ScenarioLoadSucceeded.store(success);
    ScenarioLoadKeptGame.store(kept);
    ScenarioLoadState.store(TScenarioLoadState::Finished, std::memory_order_release);
    return 0;
}

void StartScenarioLoader(std::string saveFile) {
    JoinScenarioLoader();
    ScenarioLoadState.store(TScenarioLoadState::Running);
    loaderThread = std::thread([file = std::move(saveFile)] { ScenarioLoaderThread(file); });
}

void JoinScenarioLoader() {
    if (!loaderThread.joinable())
        return;
    // The loader may wait for a job of this thread (the map's set-up): run them until it has finished.
    while (ScenarioLoadState.load(std::memory_order_acquire) == TScenarioLoadState::Running) {
        DrainMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loaderThread.join();
}

bool StopScenarioLoaderWithoutDisplay(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    {
        // A start file being written is finished first (within the limit): its name is then the one the
        // program removes.
        std::unique_lock lock(startFileLock, std::defer_lock);
        while (!lock.try_lock() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        startFileBarred = true;
    }
    if (!loaderThread.joinable())
        return true;
    for (;;) {
        if (ScenarioLoadState.load(std::memory_order_acquire) != TScenarioLoadState::Running) {
            loaderThread.join();
            return true;
        }
        if (WaitsForMainThread(loaderThread.get_id()))
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CreateMapAmbientSounds() {
    if (!SoundEnabled)
        return;
    // The loaded loops by map sound kind: AmbientLoops index, -1 none.
    constexpr std::array<int32_t, 10> LoopOfKind = {-1, 1, 2, 3, -1, 0, 4, 5, 6, 7};
    for (const TMapSound& record : MapSounds) {
        TMapAmbientSource source;
        int16_t x = 0, z = 0;
        std::memcpy(&x, record.Data + 0, 2);
        std::memcpy(&z, record.Data + 2, 2);
        TVector3 point{static_cast<float>(x), 0, static_cast<float>(z)};
        point = GetTerrainPoint(point, false);
        source.X = point.x;
        source.Y = point.y;
        source.Z = point.z;
        const uint8_t kind = record.Data[8];
        if (kind < LoopOfKind.size() && LoopOfKind[kind] >= 0) {
            const TAmbientLoop& loop = AmbientLoops[static_cast<size_t>(LoopOfKind[kind])];
            source.NightSlot = loop.Night > 0 ? Sound_Duplicate(loop.Night) : -1;
            source.DaySlot = loop.Day > 0 ? Sound_Duplicate(loop.Day) : -1;
            for (int32_t slot : {source.NightSlot, source.DaySlot})
                if (slot > 0)
                    Sound_Set3DPosition(slot, point);
        }
        MapAmbientSources.push_back(source);
    }
    ResetMapAmbientUpdate();
}

void ShowHeroArmyInCamp() {
    ValidateFormation(PlayerArmyIndex);
    if (TArmyPanel* panel = TentArmyPanel())
        SetArmyPanelArmy(*panel, PlayerArmyIndex);
}

void ReleaseMapAmbientSounds() {
    if (!SoundEnabled)
        return;
    for (TMapAmbientSource& source : MapAmbientSources)
        for (int32_t* slot : {&source.NightSlot, &source.DaySlot}) {
            if (*slot > 0)
                Sound_Free(*slot);
            *slot = -1;
        }
    MapAmbientSources.clear();
}

std::string LastScenarioLoadError() {
    std::lock_guard lock(loaderErrorLock);
    return loaderError;
}

void ResetScenarioLoaderThread() {
    JoinScenarioLoader();
    ScenarioLoadState.store(TScenarioLoadState::NotStarted);
    LoadProgressTotal.store(0);
    LoadProgressCount.store(0);
    ScenarioLoadSucceeded.store(false);
    ScenarioLoadKeptGame.store(false);
    MapAmbientSources.clear();
    npcPortraitSprites.clear();
    startFileBarred = false;
    std::lock_guard lock(loaderErrorLock);
    loaderError.clear();
}
