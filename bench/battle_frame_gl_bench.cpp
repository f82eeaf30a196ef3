// The battle screen's frames on the OpenGL device (Mesa where there is no GPU) in a 1280 x 720 window, in
// the game's own settings (the interface space of the window, 1866 x 1050 units, and the shadow-map edge
// of the run folder's default options): a seeded battle of the sample content's unit types (8 against 8)
// on the sample PlainTown arena of the run folder, fought by the battle AI on both sides; its opening turn
// is played without drawing and the timed frames follow from the second turn on, so that nearly every
// frame plays an action (moves, strikes, shots, spells) or its effects. Each timed frame is what the
// battle screen does in a frame: the turn step, the scene update (figures, effect tasks, health bars,
// markers), the head-up display (unit panels, action bar, turn queue) and the arena scene drawn with its
// interface pass and presented. The game clock moves 33 ms a frame. Reported: the mean, median and worst
// frame and the CPU time per frame (every thread of the process) after the first few, the first frame,
// the opening's steps, the turns (first timed, last) and battles played and the shadow-map edge. The run
// folder is VELMORA_RUN_FOLDER, else "run" beside the benchmark's folder.
#include "bench/bench_window.h"
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/arena/arena_scene.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_hud.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/shell/render_content_graphics.h"
#include "game/shell/scene_2d.h"
#include "game/shell/shared_resources.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "platform/win32/window.h"
#include "programs/battle_sides/battle_sides.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

uint32_t battleClock = 5000;

// Content, the PlainTown arena and the battle window's HUD, as the battle screen has them.
bool PrepareBattleScreen(int32_t width, int32_t height) {
    GamePath = BenchRunFolder();
    if (!std::filesystem::exists(GamePath + "Arenas"))
        return false;
    InterfacePath = GamePath + "Interface\\";
    ShadersPath = InterfacePath + "Shaders\\";
    WindowsPath = InterfacePath + "Windows\\";
    ArenasPath = GamePath + "Arenas\\";
    ArenaShadersPath = ArenasPath + "Shaders\\";
    LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    LoadFontSet(InterfacePath + "Common\\Fonts\\");
    UseGameGuiSpace(width, height);
    InitContentGlobals();
    SetContentLanguage(0);
    SetLanguageKeys(LanguageCodeOf(0));
    SetContentGraphics(&RenderContentGraphics());
    LoadBonuses(true);
    LoadSpells(true);
    LoadItems(true);
    LoadUnitTypes(true);
    SetContentGraphics(nullptr);
    LoadSharedSprites();

    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(width, height);
    UpdateArenaCamera(true, true);
    LoadSceneInfo(ArenaScenePath("PlainTown", 720 * 10000));
    SetArenaObjectTags(BattleTagText(0, "PlainTown"));
    CreateGuiQuadMesh(*MainRender, width, height);
    PrepareArenaGuiQuad(CreateArenaGuiQuad(73));
    return ArenaScene() != nullptr;
}

// A new battle fought by the battle AI on both sides, its field built.
void StartGlBattle(uint32_t seed) {
    TBattleSideOptions options;
    options.Units = 8;
    options.FromContent = true;
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(seed, options);
    StartBattle(BattleState, setup->Side1, setup->Side2, TArenaKind::Plain, 0, bmPlayerSide1, setup->Inputs);
    BattleState.Army(1).PlayerControlled = 0;
    PrepareBattleField();
    ResetBattleScreenState();
    if (SceneInfo.HexFieldObject >= 0) {
        SceneInfo.Objects[static_cast<size_t>(SceneInfo.HexFieldObject)].Visible = 1;
        SetArenaObjectShader(SceneInfo.HexFieldObject, TArenaShaderMode::RenderStates);
    }
}

void BattleFramesOnOpenGL(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    constexpr int32_t W = 1280;
    constexpr int32_t H = 720;
    constexpr int32_t WarmFrames = 5;
    const int32_t frames = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        CreateMainWindow(W, H, BenchWindowProc, false, "BattleFrameBench");
        if (!MainWindow) {
            state.SkipWithError("no window");
            return;
        }
        AntiAliasing = false;
        StartRender(MainWindow, W, H, false);
        // As the game draws: a pass whose picture cannot have changed is not drawn again.
        MainRender->SkipUnchangedPasses = true;
        battleClock = 5000;
        GameClockProc = [](bool) { return battleClock; };
        ArenaSceneSettings.ShadowMapSize = BenchShadowMapSize();
        if (!PrepareBattleScreen(W, H)) {
            state.SkipWithError("no run folder with the sample arena");
            return;
        }
        T3D_Scene* scene = ArenaScene();
        auto* window = new TGUI_GraphicWindow(MainRender, "Battle_Window");
        window->Scene = scene->Index;
        Battle_Window = window;
        CreateActionSlots(window);
        CreateUnitPanels();
        uint32_t seed = 3;
        StartGlBattle(seed);
        RefreshPasses = PreparePipe = RenderPipe = true;

        // The opening turn (the sides walking towards each other) is played without drawing: the timed
        // frames come from the turns that follow, where the sides fight.
        int32_t openingSteps = 0;
        while (BattleState.CurTurn < 2 && BattleState.BattleOver == 0 && openingSteps < 20000) {
            battleClock += 33;
            BattleTurnStep();
            UpdateBattleScene();
            HandleArenaFrameFlags();
            ++openingSteps;
        }
        const int32_t firstTimedTurn = BattleState.CurTurn;
        TFrameTimes times(WarmFrames, MainRender->Device);
        int32_t battles = 1;
        int32_t turns = 0;
        for (int32_t frame = 0; frame < frames; ++frame) {
            if (BattleState.BattleOver != 0 && BattleState.VisualCount == 0) {
                turns += BattleState.CurTurn;
                StartGlBattle(++seed);
                ++battles;
            }
            battleClock += 33;
            times.Start(frame);
            BattleTurnStep();
            UpdateBattleScene();
            HandleArenaFrameFlags();
            MainRender->CurrentScene = scene->Index;
            DrawBattleHud();
            window->Draw();
            scene->Render(true);
            times.Stop(frame);
        }
        times.Report(state);
        state.counters["opening_steps"] = openingSteps;
        state.counters["first_timed_turn"] = firstTimedTurn;
        state.counters["last_turn"] = BattleState.CurTurn;
        state.counters["turns"] = turns + BattleState.CurTurn;
        state.counters["battles"] = battles;
        state.counters["shadow_map"] = ArenaSceneSettings.ShadowMapSize;

        FreeActionSlots(window);
        delete window;
        FreeUnitPanels();
        Battle_Window = nullptr;
        FreeBattleScene();
        ResetBattleView();
        ResetBattleModule();
        ResetBattleStart();
        ResetContentModule();
        ResetSharedResources();
        ResetArenaModule();
        GameClockProc = GetGameTime;
        MainRender->Destroy();
        ResetRenderGlue();
        ResetMainWindowModule();
    }
}

} // namespace

BENCHMARK(BattleFramesOnOpenGL)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);
