// The battle screen's head-up display drawn for real on the OpenGL device over the first frame of a
// seeded battle on the sample PlainTown arena: the acting unit's panel on the left with its action bar,
// an enemy in the right panel and the turn queue down the left edge; and the battle log opened. The frames
// are saved as gl_battle_hud.tga and gl_battle_log_open.tga beside the test program for a person to look at.
#include "engine/math_matrix.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_hud.h"
#include "game/battleview/battle_log.h"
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
#include "gui/gui.h"
#include "gui/gui_label.h"
#include "programs/battle_sides/battle_sides.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/screenshot.h"
#include "render/textures.h"
#include "tests/game/battleview/gl_battle_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace d3d9;

namespace {

class GlBattleHudTest : public GlBattleTest {
protected:
    // Content, the PlainTown arena, the battle window's HUD and a seeded battle whose first actor of the
    // player's side waits for its order.
    void StartBattleOnPlainTown() {
        StartSeededBattle(true);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
        EXPECT_EQ(UnitPanels[0].Side, OrderArmy);
        EXPECT_EQ(UnitPanels[0].Slot, OrderUnit);
    }
};

TEST_F(GlBattleHudTest, PanelsBarAndQueueOverTheFirstFrameOfASeededBattle) {
    ASSERT_NO_FATAL_FAILURE(StartBattleOnPlainTown());
    ASSERT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    T3D_Scene* scene = ArenaScene();
    ShowUnitPanel(2, 2, 1, true);
    ASSERT_FALSE(TurnQueue.empty());
    ASSERT_TRUE(ActionSlotWidgets[0].Button->Visible) << "the wait slot";
    // The portraits slide in and stand at their places.
    AnimateTurnQueue();
    Clock += 5000;
    UpdateBattleScene();

    T3D_Render& r = *MainRender;
    T3D_RenderPass* main = scene->FindPass("MAIN");
    const int32_t target =
        r.Texture_CreateTarget(TEXTURE_RENDERTARGET, r.Width, r.Height, 1, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
    const int32_t copy =
        r.Texture_CreateTarget(TEXTURE_OFFSCREEN, r.Width, r.Height, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    main->SetTarget(target);
    RefreshPasses = PreparePipe = RenderPipe = true;
    for (int frame = 0; frame < 2; ++frame) {
        HandleArenaFrameFlags();
        r.CurrentScene = scene->Index;
        DrawBattleHud();
        window->Draw();
        scene->Render(false);
    }
    r.Texture_CopyTarget(target, copy);
    main->SetTarget(-1);
    r.Texture_Delete(target, true);
    EXPECT_TRUE(SaveTextureTGA(copy, "gl_battle_hud.tga", win32::RECT{0, 0, Width, Height}));

    // The left panel's frame, the right panel's frame and the first portrait's side frame stand where the
    // arena alone would show sky or ground: each spot differs from a spot in the middle of the field of
    // the same row band, and the left and right frames (own side and enemy) differ from each other.
    const uint32_t leftFrame = ReadRgb(r, copy, 3, 100);
    const uint32_t rightFrame = ReadRgb(r, copy, Width - 3, 100);
    const uint32_t waitSlot = ReadRgb(r, copy, ActionSlotX0 + ActionSlotSize / 2, ActionSlotSize / 2);
    const uint32_t middle = ReadRgb(r, copy, Width / 2, 100);
    EXPECT_NE(leftFrame, middle);
    EXPECT_NE(rightFrame, middle);
    EXPECT_NE(leftFrame, rightFrame);
    EXPECT_NE(waitSlot, ReadRgb(r, copy, Width / 2, ActionSlotSize / 2 + 300));
    r.Texture_Delete(copy, true);
}

// The battle log opened: its title, in the label font at 5 below the panel's top line, is drawn whole over
// the top scroll and the paper that starts at 20 below it: the letters' lower rows show light on the
// paper, not the paper alone.
TEST_F(GlBattleHudTest, TheOpenBattleLogShowsItsWholeTitle) {
    ASSERT_NO_FATAL_FAILURE(StartBattleOnPlainTown());
    // The GUI space is the screen here: the panel stands at the screen's foot.
    GuiWidth = Width;
    GuiHeight = Height;
    InitBattleLogWindow(BattleLog);
    ASSERT_NE(BattleLog.Paper, nullptr);
    BattleLog.Title->SetText(u"Battle log");
    ExpandBattleLogPanel(BattleLog);
    ASSERT_TRUE(BattleLog.Paper->Visible);
    T3D_Scene* scene = ArenaScene();
    T3D_Render& r = *MainRender;
    T3D_RenderPass* main = scene->FindPass("MAIN");
    const int32_t target =
        r.Texture_CreateTarget(TEXTURE_RENDERTARGET, r.Width, r.Height, 1, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
    const int32_t copy =
        r.Texture_CreateTarget(TEXTURE_OFFSCREEN, r.Width, r.Height, 1, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN);
    main->SetTarget(target);
    RefreshPasses = PreparePipe = RenderPipe = true;
    for (int frame = 0; frame < 2; ++frame) {
        HandleArenaFrameFlags();
        r.CurrentScene = scene->Index;
        DrawBattleHud();
        window->Draw();
        DrawBattleLogText(BattleLog);
        scene->Render(false);
    }
    r.Texture_CopyTarget(target, copy);
    main->SetTarget(-1);
    r.Texture_Delete(target, true);
    EXPECT_TRUE(SaveTextureTGA(copy, "gl_battle_log_open.tga", win32::RECT{0, 0, Width, Height}));

    // The title's light letters on the top scroll.
    const TGUI_Label& title = *BattleLog.Title;
    ASSERT_GT(title.Width, 0);
    EXPECT_EQ(title.GetFont(), UIFonts[27]) << "the label font";
    const auto light = [&](int32_t from, int32_t to) {
        int32_t n = 0;
        for (int32_t y = from; y < to; ++y)
            for (int32_t x = title.X - title.Width / 2; x < title.X + title.Width / 2; ++x) {
                const uint32_t c = ReadRgb(r, copy, x, y);
                n += ((c >> 16) & 0xFF) > 245 && ((c >> 8) & 0xFF) > 245 && (c & 0xFF) > 245 ? 1 : 0;
            }
        return n;
    };
    const int32_t onScroll = light(title.Y, BattleLog.Paper->Y);
    EXPECT_GT(onScroll, 10) << "the title's letters on the top scroll";
    r.Texture_Delete(copy, true);
    for (TGUI_Object* widget :
         {BattleLog.TopScroll, static_cast<TGUI_Object*>(BattleLog.Title), BattleLog.Paper,
          BattleLog.BottomScroll, static_cast<TGUI_Object*>(BattleLog.Switch)})
        window->RemoveObject(widget);
    FreeBattleLogWindow(BattleLog);
}

} // namespace

// Every unit's figure drawn into the unit pick target reads back, at its chest, its body code (side x 32
// + slot) from the read-back copy the battle screen reads; the pointer there picks that unit.
TEST_F(GlBattleHudTest, EachFigureReadsBackItsBodyCode) {
    ASSERT_NO_FATAL_FAILURE(StartBattleOnPlainTown());
    T3D_Scene* scene = ArenaScene();
    T3D_Render& r = *MainRender;
    scene->EnablePass("CP_INDEX", true);
    scene->EnablePass("CP_DIRECT", true);
    UpdateBattleScene();
    RefreshPasses = PreparePipe = RenderPipe = true;
    for (int frame = 0; frame < 2; ++frame) {
        HandleArenaFrameFlags();
        scene->Render(false);
    }
    r.Texture_CopyTarget(ArenaIndexTarget, ArenaPickTargets[0]);
    r.Texture_CopyTarget(ArenaDirectTarget, ArenaPickTargets[1]);

    const int32_t size = ArenaSceneSettings.PickingSize;
    const TMatrix4 viewProjection =
        MatMultiply(MatMultiply(SceneInfo.CameraMatrix, SceneInfo.ViewMatrix), SceneInfo.ProjectionMatrix);
    for (int32_t side = 1; side <= 2; ++side)
        for (int32_t slot = 1; slot <= BattleState.Army(side).UnitCount; ++slot) {
            SCOPED_TRACE(std::to_string(side) + "." + std::to_string(slot));
            const TPersonage& unit = BattleState.Unit(side, slot);
            float p[3];
            std::memcpy(p, &unit.Position, sizeof p);
            const TVector4 clip = Vec4Transform({p[0] - 1.0f, p[1] + 1.0f, p[2], 1.0f}, viewProjection);
            ASSERT_GT(std::fabs(clip.w), 1e-6f);
            const float fx = (clip.x / clip.w + 1.0f) / 2.0f;
            const float fy = 1.0f - (clip.y / clip.w + 1.0f) / 2.0f;
            uint8_t bytes[4] = {};
            r.Texture_ReadPixel(ArenaPickTargets[0], static_cast<int32_t>(static_cast<float>(size) * fx),
                                static_cast<int32_t>(static_cast<float>(size) * fy), bytes);
            uint16_t value = 0;
            std::memcpy(&value, bytes, sizeof value);
            EXPECT_EQ(value, side * 32 + slot);
            const TPickCode code = DecodeBodyCode(BattleState, value);
            EXPECT_EQ(code.Kind, pkUnit);
            EXPECT_EQ(code.Side, side);
            EXPECT_EQ(code.Slot, slot);
            // The right button over a unit opens its information instead of dragging the camera.
            MouseState.GuiX = static_cast<int32_t>(static_cast<float>(GuiWidth) * fx);
            MouseState.GuiY = static_cast<int32_t>(static_cast<float>(GuiHeight) * fy);
            CameraDragActive = 0;
            BattlefieldRightMouseDown(nullptr);
            EXPECT_EQ(CameraDragActive, 0);
        }
    // Over the empty sky the right button drags the camera.
    MouseState.GuiX = GuiWidth / 2;
    MouseState.GuiY = 2;
    BattlefieldRightMouseDown(nullptr);
    EXPECT_EQ(CameraDragActive, 1);
    BattlefieldRightClick(nullptr);
}
