// The game played through as a player would, on the sample data of the run folder: the game program's own
// installation, the loading screen's real content load, then scripted frames through the real window
// layer on the recording device. A failing step names itself.
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/ini_file.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/arena/arena_scene.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_view.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/content_graphics.h"
#include "game/core/game_texts.h"
#include "game/core/unit_rules.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/victory_window.h"
#include "game/menus/hero_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/map_menu.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/party/army_panel.h"
#include "game/party/building_hire.h"
#include "game/party/building_trade.h"
#include "game/party/building_window.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/party/party_rules.h"
#include "game/party/pers_slot.h"
#include "game/party/tent_rules.h"
#include "game/party/tent_window.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/input_record.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/render_content_graphics.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_check_box.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"
#include "platform/win32/message_box.h"
#include "programs/game_installation.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/textures.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace {

uint32_t gameTicks = 100000;
uint32_t GameTicks() {
    return gameTicks;
}

class Playthrough : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        if (HasFatalFailure())
            return;
        ResetGameStart();
        ResetShellServices();
        ResetFrameTick();
        SetTickSource(GameTicks);
        // The game reseeds its random numbers at its start, its story screens and its battles: a fixed
        // seed makes every run play the same campaign (the armies' moves, the battle's rolls).
        cycleSeed_ = RandomSeedSource;
        RandomSeedSource = [] { return 20261215u; };
        // The loader threads read the picking pixels while frames run: the device's call log, which is
        // not shared between threads, stays off.
        Session->Logging = false;
        Session->KeepLastFrame = true; // the steps' pictures
        MainRender = Render;
        MainRenderExists = true;
        GUIProcessor = Processor.get();
        savedProgramFolder_ = ProgramFolder;
        ProgramFolder = std::string(VELMORA_RUN_FOLDER) + "/";
        InitDataPaths(); // the game's folders of the run folder
        SaveFolderPath = dir.Folder() + "Saves/";
        UserDataPath = SaveFolderPath;
        ForceDirectories(SaveFolderPath);
        OptionsIni.Clear();
        OptionsIni.LoadFromText("[Main]\nTutorialCompleted=Yes\nUseTutorial=No\nLoading_ProgressBarSize=0\n");
        OptionsIni.SetPath(dir.Folder() + "Options_Game.ini");
        OptionsIni.SelectSection("Main");
        SetLanguageKeys("ENG");
        ASSERT_TRUE(TextsIni.Load(GamePath + "Config/Texts.ini"));
        TextsIni.SelectSection("Texts");
        ProfileName = "Player1";
        UserName = "Player1";
        ScreenWidth = 640;
        ScreenHeight = 480;
        const TGuiSpace space = ComputeGuiSpace(ScreenWidth, ScreenHeight);
        GuiScaled = true;
        GuiPassName = "GUI";
        GuiWidth = space.Width;
        GuiHeight = space.Height;
        MouseState.ScaleX = space.ScaleX;
        MouseState.ScaleY = space.ScaleY;
        // The playthrough runs silent, as with "Music_Enable=No" (no sound files need to be built).
        savedSoundEnabled_ = SoundEnabled;
        SoundEnabled = false;
        Particles_SetRender(MainRender);
        FallbackImageSprite = NewImageSprite(InterfacePath + "Unknown.tga", 1);
        SetContentGraphics(&RenderContentGraphics());
        InstallGameProgram();
        Boxes.clear();
        win32::SetMessageBoxProc(RecordBox);
        InitLoadingScreen();
        OpenRoot(LoadingWindow);
    }
    void TearDown() override {
        WaitForLoadingThread();
        RandomSeedSource = cycleSeed_;
        ResetScenarioLoader();
        FinishGame();
        // The building window's trade widgets are freed here, before the item slots' registry goes at
        // the process's end (freed after it, they write into it).
        DestroyBuildingWindow();
        // The loading screen's window lives on this test's renderer.
        ResetGameStart();
        SetContentGraphics(nullptr);
        SetTickSource(nullptr);
        win32::SetMessageBoxProc(nullptr);
        ProgramFolder = savedProgramFolder_;
        SoundEnabled = savedSoundEnabled_;
        MainRender = nullptr;
        MainRenderExists = false;
        GUIProcessor = nullptr;
        GuiFixture::TearDown();
    }

    void Frame() {
        gameTicks += 33;
        RunFrame();
    }
    // Frames until the condition holds, with a little real time for the loading threads.
    bool FramesUntil(const std::function<bool()>& condition, int frames = 6000) {
        for (int i = 0; i < frames && !condition(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    void Click(TGUI_Object* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->Visible);
        // Widgets are placed in GUI units; the pointer arrives in window pixels.
        const int x = static_cast<int>((widget->X + widget->Width / 2) / MouseState.ScaleX);
        const int y = static_cast<int>((widget->Y + widget->Height / 2) / MouseState.ScaleY);
        MoveTo(x, y);
        Frame();
        Press(SDL_BUTTON_LEFT, x, y);
        Frame();
        Release(SDL_BUTTON_LEFT, x, y);
        Frame();
        Frame();
    }
    void Tap(SDL_Scancode key) {
        KeyDown(key);
        Frame();
        KeyUp(key);
        Frame();
        Frame();
    }
    // Frames with Space on every story window, until the map has stayed on top for 60 frames.
    void CloseStories() {
        int32_t quiet = 0;
        for (int i = 0; i < 600 && quiet < 60; ++i) {
            if (Top() != nullptr && Top()->Name == WindowNames::Event) {
                quiet = 0;
                Tap(SDL_SCANCODE_SPACE);
            } else {
                Frame();
                quiet = Top() == MapWindow ? quiet + 1 : 0;
            }
        }
    }
    static TGUI_Window* Top() { return WindowStack.empty() ? nullptr : WindowStack.back(); }
    static std::string TopName() { return Top() != nullptr ? Top()->Name : "none"; }

    // The road from the loading screen to the map of November_Battle.
    void ReachTheMap() {
        Frame(); // the loading screen's first frame
        SaveStepPicture("01_loading_screen");
        ASSERT_TRUE(FramesUntil([] { return MainMenuWindow != nullptr && Top() == MainMenuWindow; }))
            << "loading screen to the main menu: " << TopName() << " " << LoadingThreadError();
        Frame(); // the main menu's first active frame
        SaveStepPicture("02_main_menu");
        Click(MainMenuWindow->FindObject("Btn_NewGame"));
        ASSERT_EQ(Top(), SelectHeroWindow) << "New game to the hero selection: " << TopName();
        SaveStepPicture("03_new_game_hero");
        ASSERT_GE(SelectedScenarioIndex, 0);
        EXPECT_EQ(MainScenarioList.Files[static_cast<size_t>(SelectedScenarioIndex)], "November_Battle.ToV");
        // The baroness, an archer: the battle later has a shot of the player's.
        Click(SelectHeroWindow->FindObject("Btn_Baroness"));
        EXPECT_EQ(HeroChoice, 2) << "the baroness is chosen";
        Click(SelectHeroWindow->FindObject("b_Yes"));
        ASSERT_EQ(Top(), SelectLevelWindow) << "hero Yes to the difficulty: " << TopName();
        SaveStepPicture("04_new_game_difficulty");
        Click(SelectLevelWindow->FindObject("b_Next"));
        ASSERT_TRUE(FramesUntil([] { return Top() != nullptr && Top()->Name == WindowNames::Map; }, 20000))
            << "difficulty Next to the map: " << TopName() << " " << LastScenarioLoadError();
        ASSERT_EQ(Top(), MapWindow);
        EXPECT_EQ(LastScenarioName, "november_battle");
        ASSERT_FALSE(MapArmies.empty());
    }

    // Writes an object number into the picking read-back at the texel under a window point.
    void PlantPickedObject(int x, int y, int32_t id) {
        T3D_Texture* texture = Render->Texture_InUse(CpIndexReadback);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->OffscreenSurface, nullptr);
        const int32_t px = x * MapPickingTexels / ScreenWidth, py = y * MapPickingTexels / ScreenHeight;
        const win32::RECT pixel{px, py, px + 1, py + 1};
        d3d9::D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->OffscreenSurface->LockRect(&locked, &pixel, 0), d3d9::D3D_OK);
        auto* bytes = static_cast<uint8_t*>(locked.pBits);
        bytes[0] = static_cast<uint8_t>(id & 0xff);
        bytes[1] = static_cast<uint8_t>(id >> 8);
        texture->OffscreenSurface->UnlockRect();
    }

    // A left click in the middle of the map on an object (an army or a building number): the picking
    // read-back is planted under the pointer (the recording device draws no picking passes).
    void ClickMapObject(int32_t id) {
        if (MapPaused)
            Tap(SDL_SCANCODE_SPACE);
        ASSERT_TRUE(FramesUntil([] { return MapPickState == TMapPickState::Valid; }, 200))
            << "the picking snapshot settles";
        const int x = ScreenWidth / 2, y = ScreenHeight / 2;
        MoveTo(x, y);
        Frame();
        PlantPickedObject(x, y, id);
        Press(SDL_BUTTON_LEFT, x, y);
        Frame();
        Release(SDL_BUTTON_LEFT, x, y);
        Frame();
    }
    // Routes the hero to a building and walks him there; a story met on the way stops him, and after it
    // the building is clicked again, as a player does. Ends when a window covers the map.
    void EnterBuilding(int32_t building) {
        for (int32_t attempt = 0; attempt < 4; ++attempt) {
            FramesUntil([] { return Top() != MapWindow || ArmyTracker(PlayerArmyIndex).KeyPointCount == 0; },
                        4000);
            if (Top() != nullptr && Top()->Name == WindowNames::Event)
                CloseStories();
            if (Top() != MapWindow)
                return;
            ClickMapObject(building);
            if (HasFatalFailure())
                return;
            ASSERT_EQ(HeroTargetBuilding, building)
                << "the click on building " << building << " routes the hero";
        }
    }

    // Writes a 16-bit pick code into a read-back copy of the battle screen's pick targets at the texel
    // under the pointer.
    void PlantFieldCode(int32_t target, uint32_t code) {
        T3D_Texture* texture = Render->Texture_InUse(target);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->OffscreenSurface, nullptr);
        const int32_t size = ArenaSceneSettings.PickingSize;
        const int32_t px = MouseState.GuiX * size / GuiWidth, py = MouseState.GuiY * size / GuiHeight;
        const win32::RECT pixel{px, py, px + 1, py + 1};
        d3d9::D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->OffscreenSurface->LockRect(&locked, &pixel, 0), d3d9::D3D_OK);
        auto* bytes = static_cast<uint8_t*>(locked.pBits);
        bytes[0] = static_cast<uint8_t>(code & 0xff);
        bytes[1] = static_cast<uint8_t>(code >> 8);
        texture->OffscreenSurface->UnlockRect();
    }
    // A left click on the battlefield with a unit's pick codes under the pointer: the body code (side x
    // 32 + slot) and the ring code (piece x 2048 + side x 32 + slot, 0 for none), planted after the
    // frame's copy of the pick targets (the recording device draws no picking passes).
    // The order the click gave is copied out in the frame of the press (the next frame may start the next
    // unit's turn).
    void ClickFieldCodes(uint32_t body, uint32_t ring, TBattleAction& given) {
        auto* battle = dynamic_cast<TGUI_GraphicWindow*>(Battle_Window);
        ASSERT_NE(battle, nullptr);
        TGUI_Object* field = battle->FindObject("o_Field");
        ASSERT_NE(field, nullptr);
        const int x = ScreenWidth / 2, y = ScreenHeight * 2 / 5;
        MoveTo(x, y);
        Frame();
        ASSERT_EQ(Top()->GetChild(Top()->HoverIndex), field) << "the pointer lies on the battlefield";
        PlantFieldCode(ArenaPickTargets[0], body);
        PlantFieldCode(ArenaPickTargets[1], ring);
        Press(SDL_BUTTON_LEFT, x, y);
        Frame();
        given = CurrentAction;
        ASSERT_NE(BattleTurnState, TBattleTurnState::AwaitsOrder) << "the click gives the order";
        Release(SDL_BUTTON_LEFT, x, y);
        Frame();
    }
    // The pick codes under which an enemy unit is the acting unit's target for the order `code` (the
    // battle marks it in its target map): the body code alone, or a ring piece the unit can strike from.
    static bool FieldCodesFor(uint8_t code, int32_t& slot, uint32_t& body, uint32_t& ring) {
        const int32_t enemy = OtherSide(CurrentAction.Army);
        for (slot = 1; slot <= std::min(BattleState.Army(enemy).UnitCount, BattleSlotCount); ++slot) {
            const TPersonage& unit = BattleState.Unit(enemy, slot);
            if (unit.CurHits <= 0 || GetByteMapCell(BattleState.TargetMap, UnitCell(unit)) != code)
                continue;
            const uint32_t unitCode = static_cast<uint32_t>(enemy * 32 + slot);
            for (int32_t piece = -1; piece < 18; ++piece) {
                body = piece < 0 ? unitCode : 0;
                ring = piece < 0 ? 0 : static_cast<uint32_t>(piece) * 2048 + unitCode;
                int32_t a = 0, b = 0;
                float angle = 0.0f;
                TCellPos from;
                if (PickFieldTargetFrom(BattleState, CurrentAction, body, ring, a, b, angle, from) &&
                    a == enemy && b == slot)
                    return true;
            }
        }
        return false;
    }
    // The acting unit of the player attacks an enemy through the pointer on the battlefield: a strike
    // (code acMelee) or a shot (acShoot). The target loses health (or dies) and the turn passes.
    void AttackThroughTheField(uint8_t code) {
        SCOPED_TRACE(code == acMelee ? "the battle: a strike" : "the battle: a shot");
        int32_t slot = 0;
        uint32_t body = 0, ring = 0;
        ASSERT_TRUE(FieldCodesFor(code, slot, body, ring)) << "an enemy lies in reach";
        const int32_t side = CurrentAction.Army, unit = CurrentAction.Unit, enemy = OtherSide(side);
        const TPersonage& target = BattleState.Unit(enemy, slot);
        const int32_t hits = target.CurHits;
        TBattleAction given;
        ClickFieldCodes(body, ring, given);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(given.Army, side);
        EXPECT_EQ(given.Unit, unit) << "the acting unit takes the order";
        // A strike on an enemy further away is an approach (one move or a path of steps) that ends in it.
        EXPECT_TRUE(given.Code == code ||
                    (code == acMelee && (given.Code == acMove || given.Code == acMoveStep)))
            << "the order's kind: " << static_cast<int>(given.Code);
        EXPECT_EQ(given.TargetArmy, enemy);
        EXPECT_EQ(given.TargetUnit, slot) << "the clicked enemy is the target";
        EXPECT_TRUE(FramesUntil(
            [side, unit] {
                return BattleState.BattleOver != 0 ||
                       (BattleTurnState == TBattleTurnState::AwaitsOrder &&
                        (CurrentAction.Army != side || CurrentAction.Unit != unit));
            },
            3000))
            << "the turn passes";
        EXPECT_LT(target.CurHits, hits) << "the target loses health";
    }
    // The player's orders through the pointer until a strike, a shot and a wait are given, each by the
    // unit whose turn it is: a melee unit strikes, a shooter shoots, the wait through the action bar.
    void StrikeShootAndWait() {
        bool struck = false, shot = false, waited = false;
        for (int32_t turn = 0; turn < 12 && !(struck && shot && waited); ++turn) {
            ASSERT_TRUE(FramesUntil(
                [] {
                    return BattleState.BattleOver != 0 || (BattleTurnState == TBattleTurnState::AwaitsOrder &&
                                                           CurrentAction.Army == 1 && ActionBarSide == 1);
                },
                3000))
                << "the battle waits for the player's order";
            if (BattleState.BattleOver != 0)
                break;
            const int32_t unit = CurrentAction.Unit;
            const uint8_t action = BattleState.Unit(1, unit).MainAction;
            int32_t slot = 0;
            uint32_t body = 0, ring = 0;
            if (action == acMelee && !struck && FieldCodesFor(acMelee, slot, body, ring)) {
                AttackThroughTheField(acMelee);
                struck = true;
            } else if (action == acShoot && !shot && FieldCodesFor(acShoot, slot, body, ring)) {
                AttackThroughTheField(acShoot);
                shot = true;
            } else if (WaitCanBeGiven() && !(waited && FieldCodesFor(action, slot, body, ring))) {
                WaitThroughTheActionBar();
                waited = true;
            } else if (FieldCodesFor(action, slot, body, ring)) {
                AttackThroughTheField(action);
            } else {
                break;
            }
            if (HasFatalFailure())
                return;
        }
        EXPECT_TRUE(struck) << "a unit of the player struck an enemy";
        EXPECT_TRUE(shot) << "a unit of the player shot at an enemy";
        EXPECT_TRUE(waited) << "a unit of the player waited";
    }
    // The action bar's first slot is a wait the acting unit can give.
    static bool WaitCanBeGiven() {
        const TGUI_Button* wait = ActionSlotWidgets[0].Button;
        return ActionBar[0].Kind == askWait && wait != nullptr && wait->Visible && wait->Enabled;
    }
    // The acting unit waits through the action bar's first slot.
    void WaitThroughTheActionBar() {
        SCOPED_TRACE("the battle: a wait");
        const int32_t unit = CurrentAction.Unit;
        TGUI_Button* wait = ActionSlotWidgets[0].Button;
        ASSERT_NE(wait, nullptr);
        ASSERT_EQ(ActionBar[0].Kind, askWait) << "the bar's first slot is the wait";
        ASSERT_TRUE(wait->Visible && wait->Enabled) << "the wait button can be pressed";
        Click(wait);
        EXPECT_TRUE(FramesUntil([unit] { return BattleState.Unit(1, unit).Waited != 0; }, 300))
            << "the wait button makes the unit wait";
    }

    // The hero hunts the road's bandits at a higher game speed, the battle loads, F3 fights it out, and the
    // victory window hands back to the map with the bandits beaten, their gold taken and the hero's
    // experience raised.
    void FightTheRoadsBandits() {
        // Numpad plus raises the game speed.
        for (int i = 0; i < 4; ++i)
            Tap(SDL_SCANCODE_KP_PLUS);
        EXPECT_GT(MapSpeedFactor, 1.0f) << "the speed rises";
        constexpr int32_t bandits = 2; // the road's three bandits
        const int32_t goldBefore = MapArmy(PlayerArmyIndex).Gold;
        const int32_t expBefore = ArmyUnit(PlayerArmyIndex, 1).Experience;
        const int32_t banditGold = MapArmy(bandits).Gold;
        ASSERT_GT(banditGold, 0);
        const auto battleScreen = [] {
            return Top() != nullptr &&
                   (Top()->Name == WindowNames::BattleLoading || Top()->Name == WindowNames::Battle);
        };
        for (int32_t attempt = 0; attempt < 6 && !battleScreen(); ++attempt) {
            if (Top() != nullptr && Top()->Name == WindowNames::Event)
                CloseStories();
            ASSERT_EQ(Top(), MapWindow) << "on the way to the bandits: " << TopName();
            ClickMapObject(MapPickArmyBase + bandits);
            if (HasFatalFailure())
                return;
            ASSERT_EQ(HeroTargetArmy, bandits) << "the click on the bandits sends the hero after them";
            FramesUntil([] { return Top() != MapWindow || ArmyTracker(PlayerArmyIndex).KeyPointCount == 0; },
                        8000);
            // A contact closes the map in the frames after the hero stops.
            FramesUntil([] { return Top() != MapWindow; }, 30);
        }
        ASSERT_TRUE(FramesUntil([] { return Top() != nullptr && Top()->Name == WindowNames::Battle; }, 20000))
            << "the battle loads: " << TopName();
        // The player's orders: a strike and a shot through the pointer on the battlefield, a wait through the
        // action bar.
        ASSERT_TRUE(FramesUntil(
            [] {
                return BattleTurnState == TBattleTurnState::AwaitsOrder && CurrentAction.Army == 1 &&
                       ActionBarSide == 1;
            },
            3000))
            << "the battle waits for the player's order";
        SaveStepPicture("08_battle");
        StrikeShootAndWait();
        if (HasFatalFailure())
            return;
        KeyDown(SDL_SCANCODE_F3);
        Frame();
        KeyUp(SDL_SCANCODE_F3);
        ASSERT_TRUE(FramesUntil([] { return Top() == VictoryWindow; }, 3000))
            << "F3 fights the battle out: " << TopName();
        Frame(); // the window's first frame on top
        SaveStepPicture("09_victory");
        EXPECT_EQ(BattleState.BattleOver, 1) << "the battle is over";
        Click(VictoryWindow->FindObject("b_Close"));
        ASSERT_TRUE(FramesUntil([] { return Top() == MapWindow; }, 600))
            << "the victory window hands back: " << TopName();
        // The bandits are beaten; their purse goes to the hero and his units gain experience.
        EXPECT_EQ(MapArmy(bandits).Defeated, 1);
        EXPECT_EQ(MapArmy(bandits).Active, 0);
        // The share of their purse their beaten units held, with what their fallen carried, reaches the
        // hero through the price factor.
        EXPECT_LT(MapArmy(bandits).Gold, banditGold) << "the bandits' purse";
        EXPECT_GT(MapArmy(PlayerArmyIndex).Gold, goldBefore) << "the bandits' gold";
        EXPECT_GT(ArmyUnit(PlayerArmyIndex, 1).Experience, expBefore) << "the hero's experience";
        EXPECT_EQ(MapArmy(PlayerArmyIndex).Defeated, 0);
    }

    // A click on a widget of the building window through the pointer; `byHandlers` gives the widget its
    // own mouse-down and click instead.
    void ClickInTown(TGUI_Object* widget, bool byHandlers = false) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->Visible);
        if (!byHandlers && widget->X + widget->Width / 2 >= 0 && widget->Y + widget->Height / 2 >= 0) {
            Click(widget);
            return;
        }
        if (widget->OnMouseDown != nullptr)
            widget->OnMouseDown(widget);
        Frame();
        if (widget->OnClick != nullptr)
            widget->OnClick(widget);
        Frame();
        Frame();
    }
    // An item the hero carries in her belt (the tent's belt slot takes it).
    static bool GoesInTheHerosBelt(int32_t item) {
        return DraggedItemEquipCode(ArmyUnit(PlayerArmyIndex, 1), ItemIndex(item), EquipmentSlotKind(9)) == 0;
    }
    // In the open town: the hire tab's first recruit joins the army for his price, then the trade tab's
    // market sells the first item for the hero's belt the gold covers (she puts it on in the tent); leaving
    // stores it in the army's bag.
    void HireAndBuyInTheTown() {
        const int32_t building = BuildingWin.CurrentBuilding;
        ClickInTown(BuildingWindow->FindObject("b_Hire"));
        ASSERT_EQ(BuildingWin.CurrentTab, TabHire) << "b_Hire shows the hire tab";
        THireUnit* recruit = HireSlot(1);
        ASSERT_NE(recruit, nullptr);
        ASSERT_TRUE(recruit->Visible) << "the town's first recruit is shown";
        ASSERT_TRUE(recruit->Button != nullptr && recruit->Button->Visible)
            << "the first recruit can be hired";
        const int32_t hirePrice = GetHireCost(building, recruit->HireSlot, PlayerArmyIndex);
        const int32_t left =
            BuildingState(building).HireSlots[static_cast<size_t>(recruit->HireSlot - 1)].Available;
        const int32_t gold = MapArmy(PlayerArmyIndex).Gold, units = MapArmy(PlayerArmyIndex).UnitCount;
        ASSERT_GT(hirePrice, 0);
        ASSERT_LE(hirePrice, gold);
        ClickInTown(recruit->Button.get());
        EXPECT_EQ(MapArmy(PlayerArmyIndex).UnitCount, units + 1) << "the recruit joins the army";
        EXPECT_EQ(MapArmy(PlayerArmyIndex).Gold, gold - hirePrice) << "the recruit's price is paid";
        EXPECT_EQ(BuildingState(building).HireSlots[static_cast<size_t>(recruit->HireSlot - 1)].Available,
                  left - 1);
        EXPECT_EQ(recruit->Count->Text, u"x" + NarrowToWide(std::to_string(left - 1)));

        ClickInTown(BuildingWindow->FindObject("b_Trade"));
        ASSERT_EQ(BuildingWin.CurrentTab, TabTrade) << "b_Trade shows the trade tab";
        TInventoryList* market = BuildingMarketList();
        ASSERT_NE(market, nullptr);
        TItemSlot* offer = nullptr;
        for (TItemSlot& cell : market->Cells)
            if (offer == nullptr && cell.Visible != 0 && cell.Item != 0 && cell.TradeAllowed != 0 &&
                cell.TradeButton != nullptr && cell.TradeButton->Visible && cell.TradeButton->Enabled &&
                GoesInTheHerosBelt(cell.Item))
                offer = &cell;
        ASSERT_NE(offer, nullptr) << "the market offers an item for the hero's belt the gold covers";
        const int32_t item = offer->Item, price = GetPlayerItemPrice(item, false);
        const int32_t goldBefore = MapArmy(PlayerArmyIndex).Gold, bag = MapArmy(PlayerArmyIndex).BagCount;
        ClickInTown(offer->TradeButton.get());
        EXPECT_EQ(MapArmy(PlayerArmyIndex).Gold, goldBefore - price) << "the item's price is paid";
        TInventoryList* army = BuildingArmyList();
        ASSERT_NE(army, nullptr);
        // A fixed item of the town (a negative reference) is the army's as an ordinary one.
        boughtItem = std::abs(item);
        bool inArmyList = false;
        for (const TItemSlot& cell : army->Cells)
            inArmyList = inArmyList || cell.Item == boughtItem;
        EXPECT_TRUE(inArmyList) << "the bought item lies in the army's list";
        bagBefore = bag;
    }

    // The middle of a widget in window pixels.
    static void Middle(const TGUI_Object& widget, int& x, int& y) {
        x = static_cast<int>((widget.X + widget.Width / 2) / MouseState.ScaleX);
        y = static_cast<int>((widget.Y + widget.Height / 2) / MouseState.ScaleY);
    }
    // A drag through the pointer: pressed on the middle of one widget, moved a little on it (the drag
    // begins), then in steps onto the middle of the other and released there.
    void Drag(const TGUI_Object& from, const TGUI_Object& to) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Middle(from, x0, y0);
        Middle(to, x1, y1);
        MoveTo(x0, y0);
        Frame();
        Press(SDL_BUTTON_LEFT, x0, y0);
        Frame();
        MoveTo(x0 + 5, y0 + 5);
        Frame();
        for (int step = 1; step <= 4; ++step) {
            MoveTo(x0 + 5 + (x1 - x0 - 5) * step / 4, y0 + 5 + (y1 - y0 - 5) * step / 4);
            Frame();
        }
        Release(SDL_BUTTON_LEFT, x1, y1);
        Frame();
        Frame();
    }
    // The tent's current member: its unit slot in the hero army (0 for none).
    static int32_t TentMemberSlot() {
        const TArmyPanel* panel = TentArmyPanel();
        if (panel == nullptr || Tent.CurrentMember < 0 || Tent.CurrentMember >= ArmyPanelPlaces)
            return 0;
        const TPersSlot& place = panel->Slots[static_cast<size_t>(Tent.CurrentMember)];
        return place.Personage != nullptr ? place.UnitSlot : 0;
    }
    // The shown cells of the tent's item list holding the item.
    static int32_t TentListCount(int32_t item) {
        int32_t count = 0;
        if (TInventoryList* list = TentItemList())
            for (const TItemSlot& cell : list->Cells)
                if (cell.Visible != 0 && cell.Item == item)
                    ++count;
        return count;
    }
    // In the open tent, on its equipment page: the bought item is dragged through the pointer from the
    // tent's item list onto the hero's equipment slot that takes it; it leaves the list and the hero
    // wears it.
    void EquipTheBoughtItemInTheTent() {
        SCOPED_TRACE("the tent: the bought item is equipped");
        if (Tent.UpgradePage)
            Click(Tent_Window->FindObject("b_Equip"));
        ASSERT_FALSE(Tent.UpgradePage) << "b_Equip shows the equipment page";
        ASSERT_EQ(TentMemberSlot(), 1) << "the tent opens on the hero";
        const TPersonage& hero = ArmyUnit(PlayerArmyIndex, 1);
        TInventoryList* list = TentItemList();
        ASSERT_NE(list, nullptr);
        const TItemSlot* cell = nullptr;
        for (const TItemSlot& c : list->Cells)
            if (cell == nullptr && c.Visible != 0 && c.Item == boughtItem && c.Region && c.Region->Enabled)
                cell = &c;
        ASSERT_NE(cell, nullptr) << "the bought item has a cell in the tent's list";
        const TItemSlot* place = nullptr;
        for (int32_t s = 1; s <= TentEquipmentSlotCount && place == nullptr; ++s) {
            const TItemSlot* slot = TentEquipmentSlot(s);
            if (slot != nullptr && slot->Visible != 0 && slot->Item == 0 && slot->Region &&
                slot->Region->Enabled && DraggedItemEquipCode(hero, ItemIndex(boughtItem), slot->Kind) == 0)
                place = slot;
        }
        ASSERT_NE(place, nullptr) << "an empty equipment slot of the hero takes item " << boughtItem;
        const int32_t inList = TentListCount(boughtItem);
        Drag(*cell->Region, *place->Region);
        EXPECT_EQ(DragState.Active, 0) << "nothing stays on the pointer";
        bool worn = false;
        for (int32_t item : hero.Item)
            worn = worn || (item != 0 && ItemIndex(item) == ItemIndex(boughtItem));
        EXPECT_TRUE(worn) << "the hero wears the bought item";
        EXPECT_EQ(place->Item, boughtItem) << "the equipment slot shows it";
        EXPECT_EQ(TentListCount(boughtItem), inList - 1) << "the item left the tent's list";
    }
    // On the upgrade page, with a level-up pending: a learnable node of the hero's skill tree clicked
    // through the pointer; the hero has the skill and one free point less.
    void LearnOneSkillInTheTent() {
        SCOPED_TRACE("the tent: one skill is learned");
        const TPersonage& hero = ArmyUnit(PlayerArmyIndex, 1);
        const int32_t points = hero.PendingLevelUps;
        ASSERT_GT(points, 0) << "the hero has a level-up to spend";
        Click(Tent_Window->FindObject("b_Tree"));
        ASSERT_TRUE(Tent.UpgradePage) << "b_Tree shows the upgrade page";
        ASSERT_EQ(TentMemberSlot(), 1);
        size_t node = HeroSkillTree.Nodes.size();
        for (size_t n = 0; n < HeroSkillTree.Nodes.size() && node == HeroSkillTree.Nodes.size(); ++n) {
            const TUpgradeNode& candidate = HeroSkillTree.Nodes[n];
            if (candidate.State == UpgradeLearnable && candidate.HotSpot != nullptr &&
                candidate.HotSpot->Visible)
                node = n;
        }
        ASSERT_LT(node, HeroSkillTree.Nodes.size()) << "the skill tree offers a learnable skill";
        const uint8_t skill = HeroSkillTree.Nodes[node].BonusKind;
        EXPECT_FALSE(hero.BonusSet.Has(skill));
        Click(HeroSkillTree.Nodes[node].HotSpot);
        EXPECT_TRUE(hero.BonusSet.Has(skill)) << "the hero has skill " << static_cast<int>(skill);
        EXPECT_EQ(hero.PendingLevelUps, points - 1) << "the free points drop by one";
        EXPECT_EQ(HeroSkillTree.Nodes[node].State, UpgradeLearned) << "the tree shows the skill learned";
    }

    // The entry of a save file in the player's list.
    static const TSavedGameEntry* SaveEntry(const std::string& file) {
        for (const TSavedGameEntry& e : PrivateSaves)
            if (e.FileName == file)
                return &e;
        return nullptr;
    }
    // In the open load window: the save's slot, then the load button.
    void ChooseSave(const std::string& file) {
        const TSavedGameEntry* e = SaveEntry(file);
        ASSERT_NE(e, nullptr) << file;
        Click(SlotButton(*e));
        Click(SaveLoadWindow->FindObject("b_Yes"));
    }
    // "Damaged cut.sav" holds the first half of the save, "Damaged flipped.sav" the save with 64 bytes
    // inverted a third of the way in; the save list is read again, as at a start of the game.
    void PlantDamagedSaves(const std::string& good) {
        std::ifstream in(SaveFolderPath + good, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1000u);
        std::ofstream(SaveFolderPath + "Damaged cut.sav", std::ios::binary)
            << bytes.substr(0, bytes.size() / 2);
        std::string flipped = bytes;
        for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
            flipped[i] = static_cast<char>(~flipped[i]);
        std::ofstream(SaveFolderPath + "Damaged flipped.sav", std::ios::binary) << flipped;
        ReadSaveFolder();
    }
    static void RecordBox(const std::string& text, const std::string&, uint32_t) { Boxes.push_back(text); }
    static inline std::vector<std::string> Boxes;

    int32_t boughtItem = 0, bagBefore = 0;
    TempDir dir;
    std::string savedProgramFolder_;
    uint32_t (*cycleSeed_)() = nullptr;
    bool savedSoundEnabled_ = true;
};

// One road, as a player goes it: the loading screen, the main menu, New game on November_Battle, the hero
// (the baroness), the difficulty, the scenario's load, the opening story and the running map (the clock runs
// after Space, armies move); a left click on the town routes the hero there, she enters it and the building
// window opens; Escape leaves it; in the tent the bought item is dragged onto the hero and her pending
// level-up buys a skill; the hero hunts down the road's bandits, her army strikes, shoots and waits through
// the pointer and F3 fights the battle out; the in-game menu saves into a new slot and an option is changed;
// with two damaged copies of the save in the list, the cut one fails to load with a box and the main menu,
// the flipped one is listed as damaged and not loaded, and the good save loads back; the menu's exit and the
// main menu's exit end the program.
TEST_F(Playthrough, FromTheLoadingScreenThroughTheTownABattleASaveAndItsLoadToTheQuit) {
    ReachTheMap();
    if (HasFatalFailure())
        return;
    // The sample's named buildings show their plates: the names printed in a loaded font, each plate
    // floating at the top of its building's model.
    EXPECT_NE(MainRender->Font_Get(UIFonts[25]), nullptr) << "the plate font is loaded";
    ASSERT_EQ(NamePlates.size(), static_cast<size_t>(MapBuildings.Count) + 1);
    int32_t named = 0;
    for (int32_t b = 1; b <= MapBuildings.Count; ++b) {
        if (MapBuildingTexts[b].Title.empty())
            continue;
        ++named;
        const TNamePlate& plate = NamePlates[static_cast<size_t>(b)];
        EXPECT_GT(plate.Width, 0) << "building " << b;
        EXPECT_GT(plate.Height, 0) << "building " << b;
        EXPECT_FLOAT_EQ(plate.Height, BuildingModelHeight(b) * MapBuildings[b].Scale) << "building " << b;
    }
    EXPECT_GE(named, 4) << "the sample names its town, castle, village and tavern";
    // The scenario's opening story: Space works its buttons page by page until the map stays on top.
    CloseStories();
    ASSERT_EQ(Top(), MapWindow) << "the opening story closes: " << TopName();
    std::vector<TMapArmy> before = MapArmies;
    const int64_t time = MapTime;
    for (int i = 0; i < 10; ++i)
        Frame();
    if (MapPaused)
        Tap(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(MapPaused) << "Space unpauses the map";
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_EQ(Top(), MapWindow) << TopName();
    EXPECT_GT(MapTime, time) << "the campaign clock runs";
    int32_t moved = 0;
    for (size_t a = 0; a < MapArmies.size() && a < before.size(); ++a)
        if (MapArmies[a].X != before[a].X || MapArmies[a].Z != before[a].Z)
            ++moved;
    EXPECT_GT(moved, 0) << "armies move";
    SaveStepPicture("05_map");

    constexpr int32_t town = 1; // the sample's first building
    ASSERT_GE(MapBuildings.Count, town);
    // The picking target holds the town's number under the pointer, as the card draws it.
    ClickMapObject(town);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(HeroTargetBuilding, town) << "the click on the town routes the hero";
    // The hero walks towards the town.
    const float startX = MapArmy(PlayerArmyIndex).X, startZ = MapArmy(PlayerArmyIndex).Z;
    const auto distance = [](float x0, float z0) {
        const TMapBuilding& b = MapBuildings[1];
        return (b.X - x0) * (b.X - x0) + (b.Z - z0) * (b.Z - z0);
    };
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_LT(distance(MapArmy(PlayerArmyIndex).X, MapArmy(PlayerArmyIndex).Z), distance(startX, startZ))
        << "the hero walks to the town";
    // The town: a story met on the way holds the hero where he stands (the story window stops his army);
    // once it is closed, a second click on the town routes him on and he enters it.
    EnterBuilding(town);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(Top(), BuildingWindow) << "the town's building window opens: " << TopName();
    EXPECT_EQ(MapArmy(PlayerArmyIndex).Building, town);
    EXPECT_EQ(std::count(NamePlates[town].Armies.begin(), NamePlates[town].Armies.end(), PlayerArmyIndex), 1)
        << "the hero's coat shows once under the town's plate";
    EXPECT_EQ(BuildingWin.CurrentBuilding, town);
    EXPECT_TRUE(MapHeld) << "the building window holds the map";
    // The camera flies to the town in about a second, then the window shows the town's name and tab.
    ASSERT_TRUE(FramesUntil([] { return BuildingWindow->State == GUI_STATE_ACTIVE; }, 100))
        << "the building window's camera move ends";
    EXPECT_FLOAT_EQ(MapCamera.Distance, 34.0f) << "the camera stands at the building";
    EXPECT_NE(BuildingWin.CurrentTab, TabNone) << "a town opens on one of its tabs";
    SaveStepPicture("06_town");
    HireAndBuyInTheTown();
    if (HasFatalFailure())
        return;
    // Escape leaves the town: the camera flies back and the map runs again.
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(FramesUntil([] { return Top() == MapWindow; }, 100))
        << "Escape leaves the town: " << TopName();
    EXPECT_EQ(BuildingWin.CurrentBuilding, 0);
    EXPECT_FALSE(MapHeld) << "the map runs again after the town";
    // The bought item went into the army's bag when the town was left.
    EXPECT_EQ(MapArmy(PlayerArmyIndex).BagCount, bagBefore + 1) << "the bag holds one more item";
    const std::vector<int32_t>& bag = ArmyBag(PlayerArmyIndex);
    EXPECT_NE(std::find(bag.begin(), bag.end(), boughtItem), bag.end()) << "the bag holds the bought item";

    // The map's army button opens the tent over the held map; its two pages switch; its exit goes back.
    Click(MapWindow->FindObject("b_Army"));
    ASSERT_TRUE(FramesUntil([] { return Top() == Tent_Window; }, 100))
        << "b_Army opens the tent: " << TopName();
    EXPECT_TRUE(MapHeld) << "the tent holds the map";
    // The map's gold label stands in the tent while it is open; the blurred map shows around the tent.
    ASSERT_NE(MapInterfacePanels.Gold, nullptr);
    EXPECT_EQ(Tent_Window->FindObject("c_Gold"), MapInterfacePanels.Gold)
        << "the map's gold label is in the tent";
    EXPECT_GE(TentBackgroundSprite(), 0) << "the tent has its blurred border";
    {
        TInventoryList* items = TentItemList();
        ASSERT_NE(items, nullptr);
        bool inTent = false;
        for (const TItemSlot& cell : items->Cells)
            inTent = inTent || cell.Item == boughtItem;
        EXPECT_TRUE(inTent) << "the bought item lies in the tent's list";
    }
    Frame();
    SaveStepPicture("07_tent");
    // The bought item is put on by dragging it onto its slot; the pending level-up buys one skill.
    EquipTheBoughtItemInTheTent();
    if (HasFatalFailure())
        return;
    LearnOneSkillInTheTent();
    if (HasFatalFailure())
        return;
    Click(Tent_Window->FindObject("b_Tree"));
    EXPECT_TRUE(Tent.UpgradePage) << "b_Tree shows the upgrade page";
    Click(Tent_Window->FindObject("b_Equip"));
    EXPECT_FALSE(Tent.UpgradePage) << "b_Equip shows the equipment page";
    Click(Tent_Window->FindObject("b_Exit"));
    ASSERT_TRUE(FramesUntil([] { return Top() == MapWindow; }, 100))
        << "b_Exit leaves the tent: " << TopName();
    EXPECT_FALSE(MapHeld) << "the map runs again after the tent";
    EXPECT_EQ(Tent_Window->FindObject("c_Gold"), nullptr) << "the gold label went back to the map";

    FightTheRoadsBandits();
    if (HasFatalFailure())
        return;

    // Escape on the map opens the in-game menu; its Save goes to the save window with the new-save slot.
    if (!MapPaused)
        Tap(SDL_SCANCODE_SPACE);
    for (int i = 0; i < 10; ++i)
        Frame();
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(FramesUntil([] { return Top() == MapMenuWindow; }, 60))
        << "Escape opens the map menu: " << TopName();
    const TMapArmy saved = MapArmy(PlayerArmyIndex);
    const int64_t savedTime = MapTime;
    Click(MapMenuWindow->FindObject("b_SaveGame"));
    ASSERT_TRUE(FramesUntil([] { return Top() == SaveLoadWindow; }, 60))
        << "Save opens the save window: " << TopName();
    EXPECT_EQ(SaveListMode, TSaveListMode::Save) << "the save window saves";
    ASSERT_FALSE(PrivateSaves.empty());
    Click(SlotButton(PrivateSaves.back()));
    EXPECT_EQ(SaveSelection, static_cast<int32_t>(PrivateSaves.size()) - 1) << "the new-save slot is chosen";
    // The player's own title replaces the proposed one; it is as long as the proposed one was, so that
    // the damaged copies below are damaged in the same places of the file.
    Type("Winter camp by the river, first");
    Frame();
    SaveStepPicture("10_save_window");
    Click(SaveLoadWindow->FindObject("b_Yes"));
    ASSERT_TRUE(FramesUntil([] { return Top() == MapWindow; }, 60))
        << "the save closes its window: " << TopName();
    ASSERT_EQ(PrivateSaves.size(), 1u) << "one save in the list";
    const std::string saveFile = PrivateSaves[0].FileName;
    EXPECT_TRUE(FramesUntil([&] { return SaveFileExists(saveFile); }, 100))
        << "the save is written: " << saveFile;
    EXPECT_NE(WideToNarrow(PrivateSaves[0].Title).find("first"), std::string::npos);
    EXPECT_EQ(PrivateSaves[0].Gold, saved.Gold);

    // The map runs on a while, then the save is loaded through the menu: the hero, his army, his gold and
    // the date are those of the save.
    Tap(SDL_SCANCODE_SPACE);
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_GT(MapTime, savedTime) << "the clock ran on after the save";
    // An option changed through the menu: the hero's route display, stored in the options file.
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(FramesUntil([] { return Top() == MapMenuWindow; }, 60))
        << "Escape opens the map menu: " << TopName();
    Click(MapMenuWindow->FindObject("b_Options"));
    ASSERT_TRUE(FramesUntil([] { return Top() == OptionsWindow; }, 60)) << "Options opens: " << TopName();
    auto* heroPath = dynamic_cast<TGUI_CheckBox*>(OptionsWindow->FindObject("cb_HeroPath"));
    ASSERT_NE(heroPath, nullptr);
    const bool heroPathWas = heroPath->Ticked;
    Click(heroPath);
    EXPECT_NE(heroPath->Ticked, heroPathWas) << "the box turns";
    Click(OptionsWindow->FindObject("b_Yes"));
    ASSERT_TRUE(FramesUntil([] { return Top() == MapWindow; }, 60)) << "the options close: " << TopName();
    OptionsIni.SelectSection("Main");
    EXPECT_EQ(OptionsIni.ReadBool("Game_HeroPath", -1, heroPathWas), !heroPathWas) << "the option is stored";

    // Two damaged copies of the save lie beside it (one cut short, one with bytes flipped), as the save
    // folder holds them at the game's next start.
    PlantDamagedSaves(saveFile);
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(FramesUntil([] { return Top() == MapMenuWindow; }, 60))
        << "Escape opens the map menu: " << TopName();
    Click(MapMenuWindow->FindObject("b_LoadGame"));
    ASSERT_TRUE(FramesUntil([] { return Top() == SaveLoadWindow; }, 60))
        << "Load opens the load window: " << TopName();
    EXPECT_EQ(SaveListMode, TSaveListMode::LoadOwn);
    ASSERT_EQ(PrivateSaves.size(), 3u);
    SaveStepPicture("11_load_window");
    // The save cut short is listed from its header; loading it fails: the player is told so in a box and
    // the running game goes on where it was.
    const TSavedGameEntry* cut = SaveEntry("Damaged cut.sav");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->UnitCount, saved.UnitCount) << "the cut save's header is whole";
    Boxes.clear();
    ChooseSave("Damaged cut.sav");
    ASSERT_TRUE(FramesUntil([] { return !Boxes.empty(); }, 20000))
        << "the cut save's load ends: " << TopName();
    ASSERT_TRUE(FramesUntil([] { return Top() == MapWindow; }, 200))
        << "a refused load keeps the map: " << TopName();
    // One box in the game's own words; the reason goes to the log.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "The game could not be loaded.");
    EXPECT_NE(LastScenarioLoadError().find("The saved game \"Damaged cut.sav\" is refused: "),
              std::string::npos)
        << LastScenarioLoadError();
    // The game goes on: the map menu's Load lists the save with flipped bytes as damaged, and its load
    // button does nothing.
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(FramesUntil([] { return Top() == MapMenuWindow; }, 60))
        << "Escape opens the map menu: " << TopName();
    Click(MapMenuWindow->FindObject("b_LoadGame"));
    ASSERT_TRUE(FramesUntil([] { return Top() == SaveLoadWindow; }, 60))
        << "the map menu's Load opens the load window: " << TopName();
    const TSavedGameEntry* flipped = SaveEntry("Damaged flipped.sav");
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->UnitCount, -1) << "an unreadable save";
    EXPECT_EQ(flipped->ScenarioTitle, u"Damaged file");
    Boxes.clear();
    ChooseSave("Damaged flipped.sav");
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(Top(), SaveLoadWindow) << "the damaged save is not loaded";
    EXPECT_TRUE(Boxes.empty());
    // The good save still loads.
    ChooseSave(saveFile);
    ASSERT_TRUE(
        FramesUntil([] { return Top() != nullptr && Top()->Name == WindowNames::ScenarioLoading; }, 200))
        << "the load goes through the scenario loading screen: " << TopName();
    ASSERT_TRUE(FramesUntil([] { return Top() == MapWindow; }, 20000))
        << "the save loads: " << TopName() << " " << LastScenarioLoadError();
    const TMapArmy& loaded = MapArmy(PlayerArmyIndex);
    EXPECT_FLOAT_EQ(loaded.X, saved.X);
    EXPECT_FLOAT_EQ(loaded.Z, saved.Z);
    EXPECT_EQ(loaded.Gold, saved.Gold);
    EXPECT_EQ(loaded.UnitCount, saved.UnitCount);
    EXPECT_EQ(MapTime, savedTime);
    Frame();
    SaveStepPicture("12_loaded_map");

    // Quit: the menu's exit goes to the main menu, and the main menu's exit closes the program's window
    // (the quit message arrives).
    Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(FramesUntil([] { return Top() == MapMenuWindow; }, 60))
        << "Escape opens the map menu: " << TopName();
    Click(MapMenuWindow->FindObject("b_ExitToMenu"));
    ASSERT_TRUE(FramesUntil([] { return Top() == MainMenuWindow; }, 60))
        << "exit to the main menu: " << TopName();
    EXPECT_NE(MapWindow->State, GUI_STATE_ACTIVE) << "the map is closed";
    Frame();
    SaveStepPicture("13_main_menu_again");
    TGUI_Object* exit = MainMenuWindow->FindObject("Btn_Exit");
    ASSERT_NE(exit, nullptr);
    const int x = static_cast<int>((exit->X + exit->Width / 2) / MouseState.ScaleX);
    const int y = static_cast<int>((exit->Y + exit->Height / 2) / MouseState.ScaleY);
    MoveTo(x, y);
    Frame();
    Press(SDL_BUTTON_LEFT, x, y);
    Frame();
    Release(SDL_BUTTON_LEFT, x, y);
    bool quit = false;
    for (int i = 0; i < 10 && !quit; ++i) {
        gameTicks += 33;
        quit = Pump();
        if (!quit)
            Processor->Frame();
    }
    EXPECT_TRUE(quit) << "the main menu's exit ends the program";
    EXPECT_TRUE(WindowStack.empty()) << TopName();
}

} // namespace
