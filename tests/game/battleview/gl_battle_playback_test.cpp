// A shown battle between two computer sides on the OpenGL device with the sample arena and models: the
// actions play through the playback (animations, visual events, log lines) frame by frame on a fake
// clock. A frame in the middle of the battle is written as gl_battle_playback.tga for a person to look at.
#include "engine/game_clock.h"
#include "game/arena/battle_effects.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_playback.h"
#include "game/battleview/battle_view.h"
#include "game/shell/scene_2d.h"
#include "gui/gui_console.h"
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

// The fixture and its test drive a battle by hand: each pass of the frame loop moves clockNow on,
// lets BattleTurnStep advance the battle and then has UpdateBattleScene follow it. The game clock
// and the tick source both return clockNow, so the time they report stands still between steps.
// The battle, arena and content state is global, which is why it is reset before and after the
// test. What was played is read from the growth of BattleEffects.Tasks and, at the end, from the
// lines in BattleLog.Text.
uint32_t clockNow = 5000;

class GlBattlePlaybackTest : public GlRenderTest {
protected:
    GlBattlePlaybackTest() : GlRenderTest(480, 270) {}
    void SetUp() override {
        GlRenderTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // steps below would run on an unfinished setup.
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
        // The variable outlives a test, so the start time is set again here.
        clockNow = 5000;
        GameClockProc = [](bool) { return clockNow; };
        // The source that was active before is kept so that TearDown can put it back.
        savedTicks = SetTickSource([] { return clockNow; });
    }
    void TearDown() override {
        // The test allocates the log text with new and the fixture frees it; after an early stop
        // the pointer may still be null, which delete accepts. The fresh TBattleLog then leaves no
        // dangling pointer behind.
        delete BattleLog.Text;
        BattleLog = TBattleLog{};
        ClearEffects(BattleEffects);
        SetTickSource(savedTicks);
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

    TickSource savedTicks = nullptr;
};

TEST_F(GlBattlePlaybackTest, ComputerSidesPlayTheirActionsWithAnimationsAndLogLines) {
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
    StartBattle(BattleState, setup->Side1, setup->Side2, TArenaKind::Plain, 0, bmComputerShown,
                setup->Inputs);
    // The loop below gives no orders, so army 1 must not be left to a player.
    BattleState.Army(1).PlayerControlled = 0;
    PrepareBattleField();
    ResetBattleScreenState();
    BattleLog.Text = new TGUI_ConsoleHelper(Render, UIFonts[25], UIFonts[25]);

    int32_t animationTasks = 0;
    int32_t strikes = 0;
    bool saved = false;
    // At most 900 steps of 33 take the clock from 5000 to 34700, which bounds the test even if the
    // battle has no end by then.
    for (int frame = 0; frame < 900 && BattleState.BattleOver == 0; ++frame) {
        clockNow += 33;
        const size_t tasksBefore = BattleEffects.Tasks.size();
        BattleTurnStep();
        // Only entries past the old size are examined, so a task lasting several frames is not
        // counted again: with 2 tasks before the step and 4 after it, indexes 2 and 3 are checked.
        for (size_t i = tasksBefore; i < BattleEffects.Tasks.size(); ++i)
            if (BattleEffects.Tasks[i].Kind == TEffectTaskKind::PersonageAnimation) {
                ++animationTasks;
                strikes += BattleEffects.Tasks[i].AnimText == "attack" ? 1 : 0;
            }
        UpdateBattleScene();
        // The strike count is cumulative, so the picture may come from a later frame than the
        // first attack, as long as a visual is present then.
        if (!saved && strikes > 0 && BattleState.VisualCount > 0) {
            saved = true;
            RefreshPasses = PreparePipe = RenderPipe = true;
            const int32_t copy = RenderArenaToTexture();
            ASSERT_GE(copy, 0);
            EXPECT_TRUE(SaveTextureTGA(copy, "gl_battle_playback.tga", win32::RECT{0, 0, Width, Height}));
            Render->Texture_Delete(copy, true);
        }
    }
    // Actions were played as animations with their visual events, and their log lines were written.
    EXPECT_GT(animationTasks, 3);
    EXPECT_GT(strikes, 0);
    size_t written = 0;
    // Empty lines do not count, so a log of blank lines alone would fail the check.
    for (const TGUI_ConsoleHelper::TLine& line : BattleLog.Text->Lines)
        written += line.empty() ? 0 : 1;
    EXPECT_GT(written, 0u);
}

} // namespace
