// The battle menu's background on the OpenGL device: the arena's picture without the interface is taken
// into the blur source and the "2D" scene's BLUR pass holds a softer copy of it. The blurred picture is
// written as gl_battle_menu_blur.tga beside the test program for a person to look at.
#include "game/battleview/battle_menu.h"
#include "game/battleview/battle_view.h"
#include "game/mapview/victory_window.h"
#include "game/shell/scene_2d.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/textures.h"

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
#include "tests/support/content_fixtures.h"
#include "tests/support/gl_window_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class GlBattleMenuBlurTest : public GlRenderTest {
protected:
    GlBattleMenuBlurTest() : GlRenderTest(480, 270) {}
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
        MainRender = Render;
        MainRenderExists = true;
        ArenaSceneSettings.ShadowMapSize = 512;
        GameClockProc = [](bool) -> uint32_t { return 5000; };
    }
    void TearDown() override {
        FreeBattleScene();
        ResetBattleView();
        ResetBattleModule();
        ResetBattleStart();
        ResetContentModule();
        ResetArenaModule();
        ResetRenderGlue();
        ResetRenderSettings();
        ResetSupportFolders();
        GlRenderTest::TearDown();
    }

    // A readable copy of a render target (the caller deletes it).
    int32_t Readable(int32_t target) {
        const T3D_Texture* t = Render->Textures.Get(target);
        if (t == nullptr)
            return -1;
        const int32_t copy = Render->Texture_CreateTarget(TEXTURE_OFFSCREEN, t->Width, t->Height, 1,
                                                          d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_UNKNOWN);
        Render->Texture_CopyTarget(target, copy);
        return copy;
    }

    // How much neighbouring pixels differ over a grid of the picture: a softer picture differs less.
    int64_t Roughness(int32_t texture) {
        int64_t sum = 0;
        for (int32_t y = 4; y < Height - 4; y += 7)
            for (int32_t x = 4; x < Width - 4; x += 7) {
                const uint32_t a = ReadRgb(*Render, texture, x, y);
                const uint32_t b = ReadRgb(*Render, texture, x + 1, y);
                const uint32_t c = ReadRgb(*Render, texture, x, y + 1);
                for (int shift = 0; shift < 24; shift += 8) {
                    const auto channel = [shift](uint32_t p) {
                        return static_cast<int32_t>((p >> shift) & 0xFF);
                    };
                    sum += std::abs(channel(a) - channel(b)) + std::abs(channel(a) - channel(c));
                }
            }
        return sum;
    }

    // The sample battle on the PlainTown arena, drawn once as before the menu opens.
    void StartSampleBattle() {
        UseGameFolder(std::string(VELMORA_RUN_FOLDER) + "/");
        LoadContentDatabase(
            {.Language = 0, .LanguageKeys = true, .ItemModels = true, .Graphics = &RenderContentGraphics()});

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
        StartBattle(BattleState, setup->Side1, setup->Side2, TArenaKind::Plain, 0, bmPlayerSide1,
                    setup->Inputs);
        PrepareBattleField();
        ResetBattleScreenState();
        UpdateBattleScene();
        RefreshPasses = PreparePipe = RenderPipe = true;
        // The battle has been drawn before the menu opens.
        const int32_t before = RenderArenaToTexture();
        ASSERT_GE(before, 0);
        Render->Texture_Delete(before, true);
    }
};

TEST_F(GlBattleMenuBlurTest, TheBlurTargetHoldsASofterArenaWithoutTheInterface) {
    StartSampleBattle();
    if (HasFatalFailure())
        return;

    // A white interface square over the arena's top left.
    T3D_Scene* arena = ArenaScene();
    ASSERT_NE(arena, nullptr);
    const int32_t square = NewImageSprite(InterfacePath + "White.tga", 1);
    arena->FindPass("MAIN")->SetDraw2D(true);
    arena->AppendSprite(square, 0.0f, 0.0f, 255);

    const int32_t flat = Create2DScene(*Render, Width, Height);
    T3D_Scene* scene2d = Render->Scene_Get(flat);
    ASSERT_NE(scene2d, nullptr);
    RenderBlurredBackground();
    ASSERT_GE(ArenaBlurSource, 0);
    const int32_t source = Readable(ArenaBlurSource);
    ASSERT_GE(source, 0);
    // The arena is there, the interface square is not.
    EXPECT_NE(ReadRgb(*Render, source, 2, 2), 0xFFFFFFu);
    EXPECT_NE(ReadRgb(*Render, source, 2, 2), 0u);

    scene2d->EnablePass("BLUR", true);
    scene2d->Render(false);
    scene2d->EnablePass("BLUR", false);
    const int32_t blurred = Readable(scene2d->FindPass("BLUR")->Target);
    ASSERT_GE(blurred, 0);
    const int64_t sharp = Roughness(source);
    const int64_t soft = Roughness(blurred);
    EXPECT_GT(sharp, 0);
    EXPECT_LT(soft, sharp);
    EXPECT_TRUE(SaveTextureTGA(blurred, "gl_battle_menu_blur.tga", win32::RECT{0, 0, Width, Height}));
    Render->Texture_Delete(source, true);
    Render->Texture_Delete(blurred, true);
}

// In the game the blur already reads the map's picture behind the dialogs: the arena is drawn into that
// same target (so a dialog over the map after the battle blurs the map again, not the old battle), and
// no second source is bound.
TEST_F(GlBattleMenuBlurTest, TheArenaIsDrawnIntoTheTargetTheBlurAlreadyReads) {
    StartSampleBattle();
    if (HasFatalFailure())
        return;
    const int32_t mapPicture = Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, Width, Height, 1,
                                                            d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_D24S8);
    ASSERT_GE(mapPicture, 0);
    T3D_Scene* scene2d = Render->Scene_Get(Create2DScene(*Render, Width, Height, mapPicture));
    ASSERT_NE(scene2d, nullptr);
    for (int round = 0; round < 2; ++round) {
        RenderBlurredBackground();
        EXPECT_EQ(ArenaBlurSource, mapPicture);
        EXPECT_EQ(BlurSourceTexture(*scene2d), mapPicture);
        int stageZero = 0;
        for (const T3D_PassTexture& texture : scene2d->FindPass("BLUR")->Textures)
            stageZero += texture.Stage == 0 ? 1 : 0;
        EXPECT_EQ(stageZero, 1);
    }
    const int32_t picture = Readable(mapPicture);
    ASSERT_GE(picture, 0);
    EXPECT_NE(ReadRgb(*Render, picture, Width / 2, Height / 2), 0u);
    Render->Texture_Delete(picture, true);
}

// The result window opens over the battle it ends: the blur's source holds the arena, not the map's picture
// from before the battle.
TEST_F(GlBattleMenuBlurTest, TheResultWindowLiesOverTheBattleItEnds) {
    StartSampleBattle();
    if (HasFatalFailure())
        return;
    const int32_t mapPicture = Render->Texture_CreateTarget(TEXTURE_RENDERTARGET, Width, Height, 1,
                                                            d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_D24S8);
    ASSERT_GE(mapPicture, 0);
    const int32_t flat = Create2DScene(*Render, Width, Height, mapPicture);
    T3D_Scene* scene2d = Render->Scene_Get(flat);
    ASSERT_NE(scene2d, nullptr);
    scene2d->EnablePass("BLUR", false);
    const int32_t before = Readable(mapPicture);
    ASSERT_GE(before, 0);
    const uint32_t mapColour = ReadRgb(*Render, before, Width / 2, Height / 2);
    Render->Texture_Delete(before, true);

    TGUI_Window window(Render, WindowNames::Victory);
    window.Scene = flat;
    VictoryWindowProc(GUI_STATE_OPEN, &window);
    const int32_t after = Readable(mapPicture);
    ASSERT_GE(after, 0);
    EXPECT_NE(ReadRgb(*Render, after, Width / 2, Height / 2), mapColour);
    Render->Texture_Delete(after, true);
    // The window's first frame blurs that picture again: a blur made earlier (over the map) is not shown.
    const auto blurOn = [scene2d] {
        for (int32_t i = 0; i < scene2d->PassCount(); ++i)
            if (scene2d->Pass(i)->Name == "BLUR")
                return scene2d->PassEnabled[static_cast<size_t>(i)] != 0;
        return false;
    };
    EXPECT_TRUE(blurOn());
}

} // namespace
