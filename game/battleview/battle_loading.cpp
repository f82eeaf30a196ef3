// The battle loading screen: the battle set up when the window opens, the loader thread that builds the
// arena, the unit models and the markers while the renderer queues the device work, the progress bar, and
// the scene file of an arena for a time of day.
#include "game/battleview/battle_view.h"

#include "engine/file_utils.h"
#include "engine/records.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/arena/arena_scene.h"
#include "game/battle/battle_start.h"
#include "game/battleview/battle_hud.h"
#include "game/campaign/battle_inputs_campaign.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/core/army_rules.h"
#include "game/core/game_texts.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/landscape_resources.h"
#include "game/party/tent_window.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/music.h"
#include "game/shell/screen_utils.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "gui/window_retire.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/sprite.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

// Sets up a battle and loads its arena behind a progress bar. Opening the window frees map
// resources, chooses the arena and starts the battle state; the active window then launches a
// loader thread and, frame by frame, carries out the renderer work that thread queues.
// BattleLoaderState goes from NotStarted through Running to Finished, and to Reaped once the
// window has joined the thread. The battle window opens only after that, with the queue empty.
// Error text crosses between the threads under a lock.
TGUI_GraphicWindow* BattleLoading_Window = nullptr;
struct BattlePlace BattlePlace;
std::string ArenaName;
uint8_t StoneGround = 0;
std::atomic<TBattleLoaderState> BattleLoaderState{TBattleLoaderState::NotStarted};

namespace {

constexpr int32_t BarHeight = 14;
constexpr int32_t ArenaTextureGroup = 64;
constexpr int32_t MapTextureGroup = 32;
constexpr int32_t DeferredBudget = 10000000;

std::thread loaderThread;
std::mutex loaderErrorLock;
std::string loaderError;
// Renderer memory at the start of loading. Progress is the growth since then, not the total.
int64_t startBytes = 0;
int64_t loadedBytes = 0;
// Size the arena took when it was last loaded, from the options file; -1 when none is stored.
int64_t expectedArenaBytes = -1;
int64_t modelBytesEstimate = 0;
int32_t barSprite = -1;

// The index is the bit number in the feature mask that BattleTagText reads, so the order must not
// change.
constexpr const char* FeatureWords[16] = {"Road",   "Town",   "Castle", "Village", "Mill",   "House",
                                          "Tavern", "Ruins",  "RuinC",  "RuinT",   "Church", "Bridge",
                                          "Kogg",   "Galere", "Island", "Forest"};

int64_t RendererBytes() {
    if (MainRender == nullptr)
        return 0;
    // Both counters are widened before the addition, so the sum is formed in 64 bits.
    return int64_t{MainRender->MeshBufferBytes.load()} + int64_t{MainRender->TextureBytes.load()};
}

void SetLoaderError(const std::string& text) {
    std::lock_guard lock(loaderErrorLock);
    // An empty text would read as success in ActiveLoading, so a failure always gets some wording.
    loaderError = text.empty() ? std::string("The battle could not be loaded.") : text;
}

// Swapping empties the stored text, so an error is reported once. ResetBattleLoading calls this
// just to discard it.
std::string TakeLoaderError() {
    std::lock_guard lock(loaderErrorLock);
    std::string text;
    text.swap(loaderError);
    return text;
}

// The bar shows the left width x 14 pixels of its picture.
void ShowBar(int32_t width) {
    if (MainRender == nullptr)
        return;
    if (T3D_Sprite* sprite = MainRender->Sprite_Get(barSprite))
        sprite->SetQuadFrame(width, BarHeight, 0, 0);
}

int32_t EnemyArmy() {
    return EnemyArmyIndex;
}

// The map mesh of a unit type, -1 when the map has none loaded.
int32_t UnitTypeMapMesh(int32_t type) {
    return type >= 0 && static_cast<size_t>(type) < UnitMapModels.size()
               ? UnitMapModels[static_cast<size_t>(type)]
               : -1;
}

// Writes the bytes the arena took under [Arenas] of the options file and saves it.
void StoreArenaBytes(int64_t bytes) {
    if (ArenaName.empty())
        return;
    if (!OptionsIni.SelectSection("Arenas")) {
        // The shipped options have no such section: add it at the end.
        OptionsIni.LoadFromText(OptionsIni.SaveToText() + "\r\n[Arenas]\r\n");
        OptionsIni.SelectSection("Arenas");
    }
    OptionsIni.WriteInteger(ArenaName, bytes);
    if (!OptionsIni.Save())
        ShellReport("The options file could not be saved after loading the arena " + ArenaName + ".");
    // The current section is state of the shared options object, so Main is selected again for
    // other readers.
    OptionsIni.SelectSection("Main");
}

void LoaderSteps() {
    // A save being written must be on disk before the renderer is touched.
    while (SaveWriteState.load() == TSaveWriteState::Writing)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ReapSaveWriter();

    if (MainRender != nullptr) {
        // Ended in BattleLoaderThread rather than here, so that it is also ended when a step below
        // throws.
        MainRender->BeginDeferredLoading();
        MainRender->SetTextureDefaults(1, ArenaTextureGroup);
    }
    SetArenaProjection(65, 0);
    LoadSceneInfo(ArenaScenePath(ArenaName, MapTime));
    SetArenaObjectTags(BattleTagText(BattlePlace.Features, ArenaName));
    // Measured before the battle field is prepared, so the figure covers the arena's scene.
    // ActiveLoading adds the estimate for the unit models separately.
    StoreArenaBytes(RendererBytes() - startBytes);
    PrepareArenaGuiQuad(CreateArenaGuiQuad(73));
    PrepareBattleField();
    // Restores the defaults, so textures made later do not join the arena's group.
    if (MainRender != nullptr)
        MainRender->SetTextureDefaults(0, 0);
    ResetBattleScreenState();
    if (SceneInfo.HexFieldObject >= 0 &&
        static_cast<size_t>(SceneInfo.HexFieldObject) < SceneInfo.Objects.size()) {
        SceneInfo.Objects[static_cast<size_t>(SceneInfo.HexFieldObject)].Visible = 1;
        SetArenaObjectShader(SceneInfo.HexFieldObject, TArenaShaderMode::RenderStates);
    } else {
        // The battle is still fought; the field simply shows no grid.
        std::fprintf(stderr, "battle: the arena %s has no hex grid object\n", ArenaName.c_str());
    }
}

// The order matters: old scenes and map textures go first, then the memory baseline is taken, the
// arena is chosen, and only then is the battle started with that arena's kind.
void OpenLoading() {
    if (CampSceneLoaded) {
        FreeBattleScene();
        CampSceneLoaded = false;
    }
    {
        const int32_t quad = EventScreenQuad;
        if (T3D_Scene* scene = ArenaScene(); scene != nullptr && quad >= 0)
            if (T3D_SceneMesh* mesh = scene->GetMesh(quad))
                mesh->Visible = 0;
    }
    if (MainRender != nullptr)
        MainRender->Texture_DeleteGroup(MapTextureGroup, false);
    CursorKind = TCursorKind::Loading;
    BattleLoaderState = TBattleLoaderState::NotStarted;
    loadedBytes = 0;
    // Taken after the map textures are deleted. With 500 MB before, 200 MB freed and 100 MB
    // loaded, an earlier baseline would give -100 MB and the bar would not move.
    startBytes = RendererBytes();
    StoneGround = 0;

    const TMapArmy* hero = MapArmies.empty() ? nullptr : &MapArmy(PlayerArmyIndex);
    BattlePlace = {};
    if (hero != nullptr)
        BattlePlace = FindBattlePlace(hero->CellX, hero->CellZ);
    // If no place is found, the name of the previous arena is kept and used again, while
    // StoneGround stays 0.
    if (BattlePlace.Kind != TArenaKind::None) {
        ArenaName = ArenaSceneName(BattlePlace.Kind);
        StoneGround = ArenaHasStoneGround(BattlePlace.Kind) ? 1 : 0;
    } else if (ArenaName.empty()) {
        // No place before any battle: the plain arena, rather than a scene without a name.
        ArenaName = "Plain";
    }
    if (SoundEnabled)
        PlayRandomMusic(MusicBattle, 10000000);
    expectedArenaBytes = -1;
    if (OptionsIni.SelectSection("Arenas"))
        expectedArenaBytes = OptionsIni.ReadInteger(ArenaName, -1, -1);
    OptionsIni.SelectSection("Main");

    const int32_t enemy = EnemyArmy();
    // Both formations are validated before the sides are built from them.
    ValidateFormation(PlayerArmyIndex);
    ValidateFormation(enemy);
    auto sides = std::make_unique<TBattleArmy[]>(2);
    PrepareBattleSide(PlayerArmyIndex, false, sides[0]);
    PrepareBattleSide(enemy, true, sides[1]);
    ScreenOwnSide = 1;
    ScreenEnemySide = 2;
    StartBattle(BattleState, sides[0], sides[1], BattlePlace.Kind, GetDaytimeSceneIndex(0, MapTime),
                bmPlayerSide1, CampaignBattleInputs(sides[0], sides[1]));
    // Reads the units from BattleState, so it has to follow StartBattle.
    modelBytesEstimate = BattleModelBytes(BattleState);
    if (BattleLoading_Window != nullptr)
        barSprite = BattleLoading_Window->FindSprite("s_Bar");
    ShowBar(1);
    LogBattleResult(PlayerArmyIndex, enemy, static_cast<int32_t>(BattlePlace.Kind));
}

void ActiveLoading(TGUI_Window* window) {
    loadedBytes = RendererBytes() - startBytes;
    const int32_t width = BattleBarWidth(loadedBytes, expectedArenaBytes + modelBytesEstimate);
    // Width 0 means nothing measurable yet; the one pixel set by OpenLoading then stays visible.
    if (width > 0)
        ShowBar(width);
    if (window != nullptr)
        window->Draw();
    RefreshHints();
    DrawDebugOverlay();
    if (MainRender != nullptr)
        if (T3D_Scene* scene = MainRender->Scene_Find("2D"))
            scene->Render(true);

    // Comes after the drawing above, so the loading screen has been rendered once before the
    // thread starts.
    if (BattleLoaderState.load() == TBattleLoaderState::NotStarted) {
        // Assigning to a std::thread that is still joinable ends the program, so an earlier thread
        // is joined first.
        WaitForBattleLoader();
        // Set before the thread exists, so that neither the next frame nor WaitForBattleLoader can
        // take it for not started.
        BattleLoaderState = TBattleLoaderState::Running;
        loaderThread = std::thread(BattleLoaderThread);
    }
    if (BattleLoaderState.load() == TBattleLoaderState::Finished) {
        if (loaderThread.joinable())
            loaderThread.join();
        BattleLoaderState = TBattleLoaderState::Reaped;
        // Read after the join, when the thread can no longer write an error.
        const std::string error = TakeLoaderError();
        if (!error.empty())
            FatalError(error);
    }
    // The loader thread only queues the device work; it is carried out here, a limited amount per
    // frame, so the bar keeps moving.
    if (MainRender != nullptr && !MainRender->IsDeferredQueueEmpty())
        MainRender->ProcessDeferred(DeferredBudget);
    const bool queueEmpty = MainRender == nullptr || MainRender->IsDeferredQueueEmpty();
    // Both conditions are needed, because the thread can finish while its last work is still
    // queued.
    if (BattleLoaderState.load() == TBattleLoaderState::Reaped && queueEmpty) {
        CursorKind = TCursorKind::Normal;
        TGUI_Window::RequestState(BattleLoading_Window, GUI_STATE_CLOSE);
        if (Battle_Window != nullptr)
            TGUI_Window::RequestState(Battle_Window, GUI_STATE_OPEN);
    }
}

} // namespace

std::string BattleTagText(uint16_t features, std::string_view arenaName) {
    // Each set bit adds its word and a space. Features 0x0005 sets bits 0 and 2 and gives "Road
    // Castle -collision"; Lake with no features gives "island -collision".
    std::string text;
    for (int32_t bit = 0; bit < 16; ++bit)
        if ((features & (1u << bit)) != 0)
            text += std::string(FeatureWords[bit]) + " ";
    if (arenaName == "Lake" && text.find("island") == std::string::npos)
        text += "island ";
    if (text.find("collision") == std::string::npos)
        text += "-collision";
    return text;
}

int32_t BattleBarWidth(int64_t loaded, int64_t expected) {
    if (loaded <= 0 || expected <= 0)
        return 0;
    const int64_t width = RoundToInt64(static_cast<long double>(loaded) * BattleBarWidthMax /
                                       static_cast<long double>(expected));
    // The expected size is only an estimate, so loading more than expected stops at the full
    // width. Loading 50 of 200 bytes gives a quarter of BattleBarWidthMax.
    return static_cast<int32_t>(std::min<int64_t>(width, BattleBarWidthMax));
}

int64_t BattleModelBytes(const TBattleState& state) {
    std::set<int32_t> types;
    int64_t bytes = 0;
    for (int32_t side = 1; side <= 2; ++side) {
        const TBattleArmy& army = state.Army(side);
        for (int32_t slot = 1; slot <= std::min(army.UnitCount, BattleSlotCount); ++slot) {
            const int32_t type = army.Unit(slot).Index;
            // A model counts once per type, however many units use it. Three units of one type and
            // one of another, the latter without a map mesh, give 2 * ModelBytesPerType +
            // ModelBytesWithoutMapMesh.
            if (!types.insert(type).second)
                continue;
            bytes += ModelBytesPerType;
            const int32_t mapMesh = UnitTypeMapMesh(type);
            if (mapMesh == -1)
                bytes += ModelBytesWithoutMapMesh;
        }
    }
    return bytes;
}

void CreateBattleLoadingWindow() {
    if (MainRender == nullptr || BattleLoading_Window != nullptr)
        return;
    auto* window = new TGUI_GraphicWindow(MainRender, WindowNames::BattleLoading);
    window->Handler = BattleLoadingWindowProc;
    T3D_Scene* scene = MainRender->Scene_Find("2D");
    // Uses the existing 2D scene when there is one, the same scene that ActiveLoading looks up by
    // name to render.
    window->Scene = scene != nullptr ? scene->Index : MainRender->Scene_Add("2D");
    // The variables are set before LoadFromFile, so they are in place while the layout is read.
    window->SetVariable("%%", LanguageKeySuffix);
    if (LanguageCode == "chs")
        window->SetVariable("Fonts\\", "Fonts_China\\");
    else if (LanguageCode == "jap")
        window->SetVariable("Fonts\\", "Fonts_Japan\\");
    window->LoadFromFile(ResolveModFile(InterfacePath + "BattleLoading.ini"), "GUI",
                         ResolveModFile(InterfacePath + "Unknown.tga"));
    std::u16string label;
    if (TextsIni.SelectSection("Texts"))
        GetLocalizedText(TextsIni, "BattleLoading_Label", label);
    SetLabelText(*window, "c_Label", label);
    window->Arrange();
    if (ConsoleLine != nullptr)
        window->AddObject(ConsoleLine, "", pmByCode);
    BattleLoading_Window = window;
}

void FreeBattleLoadingWindow() {
    // The thread is joined even when there is no window, and before anything is freed.
    WaitForBattleLoader();
    if (BattleLoading_Window == nullptr)
        return;
    RetireWindow(BattleLoading_Window);
    delete BattleLoading_Window;
    BattleLoading_Window = nullptr;
}

void BattleLoadingWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        OpenLoading();
        break;
    case GUI_STATE_ACTIVE:
        ActiveLoading(window);
        break;
    case GUI_STATE_CLOSE:
    case GUI_STATE_DESTROY:
        // Leaving the screen (or the program) while the thread runs: it is waited for, never left behind.
        WaitForBattleLoader();
        break;
    default:
        break;
    }
}

void BattleLoaderThread() {
    NameThisThread("battle load");
    BattleLoaderState = TBattleLoaderState::Running;
    try {
        // An exception leaving a thread function would end the program, so both handlers turn it
        // into text that ActiveLoading reports after the join.
        LoaderSteps();
    } catch (const std::exception& error) {
        SetLoaderError(error.what());
    } catch (...) {
        SetLoaderError(ErrorLog);
    }
    // Runs after success and failure alike. It must precede Finished, because the window then
    // treats the queue as complete.
    if (MainRender != nullptr) {
        MainRender->SetTextureDefaults(0, 0);
        MainRender->EndDeferredLoading();
    }
    BattleLoaderState = TBattleLoaderState::Finished;
}

void WaitForBattleLoader() {
    if (!loaderThread.joinable())
        return;
    while (BattleLoaderState.load() == TBattleLoaderState::Running) {
        // The loader may be waiting for a job that only the main thread can run, so a plain join
        // could block both for good.
        DrainMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The state is left as it is, so ActiveLoading checks joinable before its own join.
    loaderThread.join();
}

void ResetBattleLoading() {
    // Comes first because it waits for the thread, which still uses the arena name, the place and
    // the byte counts cleared below.
    FreeBattleLoadingWindow();
    BattleLoaderState = TBattleLoaderState::NotStarted;
    TakeLoaderError();
    BattlePlace = {};
    ArenaName.clear();
    StoneGround = 0;
    startBytes = loadedBytes = modelBytesEstimate = 0;
    expectedArenaBytes = -1;
    barSprite = -1;
    BattleLoading_Window = nullptr;
}
