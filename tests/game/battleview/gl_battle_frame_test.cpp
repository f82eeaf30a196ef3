// A seeded battle's first frame on the OpenGL device: the sample PlainTown arena of the run folder, the
// sample content's units standing on the field with their rings, the first actor waiting for the player's
// order under its active ring, and the health bars. The picture is written as gl_battle_first_frame.tga
// beside the test program for a person to look at.
#include "game/battleview/battle_view.h"

#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/arena/arena_snapshot.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/shell/render_content_graphics.h"
#include "programs/battle_sides/battle_sides.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/screenshot.h"
#include "tests/support/gl_window_fixture.h"
#include "tests/support/stand_in_chooser.h"

#include <gtest/gtest.h>

#include <set>

namespace {

bool PlayerProposals(TBattleState& state, TBattleAction& action) {
    const bool chosen = StandInChooseAction(state, action);
    action.Suggested = state.Army(action.Army).PlayerControlled;
    return chosen;
}

class GlBattleFrameTest : public GlRenderTest {
protected:
    GlBattleFrameTest() : GlRenderTest(480, 270) {}
    void SetUp() override {
        GlRenderTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRenderSettings();
        ResetSupportFolders();
        ResetArenaModule();
        ResetContentModule();
        ResetBattleView();
        ResetBattleModule();
        ResetTurnFlow();
        MainRender = Render;
        MainRenderExists = true;
        ArenaSceneSettings.ShadowMapSize = 512;
        GameClockProc = [](bool) -> uint32_t { return 5000; };
    }
    void TearDown() override {
        FreeBattleScene();
        ResetBattleView();
        ResetBattleModule();
        ResetTurnFlow();
        ResetBattleStart();
        ResetContentModule();
        ResetArenaModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlRenderTest::TearDown();
    }
};

TEST_F(GlBattleFrameTest, FirstFrameOfASeededBattleOnPlainTown) {
    GamePath = std::string(VELMORA_RUN_FOLDER) + "/";
    ArenasPath = GamePath + "Arenas\\";
    ArenaShadersPath = ArenasPath + "Shaders\\";
    InterfacePath = GamePath + "Interface\\";
    ShadersPath = InterfacePath + "Shaders\\";
    LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    InitContentGlobals();
    SetContentLanguage(0);
    SetLanguageKeys(LanguageCodeOf(0));
    TRenderContentGraphics graphics;
    SetContentGraphics(&graphics);
    LoadBonuses(false);
    LoadSpells(false);
    LoadItems(true);
    LoadUnitTypes(false);
    SetContentGraphics(nullptr);

    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(Width, Height);
    UpdateArenaCamera(true, true);
    LoadSceneInfo(ArenaScenePath("PlainTown", 720 * 10000));
    SetArenaObjectTags(BattleTagText(0, "PlainTown"));
    ASSERT_FALSE(SceneInfo.Objects.empty());

    TBattleSideOptions options;
    options.Units = 3;
    options.FromContent = true;
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(3, options);
    ASSERT_GT(setup->Side1.UnitCount, 0);
    ASSERT_GT(setup->Side2.UnitCount, 0);
    SetActionChooser(StandInChooseAction);
    StartBattle(BattleState, setup->Side1, setup->Side2, 1, 0, bmPlayerSide1);
    PrepareBattleField();
    ResetBattleScreenState();
    if (SceneInfo.HexFieldObject >= 0) {
        SceneInfo.Objects[static_cast<size_t>(SceneInfo.HexFieldObject)].Visible = 1;
        SetArenaObjectShader(SceneInfo.HexFieldObject, 0);
    }
    int32_t figures = 0;
    for (const auto& list : BattleUnitModels)
        for (const TPersRenderAnimationData& figure : list)
            figures += figure.SceneMesh > 0 ? 1 : 0;
    EXPECT_EQ(figures, setup->Side1.UnitCount + setup->Side2.UnitCount);

    // The first actor of the player's side waits for its order under the active ring.
    SetActionChooser(PlayerProposals);
    for (int frame = 0; frame < 20 && BattleTurnState != 1; ++frame)
        BattleTurnStep();
    ASSERT_EQ(BattleTurnState, 1);
    const TFieldMarker* active = UnitMarker(OrderArmy, OrderUnit);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Kind, 2);
    EXPECT_EQ(active->Visible, 1);
    UpdateBattleScene();
    RefreshPasses = PreparePipe = RenderPipe = true;

    const int32_t copy = RenderArenaToTexture();
    ASSERT_GE(copy, 0);
    EXPECT_TRUE(SaveTextureTGA(copy, "gl_battle_first_frame.tga", win32::RECT{0, 0, Width, Height}));
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < Height; y += 9)
        for (int32_t x = 0; x < Width; x += 9)
            colours.insert(ReadRgb(*Render, copy, x, y));
    // Ground, sky, figures and rings: far more than a cleared target's one colour.
    EXPECT_GT(colours.size(), 20u);
    Render->Texture_Delete(copy, true);
}

} // namespace
