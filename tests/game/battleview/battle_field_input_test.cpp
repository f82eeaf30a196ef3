// The player's orders on the battle screen in scripted frames: the pointer posted through the window layer
// over the battlefield, the pick read-back copies filled with codes, a battle of two units on the rules.
#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_rules.h"
#include "game/battle/battle_start.h"
#include "game/battle/turn_flow.h"
#include "game/battleview/battle_hud.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/battle_inputs_campaign.h"
#include "game/core/game_texts.h"
#include "game/core/hex_geometry.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/textures.h"
#include "tests/game/arena/arena_fixture.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/worlds/battle_builder.h"
#include "tools/writers/image_files.h"

#include <cstring>
#include <string>

namespace {

// The battle code reads the same time as the window fixture, so both follow one scripted clock.
uint32_t FixtureClock(bool) {
    return GuiFixture::Now;
}

// Runs the real battle window on a temporary game folder with stub files. The tests steer it
// through pointer events, pick codes and the maps in BattleState, and read the outcome from the
// turn state, the panels and the hint.
class BattleFieldInputTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ResetRenderGlue();
        ResetSupportFolders();
        MainRender = Render;
        MainRenderExists = true;
        GamePath = dir.Folder();
        InterfacePath = GamePath + "Interface\\";
        ShadersPath = InterfacePath + "Shaders\\";
        ArenasPath = GamePath + "Arenas\\";
        ArenaShadersPath = ArenasPath + "Shaders\\";
        // The stubs hold only a comment line. The tests look at state, panels and hints, not at
        // drawn pixels.
        for (const std::string& name : ArenaShaderNames())
            dir.Write("Arenas/Shaders/" + name, "// shader\n");
        LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
        dir.Write("Landscape/Shaders/Screen_VS.bin", "// shader\n");
        dir.Write("Landscape/Shaders/Screen_PS.bin", "// shader\n");
        dir.Write("Interface/Common/Empty.tga", WriteSolidTga(4, 4, 0));
        dir.Write("Interface/Shaders/Sprite_VS.bin", "// shader\n");
        dir.Write("Interface/Shaders/Sprite_PS.bin", "// shader\n");
        dir.Write("Interface/Unknown.tga", WriteSolidTga(16, 16, 0x80));
        // The files have just been written, so any path looked up earlier has to be forgotten
        // before the modules search for them.
        InvalidatePathCache();
        GameClockProc = FixtureClock;

        ResetArenaModule();
        ResetArenaSettings();
        ResetBattleRules();
        ResetBattleStart();
        ResetBattleModule();
        ResetBattleView();
        ResetTurnQueue();
        CreateHintSlots(1);
        SetLanguageKeys("eng");
        TextsIni.Clear();
        TextsIni.LoadFromText("[Hints]\r\nHealth_Dec_Eng=Health\r\n");

        // The player's archer acts first; the AI's proposals for it are the player's to choose from.
        b.Place(1, 1, -1, 3).Name.Assign("Archer");
        b.Place(2, 1, 1, 3).Name.Assign("Orc");
        b.State().Unit(1, 1).MainAction = acShoot;
        // The higher initiative puts the archer first, and each unit has a single action per turn.
        b.State().Unit(1, 1).BattleInitiative = 9;
        b.State().Unit(2, 1).BattleInitiative = 5;
        for (int32_t side = 1; side <= 2; ++side)
            b.State().Unit(side, 1).ActionsPerTurn = b.State().Unit(side, 1).ActionsLeft = 1;
        // The owners are set on copies, which StartBattle then receives. From there on the running
        // battle is the global BattleState; later changes to b would not reach it.
        TBattleArmy side1 = b.State().Army(1);
        TBattleArmy side2 = b.State().Army(2);
        side1.Owner = 0;
        side2.Owner = 3;
        StartBattle(BattleState, side1, side2, TArenaKind::Plain, 0, bmPlayerSide1,
                    CampaignBattleInputs(side1, side2));

        // The old size is saved before it is overwritten, and the window is created only once 640
        // x 480 is in force.
        savedWidth = GuiWidth;
        savedHeight = GuiHeight;
        GuiWidth = 640;
        GuiHeight = 480;
        CreateBattleWindow();
        ASSERT_NE(Battle_Window, nullptr);
        OpenRoot(Battle_Window);
    }
    // The window and the scene are freed first, while the render device of the base fixture still
    // exists; GuiFixture::TearDown comes last.
    void TearDown() override {
        FreeBattleWindow();
        FreeBattleScene();
        ResetTurnQueue();
        ResetBattleView();
        ResetBattleModule();
        ResetBattleStart();
        ResetArenaModule();
        ResetHintModule();
        TextsIni.Clear();
        ResetGameTexts();
        GameClockProc = nullptr;
        GuiWidth = savedWidth;
        GuiHeight = savedHeight;
        ResetRenderGlue();
        ResetSupportFolders();
        InvalidatePathCache();
        GuiFixture::TearDown();
    }

    // Every texel of a pick read-back copy holds the code.
    void FillPick(int32_t copy, uint16_t code) {
        T3D_Texture* texture = Render->Textures.Get(ArenaPickTargets[static_cast<size_t>(copy)]);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->OffscreenSurface, nullptr);
        d3d9::D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->OffscreenSurface->LockRect(&locked, nullptr, 0), d3d9::D3D_OK);
        for (int32_t y = 0; y < texture->Height; ++y) {
            // Rows lie Pitch bytes apart, which can be more than the 2 x Width bytes filled here,
            // so each row is found from the pitch.
            auto* row = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
            for (int32_t x = 0; x < texture->Width; ++x)
                std::memcpy(row + 2 * x, &code, 2);
        }
        texture->OffscreenSurface->UnlockRect();
    }

    TempDir dir;
    TBattleBuilder b;
    int32_t savedWidth = 0, savedHeight = 0;
};

TEST_F(BattleFieldInputTest, AClickOnTheEnemyUnderThePointerShootsIt) {
    // The first frame brings the battle to the point where the archer awaits an order.
    RunFrame();
    ASSERT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    ASSERT_EQ(CurrentAction.Army, 1);
    EXPECT_EQ(UnitPanels[0].Side, 1) << "the archer in the left panel";
    EXPECT_FALSE(TurnQueue.empty());
    BattleState.TargetMap.fill(0);
    // The orc stands on cell 1, 3. With every other cell cleared, shooting at it is the only
    // action on offer.
    BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(1, 3))] = acShoot;

    // The orc's body under the pointer; nothing on the rings.
    FillPick(0, 2 * 32 + 1);
    FillPick(1, 0);
    // Army and unit packed into one number, 101 for the archer, so that one comparison shows
    // whether the forecast has changed the acting unit.
    const int32_t acting = BattleState.ActingArmy * 100 + BattleState.ActingUnit;
    MoveTo(300, 200);
    RunFrame();
    EXPECT_EQ(BattleState.ActingArmy * 100 + BattleState.ActingUnit, acting) << "the forecast leaves it";
    EXPECT_EQ(HoveredSide, 2);
    EXPECT_EQ(UnitPanels[1].Side, 2) << "the orc in the right panel";
    EXPECT_FALSE(SharedHint().Lines.empty()) << "the forecast";
    EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);

    // Filled again so that the frame with the click finds the code, whatever the last frame left
    // in the copy.
    FillPick(0, 2 * 32 + 1);
    Press(SDL_BUTTON_LEFT, 300, 200);
    RunFrame();
    EXPECT_EQ(CurrentAction.Code, acShoot);
    EXPECT_EQ(CurrentAction.TargetArmy, 2);
    EXPECT_EQ(CurrentAction.TargetUnit, 1);
    EXPECT_EQ(CurrentAction.TargetCell.X, 1);
    EXPECT_EQ(CurrentAction.TargetCell.Y, 3);
    // Only the waiting state is ruled out, because the same frame may already begin to carry out
    // the order.
    EXPECT_NE(BattleTurnState, TBattleTurnState::AwaitsOrder) << "the order is given";
    Release(SDL_BUTTON_LEFT, 300, 200);
    RunFrame();
}

// A fighter whose enemy stands beyond its walk: the pointer on the enemy still shows it in the right panel
// and tells the player that it is out of reach; the click gives no order while another cell holds one, and
// carries out the proposed move when the unit has nothing at all to aim at.
TEST_F(BattleFieldInputTest, AnEnemyOutOfReachIsShownAndThePlayerIsTold) {
    TextsIni.LoadFromText("[Hints]\r\nTarget_OutOfReach_Eng=Out of reach\r\n");
    RunFrame();
    ASSERT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    ASSERT_EQ(CurrentAction.Army, 1);
    BattleState.Unit(1, 1).MainAction = acMelee;
    // With every cell occupied the fighter can walk nowhere, so the orc cannot be reached.
    BattleState.ReachMap.fill(dmOccupied);
    BattleState.TargetMap.fill(0);
    // One cell away from the orc still offers a move, so the target map is not empty. The first
    // click below depends on that.
    BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(-1, 2))] = acMove;
    FillPick(0, 2 * 32 + 1);
    FillPick(1, 0);
    MoveTo(300, 200);
    RunFrame();
    EXPECT_EQ(UnitPanels[1].Side, 2) << "the orc in the right panel";
    ASSERT_FALSE(SharedHint().Lines.empty()) << "no word to the player";
    // The hint's texts are joined, so the search does not depend on the line that holds the words.
    // Lines without a text are skipped.
    std::u16string shown;
    for (const THintLine& line : SharedHint().Lines)
        if (line.Text != nullptr)
            for (const std::u16string& text : line.Text->Texts)
                shown += text;
    EXPECT_NE(shown.find(u"Out of reach"), std::u16string::npos);

    FillPick(0, 2 * 32 + 1);
    BattlefieldMouseDown(nullptr);
    EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder)
        << "another cell holds an action: the click gives none";

    // The click itself, between frames (in a frame the order would be carried out at once).
    BattleState.TargetMap.fill(0);
    // The map is now empty, which is the one difference from the click before: the same pointer on
    // the same orc now completes the proposed order.
    FillPick(0, 2 * 32 + 1);
    BattlefieldMouseDown(nullptr);
    EXPECT_EQ(BattleTurnState, TBattleTurnState::OrderGiven)
        << "nothing to aim at: the proposal is carried out";
}

TEST_F(BattleFieldInputTest, AClickOnNothingGivesNoOrderAndTheRightButtonOverNothingDragsTheCamera) {
    RunFrame();
    ASSERT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    BattleState.TargetMap.fill(0);
    // The orc's cell does offer a shot, but the pick codes below are 0. The click must go by what
    // lies under the pointer, not by the map alone.
    BattleState.TargetMap[static_cast<size_t>(hexfield::CellIndex(1, 3))] = acShoot;
    FillPick(0, 0);
    FillPick(1, 0);
    Press(SDL_BUTTON_LEFT, 300, 200);
    RunFrame();
    Release(SDL_BUTTON_LEFT, 300, 200);
    RunFrame();
    EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    EXPECT_EQ(UnitPanels[1].Side, 0);

    // The ring copy was set to 0 above. With no unit under the pointer, the right button starts
    // the camera drag, which lasts until the release has been handled in a frame.
    FillPick(0, 0);
    Press(SDL_BUTTON_RIGHT, 300, 200);
    RunFrame();
    EXPECT_EQ(CameraDragActive, 1);
    Release(SDL_BUTTON_RIGHT, 300, 200);
    RunFrame();
    EXPECT_EQ(CameraDragActive, 0);
}

} // namespace
