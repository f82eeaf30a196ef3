/*
 * Brings up the game's global modules around a GL window, starts a repeatable battle in it and
 * takes everything down again. SetUp only clears state and installs a hand-driven clock; a test
 * must call StartSeededBattle itself to get the arena, window and units. That call builds the
 * scene before the window that draws over it, then steps turns while moving the clock. TearDown
 * also copes with a start that stopped halfway.
 */
#include "tests/game/battleview/gl_battle_fixture.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_hud.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_turn_queue.h"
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
#include "gui/window_names.h"
#include "programs/battle_sides/battle_sides.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "tests/support/content_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Static because the clock callback is a lambda without captures and can reach no fixture member.
// Tests move it forward by hand.
uint32_t GlBattleTest::Clock = 5000;

void GlBattleTest::SetUp() {
    ResetArenaModule();
    ResetContentModule();
    ResetSharedResources();
    ResetBattleView();
    ResetTurnQueue();
    ResetBattleModule();
    GlInterfaceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure must be
    // checked here before going on.
    if (HasFatalFailure())
        return;
    GuiScaled = true;
    GuiPassName = "GUI";
    ArenaSceneSettings.ShadowMapSize = 512;
    // The static value outlives a test, so it is set back to the same start each time.
    Clock = 5000;
    GameClockProc = [](bool) { return Clock; };
}

void GlBattleTest::TearDown() {
    ResetTurnQueue();
    // The window is still null if the test failed before creating it. Its action slots are freed
    // while it still exists.
    if (window != nullptr) {
        FreeActionSlots(window);
        delete window;
    }
    FreeUnitPanels();
    // This global pointed to the window just deleted and must not be left dangling.
    Battle_Window = nullptr;
    FreeBattleScene();
    ResetBattleView();
    ResetBattleModule();
    ResetBattleStart();
    ResetContentModule();
    ResetSharedResources();
    ResetArenaModule();
    GameClockProc = nullptr;
    // The base fixture goes last, after the scene, panels and shared resources have been released.
    GlInterfaceTest::TearDown();
}

// A failed assertion here returns only from this function, so callers check for a fatal failure
// before using the battle.
void GlBattleTest::StartSeededBattle(bool showHexField) {
    UseGameFolder(GamePath);
    LoadContentDatabase({.Language = 0,
                         .LanguageKeys = true,
                         .Icons = true,
                         .ItemModels = true,
                         .Graphics = &RenderContentGraphics()});
    LoadSharedSprites();

    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(Width, Height);
    UpdateArenaCamera(true, true);
    LoadSceneInfo(ArenaScenePath("PlainTown", 720 * 10000));
    SetArenaObjectTags(BattleTagText(0, "PlainTown"));
    CreateGuiQuadMesh(*MainRender, Width, Height);
    PrepareArenaGuiQuad(CreateArenaGuiQuad(73));
    T3D_Scene* scene = ArenaScene();
    ASSERT_NE(scene, nullptr);

    window = new TGUI_GraphicWindow(MainRender, WindowNames::Battle);
    window->Scene = scene->Index;
    // The global and the member name the same window; the fixture owns it and deletes it in
    // TearDown.
    Battle_Window = window;
    CreateActionSlots(window);
    CreateUnitPanels();

    TBattleSideOptions options;
    options.Units = 3;
    options.FromContent = true;
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(3, options);
    StartBattle(BattleState, setup->Side1, setup->Side2, TArenaKind::Plain, 0, bmPlayerSide1, setup->Inputs);
    PrepareBattleField();
    ResetBattleScreenState();
    // A negative index means the scene has no hex field, so it is tested before being used as an
    // array index.
    if (showHexField && SceneInfo.HexFieldObject >= 0) {
        SceneInfo.Objects[static_cast<size_t>(SceneInfo.HexFieldObject)].Visible = 1;
        SetArenaObjectShader(SceneInfo.HexFieldObject, TArenaShaderMode::RenderStates);
    }
    // The computer's actors play until the AI proposes an action to a unit of the player's side.
    for (int frame = 0; frame < 20 && BattleTurnState != TBattleTurnState::AwaitsOrder; ++frame) {
        // Each step is followed by 2000 ms of game time, so timed play can move on without real
        // waiting. Twenty steps take the clock from 5000 to 45000 at most; running out is not
        // reported here, so tests check the turn state themselves.
        BattleTurnStep();
        Clock += 2000;
    }
}
